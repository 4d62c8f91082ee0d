#include "app/SessionSettings.h"

#include <QFile>
#include <QFileInfo>

namespace {

constexpr std::uint32_t kPictureToken = 36082;
constexpr std::uint32_t kPageNumber = 36078, kPageCount = 36079, kDocument = 36099, kAuthor = 36397,
                        kFileDate = 36398, kOldDate = 36080, kOldTime = 36081, kPrintDate = 36399,
                        kPrintTime = 36400, kTitle = 36401, kVersion = 36402;

}  // namespace

QString PrintToken(std::uint32_t number)
{
    return QStringLiteral("{%1}").arg(number);
}

QString PictureToken(const QString& path)
{
    return QStringLiteral("{%1:%2}").arg(kPictureToken).arg(path);
}

void GetDefaultHeaderFooter(QString& templateText, int index, const QString& programFolder, QString* fileError)
{
    switch (index) {
    case 0: {
        const QString logo = programFolder + QStringLiteral("Logo.bmp");
        // Only read to see that it is there: the program folder may be read-only.
        QFile file(logo);
        if (file.open(QIODevice::ReadOnly) || file.error() == QFileDevice::PermissionsError
            || (QFileInfo::exists(logo) && !QFileInfo(logo).isReadable())) {
            templateText = PictureToken(logo);
        } else if (fileError) {
            *fileError = QStringLiteral("%1: %2").arg(logo, file.errorString());
        }
        break;
    }
    case 1: templateText = PrintToken(kTitle); break;
    case 2: templateText = PrintToken(kPageNumber) + QStringLiteral(" / ") + PrintToken(kPageCount); break;
    case 3: templateText = PrintToken(kAuthor); break;
    case 4: templateText = PrintToken(kDocument) + QStringLiteral(" - ") + PrintToken(kVersion); break;
    case 5: templateText = PrintToken(kFileDate); break;
    default: templateText = QStringLiteral("???"); break;
    }
}

QString MigrateOldPrintTokens(QString templateText)
{
    templateText.replace(PrintToken(kOldDate), PrintToken(kPrintDate));
    templateText.replace(PrintToken(kOldTime), PrintToken(kPrintTime));
    return templateText;
}
