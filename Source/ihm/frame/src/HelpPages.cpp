/*
 * Finds the help page for a context number by searching the folder's map.txt, and falls back on
 * index.html, or on an empty string when that is missing too.
 */
#include "frame/HelpPages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextStream>

namespace {
// A page name of the map: a plain file name inside the folder, nothing else.
bool IsPlainPageName(const QString& name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_-]+\\.html?$"));
    return plain.match(name).hasMatch();
}
}  // namespace

QString HelpPageFor(const QString& folder, int context)
{
    const QDir dir(folder);
    const QString contents = dir.filePath(QStringLiteral("index.html"));
    if (context != 0) {
        QFile map(dir.filePath(QStringLiteral("map.txt")));
        if (map.open(QIODevice::ReadOnly | QIODevice::Text)) {
            QTextStream lines(&map);
            for (int count = 0; !lines.atEnd() && count < 10000; ++count) {
                // The number is compared as text: for context 12, "12  pump.html" matches once its
                // spaces are reduced, while "012 pump.html" does not. An entry whose file is
                // missing is passed over, so a later line can still answer.
                const QStringList fields = lines.readLine().simplified().split(QLatin1Char(' '));
                if (fields.size() == 2 && fields.at(0) == QString::number(context) && IsPlainPageName(fields.at(1))
                    && QFileInfo(dir.filePath(fields.at(1))).isFile())
                    return dir.filePath(fields.at(1));
            }
        }
    }
    return QFileInfo(contents).isFile() ? contents : QString();
}
