// A row of small status icons inside a view, each shown or hidden by its own
// state bit (the indicator icons of the simulated front face). The shown
// icons are composed off screen and drawn in one masked transfer, white
// being transparent, over an optional background.
#pragma once

#include "gfx/GfxObjet.h"
#include "platform/Picture.h"

#include <QImage>

#include <array>
#include <cstdint>
#include <vector>

// One icon as the owner describes it: its offset from the bar's top-left
// corner and its bitmap number (0: no picture).
struct GfxIconeButtonDesc {
    int x = 0;
    int y = 0;
    int bitmapNumber = 0;
};

// The simulated front face's bar: ten icons (4 to 9 share one place),
// placed at (58, 135) of the face over a white background.
inline constexpr std::array<GfxIconeButtonDesc, 10> kFrontFaceIconButtons = {{
    {89, 0, 1049}, {189, 1, 1025}, {138, 0, 1024}, {-4, 1, 556}, {41, 0, 1028},
    {41, 0, 1029}, {41, 0, 1026}, {41, 0, 1030}, {41, 0, 1031}, {41, 0, 1027},
}};
inline constexpr BasePoint kFrontFaceIconBarOrigin{58, 135};
inline constexpr std::uint32_t kFrontFaceIconBackground = 0xFFFFFF;

class CGfxIconeBar : public CGfxObjet {
public:
    // A state mask reaches no further than this many buttons.
    static constexpr int kMaxMaskButtons = 32;

    CGfxIconeBar();  // kind 0x40000000, background colour 25, not filled
    ~CGfxIconeBar() override;

    // Makes one hidden button per description and sizes the bar to the
    // icons' extent; 0, and nothing changed, without descriptions, for a
    // count of 0 or when the bar already has buttons.
    int Create(const GfxIconeButtonDesc* descriptions, int count, k52::platform::SurfaceColour background,
               bool fill);
    // 0 for an index outside the buttons; otherwise the state is stored.
    int SetButtonState(int index, int state);
    // Button i takes bit i (1 shown), up to the first refused index or 32
    // buttons. Nothing is invalidated: the caller redraws.
    void SetButtonStates(std::uint32_t mask);
    // Invalidates, without erasing, the icons whose bit differs.
    void InvalidateChangedButtons(IGfxDiagramView* view, std::uint32_t oldMask, std::uint32_t newMask) const;
    // The largest right and bottom edge of the icons, relative to the bar.
    BasePoint GetExtent() const { return m_extent; }
    int GetButtonCount() const { return static_cast<int>(m_buttons.size()); }
    int GetButtonState(int index) const;
    // The icon's rectangle relative to the bar (empty without picture).
    BaseRect GetButtonRect(int index) const;

    // Composes the shown icons into an image of the zoomed extent, then
    // draws it over the background with white left transparent.
    void Draw(k52::platform::IDrawSurface& surface, IGfxDiagramView* view) override;

private:
    struct Button {
        int x = 0;
        int y = 0;
        int bitmapNumber = 0;
        k52::platform::PictureHandle icon;
        QImage iconImage;  // the icon with its white pixels blackened
        QImage mask;       // white where the icon is white
        int width = 0;
        int height = 0;
        int state = 0;
    };
    static void LoadButtonBitmap(int number, Button& button);

    k52::platform::SurfaceColour m_background = 25;
    bool m_fill = false;
    std::vector<Button> m_buttons;
    BasePoint m_extent;
};
