/*
 * Expands printf-style fields in one pass over the format, with a cursor on the next argument. A
 * field is parsed in full and checked against the kind of that argument before anything is
 * formatted, and only a specification rebuilt here reaches asprintf. A mismatch leaves both the
 * text and the cursor as they were.
 */
#include "shell/FormatMessageText.h"

namespace {

bool IsFlag(QChar ch)
{
    return ch == u'-' || ch == u'+' || ch == u' ' || ch == u'#' || ch == u'0';
}

}  // namespace

QString FormatMessageText(const QString& format, std::initializer_list<FormatArg> args)
{
    QString result;
    result.reserve(format.size());
    auto next = args.begin();
    qsizetype i = 0;
    while (i < format.size()) {
        const QChar ch = format.at(i);
        if (ch != u'%' || i + 1 >= format.size()) {
            result += ch;
            ++i;
            continue;
        }
        if (format.at(i + 1) == u'%') {
            result += u'%';
            i += 2;
            continue;
        }
        // Parse one field: flags, width, precision, size, conversion.
        qsizetype end = i + 1;
        // Collects the accepted flags, width and precision; the conversion is added once the
        // argument is known to fit.
        QByteArray spec = "%";
        while (end < format.size() && IsFlag(format.at(end)))
            spec += static_cast<char>(format.at(end++).unicode());
        int digits = 0;
        // At most three digits are taken, which bounds the padding to 999. A fourth digit lands
        // where the conversion is expected, so the field does not fit and stays as written.
        while (end < format.size() && format.at(end).isDigit() && digits++ < 3)
            spec += static_cast<char>(format.at(end++).unicode());
        if (end < format.size() && format.at(end) == u'.') {
            spec += '.';
            ++end;
            digits = 0;
            while (end < format.size() && format.at(end).isDigit() && digits++ < 3)
                spec += static_cast<char>(format.at(end++).unicode());
        }
        // Size letters are skipped because the argument is a long long whatever the text says.
        while (end < format.size() && (format.at(end) == u'l' || format.at(end) == u'h'))
            ++end;
        const QChar conversion = end < format.size() ? format.at(end) : QChar();
        const bool wantsText = conversion == u's';
        const bool wantsNumber = conversion == u'd' || conversion == u'i' || conversion == u'u'
                                 || conversion == u'x' || conversion == u'X' || conversion == u'c';
        const bool fits = next != args.end()
                          && ((wantsText && std::holds_alternative<QString>(*next))
                              || (wantsNumber && std::holds_alternative<long long>(*next)));
        // Only the percent sign is copied and the rest follows as plain text. The argument stays
        // available: "%d %s" with the single text "abc" gives "%d abc".
        if (!fits) {
            result += ch;
            ++i;
            continue;
        }
        if (wantsText) {
            // The texts' string fields carry no width: the text goes in whole.
            result += std::get<QString>(*next);
        } else if (conversion == u'c') {
            result += QChar(static_cast<char16_t>(std::get<long long>(*next)));
        } else {
            // "%04X" becomes "%04llX", matching the 64-bit argument; 255 then prints as 00FF.
            spec += "ll";
            spec += static_cast<char>(conversion.unicode());
            const long long value = std::get<long long>(*next);
            if (conversion == u'd' || conversion == u'i')
                result += QString::asprintf(spec.constData(), value);
            else
                result += QString::asprintf(spec.constData(), static_cast<unsigned long long>(value));
        }
        ++next;
        i = end + 1;
    }
    return result;
}
