/*
 * Converts header and footer cells between three forms: the stored one, where a field is its
 * number in braces; the displayed one, with field names in the current language; and the printed
 * one, with real values. The picture field is the special case throughout, because its token
 * carries a path, so only its opening part is swapped and the path stays. No state is shared: the
 * two converters edit the caller's string in place, while expansion builds new cells from the
 * templates and the page's fields.
 */
#include "doc/PrintTemplates.h"

#include "base/BaseUserInteraction.h"

#include <QLocale>

#include <algorithm>

namespace {

// The order every conversion walks the fields in.
constexpr std::uint32_t kFieldOrder[] = {
    kPrintFieldPageNumber, kPrintFieldPageCount, kPrintFieldOldDate,   kPrintFieldOldTime,
    kPrintFieldPicture,    kPrintFieldDocument,  kPrintFieldAuthor,    kPrintFieldFileDate,
    kPrintFieldPrintDate,  kPrintFieldPrintTime, kPrintFieldTitle,     kPrintFieldVersion,
};

// The names older session files may hold, in English, French, German,
// Italian, Portuguese and Spanish; applied row after row.
struct LanguageRow {
    std::uint32_t number;
    const char* names[6];
};
// Only the fields listed here are recognised under their older names; names of other fields stay
// in the text unchanged. The picture names stop at the colon, like the prefix that replaces them.
constexpr LanguageRow kLanguageRows[] = {
    {kPrintFieldPageNumber,
     {"{page number}", "{numéro de page}", "{Seitenzahl}", "{numero di pagina}", "{número da página}",
      "{numéro de página}"}},
    {kPrintFieldPageCount,
     {"{number of pages}", "{nombre de page}", "{Anzahl Seiten}", "{numero di pagina}", "{número de páginas}",
      "{total de páginas}"}},
    {kPrintFieldOldDate, {"{date}", "{date}", "{Datum}", "{data}", "{data}", "{fecha}"}},
    {kPrintFieldOldTime, {"{time}", "{heure}", "{Uhrzeit}", "{ora}", "{hora}", "{hora}"}},
    {kPrintFieldDocument, {"{Document}", "{Document}", "{Projekt}", "{Documento}", "{Documento}", "{Documento}"}},
    {kPrintFieldPicture, {"{image:", "{image:", "{Bilddatei:", "{immagine:", "{imagem:", "{imagen:"}},
};

// The picture field yields just its opening up to the colon, to match what NameOf returns for it.
// Swapping one for the other leaves the path and its closing brace untouched in both directions.
QString TokenOf(std::uint32_t number)
{
    return number == kPrintFieldPicture ? PicturePrefix() : PrintToken(number);
}

// The current language's name; the picture field's loses its closing brace.
QString NameOf(std::uint32_t number)
{
    QString name = LoadResString(number);
    if (number == kPrintFieldPicture)
        name.chop(1);
    return name;
}

// An empty pattern would match between every two characters.
void ReplaceAll(QString& text, const QString& from, const QString& to)
{
    if (!from.isEmpty())
        text.replace(from, to, Qt::CaseSensitive);
}

// Takes the first occurrence of the prefix and reads up to the next closing brace. With
// "x{image:a.png}" and "{image:", start is 1, pathStart 8 and end 13, which gives "a.png". An
// empty prefix, a missing one or an unclosed brace gives an empty string.
QString PathAfterPrefix(const QString& text, const QString& prefix)
{
    if (prefix.isEmpty())
        return {};
    const qsizetype start = text.indexOf(prefix);
    if (start < 0)
        return {};
    const qsizetype pathStart = start + prefix.size();
    const qsizetype end = text.indexOf(QLatin1Char('}'), pathStart);
    return end < 0 ? QString() : text.mid(pathStart, end - pathStart);
}

QString ShortDate(const QLocale& locale, const QDateTime& time)
{
    return time.isValid() ? locale.toString(time.date(), QLocale::ShortFormat) : QStringLiteral("Invalid DateTime");
}

QString ShortTime(const QLocale& locale, const QDateTime& time)
{
    return time.isValid() ? locale.toString(time.time(), QLocale::ShortFormat) : QStringLiteral("Invalid DateTime");
}

// Today's date with its digits hidden: the document was never dated.
QString UnknownFileDate(const QLocale& locale, const QDateTime& now)
{
    QString text = ShortDate(locale, now);
    for (QChar& c : text) {
        if (c.isDigit())
            c = QLatin1Char('?');
    }
    return text;
}

QString AfterLastSeparator(const QString& path)
{
    // Either separator may come last, so the later of the two counts. In C:\jobs\pump the cut is
    // at 7 and "pump" remains; a path without separators is returned whole.
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return cut < 0 ? path : path.mid(cut + 1);
}

}  // namespace

QString PrintToken(std::uint32_t number)
{
    return QStringLiteral("{%1}").arg(number);
}

QString PicturePrefix()
{
    return QStringLiteral("{%1:").arg(kPrintFieldPicture);
}

QString PictureToken(const QString& path)
{
    return PicturePrefix() + path + QLatin1Char('}');
}

void ReplacePrintTokensWithFieldNames(QString& text)
{
    for (std::uint32_t number : kFieldOrder) {
        const QString name = NameOf(number);
        // ReplaceAll guards only against an empty search text. Without this test a field that has
        // no name in the current language would have its token erased.
        if (!name.isEmpty())
            ReplaceAll(text, TokenOf(number), name);
    }
}

void ReplacePrintFieldNamesWithTokens(QString& text, bool allLanguages)
{
    // The fixed table stands in for the current language's names here, which are not consulted in
    // this mode.
    if (allLanguages) {
        for (const LanguageRow& row : kLanguageRows) {
            for (const char* name : row.names)
                ReplaceAll(text, QString::fromUtf8(name), TokenOf(row.number));
        }
        return;
    }
    for (std::uint32_t number : kFieldOrder)
        ReplaceAll(text, NameOf(number), TokenOf(number));
}

QString ExtractPrintImageFileName(const QString& displayText)
{
    return PathAfterPrefix(displayText, NameOf(kPrintFieldPicture));
}

QString ExtractPrintImagePath(const QString& tokenText)
{
    return PathAfterPrefix(tokenText, PicturePrefix());
}

bool IsPrintPictureCell(const QString& tokenText)
{
    // The opening alone is enough, so an unclosed picture token counts as a picture cell too,
    // although ExtractPrintImagePath returns nothing for it.
    return tokenText.contains(PicturePrefix());
}

PrintCells ExpandHeaderFooter(const PrintCells& templates, const PrintPageFields& fields)
{
    PrintCells expanded;
    for (int i = 0; i < kPrintCellCount; ++i) {
        // The cell keeps its default value in the result, so any text around the picture token is
        // not expanded either.
        if (IsPrintPictureCell(templates[i]))
            continue;
        QString text = templates[i];
        ReplaceAll(text, PrintToken(kPrintFieldPageNumber), QString::number(fields.page));
        ReplaceAll(text, PrintToken(kPrintFieldPageCount), QString::number(fields.pageCount));
        ReplaceAll(text, PrintToken(kPrintFieldPrintDate), ShortDate(fields.locale, fields.now));
        ReplaceAll(text, PrintToken(kPrintFieldPrintTime), ShortTime(fields.locale, fields.now));
        ReplaceAll(text, PrintToken(kPrintFieldDocument), AfterLastSeparator(fields.documentName));
        ReplaceAll(text, PrintToken(kPrintFieldTitle), fields.projectName);
        ReplaceAll(text, PrintToken(kPrintFieldAuthor), fields.author);
        ReplaceAll(text, PrintToken(kPrintFieldVersion),
                   QStringLiteral("v%1.%2").arg(fields.versionMajor).arg(fields.versionMinor));
        // A missing date and an invalid one are treated alike: both print the masked form of
        // today's date.
        const bool dated = fields.fileDate && fields.fileDate->isValid();
        ReplaceAll(text, PrintToken(kPrintFieldFileDate),
                   dated ? ShortDate(fields.locale, *fields.fileDate) : UnknownFileDate(fields.locale, fields.now));
        expanded[i] = text;
    }
    return expanded;
}
