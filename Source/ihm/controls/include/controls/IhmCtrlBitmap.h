// A picture in a dialog: by number, by handle or a block's picture. The
// shown picture is given back to the pictogram maker through the resource
// layer before another is shown and when the control goes.
#pragma once

#include "platform/Picture.h"

#include <QWidget>

#include <cstdint>

class CIhmCtrlBitmap : public QWidget {
    Q_OBJECT
public:
    explicit CIhmCtrlBitmap(QWidget* parent = nullptr);
    // With a drawing size from the start.
    CIhmCtrlBitmap(int width, int height, QWidget* parent = nullptr);
    ~CIhmCtrlBitmap() override;
    CIhmCtrlBitmap(const CIhmCtrlBitmap&) = delete;
    CIhmCtrlBitmap& operator=(const CIhmCtrlBitmap&) = delete;

    // 0 is ignored; else the picture of that number, through the resources.
    void SetBitmapId(std::uint32_t number);
    void SetBitmap(const k52::platform::PictureHandle& picture);
    // The picture file of a block (type, picture index, state); a type of 0,
    // or a block without picture, keeps the shown picture.
    void SetBlockPicture(std::uint16_t type, int index, int state);
    // The drawing rectangle's size; 0 in either: the client area.
    void SetDrawSize(int width, int height);
    void UpdateSizeFromBitmap();
    void SetMargins(int value);

    std::uint32_t GetBitmapId() const { return m_bitmapId; }
    const k52::platform::PictureHandle& GetShownPicture() const { return m_picture; }
    QRect GetDrawRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void Show(const k52::platform::PictureHandle& picture);
    void GiveBack();

    std::uint32_t m_bitmapId = 0;
    k52::platform::PictureHandle m_picture;
    int m_drawWidth = 0;
    int m_drawHeight = 0;
    // Passed to the pictogram maker: see-through black, gradient background.
    int m_transparent = 0;
    int m_gradient = 0;
};
