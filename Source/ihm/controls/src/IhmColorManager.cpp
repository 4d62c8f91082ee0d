/*
 * Holds numbered colour schemes and hands out entries of the selected one, starting with the
 * built-in scheme 0.
 */
#include "controls/IhmColorManager.h"

using k52::platform::SurfaceRgb;

CIhmColorManager::CIhmColorManager()
{
    // Position is meaning here: GetEntry(4) returns the fifth colour, (4, 109, 182), so inserting
    // a colour shifts those after it.
    m_schemes[0] = Scheme{
        SurfaceRgb(3, 90, 178),    SurfaceRgb(0, 76, 154),    SurfaceRgb(57, 59, 61),   SurfaceRgb(44, 45, 47),
        SurfaceRgb(4, 109, 182),   SurfaceRgb(0, 52, 105),    SurfaceRgb(76, 78, 80),   SurfaceRgb(0, 0, 0),
        SurfaceRgb(0, 255, 252),   SurfaceRgb(0, 255, 252),   SurfaceRgb(226, 0, 26),   SurfaceRgb(0, 0, 0),
        SurfaceRgb(156, 158, 159), SurfaceRgb(156, 158, 159), SurfaceRgb(255, 0, 0),    SurfaceRgb(255, 0, 0),
        SurfaceRgb(0, 0, 0),       SurfaceRgb(0, 0, 0),       SurfaceRgb(0, 0, 0),      SurfaceRgb(0, 0, 0),
        SurfaceRgb(0, 0, 0),
    };
    m_current = 0;
}

int CIhmColorManager::SelectScheme(int number)
{
    // Refusing unknown numbers keeps m_current on an existing scheme, which at() in GetEntry
    // relies on.
    if (!m_schemes.contains(number))
        return 0;
    m_current = number;
    return 1;
}

COLORREF CIhmColorManager::GetEntry(int index) const
{
    if (index < 0 || index >= kSchemeSize)
        return 0;
    return m_schemes.at(m_current)[static_cast<std::size_t>(index)];
}
