// Data exchange between a dialog's controls and its fields, with the usual
// checks. A failed check shows its message, puts the focus on the control
// and ends the exchange (the dialog stays open).
#pragma once

#include <functional>
#include <initializer_list>

#include <QString>

class QAbstractButton;

namespace k52::ui {

class ControlRegistry;

// Thrown by a failed check; Dialog::UpdateData catches it.
struct DataExchangeFailure {
    int control;
};

class DataExchange {
public:
    DataExchange(ControlRegistry& dialog, bool saving) : m_dialog(dialog), m_saving(saving) {}

    // The dialog or page whose controls take part.
    ControlRegistry& GetDialog() const { return m_dialog; }
    bool IsSaving() const { return m_saving; }
    // The control that the following checks concern.
    int LastControl() const { return m_lastControl; }
    void PrepareControl(int id) { m_lastControl = id; }
    // Ends the exchange on the last control.
    [[noreturn]] void Fail() const;
    // Says why the last control's value is refused, then ends the exchange.
    // The same refusal met again before the event loop turns (a field's own
    // check, then OK's check of every field, for one Enter) is not said twice.
    [[noreturn]] void Refuse(const QString& text) const;

private:
    ControlRegistry& m_dialog;
    bool m_saving;
    int m_lastControl = 0;
};

// The platform's own texts: the standard checks, the question to save a
// document and the print preview's close button; French by default, the
// program may set its own.
struct StandardTexts {
    QString badInteger;
    QString intRange;   // %1 and %2: the bounds
    QString maxChars;   // %1: the most characters
    QString askToSave;  // %1: the document's title
    QString closePreview = QStringLiteral("Fermer");
};
const StandardTexts& GetStandardTexts();
void SetStandardTexts(const StandardTexts& texts);

// Shows a check's message (exclamation icon) through the message routine.
void ShowCheckMessage(const QString& text);

void DDX_Text(DataExchange& exchange, int id, QString& value);
void DDX_Text(DataExchange& exchange, int id, int& value);
void DDX_Check(DataExchange& exchange, int id, int& value);
// A radio group given by its buttons' numbers; value is the index of the
// checked one, -1 for none.
void DDX_Radio(DataExchange& exchange, std::initializer_list<int> ids, int& value);
// Checks or unchecks the button; the checked button of an exclusive group
// (a button group, or radio buttons sharing a parent) is unchecked too,
// which the toolkit refuses, so that a group may show no choice.
void SetButtonChecked(QAbstractButton& button, bool checked);
// The current row of a list or combo box, -1 for none.
void DDX_ListIndex(DataExchange& exchange, int id, int& value);
void DDV_MinMaxInt(DataExchange& exchange, long value, long minimum, long maximum);
void DDV_MaxChars(DataExchange& exchange, const QString& value, int maximum);

// The control's text, and a way to set it, for any control with a text.
QString ControlText(const ControlRegistry& dialog, int id);
void SetControlText(ControlRegistry& dialog, int id, const QString& text);

}  // namespace k52::ui
