/*
 * Carries stream and file failures as exceptions and turns them into texts for the user. Stream
 * types select consecutive string resources, while each file cause selects a text completed with
 * the file name or the system's own reason.
 */
#include "base/BaseException.h"

#include "base/BaseUserInteraction.h"

namespace {
constexpr uint32_t kTextBlockTooSmall = 37199;
// The platform's own file error texts, each with the file's name for %1.
constexpr uint32_t kTextEndOfFile = 61730;
constexpr uint32_t kTextBadSeek = 61731;
constexpr uint32_t kTextNotOpen = 61732;

QString FileErrorText(uint32_t number, const QString& fileName)
{
    // If no resource text comes back, the bare file name still tells the user which file failed.
    const QString text = LoadResString(number);
    return text.isEmpty() ? fileName : text.arg(fileName);
}
}  // namespace

bool CBaseException::GetErrorMessage(QString& text) const
{
    // The types must stay consecutive and in the order of their resources, because the type is
    // added to the first number. Other types leave the caller's text unchanged.
    if (m_type >= kBlockTooSmall && m_type <= kUnexpectedData)
        text = LoadResString(kTextBlockTooSmall + static_cast<uint32_t>(m_type));
    return true;
}

const char* CBaseException::what() const noexcept
{
    switch (m_type) {
    case kBlockTooSmall: return "stream: block too small";
    case kNoBlock: return "stream: no block attached";
    case kUnexpectedData: return "stream: unexpected data";
    default: return "stream error";
    }
}

void ThrowBaseException(int type)
{
    throw CBaseException(type);
}

bool CBaseFileException::GetErrorMessage(QString& text) const
{
    switch (m_cause) {
    case kEndOfFile:
        text = FileErrorText(kTextEndOfFile, m_fileName);
        break;
    case kBadSeek:
        text = FileErrorText(kTextBadSeek, m_fileName);
        break;
    case kNotOpen:
        text = FileErrorText(kTextNotOpen, m_fileName);
        break;
    case kGeneric:
        // Both values are filled in by one arg call, so a file name that itself contains "%2" is
        // not expanded.
        text = m_systemText.isEmpty() ? m_fileName
                                      : QStringLiteral("%1 : %2").arg(m_fileName, m_systemText);
        break;
    }
    return true;
}
