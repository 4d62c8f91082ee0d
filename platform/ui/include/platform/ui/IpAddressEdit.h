// An IPv4 address control: four fields of 0 to 255, its value a 32-bit
// number with the first field most significant. A separator typed after a
// number, or a third digit, goes on to the next field. Leaving the control
// (the focus going outside its fields) is signalled.
#pragma once

#include <array>
#include <cstdint>

#include <QWidget>

class QLineEdit;

namespace k52::ui {

class IpAddressEdit : public QWidget {
    Q_OBJECT
public:
    explicit IpAddressEdit(QWidget* parent = nullptr);

    std::uint32_t GetAddress() const;
    void SetAddress(std::uint32_t address);
    QLineEdit* Field(int index) const { return m_fields[static_cast<std::size_t>(index)]; }

signals:
    void focusLeft();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Focus on the field, its text selected to be typed over; nothing past
    // the last field.
    void MoveToField(int index);

    std::array<QLineEdit*, 4> m_fields{};
    // The field entered and not yet typed into (none: null): the 0 it shows
    // is a number not yet set, which the first digit typed replaces.
    QLineEdit* m_untyped = nullptr;
};

}  // namespace k52::ui
