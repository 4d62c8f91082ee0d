// The header and footer templates of a printout: field tokens ("{36078}"),
// the picture field ("{36082:" + path + "}"), their names as the user reads
// and types them, and the texts a page prints for them.
#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>

inline constexpr std::uint32_t kPrintFieldPageNumber = 36078;
inline constexpr std::uint32_t kPrintFieldPageCount = 36079;
inline constexpr std::uint32_t kPrintFieldOldDate = 36080;
inline constexpr std::uint32_t kPrintFieldOldTime = 36081;
inline constexpr std::uint32_t kPrintFieldPicture = 36082;
inline constexpr std::uint32_t kPrintFieldDocument = 36099;
inline constexpr std::uint32_t kPrintFieldAuthor = 36397;
inline constexpr std::uint32_t kPrintFieldFileDate = 36398;
inline constexpr std::uint32_t kPrintFieldPrintDate = 36399;
inline constexpr std::uint32_t kPrintFieldPrintTime = 36400;
inline constexpr std::uint32_t kPrintFieldTitle = 36401;
inline constexpr std::uint32_t kPrintFieldVersion = 36402;

inline constexpr int kPrintCellCount = 6;
using PrintCells = std::array<QString, kPrintCellCount>;

// "{36401}" for a field number.
QString PrintToken(std::uint32_t number);
// The picture field's opening "{36082:".
QString PicturePrefix();
// "{36082:" + path + "}".
QString PictureToken(const QString& path);

// Token form to display form: every token becomes its field's name in the
// current language (the picture field's name without its closing brace).
void ReplacePrintTokensWithFieldNames(QString& text);
// Display form to token form. Without allLanguages the current language's
// names are replaced; with it the names of the six languages the session
// defaults may have been written in, row by row, so that a name two fields
// share becomes the first field's token. Replacements are plain text,
// case-sensitive, every occurrence.
void ReplacePrintFieldNamesWithTokens(QString& text, bool allLanguages);
// The picture path of a display-form cell; empty without the picture name
// or without a closing brace after it.
QString ExtractPrintImageFileName(const QString& displayText);
// The picture path of a token-form cell, same rules.
QString ExtractPrintImagePath(const QString& tokenText);
bool IsPrintPictureCell(const QString& tokenText);

// What one page's cells are expanded with.
struct PrintPageFields {
    unsigned page = 1;
    unsigned pageCount = 1;
    QDateTime now;             // one time for every cell of the page
    QString documentName;      // the document's path, or its title
    QString projectName;
    QString author;
    std::uint8_t versionMajor = 0;
    std::uint8_t versionMinor = 0;
    std::optional<QDateTime> fileDate;  // absent or invalid: today with "?" digits
    QLocale locale;                     // the conventions of the dates and times
};

// The printed text of each cell: a picture cell prints no text; the
// fields are replaced in a fixed order and unknown tokens stay as written.
PrintCells ExpandHeaderFooter(const PrintCells& templates, const PrintPageFields& fields);
