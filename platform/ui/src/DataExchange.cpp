/*
 * Carries values between a dialog's controls and the program's variables, in the direction
 * IsSaving() tells, and checks them on the way back. The DDX_ functions prepare a control and then
 * copy its value; the DDV_ functions take no control id, so a check belongs right after the
 * transfer of the control it is about. A refused value shows a message and leaves the exchange by
 * an exception, so the steps after it do not run. The message texts and the last refusal are
 * shared by all dialogs of the process.
 */
#include "platform/ui/DataExchange.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>

#include <optional>

#include "platform/MessageBox.h"
#include "platform/ui/Dialog.h"

namespace k52::ui {

namespace {
// The %1 and %2 are filled by arg() where a text is used, so texts set in place of these need the
// same places: minimum before maximum in the range text.
StandardTexts& Texts()
{
    static StandardTexts texts{QStringLiteral("Tapez un nombre entier."),
                               QStringLiteral("Tapez un nombre entier compris entre %1 et %2."),
                               QStringLiteral("Tapez au plus %1 caractères."),
                               QStringLiteral("Enregistrer les modifications de %1 ?")};
    return texts;
}

// The refusal last said, until the event loop turns.
struct SaidRefusal {
    // Becomes null when the control is destroyed, so a new control at the same address is not
    // taken for it.
    QPointer<QWidget> control;
    QString controlText;
    QString text;
    // Lets a timer tell the refusal it was started for from a later one.
    unsigned serial = 0;
};

std::optional<SaidRefusal>& LastRefusal()
{
    static std::optional<SaidRefusal> last;
    return last;
}

// Optional blanks, a signed decimal number, optional blanks.
bool ParseInteger(const QString& text, int& value)
{
    // " -12 " gives -12; "12a", an empty text and 3000000000, too big for an int, all fail.
    const QString trimmed = text.trimmed();
    bool ok = false;
    const int parsed = trimmed.toInt(&ok, 10);
    if (!ok)
        return false;
    // Written only on success: after a refusal the caller's variable still holds its old number.
    value = parsed;
    return true;
}
}  // namespace

// Values saved before the failure keep their new contents; nothing is rolled back.
void DataExchange::Fail() const
{
    throw DataExchangeFailure{m_lastControl};
}

void DataExchange::Refuse(const QString& text) const
{
    QWidget* control = m_dialog.GetDlgItem(m_lastControl);
    const QString controlText = ControlText(m_dialog, m_lastControl);
    std::optional<SaidRefusal>& last = LastRefusal();
    // The same refusal means the same living control, with the same contents and the same message.
    // Without a control it never counts as said, and the message shows each time.
    const bool said = last && control && last->control == control && last->controlText == controlText && last->text == text;
    if (!said) {
        // The person reads the message with the field at fault before him,
        // on another page of a sheet as well.
        m_dialog.RevealControl(m_lastControl);
        ShowCheckMessage(text);
        static unsigned serial = 0;
        // Recorded after the message returns: a timer started before it could fire in an event
        // loop run by the message, and forget the refusal too soon.
        last = SaidRefusal{control, controlText, text, ++serial};
        // Once the loop turns the person may act again: the same refusal is
        // then said again.
        QTimer::singleShot(0, [refusal = serial] {
            // If refusal 2 was recorded before the timer of refusal 1 fires, the serials differ
            // and refusal 2 stays.
            if (LastRefusal() && LastRefusal()->serial == refusal)
                LastRefusal().reset();
        });
    }
    // The exchange fails even when the message was held back.
    Fail();
}

const StandardTexts& GetStandardTexts()
{
    return Texts();
}

void SetStandardTexts(const StandardTexts& texts)
{
    Texts() = texts;
}

void ShowCheckMessage(const QString& text)
{
    k52::platform::AppMessageBox(text, k52::platform::kMbOk | k52::platform::kMbIconExclamation);
}

// A missing control reads as an empty text, and a kind not listed here gives its window title.
QString ControlText(const ControlRegistry& dialog, int id)
{
    QWidget* control = dialog.GetDlgItem(id);
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        return edit->text();
    if (auto* text = qobject_cast<QPlainTextEdit*>(control))
        return text->toPlainText();
    if (auto* combo = qobject_cast<QComboBox*>(control))
        return combo->currentText();
    if (auto* label = qobject_cast<QLabel*>(control))
        return label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(control))
        return button->text();
    return control ? control->windowTitle() : QString();
}

// Tries the same kinds in the same order as ControlText, so what is written can be read back. A
// combo box that cannot be edited only selects an entry with this text, and stays as it is if
// there is none.
void SetControlText(ControlRegistry& dialog, int id, const QString& text)
{
    QWidget* control = dialog.GetDlgItem(id);
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        edit->setText(text);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(control))
        plain->setPlainText(text);
    else if (auto* combo = qobject_cast<QComboBox*>(control))
        combo->setCurrentText(text);
    else if (auto* label = qobject_cast<QLabel*>(control))
        label->setText(text);
    else if (auto* button = qobject_cast<QAbstractButton*>(control))
        button->setText(text);
    else if (control)
        control->setWindowTitle(text);
}

void DDX_Text(DataExchange& exchange, int id, QString& value)
{
    exchange.PrepareControl(id);
    if (exchange.IsSaving())
        value = ControlText(exchange.GetDialog(), id);
    else
        SetControlText(exchange.GetDialog(), id, value);
}

void DDX_Text(DataExchange& exchange, int id, int& value)
{
    exchange.PrepareControl(id);
    if (!exchange.IsSaving()) {
        SetControlText(exchange.GetDialog(), id, QString::number(value));
        return;
    }
    if (!ParseInteger(ControlText(exchange.GetDialog(), id), value))
        exchange.Refuse(Texts().badInteger);
}

// Any value but 0 checks the button, yet saving gives back only 1 or 0.
void DDX_Check(DataExchange& exchange, int id, int& value)
{
    exchange.PrepareControl(id);
    auto* button = exchange.GetDialog().Item<QAbstractButton>(id);
    if (!button)
        return;
    if (exchange.IsSaving())
        value = button->isChecked() ? 1 : 0;
    else
        button->setChecked(value != 0);
}

// The value is the position of the checked button in the list, from 0, or -1 when none is checked.
void DDX_Radio(DataExchange& exchange, std::initializer_list<int> ids, int& value)
{
    if (ids.size() == 0)
        return;
    exchange.PrepareControl(*ids.begin());
    int index = 0;
    if (exchange.IsSaving())
        value = -1;
    for (int id : ids) {
        if (auto* button = exchange.GetDialog().Item<QAbstractButton>(id)) {
            if (exchange.IsSaving() && button->isChecked())
                value = index;
            else if (!exchange.IsSaving())
                SetButtonChecked(*button, index == value);
        }
        // Counts a missing button as well, so the others keep their positions: the third of three
        // is 2 even if the second does not exist.
        ++index;
    }
}

// The toolkit won't uncheck the checked button of an exclusive group, so the exclusiveness is
// lifted for that one step and then put back. This is how DDX_Radio shows -1, with no button
// checked.
void SetButtonChecked(QAbstractButton& button, bool checked)
{
    if (checked || !button.isChecked()) {
        button.setChecked(checked);
        return;
    }
    if (QButtonGroup* group = button.group(); group && group->exclusive()) {
        group->setExclusive(false);
        button.setChecked(false);
        group->setExclusive(true);
    } else if (button.autoExclusive()) {
        button.setAutoExclusive(false);
        button.setChecked(false);
        button.setAutoExclusive(true);
    } else {
        button.setChecked(false);
    }
}

// In both kinds of control -1 stands for no selection, in either direction. Another kind of
// control leaves the value alone.
void DDX_ListIndex(DataExchange& exchange, int id, int& value)
{
    exchange.PrepareControl(id);
    QWidget* control = exchange.GetDialog().GetDlgItem(id);
    if (auto* list = qobject_cast<QListWidget*>(control)) {
        if (exchange.IsSaving())
            value = list->currentRow();
        else
            list->setCurrentRow(value);
    } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
        if (exchange.IsSaving())
            value = combo->currentIndex();
        else
            combo->setCurrentIndex(value);
    }
}

// Both bounds are allowed: with 1 and 10, the values 1 and 10 pass, 0 and 11 are refused. Nothing
// is checked while the dialog is being filled.
void DDV_MinMaxInt(DataExchange& exchange, long value, long minimum, long maximum)
{
    if (!exchange.IsSaving() || (value >= minimum && value <= maximum))
        return;
    exchange.Refuse(Texts().intRange.arg(minimum).arg(maximum));
}

// Counts UTF-16 units, as QString does: a character outside the basic plane takes two.
void DDV_MaxChars(DataExchange& exchange, const QString& value, int maximum)
{
    if (exchange.IsSaving() && value.size() > maximum)
        exchange.Refuse(Texts().maxChars.arg(maximum));
}

}  // namespace k52::ui
