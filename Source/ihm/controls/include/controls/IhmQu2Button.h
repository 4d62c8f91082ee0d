// A shaped owner-drawn button: its pictures are whole pictures by number
// from the resource lookup, or a caption drawn over three pieces (left cap,
// repeated middle, right cap); every pixel of the transparent colour in its
// normal picture lies outside the button, for the mask and the mouse alike.
// While the pointer is over it the button shows its hover picture and has
// its bar show the command's prompt; it holds the mouse only while pressed.
#pragma once

#include <array>
#include <cstdint>

#include <QAbstractButton>
#include <QImage>

#include "controls/PictoBitmaps.h"
#include "platform/Picture.h"

class CIhmQu2ToolBar;

class CIhmQu2Button : public QAbstractButton {
    Q_OBJECT
public:
    enum Picture { kNormal = 0, kPressed = 1, kHover = 2, kDisabled = 3 };
    // Three pieces a state (left cap, middle, right cap), in the order
    // normal, pressed, hover, disabled.
    using PictureSet = std::array<std::uint32_t, 12>;
    static constexpr std::uint32_t kLeftCap = 1111;
    static constexpr std::uint32_t kMiddle = 1109;
    static constexpr std::uint32_t kRightCap = 1110;

    explicit CIhmQu2Button(QWidget* parent = nullptr);
    ~CIhmQu2Button() override;

    void SetAltBitmapId(std::uint32_t number) { m_altNumber = number; }
    void SetOwnerBar(CIhmQu2ToolBar* bar) { m_bar = bar; }
    CIhmQu2ToolBar* OwnerBar() const { return m_bar; }

    // A picture button at (x, y) sized to its normal picture; a 0 number
    // shares the normal picture. 0 without parent or normal picture.
    int CreateWithBitmaps(QWidget* parent, int x, int y, COLORREF transparent, int childId, std::uint32_t normal,
                          std::uint32_t pressed, std::uint32_t hover, std::uint32_t disabled);
    // A caption button over the built-in pieces; 0 without parent.
    int CreateWithText(QWidget* parent, int x, int y, COLORREF transparent, int childId, const QString& caption,
                       COLORREF textColour);
    // New caption and pieces; the bar lays itself out again.
    void SetTextAndColors(const PictureSet& set, const QString& caption);

    // 1 when (x, y) is inside the shape (or only its bounding box when the
    // shape test is off).
    int HitTest(int x, int y) const;
    void SetShapeHitTest(bool on) { m_shapeHitTest = on; }
    void SetCheck(int checked);
    int GetCheck() const { return m_checked ? 1 : 0; }

    // The caption over the three pieces, or null when a piece is missing.
    QImage BuildTextBitmap(const QString& caption, COLORREF textColour, COLORREF background, std::uint32_t left,
                           std::uint32_t middle, std::uint32_t right, const QFont* font) const;
    // The shape: the normal picture's rectangle without its transparent
    // pixels; `rect` receives the picture's size.
    QRegion BuildRegion(QRect* rect) const;

    int ChildId() const { return m_childId; }
    const QImage& PictureOf(Picture which) const { return m_images[which]; }
    Picture ShownPicture() const;
    bool IsHovering() const { return m_hover; }
    bool IsCaptured() const { return m_captured; }

protected:
    bool hitButton(const QPoint& pos) const override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    bool Attach(QWidget* parent, int x, int y, int childId);
    void GiveBackPictures();
    void ApplyShape();
    void UpdateHover(const QPoint& point);
    void EndHover();
    void Release();

    CIhmQu2ToolBar* m_bar = nullptr;
    std::array<QImage, 4> m_images;
    // Pictures of the resource lookup, given back to it.
    std::array<k52::platform::PictureHandle, 4> m_lookup;
    k52::platform::PictureHandle m_alt;
    std::array<COLORREF, 4> m_textColours{};
    COLORREF m_transparent = 0;
    QString m_caption;
    QRegion m_region;
    PictureSet m_set{};
    bool m_hasSet = false;
    std::uint32_t m_altNumber = 0;
    int m_childId = 0;
    bool m_hover = false;
    bool m_leftPressed = false;
    bool m_checked = false;
    bool m_shapeHitTest = true;
    bool m_captured = false;
};

// Pictures by number of the process's resource lookup, and their return.
k52::platform::PictureHandle TakeNumberedPicture(std::uint32_t number);
void GiveBackNumberedPicture(const k52::platform::PictureHandle& picture);
