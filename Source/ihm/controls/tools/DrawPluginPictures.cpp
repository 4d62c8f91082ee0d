// Draws the block pictures that the plug-in libraries carry from the rows of
// the block picture table: for each library folder given, the block's
// picture "7000.png" and its palette icon "7005.png" in its "res" folder.
// Run it again after changing one of those rows; the pictures are kept in
// the repository, beside the libraries' other pictures.
//
//   draw_plugin_pictures <plugins folder>
#include <QDir>
#include <QGuiApplication>

#include <cstdio>

#include "controls/BlockPictures.h"

namespace {

constexpr std::uint16_t kPluginTypes[] = {40415, 40421, 40422};
// Twice the block's size: shown at up to 200 %, it is only ever reduced.
constexpr int kSide = 86;

}  // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: draw_plugin_pictures <plugins folder>\n");
        return 2;
    }
    const QDir plugins(QString::fromLocal8Bit(argv[1]));
    for (const std::uint16_t type : kPluginTypes) {
        const QString folder = plugins.filePath(QStringLiteral("K7DC1A%1/res").arg(type, 5, 10, QLatin1Char('0')));
        const QImage picture = block_pictures::Draw({type, 0, 0}, kSide, kSide);
        const QImage icon = block_pictures::Draw({type, block_pictures::kIconVariant, 0}, kSide, kSide);
        if (!QDir(folder).exists() || !picture.save(folder + QStringLiteral("/7000.png")) ||
            !icon.save(folder + QStringLiteral("/7005.png"))) {
            std::fprintf(stderr, "cannot write the pictures of %u into %s\n", unsigned(type), qPrintable(folder));
            return 1;
        }
    }
    return 0;
}
