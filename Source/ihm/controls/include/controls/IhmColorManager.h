// The colour scheme that gradients, frame lines, bar backgrounds and the
// diagram's connection points take their colours from.
#pragma once

#include <array>
#include <map>

#include "platform/DrawSurface.h"

using COLORREF = k52::platform::SurfaceColour;

class CIhmColorManager {
public:
    static constexpr int kSchemeSize = 21;
    using Scheme = std::array<COLORREF, kSchemeSize>;

    // Builds scheme 0 and makes it current.
    CIhmColorManager();
    virtual ~CIhmColorManager() = default;

    // 1 and the scheme made current when it exists; 0 and nothing changed
    // otherwise.
    int SelectScheme(int number);
    int GetCurrentScheme() const { return m_current; }
    // Entry `index` of the current scheme (0 .. kSchemeSize - 1).
    COLORREF GetEntry(int index) const;

    COLORREF GetGradientTopColor() const { return GetEntry(0); }
    COLORREF GetGradientBottomColor() const { return GetEntry(1); }
    COLORREF GetGradientTopColorAlt() const { return GetEntry(2); }
    COLORREF GetGradientBottomColorAlt() const { return GetEntry(3); }
    COLORREF GetFrameColor() const { return GetEntry(4); }
    COLORREF GetFrameShadowColor() const { return GetEntry(5); }
    COLORREF GetFrameColorAlt() const { return GetEntry(6); }
    COLORREF GetFrameShadowColorAlt() const { return GetEntry(7); }
    COLORREF GetLinkTextColor() const { return GetEntry(8); }
    COLORREF GetPinColorEdition() const { return GetEntry(11); }
    COLORREF GetPinColor() const { return GetEntry(12); }
    COLORREF GetPinColorLinked() const { return GetEntry(13); }
    COLORREF GetMacroPinColor() const { return GetEntry(14); }
    COLORREF GetMacroPinColorLinked() const { return GetEntry(15); }
    COLORREF GetPinColorKind5() const { return GetEntry(16); }
    COLORREF GetPinColorKind6() const { return GetEntry(17); }
    COLORREF GetPinColorKind5Linked() const { return GetEntry(18); }
    COLORREF GetPinColorKind6Linked() const { return GetEntry(19); }

private:
    std::map<int, Scheme> m_schemes;
    int m_current = 0;
};
