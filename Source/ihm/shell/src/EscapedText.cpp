/*
 * Converts between one-line escaped texts and real line feeds and tabs, one pass over the
 * characters in each direction.
 */
#include "shell/EscapedText.h"

QString ExpandBackslashEscapes(const QString& value)
{
    QString text;
    text.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar ch = value.at(i);
        // The end test comes first so that reading the next character stays inside the text.
        if (ch != u'\\' || i + 1 == value.size()) {
            text.append(ch);
            continue;
        }
        const QChar next = value.at(++i);
        if (next == u'n' || next == u'N')
            text.append(u'\n');
        else if (next == u't' || next == u'T')
            text.append(u'\t');
        else
            text.append(u'\\');
    }
    return text;
}

QString EscapeForBackslashReading(const QString& value)
{
    QString text;
    text.reserve(value.size());
    for (const QChar ch : value) {
        // Backslashes are doubled so that a literal "\n" pair reads back as two characters, not as
        // a line feed.
        if (ch == u'\\')
            text.append(QStringLiteral("\\\\"));
        else if (ch == u'\n')
            text.append(QStringLiteral("\\n"));
        else if (ch == u'\t')
            text.append(QStringLiteral("\\t"));
        else if (ch != u'\r')
            text.append(ch);
    }
    return text;
}
