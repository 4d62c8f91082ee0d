// A modal dialog whose controls are addressed by number, with the usual
// commands (1 OK, 2 Cancel), data exchange between its controls and its
// fields, and one modal run through the program's hook.
#pragma once

#include <map>

#include <QDialog>

class QAbstractButton;

namespace k52::ui {

class DataExchange;

inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;
inline constexpr int kIdYes = 6;
inline constexpr int kIdNo = 7;
inline constexpr int kIdHelp = 9;

class Dialog : public QDialog {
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

    // Registers a control under its number; a button's click becomes the
    // command of that number.
    void SetControl(int id, QWidget* control);
    QWidget* GetDlgItem(int id) const;
    template <typename Control>
    Control* Item(int id) const { return qobject_cast<Control*>(GetDlgItem(id)); }
    // The number of a registered control, 0 when it has none.
    int ControlId(const QWidget* control) const;

    // Fields to controls (save = false) or back (save = true); false when a
    // check failed: the message was shown and the control has the focus.
    bool UpdateData(bool save);

    // A command of a control, by its number; false when not handled.
    virtual bool OnCommand(int id);

    void accept() override { OnOK(); }
    void reject() override { OnCancel(); }  // Escape and the close box

protected:
    virtual bool OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    virtual void DoDataExchange(DataExchange& exchange);

private:
    int m_templateId;
    bool m_initialised = false;
    std::map<int, QWidget*> m_controls;
};

}  // namespace k52::ui
