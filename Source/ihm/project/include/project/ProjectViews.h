// The views and frames of a project until the edit and macro views of the
// diagram editor exist: the edit view is a plain diagram view of the edit
// kind, the macro view carries its kind and shows the project's title, each
// in a child frame of the main window. Closing either frame closes the
// project, as closing its document does.
#pragma once

#include <QMdiSubWindow>

#include "frame/IhmDocTemplate.h"
#include "platform/ui/Documents.h"
#include "views/IhmBaseView.h"

// The project's program sheet: the diagram view base of the edit kind,
// drawing from its first update on.
class CProjectDiagramView : public CIhmBaseView {
    Q_OBJECT
public:
    explicit CProjectDiagramView(std::uint32_t kind, QWidget* parent = nullptr);
    void OnInitialUpdate() override;
};

class QLabel;

class CProjectView : public k52::ui::View, public IEditViewPlacement {
    Q_OBJECT
public:
    explicit CProjectView(std::uint32_t kind, QWidget* parent = nullptr);
    std::uint32_t GetViewKind() const override { return m_kind; }
    void OnInitialUpdate() override;
    // No placement is saved with a project yet.
    const WindowPlacement* GetSavedPlacement() const override { return nullptr; }

private:
    std::uint32_t m_kind;
    QLabel* m_text;
};

class CProjectFrame : public QMdiSubWindow {
    Q_OBJECT
public:
    explicit CProjectFrame(k52::ui::View* view);

protected:
    void closeEvent(QCloseEvent* event) override;
};

// The frame of a view of that kind for the document, in the main window's
// client area, hidden; null without a main frame.
QWidget* MakeProjectFrame(k52::ui::Document& document, std::uint32_t viewKind);
