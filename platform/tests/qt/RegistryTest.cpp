/*
 * Checks a settings store that keeps each application key in one ini file and delays its writes.
 * Values written go to memory and are shared by the Registry objects of the same file; they reach
 * the disk on Flush, at the end of the outermost WriteGroup, or when the last object of the file
 * goes. Tests of the stored result therefore open the file directly through QFile or QSettings,
 * while tests of the timing count rewrites through a replaceable rewrite function. The base path
 * and the rewrite function are static settings of Registry, so whoever sets them must clear them
 * again.
 */
#include "platform/Registry.h"

#include <gtest/gtest.h>

#include <functional>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include "QtPrinters.h"

using namespace k52::platform;

// Members are built in the order they are declared: the folder, then the base path, then the
// registry that takes its path from it. They are destroyed in reverse, so the registry is gone
// before its folder is deleted. Reordering them would point the registry at another base or remove
// the folder under it.
class RegistryTest : public ::testing::Test {
protected:
    // Runs before the members are destroyed. The registry can still write its pending values then,
    // because it keeps the path it took when it was made.
    ~RegistryTest() override { Registry::SetBasePath({}); }

    QTemporaryDir base;
    // Set before any Registry of the test exists: each takes its file path when made.
    const bool baseSet = (Registry::SetBasePath(base.path()), true);
    Registry registry{QStringLiteral("Vexa"), QStringLiteral("Vexa Soft"), QStringLiteral("1.4")};
};

TEST_F(RegistryTest, KeepsTheApplicationKeyInOneFileUnderTheBaseFolder)
{
    EXPECT_EQ(registry.filePath(), base.filePath(QStringLiteral("Vexa/Vexa Soft/1.4.ini")));
    ASSERT_TRUE(registry.WriteString({}, QStringLiteral("Lang"), QStringLiteral("2")));
    EXPECT_FALSE(QFile::exists(registry.filePath())) << "the value waits in memory";
    ASSERT_TRUE(registry.Flush());
    EXPECT_TRUE(QFile::exists(registry.filePath()));

    // A branding file names the company: it stays one folder inside the base.
    const Registry escaping(QStringLiteral(".."), QStringLiteral("a/b\\c"), QStringLiteral("1.4"));
    // A company of ".." would climb out of the base folder, so it becomes "_". Each slash or
    // backslash in a name also becomes "_", which turns "a/b\c" into the single folder "a_b_c".
    EXPECT_EQ(escaping.filePath(), base.filePath(QStringLiteral("_/a_b_c/1.4.ini")));
}

TEST_F(RegistryTest, StoresStringsIntegersAndBinaryValues)
{
    // The length is given because the data starts with a zero byte, which would end a C string. It
    // counts the nine bytes written out plus the literal's closing zero. The line break, brackets
    // and equals sign would break up an ini file if stored unescaped.
    const QByteArray layout("\x00\x01\xFF\n[x]=y", 10);
    ASSERT_TRUE(registry.WriteString({}, QStringLiteral("Lang"), QStringLiteral("9")));
    // The comma matters: QSettings separates the items of a list with it in ini files, yet the
    // path must come back as one string.
    ASSERT_TRUE(registry.WriteString(QStringLiteral("Recent File List"), QStringLiteral("File1"),
                                     QStringLiteral("/home/u/Projet, été.pk7")));
    ASSERT_TRUE(registry.WriteInt(QStringLiteral("Settings"), QStringLiteral("Count"), -12));
    ASSERT_TRUE(registry.WriteBinary(QStringLiteral("DockStateK5-Bar0"), QStringLiteral("Data"), layout));

    // A second object reads what the first wrote, from the file.
    const Registry reader(QStringLiteral("Vexa"), QStringLiteral("Vexa Soft"), QStringLiteral("1.4"));
    // Nothing has been flushed by this point, and the reader still sees the values.
    EXPECT_EQ(reader.GetString({}, QStringLiteral("Lang")), QStringLiteral("9"));
    // Written as the text "9" and read as a number: GetInt converts text that holds an integer.
    EXPECT_EQ(reader.GetInt({}, QStringLiteral("Lang"), 1), 9);
    EXPECT_EQ(reader.GetString(QStringLiteral("Recent File List"), QStringLiteral("File1")),
              QStringLiteral("/home/u/Projet, été.pk7"));
    EXPECT_EQ(reader.GetInt(QStringLiteral("Settings"), QStringLiteral("Count"), 0), -12);
    EXPECT_EQ(reader.GetBinary(QStringLiteral("DockStateK5-Bar0"), QStringLiteral("Data")), layout);
}

TEST_F(RegistryTest, MissingOrMistypedValuesGiveTheDefault)
{
    ASSERT_TRUE(registry.WriteString(QStringLiteral("S"), QStringLiteral("Word"), QStringLiteral("abc")));
    ASSERT_TRUE(registry.WriteBinary(QStringLiteral("S"), QStringLiteral("Bytes"), "\x01\x02"));

    EXPECT_EQ(registry.GetString(QStringLiteral("S"), QStringLiteral("Absent"), QStringLiteral("def")),
              QStringLiteral("def"));
    EXPECT_EQ(registry.GetString(QStringLiteral("Absent"), QStringLiteral("Word"), QStringLiteral("def")),
              QStringLiteral("def"));
    // "abc" is no number, so the default 7 comes back rather than 0.
    EXPECT_EQ(registry.GetInt(QStringLiteral("S"), QStringLiteral("Word"), 7), 7);
    // Binary values and strings are kept apart in both directions: bytes do not read as a string,
    // and a string does not read as bytes.
    EXPECT_EQ(registry.GetString(QStringLiteral("S"), QStringLiteral("Bytes"), QStringLiteral("def")),
              QStringLiteral("def"));
    EXPECT_FALSE(registry.GetBinary(QStringLiteral("S"), QStringLiteral("Word")));
    EXPECT_FALSE(registry.GetBinary(QStringLiteral("S"), QStringLiteral("Absent")));
}

TEST_F(RegistryTest, NamesCompareIgnoringCaseAndKeepTheirFirstSpelling)
{
    ASSERT_TRUE(registry.WriteString(QStringLiteral("Instru_Ostrane"), QStringLiteral("Etat"),
                                     QStringLiteral("1")));
    EXPECT_EQ(registry.GetString(QStringLiteral("INSTRU_OSTRANE"), QStringLiteral("etat")),
              QStringLiteral("1"));

    // Another spelling of section and name finds the existing value and replaces it; it does not
    // add a second one beside it.
    ASSERT_TRUE(registry.WriteString(QStringLiteral("instru_ostrane"), QStringLiteral("ETAT"),
                                     QStringLiteral("2")));
    EXPECT_EQ(registry.GetString(QStringLiteral("Instru_Ostrane"), QStringLiteral("Etat")),
              QStringLiteral("2"));

    ASSERT_TRUE(registry.Flush());
    QFile file(registry.filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray content = file.readAll();
    // The new value 2 stands under the spelling of the first write.
    EXPECT_TRUE(content.contains("[Instru_Ostrane]\nEtat=2")) << content.constData();
    EXPECT_FALSE(content.contains("ETAT")) << content.constData();
}

TEST_F(RegistryTest, NestedSectionsAndBadNames)
{
    ASSERT_TRUE(registry.WriteInt(QStringLiteral("Bars\\Bar0"), QStringLiteral("Visible"), 1));
    EXPECT_EQ(registry.GetInt(QStringLiteral("bars\\BAR0"), QStringLiteral("Visible"), 0), 1);
    // A section does not see the values of the sections nested in it.
    EXPECT_EQ(registry.GetInt(QStringLiteral("Bars"), QStringLiteral("Visible"), 0), 0);

    // QSettings takes a slash as a group separator, so this name would reach Visible in the nested
    // section Bar0. It is refused, as is an empty name, and the last check shows that the nested
    // value is still 1.
    EXPECT_FALSE(registry.WriteInt(QStringLiteral("Bars"), QStringLiteral("Bar0/Visible"), 2));
    EXPECT_FALSE(registry.WriteInt(QStringLiteral("Bars"), QString(), 2));
    EXPECT_EQ(registry.GetInt(QStringLiteral("Bars\\Bar0"), QStringLiteral("Visible"), 0), 1);
}

TEST_F(RegistryTest, AWriteThatCannotBeStoredFails)
{
    // The base folder is a file: nothing can be created below it.
    QFile blocker(base.filePath(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Only objects made from here on use the new base; the fixture's registry keeps its path.
    Registry::SetBasePath(blocker.fileName());

    Registry blocked(QStringLiteral("Vexa"), QStringLiteral("Vexa Soft"), QStringLiteral("1.4"));
    EXPECT_TRUE(blocked.WriteString({}, QStringLiteral("Lang"), QStringLiteral("1"))) << "kept in memory";
    // The failure shows up at the flush, not at the write, which only touched memory. A caller
    // that must know whether a value was stored has to check Flush.
    EXPECT_FALSE(blocked.Flush());
    EXPECT_EQ(blocked.GetString({}, QStringLiteral("Lang")), QStringLiteral("1")) << "still pending";
}

// Counts the rewrites of settings files, and can fail them (the file untouched).
class CountedRewrites {
public:
    // The function holds a pointer to this object, so the counter must live as long as rewrites
    // can happen. Tests declare it before the Registry objects whose final rewrite they count. The
    // destructor restores the default and not an earlier function, so two counters must not
    // overlap.
    CountedRewrites()
    {
        Registry::SetRewrite([this](QSettings& settings) {
            // Failed attempts count too, since the increment comes before the test of fail.
            ++rewrites;
            if (fail)
                return false;
            settings.sync();
            return settings.status() == QSettings::NoError;
        });
    }
    ~CountedRewrites() { Registry::SetRewrite({}); }

    int rewrites = 0;
    bool fail = false;
};

TEST_F(RegistryTest, ManyWritesThenExitGiveOneRewrite)
{
    CountedRewrites counted;
    QString path;
    {
        // The application's key and the frame's, both of one file.
        Registry application(QStringLiteral("Vexa"), QStringLiteral("Ostrane"), QStringLiteral("1.4"));
        path = application.filePath();
        {
            Registry frame(QStringLiteral("Vexa"), QStringLiteral("Ostrane"), QStringLiteral("1.4"));
            // The 100 writes go round ten names, so each name keeps its last value: Bar3 ends at
            // 93 and Bar9 at 99.
            for (int i = 0; i < 100; ++i)
                ASSERT_TRUE(frame.WriteInt(QStringLiteral("Bars"), QStringLiteral("Bar%1").arg(i % 10), i));
            // Values not yet in the file read back, through any object of the file.
            EXPECT_EQ(application.GetInt(QStringLiteral("Bars"), QStringLiteral("Bar3"), -1), 93);
            EXPECT_FALSE(QFile::exists(path));
        }
        // The frame's object has just gone with its writes still pending; they now wait for the
        // application's object.
        EXPECT_EQ(counted.rewrites, 0) << "another object of the file still holds it";
        ASSERT_TRUE(application.WriteString({}, QStringLiteral("Lang"), QStringLiteral("3")));
    }
    EXPECT_EQ(counted.rewrites, 1) << "the last object rewrote the file once, at exit";
    QSettings file(path, QSettings::IniFormat);
    EXPECT_EQ(file.value(QStringLiteral("Bars/Bar9")).toInt(), 99);
    EXPECT_EQ(file.value(QStringLiteral("Lang")).toString(), QStringLiteral("3"));
}

// Values written again as the file holds them (a layout saved unchanged at
// each exit) leave it as it is; one changed value rewrites it.
TEST_F(RegistryTest, WritingWhatTheFileHoldsRewritesNothing)
{
    const QString section = QStringLiteral("DockStateK5-Bar0");
    const auto open = [] { return Registry(QStringLiteral("Vexa"), QStringLiteral("Layouts"), QStringLiteral("1.4")); };
    {
        Registry first = open();
        first.WriteInt(section, QStringLiteral("BarID"), 59432);
        first.WriteString(section, QStringLiteral("Name"), QStringLiteral("Standard"));
        first.WriteBinary(section, QStringLiteral("Place"), QByteArray("\x01\x00\x02", 3));
    }

    // Installed once the first object has gone, so the rewrite that created the file is not
    // counted. No object of the file is left either, which makes the next one read it from disk.
    CountedRewrites counted;
    {
        // Read back from the file, as text: written again, in this process's types.
        Registry again = open();
        // Declared after the registry, so the group ends first and the object follows it; neither
        // end may cause a rewrite.
        Registry::WriteGroup group(again);
        // Neither the other spelling of the name nor the number given as text further down counts
        // as a change, as both stand for the 59432 already in the file.
        again.WriteInt(section, QStringLiteral("barid"), 59432);
        again.WriteString(section, QStringLiteral("Name"), QStringLiteral("Standard"));
        again.WriteBinary(section, QStringLiteral("Place"), QByteArray("\x01\x00\x02", 3));
        again.WriteString(section, QStringLiteral("BarID"), QStringLiteral("59432"));
    }
    EXPECT_EQ(counted.rewrites, 0);

    struct Change {
        const char* name;
        std::function<void(Registry&)> write;
    } changes[] = {
        {"another number", [&](Registry& r) { r.WriteInt(section, QStringLiteral("BarID"), 59433); }},
        {"the number as other text", [&](Registry& r) { r.WriteString(section, QStringLiteral("BarID"), QStringLiteral("059433")); }},
        {"other bytes", [&](Registry& r) { r.WriteBinary(section, QStringLiteral("Place"), QByteArray("\x01", 1)); }},
        {"bytes for a text", [&](Registry& r) { r.WriteBinary(section, QStringLiteral("Name"), QByteArray("Standard")); }},
        {"a new value", [&](Registry& r) { r.WriteInt(section, QStringLiteral("Visible"), 0); }},
    };
    Registry changing = open();
    // The one object lives through the whole loop, so each change needs its own Flush to reach the
    // file. The text "059433" equals the number before it but is different text, and so costs a
    // rewrite.
    for (const Change& change : changes) {
        const int before = counted.rewrites;
        change.write(changing);
        ASSERT_TRUE(changing.Flush());
        EXPECT_EQ(counted.rewrites, before + 1) << change.name;
    }
    // The last write to BarID was the text "059433"; it reads as decimal despite the leading zero.
    EXPECT_EQ(changing.GetInt(section, QStringLiteral("BarID"), 0), 59433);
}

TEST_F(RegistryTest, AWriteGroupReachesTheFileInOneRewriteAtItsEnd)
{
    CountedRewrites counted;
    {
        Registry::WriteGroup outer(registry);
        {
            Registry::WriteGroup inner(registry);
            for (int i = 0; i < 8; ++i)
                registry.WriteInt(QStringLiteral("DockStateK5-Bar0"), QStringLiteral("Item%1").arg(i), i);
        }
        EXPECT_EQ(counted.rewrites, 0) << "the outer group still runs";
        registry.WriteInt(QStringLiteral("DockStateK5-Summary"), QStringLiteral("Bars"), 1);
    }
    // The registry is still alive and Flush was not called, so this rewrite comes from the end of
    // the outer group. The eight items and the summary went together.
    EXPECT_EQ(counted.rewrites, 1);
    QSettings file(registry.filePath(), QSettings::IniFormat);
    EXPECT_EQ(file.value(QStringLiteral("DockStateK5-Bar0/Item7")).toInt(), 7);
    EXPECT_EQ(file.value(QStringLiteral("DockStateK5-Summary/Bars")).toInt(), 1);
}

TEST_F(RegistryTest, AFailingRewriteLeavesTheFileAndIsReportedOnce)
{
    ASSERT_TRUE(registry.WriteString({}, QStringLiteral("Lang"), QStringLiteral("1")));
    ASSERT_TRUE(registry.Flush());
    QFile stored(registry.filePath());
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    const QByteArray before = stored.readAll();
    stored.close();

    // Installed after the first flush, which had to succeed to give the file its known content.
    CountedRewrites counted;
    counted.fail = true;
    // Static because a Qt message handler is a plain function pointer, so the lambda cannot
    // capture. It is set to zero again in case the test runs more than once in a process.
    static int warnings = 0;
    warnings = 0;
    // Up to the point where the old handler is put back, only EXPECT checks are used: a failing
    // ASSERT would return early and leave this handler installed.
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString&) {
        warnings += type == QtWarningMsg ? 1 : 0;
    });
    registry.WriteString({}, QStringLiteral("Lang"), QStringLiteral("2"));
    EXPECT_FALSE(registry.Flush());
    registry.WriteString({}, QStringLiteral("Other"), QStringLiteral("x"));
    EXPECT_FALSE(registry.Flush());
    qInstallMessageHandler(previous);
    // Two flushes failed, the second with one more value pending, but only the first gave a
    // warning.
    EXPECT_EQ(warnings, 1);
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_EQ(stored.readAll(), before);
    stored.close();

    counted.fail = false;
    EXPECT_TRUE(registry.Flush()) << "the pending values go with the next rewrite";
    QSettings file(registry.filePath(), QSettings::IniFormat);
    EXPECT_EQ(file.value(QStringLiteral("Lang")).toString(), QStringLiteral("2"));
    // Both values arrive: a failed flush drops nothing, and later writes join what was already
    // waiting.
    EXPECT_EQ(file.value(QStringLiteral("Other")).toString(), QStringLiteral("x"));
}
