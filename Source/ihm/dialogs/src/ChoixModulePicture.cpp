/*
 * Shows a picture file stretched over the whole widget, above a fill in the palette's button
 * colour that stays visible when nothing could be loaded.
 */
#include "dialogs/ChoixModulePicture.h"

#include <QPainter>

#include "platform/gfx/QtPicture.h"

CIhmChoixModulePicture::CIhmChoixModulePicture(QWidget* parent) : QWidget(parent) {}

bool CIhmChoixModulePicture::SetPictureFile(const QString& path)
{
    // The old bitmap is released before its handle is overwritten, so reloading does not pile up
    // bitmaps.
    if (m_picture)
        m_maker.DeleteBitmap(m_picture);
    // Only decoded as an image: the catalogue folder is the user's to fill.
    m_picture = m_maker.MakeBitmapFromFile(path, {}, 0, PictoFlags::kNaturalSize, kAlignCentre);
    update();
    return static_cast<bool>(m_picture);
}

void CIhmChoixModulePicture::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Button));
    if (!m_picture)
        return;
    if (const QImage* image = k52::platform::GetQtImage(m_picture))
        painter.drawImage(rect(), *image);
}
