/*
 * Steps a zoom level through a table of ratios and converts lengths by the current one. A level
 * change ends in ApplyLevel, which refreshes the numerator and denominator that Scale, Unscale and
 * GetPercent read.
 */
#include "gfx/IhmZoom.h"

#include <algorithm>

CIhmZoom::CIhmZoom()
    : m_ratios{{0, 0x10A}, {1, 0x104}, {2, 0x102}, {3, 0x203}, {4, 0x304},
               {5, 0x101}, {6, 0x504}, {7, 0x302}, {8, 0x704}, {9, 0x201}}
{
    ApplyLevel();
}

void CIhmZoom::ApplyLevel()
{
    // High byte over low byte: level 3 holds 0x203, so 2/3, which GetPercent truncates to 66.
    const uint16_t value = m_ratios[m_level];
    m_numerator = static_cast<uint8_t>(value >> 8);
    m_denominator = static_cast<uint8_t>(value & 0xFF);
}

void CIhmZoom::ZoomIn()
{
    m_level = std::min<uint16_t>(m_level + 1, kMaxLevel);
    ApplyLevel();
}

void CIhmZoom::ZoomOut()
{
    m_level = m_level > kMinLevel ? m_level - 1 : kMinLevel;
    ApplyLevel();
}

void CIhmZoom::StepToLevel(int level)
{
    level = std::clamp<int>(level, kMinLevel, kMaxLevel);
    while (m_level < level)
        ZoomIn();
    while (m_level > level)
        ZoomOut();
}

int CIhmZoom::GetPercent() const
{
    return m_denominator == 0 ? 0 : m_numerator * 100 / m_denominator;
}

int CIhmZoom::Scale(int length) const
{
    if (m_denominator == 0)
        return 0;
    // Widened to 64 bits so the product cannot overflow before the division.
    return static_cast<int>(int64_t{length} * m_numerator / m_denominator);
}

int CIhmZoom::Unscale(int length) const
{
    if (m_numerator == 0)
        return 0;
    return static_cast<int>(int64_t{length} * m_denominator / m_numerator);
}
