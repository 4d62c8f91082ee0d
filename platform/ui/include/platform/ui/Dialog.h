// A modal dialog whose controls are addressed by number, with the usual
// commands (1 OK, 2 Cancel), data exchange between its controls and its
// fields, and one modal run through the program's hook.
#pragma once

#include <QDialog>

#include "platform/ui/ControlRegistry.h"

class QAbstractButton;

namespace k52::ui {

class DataExchange;

// Gives each group of radio buttons inside `area` one Tab stop, on its
// checked button, as every desktop does: Tab and Shift+Tab land there when
// they reach the group, and the arrow keys move within it. A group is the
// buttons of an exclusive button group, or the auto-exclusive buttons of one
// parent. Without a checked button that takes the focus, the group's first
// such button in the Tab order keeps the stop.
void PutTabStopsOnCheckedButtons(QWidget& area);

inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;
inline constexpr int kIdYes = 6;
inline constexpr int kIdNo = 7;
inline constexpr int kIdHelp = 9;

class Dialog : public QDialog, public ControlRegistry {
    Q_OBJECT
public:
    explicit Dialog(int templateId, QWidget* parent = nullptr);

    int TemplateId() const { return m_templateId; }

    // Initialises the dialog (once) and runs it modally; the result is the
    // number it ended with (kIdOk, kIdCancel, ...).
    int DoModal();
    // Initialises the dialog without running it (tests, modeless use).
    void Initialise();
    // Ends the modal run with `result`.
    void EndDialog(int result) { done(result); }

    // A command of a control, by its number; false when not handled.
    bool OnCommand(int id) override;

    void accept() override { OnOK(); }
    void reject() override { OnCancel(); }  // Escape and the close box

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    virtual bool OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();

private:
    int m_templateId;
    bool m_initialised = false;
};

}  // namespace k52::ui
