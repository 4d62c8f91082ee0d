// The button of the item bars: an owner-drawn push button whose face is one
// of four state pictures (normal, pressed, hover, disabled) built by its own
// pictogram maker from a caption, a picture file, a built-in picture or a
// picture; the normal one at once (a caption's once the button is shown),
// each other one when first shown or asked for (most buttons of hidden bars
// never need theirs). It clips itself to a rectangular mask, so a bar can
// show only a part of it, reports every mouse event to its parent as a numbered message
// (ButtonMessages.h) and, once registered, reacts to drags passing over it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include <QAbstractButton>

#include "controls/GfxPictoMaker.h"

class CIhmK7Button : public QAbstractButton {
    Q_OBJECT
public:
    enum Picture { kNormal = 0, kPressed = 1, kHover = 2, kDisabled = 3 };
    static constexpr std::uint32_t kResourceFlags = PictoFlags::kNaturalSize;

    explicit CIhmK7Button(QWidget* parent = nullptr);
    ~CIhmK7Button() override;

    // Each makes the button a visible child of `parent`, builds the state
    // pictures for `rect` (which gives only the picture size: the parent
    // places the button) and sizes the button; false when a file, resource
    // or picture button gets no picture.
    virtual bool CreateWithText(QWidget* parent, PictoRect rect, int childId, const QString& caption,
                                const QString& tooltip, std::uint32_t flags);
    virtual bool CreateWithFile(QWidget* parent, PictoRect rect, int childId, const QString& path,
                                const QString& tooltip, std::uint32_t flags);
    virtual bool CreateWithResource(QWidget* parent, PictoRect rect, int childId, std::uint32_t resource,
                                    const QString& tooltip, std::uint32_t flags);
    virtual bool CreateWithBitmap(QWidget* parent, PictoRect rect, int childId,
                                  const k52::platform::PictureHandle& picture, const QString& tooltip,
                                  std::uint32_t flags);

    // The four state pictures from each kind of source (the old ones are
    // released first); false when the normal picture cannot be built.
    virtual bool MakeTextBitmaps(PictoRect rect, const QString& caption, std::uint32_t flags);
    virtual bool MakeFileBitmaps(PictoRect rect, const QString& path, std::uint32_t flags);
    virtual bool MakeResourceBitmaps(PictoRect rect, std::uint32_t resource, std::uint32_t flags);
    virtual bool MakeHandleBitmaps(PictoRect rect, const k52::platform::PictureHandle& picture, std::uint32_t flags);
    // The mask (0, 0, w, h): the rectangle's size, else the normal picture's,
    // else 5 x 5.
    virtual void UpdateRegion(const PictoRect* rect);

    // A text button's new caption, pictures and tooltip.
    void SetCaptionAndTooltip(PictoRect rect, int toolId, const QString& caption, const QString& tooltip,
                              std::uint32_t flags);
    // Narrows the mask: width at most the full width, height at least the
    // full height; a 0 width or height does nothing.
    void SetVisibleSize(int width, int height);
    void SetTooltipText(const QString& text);
    void SetDragStartMode(int dragMode) { m_dragMode = dragMode != 0; }
    // A built-in picture kept with the button (not drawn).
    void SetExtraImage(std::uint32_t resource);
    // Drags passing over the button report their position; never dropped on.
    void RegisterDropTarget() { setAcceptDrops(true); }

    void SetCheck(int checked);
    int GetCheck() const { return m_checked ? 1 : 0; }

    int ChildId() const { return m_childId; }
    QSize FullSize() const { return m_fullSize; }
    QSize VisibleSize() const { return m_visibleSize; }
    const QString& Caption() const { return m_caption; }
    const k52::platform::PictureHandle& StatePicture(Picture which) const;
    const k52::platform::PictureHandle& ExtraPicture() const { return m_extra; }
    // The state picture that the button shows now.
    Picture ShownPicture() const;

protected:
    CGfxPictoMaker& Maker() { return m_maker; }
    void ReleasePictures();
    // Makes the pictures with `make` (enabled and style set before each
    // state's call): the normal one now, the others when needed.
    using PictureMaker = std::function<k52::platform::PictureHandle()>;
    bool BuildStatePictures(PictureMaker make);
    // The same, the normal picture too made only once the button is shown
    // (at once when it already is) or asked for.
    void BuildStatePicturesWhenShown(PictureMaker make);

    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool Attach(QWidget* parent, int childId);
    void FinishCreation(PictoRect rect, bool sizeFromRect, const QString& tooltip);
    void TrackHover(const QPoint& point);

    // The state pictures are made when first needed, also from const uses.
    mutable CGfxPictoMaker m_maker;
    mutable std::array<k52::platform::PictureHandle, 4> m_pictures;
    mutable std::array<bool, 4> m_made{};
    PictureMaker m_make;
    k52::platform::PictureHandle m_extra;
    QString m_caption;
    QSize m_fullSize{1, 1};
    QSize m_visibleSize{1, 1};
    int m_childId = 0;
    bool m_tracking = false;
    bool m_checked = false;
    bool m_dragMode = false;
    bool m_dragPress = false;
};

// The same button showing a colour swatch: a picture file tinted with the
// colour.
class CIhmK7ColorButton : public CIhmK7Button {
    Q_OBJECT
public:
    using CIhmK7Button::CIhmK7Button;

    bool CreateWithFile(QWidget* parent, PictoRect rect, int childId, const QString& path, const QString& tooltip,
                        std::uint32_t flags) override;
    virtual bool MakeColorBitmaps();
    // Black is shown as (1, 1, 1): black pixels are the swatch's lines.
    void SetColor(COLORREF colour);
    COLORREF GetColor() const { return m_colour; }

private:
    COLORREF m_colour = 0xFFFFFF;
    PictoRect m_swatchRect;
    std::uint32_t m_swatchFlags = 0xB0006;
    QString m_path;
};
