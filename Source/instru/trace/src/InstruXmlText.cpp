#include "instru/InstruXmlText.h"

#include <QList>

#include <cstdio>

namespace {

bool IsXmlControl(char32_t ch)
{
    return ch < 0x20 && ch != u'\t' && ch != u'\n';
}

void AppendCharRef(std::string& out, char32_t ch)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, ch < 0x100 ? "&#x%02X;" : "&#x%X;", static_cast<unsigned>(ch));
    out += buf;
}

void AppendXmlChar(std::string& out, char32_t ch)
{
    switch (ch) {
    case u'&': out += "&amp;"; return;
    case u'<': out += "&lt;"; return;
    case u'>': out += "&gt;"; return;
    default: break;
    }
    if (IsXmlControl(ch) || ch > 0xFF)
        AppendCharRef(out, ch);
    else
        out += static_cast<char>(ch);
}

}  // namespace

void AppendXmlText(std::string& out, const QString& text)
{
    out.reserve(out.size() + static_cast<size_t>(text.size()));
    for (const char32_t ch : text.toUcs4()) {
        // A lone surrogate has no XML form: it becomes the replacement character.
        AppendXmlChar(out, (ch >= 0xD800 && ch <= 0xDFFF) ? 0xFFFD : ch);
    }
}

void AppendXmlBytes(std::string& out, std::string_view bytes)
{
    out.reserve(out.size() + bytes.size());
    for (const char byte : bytes)
        AppendXmlChar(out, static_cast<unsigned char>(byte));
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
