/*
 * Checks the default header and footer text chosen by index, and the rewriting of two old print
 * tokens into new ones. GetDefaultHeaderFooter joins the folder and the logo's name as they stand,
 * so the tests pass a folder that ends in a slash.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "app/SessionSettings.h"

namespace {

TEST(DefaultHeaderFooterTest, TokensOfEachTemplate)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString programFolder = folder.path() + u'/';
    QFile logo(programFolder + QStringLiteral("Logo.bmp"));
    ASSERT_TRUE(logo.open(QIODevice::WriteOnly));
    logo.close();

    const char* expected[] = {nullptr, "{36401}", "{36078} / {36079}", "{36397}", "{36099} - {36402}", "{36398}", "???"};
    for (int index = 0; index <= 6; ++index) {
        QString text;
        QString error;
        GetDefaultHeaderFooter(text, index, programFolder, &error);
        // The text for index 0 holds the temporary folder's path, so its table slot is null and it
        // is compared apart.
        if (index == 0)
            EXPECT_EQ(text, QStringLiteral("{36082:") + programFolder + QStringLiteral("Logo.bmp}"));
        else
            EXPECT_EQ(text, QString::fromUtf8(expected[index])) << index;
        EXPECT_TRUE(error.isEmpty());
    }
}

TEST(DefaultHeaderFooterTest, MissingLogoLeavesTheTemplateAndReports)
{
    QTemporaryDir folder;
    QString text = QStringLiteral("as before");
    QString error;
    GetDefaultHeaderFooter(text, 0, folder.path() + u'/', &error);
    EXPECT_EQ(text, QStringLiteral("as before"));
    EXPECT_TRUE(error.contains(QStringLiteral("Logo.bmp")));
}

TEST(MigrateOldPrintTokensTest, DateAndTimeBecomePrintDateAndTime)
{
    EXPECT_EQ(MigrateOldPrintTokens(QStringLiteral("{36080} {36081}")), QStringLiteral("{36399} {36400}"));
    EXPECT_EQ(MigrateOldPrintTokens(QStringLiteral("{36401} {36080}x")), QStringLiteral("{36401} {36399}x"));
}

}  // namespace
