// A picture file of the catalogue folder painted scaled into the control
// over the button-face colour; without the file only the colour.
#pragma once

#include <QString>
#include <QWidget>

#include "controls/GfxPictoMaker.h"

class CIhmChoixModulePicture : public QWidget {
public:
    explicit CIhmChoixModulePicture(QWidget* parent = nullptr);
    // Loads the file (any earlier picture is dropped); false without one.
    bool SetPictureFile(const QString& path);
    bool HasPicture() const { return static_cast<bool>(m_picture); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CGfxPictoMaker m_maker;
    k52::platform::PictureHandle m_picture;
};
