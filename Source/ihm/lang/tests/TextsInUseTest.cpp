// Every text the product loads by number is in the French and the English
// tables: a number missing from them shows an empty message box or label.
// The numbers are read from the product's sources (not listed here), so a
// text added to the code without its table line fails this test.

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QMultiMap>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

namespace {

const QString kSourceRoot = QStringLiteral(K52_SOURCE_ROOT);

struct SourceFile {
    QString path;
    QString text;
};

// The product's own sources: the tests' folders are left out, their texts are
// made up for the case at hand.
std::vector<SourceFile> ProductSources()
{
    std::vector<SourceFile> files;
    for (const char* top : {"Source", "link"}) {
        QDirIterator it(kSourceRoot + u'/' + QLatin1String(top), {QStringLiteral("*.h"), QStringLiteral("*.cpp")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (path.contains(QLatin1String("/tests/")))
                continue;
            QFile file(path);
            if (file.open(QIODevice::ReadOnly))
                files.push_back({path, QString::fromUtf8(file.readAll())});
        }
    }
    return files;
}

using Constants = QMap<QString, QSet<std::uint32_t>>;

Constants ConstantsOf(const QString& text)
{
    static const QRegularExpression definition(QStringLiteral(R"(\b(k\w+)\s*=\s*(\d+)\b)"));
    Constants constants;
    for (auto it = definition.globalMatch(text); it.hasNext();) {
        const auto match = it.next();
        constants[match.captured(1)].insert(match.captured(2).toUInt());
    }
    return constants;
}

using PathsByName = QMultiMap<QString, QString>;

// The headers a source names in its #include lines, found by the end of their path.
QStringList IncludedHeaders(const SourceFile& source, const PathsByName& pathsByName)
{
    static const QRegularExpression include(QStringLiteral(R"(#include\s+"([^"]+\.h)\")"));
    QStringList headers;
    for (auto it = include.globalMatch(source.text); it.hasNext();) {
        const QString tail = u'/' + it.next().captured(1);
        for (const QString& path : pathsByName.values(tail.mid(tail.lastIndexOf(u'/') + 1)))
            if (path.endsWith(tail))
                headers << path;
    }
    return headers;
}

// One text asked for: the numbers it may stand for (one, unless a name
// stands for several numbers in its scope) and where it is asked for.
struct TextUse {
    QSet<std::uint32_t> numbers;
    QString where;
};

// The numbers given to the text loaders: a number written in the call, or a
// named constant, looked up in the calling file, then in the headers it
// includes, then anywhere (class constants of one header may give one name
// a control number in one class and a text number in another). Besides,
// every constant named as a text (kText..., kDocText...) or as an undo
// step's name (kUndo..., shown in the Edit menu) in the range of the message
// numbers, whichever function it is handed to.
std::vector<TextUse> TextsInUse()
{
    static const QRegularExpression loaderCall(QStringLiteral(
        R"(\b(?:LoadResString|LoadShellString|MessageBoxId|MessageBoxIdStr|DllText)\s*\(\s*(?:\w+::)*(\w+)\s*[,)+])"));
    static const QRegularExpression namedText(QStringLiteral(R"(\bk(?:(?:[A-Z][a-z]+)?Text|Undo)[A-Z]\w*\s*=\s*(\d+)\b)"));
    // Below the messages, control numbers and sizes share the names; text numbers fit in 16 bits.
    constexpr std::uint32_t kFirstMessageNumber = 10000;
    constexpr std::uint32_t kNumberLimit = 65536;

    const auto files = ProductSources();
    std::map<QString, Constants> constantsOf;
    Constants everywhere;
    PathsByName pathsByName;
    for (const auto& file : files) {
        pathsByName.insert(file.path.mid(file.path.lastIndexOf(u'/') + 1), file.path);
        constantsOf[file.path] = ConstantsOf(file.text);
        for (auto [name, values] : constantsOf[file.path].asKeyValueRange())
            everywhere[name] += values;
    }

    std::vector<TextUse> uses;
    for (const auto& file : files) {
        const QStringList headers = IncludedHeaders(file, pathsByName);
        const auto resolve = [&](const QString& name) {
            if (constantsOf[file.path].contains(name))
                return constantsOf[file.path][name];
            QSet<std::uint32_t> values;
            for (const auto& header : headers)
                values += constantsOf[header].value(name);
            return values.isEmpty() ? everywhere.value(name) : values;
        };
        for (auto it = loaderCall.globalMatch(file.text); it.hasNext();) {
            const QString argument = it.next().captured(1);
            bool isNumber = false;
            const std::uint32_t number = argument.toUInt(&isNumber);
            if (isNumber)
                uses.push_back({{number}, file.path});
            else if (argument.startsWith(u'k') && argument.size() > 1 && argument[1].isUpper())
                uses.push_back({resolve(argument), file.path + QStringLiteral(" (") + argument + u')'});
        }
        for (auto it = namedText.globalMatch(file.text); it.hasNext();) {
            const auto match = it.next();
            const std::uint32_t number = match.captured(1).toUInt();
            if (number >= kFirstMessageNumber && number < kNumberLimit)
                uses.push_back({{number}, file.path});
        }
    }
    return uses;
}

QSet<std::uint32_t> TableNumbers(const QString& name)
{
    QFile file(kSourceRoot + QStringLiteral("/Source/ihm/lang/") + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    QSet<std::uint32_t> numbers;
    for (const QByteArray& line : file.readAll().split('\n')) {
        bool isNumber = false;
        const std::uint32_t number = line.left(line.indexOf(' ')).toUInt(&isNumber);
        if (isNumber)
            numbers.insert(number);
    }
    return numbers;
}

TEST(TextsInUseTest, EveryNumberTheProductLoadsIsInBothTables)
{
    const auto uses = TextsInUse();
    // The scan must see the code's texts at all: a moved folder would pass an empty list.
    ASSERT_GT(uses.size(), 500u);

    for (const char* table : {"texts_fr.txt", "texts_en.txt"}) {
        const auto numbers = TableNumbers(QLatin1String(table));
        for (const auto& use : uses) {
            if (use.numbers.isEmpty() || !(use.numbers & numbers).isEmpty())
                continue;
            QStringList asked;
            for (std::uint32_t number : use.numbers)
                asked << QString::number(number);
            ADD_FAILURE() << table << " has no text " << asked.join(QStringLiteral(" or ")).toStdString()
                          << ", loaded in " << use.where.mid(kSourceRoot.size() + 1).toStdString();
        }
    }
}

}  // namespace
