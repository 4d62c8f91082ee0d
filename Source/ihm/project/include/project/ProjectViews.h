// The views and frames of a project until the edit and macro frames of the
// diagram editor exist: the program edit view, and a stand-in macro view
// that carries its kind and shows the project's title, each in a child
// frame of the main window. Closing either frame closes the
// project, as closing its document does.
#pragma once

#include <QMdiSubWindow>

#include <vector>

#include "frame/IhmDocTemplate.h"
#include "platform/ui/Documents.h"
#include "views/IhmBaseView.h"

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
// client area, hidden; null without a main frame. The program's frame holds
// the program edit view.
QWidget* MakeProjectFrame(k52::ui::Document& document, std::uint32_t viewKind);

class CIhmEditView;
// The document's program edit views (not its macro or clone views).
std::vector<CIhmEditView*> ProgramEditViews(k52::ui::Document& document);
// Every program edit view of the document lays out its terminals again.
void UpdateProgramPlots(k52::ui::Document& document, bool reset);
