// Turns text sources of numbered texts into a C++ string table.
//
//   k52_langgen OUTPUT.cpp SYMBOL SOURCE.txt [FALLBACK.txt]
//
// A source holds one text a line: the number, blanks, then the text in double
// quotes with the escapes \n, \t, \" and \\. Blank lines and lines starting
// with '#' are ignored. Numbers the source lacks are taken from the fallback.
// Any malformed line, or a number given twice, stops the build.
#include <cstdio>
#include <map>

#include <QFile>
#include <QString>
#include <QStringList>

namespace {

using Table = std::map<quint32, QString>;

bool Fail(const QString& file, int line, const char* what)
{
    std::fprintf(stderr, "%s:%d: %s\n", qPrintable(file), line, what);
    return false;
}

bool ParseText(const QString& quoted, QString& text)
{
    if (quoted.size() < 2 || !quoted.startsWith(u'"') || !quoted.endsWith(u'"'))
        return false;
    text.clear();
    for (qsizetype i = 1; i < quoted.size() - 1; ++i) {
        QChar ch = quoted.at(i);
        if (ch == u'"')
            return false;
        if (ch == u'\\') {
            if (++i >= quoted.size() - 1)
                return false;
            switch (quoted.at(i).unicode()) {
            case u'n': ch = u'\n'; break;
            case u't': ch = u'\t'; break;
            case u'"': ch = u'"'; break;
            case u'\\': ch = u'\\'; break;
            default: return false;
            }
        }
        text.append(ch);
    }
    return true;
}

bool ReadSource(const QString& path, Table& table)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Fail(path, 0, "cannot be read");
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines.at(i).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const qsizetype space = line.indexOf(u' ');
        bool ok = false;
        const quint32 number = space > 0 ? line.left(space).toUInt(&ok) : 0;
        QString text;
        if (!ok || !ParseText(line.mid(space).trimmed(), text))
            return Fail(path, i + 1, "expected: NUMBER \"text\"");
        if (!table.emplace(number, text).second)
            return Fail(path, i + 1, "number given twice");
    }
    return true;
}

// A C++ literal that does not depend on the compiler's source character set.
QByteArray Literal(const QString& text)
{
    QByteArray out = "u\"";
    for (QChar ch : text) {
        const char16_t code = ch.unicode();
        if (code == u'"' || code == u'\\') {
            out += '\\';
            out += static_cast<char>(code);
        } else if (code >= 0x20 && code < 0x7F) {
            out += static_cast<char>(code);
        } else if (code < 0x20 || code == 0x7F) {
            out += QByteArray("\\") + QByteArray::number(code, 8).rightJustified(3, '0');
        } else {
            out += QByteArray("\\x") + QByteArray::number(code, 16).rightJustified(4, '0') + "\" u\"";
        }
    }
    return out + '"';
}

}  // namespace

int main(int argc, char* argv[])
{
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: %s OUTPUT.cpp SYMBOL SOURCE.txt [FALLBACK.txt]\n", argv[0]);
        return 2;
    }
    Table table;
    if (!ReadSource(QString::fromLocal8Bit(argv[3]), table))
        return 1;
    if (argc == 5) {
        Table fallback;
        if (!ReadSource(QString::fromLocal8Bit(argv[4]), fallback))
            return 1;
        table.merge(fallback);
    }
    if (table.empty())
        return Fail(QString::fromLocal8Bit(argv[3]), 0, "holds no text"), 1;
    QByteArray code = "// Generated from the text sources by k52_langgen: do not edit.\n"
                      "#include \"LangTable.h\"\n\nnamespace {\nconstexpr LangText kTexts[] = {\n";
    for (const auto& [number, text] : table)
        code += "    {" + QByteArray::number(number) + "u, " + Literal(text) + "},\n";
    code += "};\n}  // namespace\n\nextern const LangTable " + QByteArray(argv[2]) + ";\nconst LangTable "
            + QByteArray(argv[2]) + " = {kTexts, sizeof(kTexts) / sizeof(kTexts[0])};\n";

    const QString output = QString::fromLocal8Bit(argv[1]);
    QFile previous(output);
    if (previous.open(QIODevice::ReadOnly) && previous.readAll() == code)
        return 0;  // unchanged: nothing to rebuild
    previous.close();
    QFile file(output);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(code) != code.size())
        return Fail(output, 0, "cannot be written"), 1;
    return 0;
}
