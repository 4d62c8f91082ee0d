// The macro configuration's checks at OK: the identifier text, and the help
// sheet kept with the identifier in the library.
#include "dialogs/MacroConfigChecks.h"

#include "fct/FctWizardFolder.h"
#include "shell/ProgramFolders.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(MacroConfigChecksTest, IdentifierTexts)
{
    struct Case {
        QString text;
        std::uint32_t result;
    };
    const Case cases[] = {
        {QStringLiteral(""), kTextIdentifierRequired},
        {QStringLiteral("   "), kTextIdentifierRequired},
        {QStringLiteral("ABCDE"), 0},
        {QStringLiteral("ABCDE\r\nFGHIJ"), 0},     // ten characters and the line break
        {QStringLiteral("ABCDE\r\nFGHIJ  "), 0},   // trimmed on the right
        {QStringLiteral("ABCDE\r\nFGHIJK"), kTextIdentifierTooLong},
        {QStringLiteral("AB\tC"), kTextIdentifierCharacters},  // no path holds a tab
        {QStringLiteral("A\x01"), kTextIdentifierCharacters},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckMacroIdentifierText(c.text), c.result) << c.text.toStdString();
    for (const QChar forbidden : QStringLiteral("\\/:*?\"<>|.&"))
        EXPECT_EQ(CheckMacroIdentifierText(QStringLiteral("AB") + forbidden), kTextIdentifierCharacters) << int(forbidden.unicode());
}

class MacroHelpStepTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetUserDataFolderOverride(data.path() + u'/');
        QDir().mkpath(GetWizardFolder(QStringLiteral("OLD")));
        Write(chosen(), "chosen");
    }
    void TearDown() override { SetUserDataFolderOverride({}); }
    QString chosen() const { return data.filePath(QStringLiteral("chosen.pdf")); }
    static void Write(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    static QByteArray Read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
    }
    QTemporaryDir data;
};

TEST_F(MacroHelpStepTest, SheetsFollowTheIdentifierAndFailuresSayWhy)
{
    const QString oldSheet = GetDocPdfPath(QStringLiteral("OLD"), QStringLiteral("OLD"));

    // A chosen sheet is copied under the identifier.
    EXPECT_EQ(ApplyMacroHelpStep({true, chosen(), QStringLiteral("OLD"), QStringLiteral("OLD")}).text, 0u);
    EXPECT_EQ(Read(oldSheet), "chosen");

    // A changed identifier copies the sheet to its new name, in the old
    // folder; the old identifier keeps its sheet.
    const QString copied = GetDocPdfPath(QStringLiteral("NEW"), QStringLiteral("OLD"));
    EXPECT_EQ(ApplyMacroHelpStep({true, {}, QStringLiteral("NEW"), QStringLiteral("OLD")}).text, 0u);
    EXPECT_EQ(Read(copied), "chosen");
    EXPECT_EQ(Read(oldSheet), "chosen");

    // Nothing to copy: the source is named.
    ASSERT_TRUE(QFile::remove(oldSheet));
    MacroHelpOutcome missing = ApplyMacroHelpStep({true, {}, QStringLiteral("OTHER"), QStringLiteral("OLD")});
    EXPECT_EQ(missing.text, kTextFileAccessError);
    EXPECT_EQ(missing.argument, oldSheet);

    // A chosen sheet for an identifier whose folder is missing: refused.
    MacroHelpOutcome refused = ApplyMacroHelpStep({true, chosen(), QStringLiteral("NOFOLDER"), QStringLiteral("OLD")});
    EXPECT_EQ(refused.text, kTextFileAccessDenied);
    EXPECT_EQ(refused.argument, GetDocPdfPath(QStringLiteral("NOFOLDER"), QStringLiteral("NOFOLDER")));

    // A folder where the sheet should be: an unknown error.
    QDir().mkpath(oldSheet);
    EXPECT_EQ(ApplyMacroHelpStep({true, chosen(), QStringLiteral("OLD"), QStringLiteral("OLD")}).text, kTextUnknownError);
    QDir(oldSheet).removeRecursively();

    // A copy that fails keeps the old sheet.
    Write(oldSheet, "old");
    QDir().mkpath(GetDocPdfPath(QStringLiteral("BLOCKED"), QStringLiteral("OLD")));
    EXPECT_EQ(ApplyMacroHelpStep({true, {}, QStringLiteral("BLOCKED"), QStringLiteral("OLD")}).text, kTextUnknownError);
    EXPECT_EQ(Read(oldSheet), "old");

    // Standard help deletes the old identifier's sheet.
    EXPECT_EQ(ApplyMacroHelpStep({false, {}, QStringLiteral("OLD"), QStringLiteral("OLD")}).text, 0u);
    EXPECT_FALSE(QFile::exists(oldSheet));
    EXPECT_EQ(ApplyMacroHelpStep({false, {}, QStringLiteral("OLD"), QStringLiteral("OLD")}).text, 0u) << "no sheet";
}

}  // namespace
