#include "platform/Registry.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "QtPrinters.h"

using namespace k52::platform;

class RegistryTest : public ::testing::Test {
protected:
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
    EXPECT_TRUE(QFile::exists(registry.filePath()));

    // A branding file names the company: it stays one folder inside the base.
    const Registry escaping(QStringLiteral(".."), QStringLiteral("a/b\\c"), QStringLiteral("1.4"));
    EXPECT_EQ(escaping.filePath(), base.filePath(QStringLiteral("_/a_b_c/1.4.ini")));
}

TEST_F(RegistryTest, StoresStringsIntegersAndBinaryValues)
{
    const QByteArray layout("\x00\x01\xFF\n[x]=y", 10);
    ASSERT_TRUE(registry.WriteString({}, QStringLiteral("Lang"), QStringLiteral("9")));
    ASSERT_TRUE(registry.WriteString(QStringLiteral("Recent File List"), QStringLiteral("File1"),
                                     QStringLiteral("/home/u/Projet, été.pk7")));
    ASSERT_TRUE(registry.WriteInt(QStringLiteral("Settings"), QStringLiteral("Count"), -12));
    ASSERT_TRUE(registry.WriteBinary(QStringLiteral("DockStateK5-Bar0"), QStringLiteral("Data"), layout));

    // A second object reads what the first wrote, from the file.
    const Registry reader(QStringLiteral("Vexa"), QStringLiteral("Vexa Soft"), QStringLiteral("1.4"));
    EXPECT_EQ(reader.GetString({}, QStringLiteral("Lang")), QStringLiteral("9"));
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
    EXPECT_EQ(registry.GetInt(QStringLiteral("S"), QStringLiteral("Word"), 7), 7);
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

    ASSERT_TRUE(registry.WriteString(QStringLiteral("instru_ostrane"), QStringLiteral("ETAT"),
                                     QStringLiteral("2")));
    EXPECT_EQ(registry.GetString(QStringLiteral("Instru_Ostrane"), QStringLiteral("Etat")),
              QStringLiteral("2"));

    QFile file(registry.filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray content = file.readAll();
    EXPECT_TRUE(content.contains("[Instru_Ostrane]\nEtat=2")) << content.constData();
    EXPECT_FALSE(content.contains("ETAT")) << content.constData();
}

TEST_F(RegistryTest, NestedSectionsAndBadNames)
{
    ASSERT_TRUE(registry.WriteInt(QStringLiteral("Bars\\Bar0"), QStringLiteral("Visible"), 1));
    EXPECT_EQ(registry.GetInt(QStringLiteral("bars\\BAR0"), QStringLiteral("Visible"), 0), 1);
    EXPECT_EQ(registry.GetInt(QStringLiteral("Bars"), QStringLiteral("Visible"), 0), 0);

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
    Registry::SetBasePath(blocker.fileName());

    Registry blocked(QStringLiteral("Vexa"), QStringLiteral("Vexa Soft"), QStringLiteral("1.4"));
    EXPECT_FALSE(blocked.WriteString({}, QStringLiteral("Lang"), QStringLiteral("1")));
}
