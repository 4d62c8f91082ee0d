// The application object and small picture helpers of the controls' tests.
#pragma once

#include <QApplication>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QString>

inline QApplication& ControlsTestApp()
{
    static int argc = 1;
    static char name[] = "ihm_controls_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = QApplication::instance() ? qobject_cast<QApplication*>(QApplication::instance())
                                                         : new QApplication(argc, argv);
    return *app;
}

inline QColor PixelOf(const QImage& image, int x, int y)
{
    return QColor(image.pixel(x, y));
}

// A picture file of one colour with a black cross, saved as ".bmp".
inline bool WriteTestPicture(const QString& path, int width, int height, QRgb colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    for (int x = 0; x < width; ++x)
        image.setPixel(x, height / 2, qRgb(0, 0, 0));
    return image.save(path, "BMP");
}

inline bool WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}
