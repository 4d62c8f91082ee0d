#include <gtest/gtest.h>

#include "shell/FormatMessageText.h"

namespace {

TEST(FormatMessageTextTest, FillsFieldsOnlyWithFittingArguments)
{
    const QString error = QString::fromUtf8("%s\n(erreur n° DC42_%d)");
    EXPECT_EQ(FormatMessageText(error, {QStringLiteral("Echec"), 84LL}), QString::fromUtf8("Echec\n(erreur n° DC42_84)"));
    EXPECT_EQ(FormatMessageText(QStringLiteral("Module %s : %s."), {QStringLiteral("A"), QStringLiteral("B")}),
              QStringLiteral("Module A : B."));
    EXPECT_EQ(FormatMessageText(QStringLiteral("%04lu|%-3d|%x|%%|%5.2d"), {7LL, 5LL, 255LL, 3LL}),
              QStringLiteral("0007|5  |ff|%|   03"));
    // Missing or misfitting arguments leave the field as written: a text
    // from a language file can never make the formatter read what is not there.
    EXPECT_EQ(FormatMessageText(QStringLiteral("%s and %s"), {QStringLiteral("one")}), QStringLiteral("one and %s"));
    EXPECT_EQ(FormatMessageText(QStringLiteral("%d"), {QStringLiteral("text")}), QStringLiteral("%d"));
    EXPECT_EQ(FormatMessageText(QStringLiteral("%n%p 100%"), {1LL}), QStringLiteral("%n%p 100%"));
}

}  // namespace
