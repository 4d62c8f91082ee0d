#include "platform/ui/DataExchange.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>

#include "platform/MessageBox.h"
#include "platform/ui/Dialog.h"

namespace k52::ui {

namespace {
StandardTexts& Texts()
{
    static StandardTexts texts{QStringLiteral("Tapez un nombre entier."),
                               QStringLiteral("Tapez un nombre entier compris entre %1 et %2."),
                               QStringLiteral("Tapez au plus %1 caractères."),
                               QStringLiteral("Enregistrer les modifications de %1 ?")};
    return texts;
}

// Optional blanks, a signed decimal number, optional blanks.
bool ParseInteger(const QString& text, int& value)
{
    const QString trimmed = text.trimmed();
    bool ok = false;
    const int parsed = trimmed.toInt(&ok, 10);
    if (!ok)
        return false;
    value = parsed;
    return true;
}
}  // namespace

void DataExchange::Fail() const
{
    throw DataExchangeFailure{m_lastControl};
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

void CheckWhenLeft(QLineEdit& field, QObject& context, std::function<void()> check)
{
    // The field still has the focus when Enter finished its editing.
    QObject::connect(&field, &QLineEdit::editingFinished, &context, [&field, check = std::move(check)] {
        if (!field.hasFocus())
            check();
    });
}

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
    if (!ParseInteger(ControlText(exchange.GetDialog(), id), value)) {
        ShowCheckMessage(Texts().badInteger);
        exchange.Fail();
    }
}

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
                button->setChecked(index == value);
        }
        ++index;
    }
}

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

void DDV_MinMaxInt(DataExchange& exchange, long value, long minimum, long maximum)
{
    if (!exchange.IsSaving() || (value >= minimum && value <= maximum))
        return;
    ShowCheckMessage(Texts().intRange.arg(minimum).arg(maximum));
    exchange.Fail();
}

void DDV_MaxChars(DataExchange& exchange, const QString& value, int maximum)
{
    if (exchange.IsSaving() && value.size() > maximum) {
        ShowCheckMessage(Texts().maxChars.arg(maximum));
        exchange.Fail();
    }
}

}  // namespace k52::ui
