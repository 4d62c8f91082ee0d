// Renderings compared with their reviewed references in the tests' data.
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QString>

#include <cstdlib>

// A rendering against its reviewed reference `folder`/`name`.png: the same
// size, and at most a share of the pixels (0.5 % unless told) off by more
// than a third of the grey scale (fonts render a little differently from one
// machine to another). On a difference the rendering and a map of the
// differing pixels are left in the temporary folder, whose path the failure
// names.
inline ::testing::AssertionResult MatchesReference(const QImage& page, const QString& folder, const QString& name,
                                                   double toleratedShare = 0.005)
{
    const QString reference = folder + u'/' + name + QStringLiteral(".png");
    const QImage expected = QImage(reference).convertToFormat(QImage::Format_Grayscale8);
    const QString kept = QDir::tempPath() + QStringLiteral("/k52-reference-") + name;
    const auto keep = [&](const QImage& differences) {
        page.save(kept + QStringLiteral("-actual.png"));
        if (!differences.isNull())
            differences.save(kept + QStringLiteral("-differences.png"));
    };
    if (page.isNull())
        return ::testing::AssertionFailure() << "no rendering";
    if (expected.size() != page.size()) {
        keep({});
        return ::testing::AssertionFailure() << "size " << page.width() << " x " << page.height() << ", reference "
                                             << expected.width() << " x " << expected.height() << "; rendering left in "
                                             << kept.toStdString() << "-actual.png";
    }
    QImage differences(page.size(), QImage::Format_RGB32);
    differences.fill(Qt::white);
    int off = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (std::abs(qGray(page.pixel(x, y)) - qGray(expected.pixel(x, y))) > 85) {
                ++off;
                differences.setPixel(x, y, qRgb(255, 0, 0));
            }
    if (off > toleratedShare * page.width() * page.height()) {
        keep(differences);
        return ::testing::AssertionFailure() << off << " pixels differ; rendering and differences left in "
                                             << kept.toStdString() << "-*.png";
    }
    return ::testing::AssertionSuccess();
}
