#include "platform/ui/IpAddressEdit.h"

#include <algorithm>

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

namespace k52::ui {

IpAddressEdit::IpAddressEdit(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    for (std::size_t index = 0; index < m_fields.size(); ++index) {
        if (index > 0)
            layout->addWidget(new QLabel(QStringLiteral("."), this));
        auto* field = new QLineEdit(this);
        field->setValidator(new QIntValidator(0, 255, field));
        field->setMaxLength(3);
        field->setAlignment(Qt::AlignCenter);
        field->installEventFilter(this);
        // A full field hands on to the next, as the platform's address
        // control does: the digits of an address typed in one go all land.
        connect(field, &QLineEdit::textEdited, this, [this, index](const QString& text) {
            m_untyped = nullptr;
            if (text.size() == 3 && m_fields[index]->cursorPosition() == 3)
                MoveToField(static_cast<int>(index) + 1);
        });
        layout->addWidget(field);
        m_fields[index] = field;
    }
    setFocusProxy(m_fields[0]);
}

std::uint32_t IpAddressEdit::GetAddress() const
{
    std::uint32_t address = 0;
    for (const QLineEdit* field : m_fields)
        address = (address << 8) | static_cast<std::uint32_t>(std::clamp(field->text().toInt(), 0, 255));
    return address;
}

void IpAddressEdit::SetAddress(std::uint32_t address)
{
    for (std::size_t index = 0; index < m_fields.size(); ++index)
        m_fields[index]->setText(QString::number((address >> (8 * (3 - index))) & 0xFF));
}

void IpAddressEdit::MoveToField(int index)
{
    if (index < 0 || index >= static_cast<int>(m_fields.size()))
        return;
    QLineEdit* field = m_fields[static_cast<std::size_t>(index)];
    field->setFocus(Qt::TabFocusReason);
    field->selectAll();
}

bool IpAddressEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        // The separator typed after a number goes on to the next field; in a
        // field just moved to (empty, or its old number selected to be typed
        // over) it is dropped, as the move already went there.
        const int key = static_cast<QKeyEvent*>(event)->key();
        auto* field = qobject_cast<QLineEdit*>(watched);
        // The first digit typed beside the 0 of a field just entered (by a
        // click that left the caret after it) replaces it: "019" would read
        // as 19 and hand the next digits on to the wrong fields.
        if (field && field == m_untyped && key >= Qt::Key_0 && key <= Qt::Key_9 && field->text() == u'0' &&
            !field->hasSelectedText())
            field->clear();
        if (field && (key == Qt::Key_Period || key == Qt::Key_Comma || key == Qt::Key_Space)) {
            if (!field->text().isEmpty() && field->selectedText() != field->text()) {
                const auto at = std::find(m_fields.begin(), m_fields.end(), field);
                MoveToField(static_cast<int>(at - m_fields.begin()) + 1);
            }
            return true;
        }
    }
    if (event->type() == QEvent::FocusIn)
        m_untyped = qobject_cast<QLineEdit*>(watched);
    if (event->type() == QEvent::FocusOut) {
        // A field left above 255 shows the 255 the address takes, as the
        // value read is never more.
        if (auto* field = qobject_cast<QLineEdit*>(watched); field && field->text().toInt() > 255)
            field->setText(QStringLiteral("255"));
        // Moving between the control's own fields is not leaving it.
        QWidget* next = QApplication::focusWidget();
        if (!next || !isAncestorOf(next))
            emit focusLeft();
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace k52::ui
