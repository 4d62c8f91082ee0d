/*
 * Filters an edit field's text on every change: FilterEditText judges it against the value type,
 * the range and the maximum length, and a corrected text is put back with its cursor or selection.
 */
#include "controls/IhmCtrlEdit.h"

namespace {
// Set while a field puts its cleaned text back, for every field of the
// process: the text it writes is already clean.
bool g_puttingBack = false;
}  // namespace

CIhmCtrlEdit::CIhmCtrlEdit(QWidget* parent) : QLineEdit(parent)
{
    connect(this, &QLineEdit::textChanged, this, &CIhmCtrlEdit::Filter);
}

void CIhmCtrlEdit::SetValueType(int valueType)
{
    m_valueType = valueType;
    EditRange defaults;
    // Defaults fill only the bounds not set yet: after SetMinimum(5) the minimum stays 5 and only
    // the maximum comes from the type. Both then count as set, so a later type does not replace
    // them.
    if (DefaultEditRange(valueType, defaults)) {
        if (!m_minimumSet)
            m_range.minimum = defaults.minimum;
        if (!m_maximumSet)
            m_range.maximum = defaults.maximum;
    }
    m_minimumSet = m_maximumSet = true;
}

void CIhmCtrlEdit::SetMinimum(std::int64_t minimum)
{
    m_range.minimum = minimum;
    m_minimumSet = true;
}

void CIhmCtrlEdit::SetMaximum(std::int64_t maximum)
{
    m_range.maximum = maximum;
    m_maximumSet = true;
}

void CIhmCtrlEdit::Filter()
{
    if (g_puttingBack)
        return;
    int start = cursorPosition();
    int end = start;
    if (hasSelectedText()) {
        start = selectionStart();
        end = selectionEnd();
    }
    const EditFilterResult result = FilterEditText(m_valueType, m_range, maxLength(), text(), start, end);
    if (!result.putBack)
        return;
    // setText emits textChanged at once, which would call Filter again. It also moves the cursor
    // to the end, so the position is restored afterwards.
    g_puttingBack = true;
    setText(result.text);
    if (result.selectionStart == result.selectionEnd)
        setCursorPosition(result.selectionEnd);
    else
        setSelection(result.selectionStart, result.selectionEnd - result.selectionStart);
    g_puttingBack = false;
}
