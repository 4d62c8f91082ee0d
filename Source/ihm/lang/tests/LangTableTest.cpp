/*
 * Checks the French table through FindLangText and CopyLangText directly, then the language
 * modules as shared libraries loaded at run time and called through their exported entry. A number
 * missing from the table, a module that won't load and a missing entry each become a marker string
 * of their own, so a failed comparison shows which step went wrong. The module tests need
 * Lang_0.so and Lang_1.so in the program folder.
 */
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <QString>

#include "LangModule.h"
#include "platform/ProgramFolder.h"
#include "LangTable.h"

namespace {

QString Text(const LangTable& table, std::uint32_t number)
{
    const char16_t* text = FindLangText(table, number);
    return text ? QString::fromUtf16(text) : QStringLiteral("<absent>");
}

TEST(BuiltinTextsTest, HoldTheFrenchTextsVerbatim)
{
    EXPECT_EQ(Text(kBuiltinFrenchTexts, 38119), QStringLiteral("ON"));
    EXPECT_EQ(Text(kBuiltinFrenchTexts, 37022), QString::fromUtf8("%s\n(erreur n° DC42_%d)"));
    EXPECT_EQ(Text(kBuiltinFrenchTexts, 36078), QString::fromUtf8("{numéro de page}"));
    EXPECT_EQ(Text(kBuiltinFrenchTexts, 1), QStringLiteral("<absent>"));
    // The binary search needs the numbers sorted; ASSERT_LT also refuses duplicates, of which only
    // one could ever be found.
    for (std::size_t i = 1; i < kBuiltinFrenchTexts.count; ++i)
        ASSERT_LT(kBuiltinFrenchTexts.texts[i - 1].number, kBuiltinFrenchTexts.texts[i].number);
}

TEST(BuiltinTextsTest, CopyCutsToTheBuffer)
{
    char16_t buffer[4] = {u'x', u'x', u'x', u'x'};
    EXPECT_EQ(CopyLangText(kBuiltinFrenchTexts, 38120, buffer, 4), 3);
    EXPECT_EQ(QString::fromUtf16(buffer), QStringLiteral("OFF"));
    EXPECT_EQ(CopyLangText(kBuiltinFrenchTexts, 36268, buffer, 4), 3);
    // Four places hold three characters and the closing zero, so a longer text is cut after the
    // third.
    EXPECT_EQ(QString::fromUtf16(buffer), QStringLiteral("Blo"));
    EXPECT_EQ(CopyLangText(kBuiltinFrenchTexts, 1, buffer, 4), 0);
    EXPECT_EQ(buffer[0], 0);
    // A size of 0 returns before the closing zero is written, as even that has no room.
    EXPECT_EQ(CopyLangText(kBuiltinFrenchTexts, 38120, buffer, 0), 0);
}

QString ModuleText(const char* module, std::uint32_t number)
{
    // Test programs are written to the program folder, beside the modules.
    const std::string path = (k52::platform::ProgramFolder() / module).string();
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return QStringLiteral("<no module>");
    auto entry = reinterpret_cast<LangLoadStringFn>(dlsym(handle, kLangLoadStringEntry));
    QString text = QStringLiteral("<no entry>");
    if (entry) {
        char16_t buffer[256];
        // The returned count is not used: the text ends with a zero, and a number the module lacks
        // gives an empty string.
        entry(number, buffer, 256);
        text = QString::fromUtf16(buffer);
    }
    dlclose(handle);
    return text;
}

TEST(LanguageModulesTest, EnglishFallsBackToFrench)
{
    EXPECT_EQ(ModuleText("Lang_0.so", 34182), QStringLiteral("Anglais"));
    EXPECT_EQ(ModuleText("Lang_1.so", 34182), QStringLiteral("English"));
    EXPECT_EQ(ModuleText("Lang_1.so", 57344), QStringLiteral("vexa soft")) << "the product's name";
    EXPECT_EQ(ModuleText("Lang_1.so", 1), QString());
}

// Every command of the menus tells what it does in the status bar: erase,
// select all, grid, parameter window, dependency display, print preview.
TEST(LanguageModulesTest, MenuCommandsHaveTheirStatusPrompts)
{
    for (const std::uint32_t command : {57632u, 57642u, 32780u, 32834u, 42003u, 57609u})
        for (const char* module : {"Lang_0.so", "Lang_1.so"}) {
            const QString text = ModuleText(module, command);
            // The part before the first line break is the prompt and must hold text; a lone tip
            // after the break isn't enough.
            EXPECT_FALSE(text.section(u'\n', 0, 0).isEmpty()) << module << " " << command;
            EXPECT_TRUE(text.contains(u'\n')) << module << " " << command << ": the prompt, then the tip";
        }
}

}  // namespace
