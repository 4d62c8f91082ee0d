/*
 * Helpers that cut, search, count and upper-case text. They share no state, and several change the
 * caller's string in place. A field or part that is not found is no error.
 */
#include "shell/TextFields.h"

void ExtractField(const QString& text, QChar separator, int index, QString& field, bool trim)
{
    // Cleared first so that each early return leaves an empty field; text must therefore be
    // another string.
    field.clear();
    if (index < 0)
        return;
    qsizetype start = 0;
    // Each pass steps over one separator: for index 2 in "a;b;c" start goes 0, 2, 4.
    for (int rank = 0; rank < index; ++rank) {
        const qsizetype found = text.indexOf(separator, start);
        if (found < 0)
            return;
        start = found + 1;
    }
    const qsizetype end = text.indexOf(separator, start);
    field = text.mid(start, end < 0 ? -1 : end - start);
    if (trim)
        field = field.trimmed();
}

void ExtractNamedPart(QString& list, QString& name)
{
    if (list.isEmpty())
        return;
    const qsizetype underscore = name.indexOf(u'_');
    // The caller's name stays cut even when the list has no match.
    if (underscore >= 0)
        name.truncate(underscore);
    const qsizetype found = list.indexOf(name);
    if (found < 0)
        return;
    const qsizetype end = list.indexOf(u';', found);
    list = list.mid(found, end < 0 ? -1 : end - found);
}

int CountChar(const QString& text, QChar ch)
{
    return static_cast<int>(text.count(ch));
}

void MakeUpperLatin1(QString& text)
{
    constexpr char16_t kDivisionSign = 247;
    for (QChar& ch : text) {
        // One character for one: the simple mapping never grows the text.
        ch = ch.toUpper();
        const char16_t code = ch.unicode();
        // Code 247 less 32 would be 215, the multiplication sign.
        if (code >= 224 && code <= 253 && code != kDivisionSign)
            ch = QChar(static_cast<char16_t>(code - 32));
    }
}

namespace {

bool IsWordDelimiter(const QString& text, qsizetype position)
{
    if (position < 0 || position >= text.size())
        return true;
    const QChar ch = text.at(position);
    return ch == u' ' || ch == u',' || ch == u'\t' || ch == u'\n';
}

}  // namespace

bool ContainsWord(const QString& text, const QString& word)
{
    if (word.isEmpty())
        return false;
    // A rejected hit does not end the search: in "xIN,IN" the hit at 1 fails and the one at 4
    // succeeds.
    for (qsizetype found = text.indexOf(word); found >= 0; found = text.indexOf(word, found + 1)) {
        if (IsWordDelimiter(text, found - 1) && IsWordDelimiter(text, found + word.size()))
            return true;
    }
    return false;
}
