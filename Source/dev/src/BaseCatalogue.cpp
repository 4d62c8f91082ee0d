/*
 * Reads catalogue text files token by token. ReadLine fetches the next line with content, stripped
 * of comments; GetToken and the Expect and Next functions then consume it from the left, and
 * NextListLine walks a list up to its end keyword. A mismatch leaves by an exception carrying the
 * file name and, for faults in the text, the line counter, from which GetErrorMessage builds the
 * message. These calls share m_line, the counters and the open-comment flag, so a line must be
 * read before its tokens are taken.
 */
#include "dev/BaseCatalogue.h"

#include "base/BaseFile.h"
#include "base/BaseUserInteraction.h"

#include <QFileInfo>

#include <limits>

namespace {

// Indexed by the exception type, so the order must follow the type constants; a type outside 0 to
// 7 gets the unknown-error text.
constexpr std::uint32_t kTextOfType[] = {37158, 37159, 37160, 37161, 37166, 37219, 37220, 37549};
constexpr std::uint32_t kUnknownErrorText = 38051;

bool IsBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

bool IsTrimmed(QChar c)
{
    return IsBlank(c) || c == u'\r' || c == u'\n';
}

// With the trailing blanks gone, a blank found by GetToken is sure to have another token behind
// it.
QString TrimLine(const QString& line)
{
    qsizetype begin = 0;
    qsizetype end = line.size();
    while (begin < end && IsTrimmed(line[begin]))
        ++begin;
    while (end > begin && IsTrimmed(line[end - 1]))
        --end;
    return line.mid(begin, end - begin);
}

// The digits at `position` as a number; advances the position past them.
// False when there is no digit there. Saturates like "%lu" does.
bool TakeNumber(const QString& text, qsizetype& position, std::uint32_t& value)
{
    const qsizetype start = position;
    std::uint64_t number = 0;
    while (position < text.size() && text[position].isDigit() && text[position].unicode() < 0x80) {
        // Clamping at each digit keeps the product within 64 bits: "4294967296" reaches 429496729,
        // then 4294967296, and is cut to 4294967295, where further digits leave it.
        number = std::min<std::uint64_t>(number * 10 + (text[position].unicode() - u'0'),
                                         std::numeric_limits<std::uint32_t>::max());
        ++position;
    }
    value = static_cast<std::uint32_t>(number);
    return position > start;
}

}  // namespace

// --- CBaseCatalogException -----------------------------------------------------

CBaseCatalogException::CBaseCatalogException(QString name, int type)
    : CBaseException(type), fileName(std::move(name))
{
}

// The texts differ in what they take: an unknown reference comes from secondText, a refused
// registration from firstText. bufferSize counts a terminator, so 10 leaves 9 characters, and 0 or
// less gives an empty text. The result is always true.
bool CBaseCatalogException::GetErrorMessage(QString& text, qsizetype bufferSize) const
{
    const bool known = GetType() >= 0 && GetType() < static_cast<int>(std::size(kTextOfType));
    const QString format = LoadResString(known ? kTextOfType[GetType()] : kUnknownErrorText);
    QString message;
    switch (GetType()) {
    case kBadString: message = FormatText(format, {QString::number(line), firstText}); break;
    case kUnexpectedString:
        message = FormatText(format, {QString::number(line), firstText, secondText});
        break;
    case kRegisterRefused:
    case kPerformanceRefused: message = FormatText(format, {firstText}); break;
    case kUnknownReference: message = FormatText(format, {secondText}); break;
    case kStringTooLong: message = FormatText(format, {firstText, QString::number(maximum)}); break;
    default: message = format; break;
    }
    if (GetType() != kIncompatibleVersion)
        message = FormatText(QStringLiteral("%s : %s"), {fileName, message});
    text = bufferSize > 0 ? message.left(bufferSize - 1) : QString();
    return true;
}

// --- CBaseCatalogue ------------------------------------------------------------

CBaseCatalogue::CBaseCatalogue() = default;
CBaseCatalogue::~CBaseCatalogue() = default;

void CBaseCatalogue::Reset()
{
    // Both counters are raised before use, so the first line of a file and the first token of a
    // line count as 0.
    m_tokenCounter = -1;
    m_lineCounter = -1;
    // A file that ended inside a comment must not swallow the next file's head.
    m_commentOpen = false;
    m_file.reset();
}

bool CBaseCatalogue::OpenFile(const QString& path)
{
    Reset();
    auto file = std::make_unique<CBaseFile>(false);
    // After a failed open no file is held, and ReadLine gives empty lines; the last file name
    // stays that of the previous file.
    if (!file->Open(path))
        return false;
    m_file = std::move(file);
    m_lastFileName = QFileInfo(path).fileName();
    return true;
}

void CBaseCatalogue::CloseFile()
{
    m_file.reset();
}

// Each '$' opens or closes a comment, which may run over several lines. "A $x$ B $y" leaves "A  B
// " with the comment open, and a following "z$ C" leaves " C". False means the whole line lies
// inside a comment; its text is then left as it was and must not be used.
bool CBaseCatalogue::StripComments(QString& line)
{
    if (m_commentOpen && !line.contains(u'$'))
        return false;
    for (qsizetype dollar = line.indexOf(u'$'); dollar >= 0; dollar = line.indexOf(u'$')) {
        if (m_commentOpen) {
            line.remove(0, dollar + 1);
            m_commentOpen = false;
            continue;
        }
        const qsizetype closing = line.indexOf(u'$', dollar + 1);
        if (closing >= 0) {
            line.remove(dollar, closing - dollar + 1);
        } else {
            line.truncate(dollar);
            m_commentOpen = true;
            break;
        }
    }
    return true;
}

// False means that no further line follows, yet the line may still hold the file's last text, so
// callers look at the text before the result. Skipped lines are counted too, which keeps the line
// counter in step with the file.
bool CBaseCatalogue::ReadLine(QString& line)
{
    if (!m_file) {
        line.clear();
        m_tokenCounter = -1;
        return false;
    }
    bool more = true;
    for (;;) {
        QString raw;
        more = m_file->ReadLine(raw);
        ++m_lineCounter;
        line.clear();
        // The '$' comments go first: a "//" inside one has no effect, while a '$' behind "//"
        // still opens a comment.
        if (StripComments(raw)) {
            const qsizetype slashes = raw.indexOf(QStringLiteral("//"));
            if (slashes >= 0)
                raw.truncate(slashes);
            line = TrimLine(raw);
            if (!line.isEmpty())
                break;
        }
        if (!more)
            break;
    }
    m_tokenCounter = -1;
    return more;
}

// "DATE 5 X" gives the token "DATE", leaves "5 X" and returns true. The last token is not removed
// from the line: "X" gives "X" and false, and another call would give it again, so the result
// decides whether to go on. An empty line gives an empty token and false.
bool CBaseCatalogue::GetToken(QString& line, QString& token, bool upperCase)
{
    qsizetype blank = 0;
    while (blank < line.size() && !IsBlank(line[blank]))
        ++blank;
    bool more = false;
    if (blank == line.size()) {
        token = line;
    } else {
        token = line.left(blank);
        qsizetype next = blank;
        while (next < line.size() && IsBlank(line[next]))
            ++next;
        line.remove(0, next);
        more = true;
    }
    ++m_tokenCounter;
    if (upperCase)
        token = token.toUpper();
    return more;
}

// Too few and too many tokens both end here as a bad string, so a caller states whether this token
// is the last of its line.
bool CBaseCatalogue::ExpectToken(QString& line, QString& token, bool moreExpected, bool upperCase)
{
    const bool more = GetToken(line, token, upperCase);
    if (more != moreExpected)
        ThrowBadString(token, m_tokenCounter);
    return more;
}

// The token is put in capitals before the comparison, so the keyword must be passed in capitals.
bool CBaseCatalogue::ExpectKeyword(const QString& keyword, bool moreExpected)
{
    QString token;
    const bool more = GetToken(m_line, token, true);
    if (token != keyword || more != moreExpected)
        ThrowUnexpectedString(token, keyword, m_tokenCounter);
    return more;
}

// Lenient: "12AB" gives 12, and a token without a leading digit gives 0. CheckedNumber refuses the
// latter.
std::uint32_t ParseCatalogueNumber(const QString& token)
{
    qsizetype position = 0;
    std::uint32_t value = 0;
    TakeNumber(token, position, value);
    return value;
}

std::uint32_t CBaseCatalogue::ReadNumber(bool moreExpected)
{
    QString token;
    ExpectToken(m_line, token, moreExpected, true);
    return ParseCatalogueNumber(token);
}

void CBaseCatalogue::ReadHeader(std::uint16_t* major, std::uint16_t* minor)
{
    m_tokenCounter = -1;
    // The result can be ignored: without a file or text the line is empty, and the first keyword
    // check throws.
    ReadLine(m_line);
    ExpectKeyword(QStringLiteral("CATALOGUEK5"), true);
    ExpectKeyword(QStringLiteral("DATE"), true);
    ExpectToken(m_line, m_date, true, true);
    ExpectKeyword(QStringLiteral("VERSION"), true);
    QString version;
    ExpectToken(m_line, version, false, true);

    // Both parts stay unknown unless digits stand on each side of the point: "3.12" gives 3 and
    // 12, "3." gives neither. Only the low byte is kept, so 259 becomes 3.
    std::uint32_t high = kUnknownVersion;
    std::uint32_t low = kUnknownVersion;
    qsizetype position = 0;
    std::uint32_t first = 0, second = 0;
    const bool majorRead = TakeNumber(version, position, first);
    const bool pointRead = majorRead && position < version.size() && version[position] == u'.';
    if (pointRead && TakeNumber(version, ++position, second)) {
        high = first & 0xFF;
        low = second & 0xFF;
    }
    if (major)
        *major = static_cast<std::uint16_t>(high);
    if (minor)
        *minor = static_cast<std::uint16_t>(low);
}

bool CBaseCatalogue::NextListLine(const QString& endKeyword, QString& first, bool& more, FirstToken mode)
{
    const bool notAtEnd = ReadLine(m_line);
    more = GetToken(m_line, first, mode == FirstToken::kUpper);
    const bool asWritten = mode == FirstToken::kAsWrittenComparedAsWritten;
    // The end keyword is tested before the end of the file, since it may stand on the last line.
    // Another entry on that line throws, because the list was never closed. Unless compared as
    // written, the keyword must be passed in capitals.
    if ((asWritten ? first : first.toUpper()) == endKeyword)
        return false;
    if (!notAtEnd)
        ThrowUnexpectedString(first, endKeyword, GetTokenCounter());
    return true;
}

void CBaseCatalogue::ExpectLine(const QString& keyword)
{
    ReadLine(m_line);
    ExpectKeyword(keyword, false);
}

QString CBaseCatalogue::NextToken(bool moreExpected, bool upperCase)
{
    QString token;
    ExpectToken(m_line, token, moreExpected, upperCase);
    return token;
}

std::uint32_t CBaseCatalogue::CheckedNumber(const QString& token) const
{
    // Only the first character is checked, so a sign is refused but letters behind the digits are
    // ignored.
    if (token.isEmpty() || token[0] < u'0' || token[0] > u'9')
        ThrowBadString(token, GetTokenCounter());
    return ParseCatalogueNumber(token);
}

std::uint32_t CBaseCatalogue::NextNumber(bool moreExpected)
{
    return CheckedNumber(NextToken(moreExpected));
}

CBaseCatalogException CBaseCatalogue::MakeException(int type) const
{
    // Errors found after the file was closed (registration) name the file last read.
    return CBaseCatalogException(m_file ? QFileInfo(m_file->GetFileName()).fileName() : m_lastFileName, type);
}

void CBaseCatalogue::ThrowBadString(const QString& text, std::int32_t tokenCounter) const
{
    // A counter of -1 means that no token was taken from the line; the error then becomes the
    // unknown one, whose message shows neither text nor line.
    CBaseCatalogException exception =
        MakeException(tokenCounter == -1 ? CBaseCatalogException::kUnknown : CBaseCatalogException::kBadString);
    exception.line = m_lineCounter;
    exception.firstText = text;
    throw exception;
}

void CBaseCatalogue::ThrowUnexpectedString(const QString& read, const QString& expected,
                                           std::int32_t tokenCounter) const
{
    CBaseCatalogException exception = MakeException(
        tokenCounter == -1 ? CBaseCatalogException::kUnknown : CBaseCatalogException::kUnexpectedString);
    exception.line = m_lineCounter;
    exception.firstText = read;
    exception.secondText = expected;
    throw exception;
}

void CBaseCatalogue::ThrowStringTooLong(const QString& text, std::int32_t maximum) const
{
    CBaseCatalogException exception = MakeException(CBaseCatalogException::kStringTooLong);
    exception.line = m_lineCounter;
    exception.firstText = text;
    exception.maximum = maximum;
    throw exception;
}

void CBaseCatalogue::ThrowIncompatibleCatalogue() const
{
    throw MakeException(CBaseCatalogException::kIncompatibleVersion);
}

void CBaseCatalogue::ThrowVersionMismatch() const
{
    throw MakeException(CBaseCatalogException::kVersionMismatch);
}

void CBaseCatalogue::ThrowError(int type, const QString& first, const QString& second) const
{
    CBaseCatalogException exception = MakeException(type);
    // These errors concern a record or the whole catalogue rather than a place in the text, so
    // their line is 0.
    const bool withoutLine = type == CBaseCatalogException::kRegisterRefused ||
                             type == CBaseCatalogException::kPerformanceRefused ||
                             type == CBaseCatalogException::kIncompatibleVersion ||
                             type == CBaseCatalogException::kVersionMismatch;
    exception.line = withoutLine ? 0 : m_lineCounter;
    exception.firstText = first;
    exception.secondText = second;
    throw exception;
}
