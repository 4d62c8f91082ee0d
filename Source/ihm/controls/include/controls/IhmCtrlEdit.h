// The edit field of the pages where only one kind of value may be typed:
// after every change of its text the characters the kind does not allow go,
// the number is brought into the range and the text cut to the length
// limit, the caret staying where the user expects it. The change is the
// field's own business: nothing is told to the page.
#pragma once

#include <cstdint>

#include <QLineEdit>

#include "controls/EditFilter.h"

class CIhmCtrlEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit CIhmCtrlEdit(QWidget* parent = nullptr);

    // The first call gives kinds 1 to 7 their default range, except for a
    // bound already given; later calls change only the kind.
    void SetValueType(int valueType);
    int GetValueType() const { return m_valueType; }
    void SetMinimum(std::int64_t minimum);
    void SetMaximum(std::int64_t maximum);
    const EditRange& GetRange() const { return m_range; }

private:
    void Filter();

    int m_valueType = static_cast<int>(EditValueType::AnyText);
    bool m_minimumSet = false;
    bool m_maximumSet = false;
    EditRange m_range;
};
