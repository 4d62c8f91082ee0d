/*
 * Supplies the default texts of the print header and footer fields and brings stored ones up to
 * date. Both functions work on template strings in which tokens stand for the values to print.
 */
#include "app/SessionSettings.h"

#include "doc/PrintTemplates.h"

#include <QFile>
#include <QFileInfo>

void GetDefaultHeaderFooter(QString& templateText, int index, const QString& programFolder, QString* fileError)
{
    switch (index) {
    case 0: {
        // Joined without a separator, so programFolder must end with one: "/opt/app/" gives
        // "/opt/app/Logo.bmp".
        const QString logo = programFolder + QStringLiteral("Logo.bmp");
        // Only read to see that it is there: the program folder may be read-only.
        QFile file(logo);
        // A logo that exists but may not be read still gets its token. In the remaining failures
        // templateText keeps its old value and the reason goes to fileError, if given.
        if (file.open(QIODevice::ReadOnly) || file.error() == QFileDevice::PermissionsError
            || (QFileInfo::exists(logo) && !QFileInfo(logo).isReadable())) {
            templateText = PictureToken(logo);
        } else if (fileError) {
            *fileError = QStringLiteral("%1: %2").arg(logo, file.errorString());
        }
        break;
    }
    case 1: templateText = PrintToken(kPrintFieldTitle); break;
    case 2:
        templateText = PrintToken(kPrintFieldPageNumber) + QStringLiteral(" / ") + PrintToken(kPrintFieldPageCount);
        break;
    case 3: templateText = PrintToken(kPrintFieldAuthor); break;
    case 4:
        templateText = PrintToken(kPrintFieldDocument) + QStringLiteral(" - ") + PrintToken(kPrintFieldVersion);
        break;
    case 5: templateText = PrintToken(kPrintFieldFileDate); break;
    default: templateText = QStringLiteral("???"); break;
    }
}

// Replaces each occurrence in its own copy of the text; a template without old tokens comes back
// unchanged.
QString MigrateOldPrintTokens(QString templateText)
{
    templateText.replace(PrintToken(kPrintFieldOldDate), PrintToken(kPrintFieldPrintDate));
    templateText.replace(PrintToken(kPrintFieldOldTime), PrintToken(kPrintFieldPrintTime));
    return templateText;
}
