#include "instru/InstruXmlText.h"

#include <QList>

#include <cstdio>

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Characters that XML 1.0 cannot hold in any form, not even as a reference.
bool IsOutsideXml(char32_t ch)
{
    if (ch < 0x20)
        return ch != u'\t' && ch != u'\n' && ch != u'\r';
    return (ch >= 0xD800 && ch <= 0xDFFF) || ch == 0xFFFE || ch == 0xFFFF || ch > 0x10FFFF;
}

void AppendCharRef(std::string& out, char32_t ch)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, ch < 0x100 ? "&#x%02X;" : "&#x%X;", static_cast<unsigned>(ch));
    out += buf;
}

// `ch` must be a character XML holds.
void AppendXmlChar(std::string& out, char32_t ch)
{
    switch (ch) {
    case u'&': out += "&amp;"; return;
    case u'<': out += "&lt;"; return;
    case u'>': out += "&gt;"; return;
    default: break;
    }
    // A carriage return as itself would be read back as a line feed.
    if (ch == u'\r' || ch > 0xFF)
        AppendCharRef(out, ch);
    else
        out += static_cast<char>(ch);
}

}  // namespace

void AppendXmlText(std::string& out, const QString& text)
{
    out.reserve(out.size() + static_cast<size_t>(text.size()));
    for (const char32_t ch : text.toUcs4())
        AppendXmlChar(out, IsOutsideXml(ch) ? kReplacement : ch);
}

void AppendXmlBytes(std::string& out, std::string_view bytes)
{
    out.reserve(out.size() + bytes.size());
    for (const char byte : bytes) {
        const char32_t ch = static_cast<unsigned char>(byte);
        // Bytes are read back by their low 8 bits: a control byte travels as
        // the character 0x100 above it, which XML holds.
        AppendXmlChar(out, IsOutsideXml(ch) ? ch + 0x100 : ch);
    }
}

std::string XmlCommentText(const QString& text)
{
    std::string out;
    out.reserve(static_cast<size_t>(text.size()));
    for (const QChar qch : text) {
        const char16_t ch = qch.unicode();
        const bool unwritable = (ch < 0x20 && ch != u'\t' && ch != u'\n') || ch > 0xFF;
        const char c = unwritable ? '?' : static_cast<char>(ch);
        if (c == '-' && !out.empty() && out.back() == '-')
            out += ' ';
        out += c;
    }
    if (!out.empty() && out.back() == '-')
        out += ' ';
    return out;
}

std::string XmlTextToBytes(const QString& text)
{
    std::string bytes;
    bytes.reserve(static_cast<size_t>(text.size()));
    for (const QChar ch : text)
        bytes += static_cast<char>(ch.unicode() & 0xFF);
    return bytes;
}
