// Controls addressed by number and the data exchange between them and the
// fields of their owner: shared by dialogs and property pages, whose
// controls and checks work alike.
#pragma once

#include <map>

#include <QPointer>
#include <QWidget>

namespace k52::ui {

class DataExchange;

class ControlRegistry {
public:
    explicit ControlRegistry(QObject& owner) : m_owner(owner) {}
    virtual ~ControlRegistry() = default;
    ControlRegistry(const ControlRegistry&) = delete;
    ControlRegistry& operator=(const ControlRegistry&) = delete;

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
    // A save asked for while one runs (a field left again as its check's
    // message takes the focus) checks nothing and answers false.
    bool UpdateData(bool save);

    // A command of a control, by its number; false when not handled.
    virtual bool OnCommand(int) { return false; }

    // Puts the control before the person with the keyboard in it: where a
    // refused value is to be mended. A page turns its sheet to itself first.
    virtual void RevealControl(int id);
    // Refuses the control's value as a failed check of the data exchange
    // does: the control shown, then the message saying why.
    void RefuseControl(int id, const QString& text);

protected:
    virtual void DoDataExchange(DataExchange& exchange);

private:
    QObject& m_owner;
    std::map<int, QPointer<QWidget>> m_controls;
    bool m_saving = false;
};

}  // namespace k52::ui
