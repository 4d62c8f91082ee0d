/*
 * Checks how a numbered text is found and how its language is chosen. A lookup in CBaseRessources
 * tries the current language's override file first, then the module or the built-in table.
 * CLanguages works on the same CBaseRessources object: LanguageSetting(false) turns the saved
 * value or the system language into an index, which also selects the override file, and
 * LoadLanguageDll then brings in the module's texts. Tests therefore set the saved value, call
 * LanguageSetting, load the module and look texts up, in that order. FakeProfile and callbacks
 * supply the data in memory, except in the last test, which uses real files and a real module.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "FakeProfile.h"
#include "app/BaseRessources.h"
#include "app/Languages.h"
#include "app/MessageRoutine.h"
#include "platform/ui/DataExchange.h"

namespace {

// File names are appended to the folder without a separator, so the final slash has to stay.
const QString kFolder = QStringLiteral("/prog/");
// Has to equal the path that the class builds for language 0, because FakeProfile entries are
// stored under it.
const QString kOverride = QStringLiteral("/prog/Lang_0.ini");

TEST(ExpandOverrideEscapesTest, EscapesAsWritten)
{
    // The doubled backslashes are C++ spelling: the first value is the four characters a,
    // backslash, n, b. The letter after the backslash may be in either case. An unknown escape
    // keeps the backslash and drops its letter, so a, backslash, x, b gives a, backslash, b. A
    // lone backslash at the end stays.
    struct Case {
        const char* value;
        const char* text;
    } cases[] = {
        {"a\\nb", "a\nb"},   {"a\\Nb", "a\nb"},        {"a\\tb", "a\tb"},  {"a\\Tb", "a\tb"},
        {"a\\\\b", "a\\b"},  {"a\\xb", "a\\b"},        {"end\\", "end\\"}, {"", ""},
        {"word\\nother\\\\third", "word\nother\\third"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExpandOverrideEscapes(QString::fromUtf8(c.value)), QString::fromUtf8(c.text)) << c.value;
}

TEST(TextLookupTest, OverrideFirstThenTheModule)
{
    FakeProfile profile;
    // The stored value holds a backslash and an N-escape as two characters; the line break appears
    // when the text is looked up.
    profile.Set(kOverride, QStringLiteral("CHAINES"), QStringLiteral("38119"), QStringLiteral("MARCHE\\nON"));
    profile.Set(kOverride, QStringLiteral("CHAINES"), QStringLiteral("38120"), QStringLiteral("XXXXXXXXXX"));
    // Long enough to show a cut if the lookup read through a buffer of fixed size.
    profile.Set(kOverride, QStringLiteral("CHAINES"), QStringLiteral("90000"), QString(5000, u'L'));
    CBaseRessources ressources(kFolder, profile.Reader());
    ressources.SetLanguage(0);
    EXPECT_EQ(ressources.GetOverrideFilePath(), kOverride);

    struct Case {
        std::uint32_t number;
        QString text;
    } cases[] = {
        {38119, QStringLiteral("MARCHE\nON")},  // override with an escape
        {38120, QStringLiteral("OFF")},         // ten X count as absent
        {36060, QStringLiteral("OK")},          // no key: the built-in table
        {1, QString()},                         // unknown number
        {90000, QString(5000, u'L')},           // long texts come back whole
    };
    // QString compares null and empty as equal, so the row of the unknown number accepts either.
    for (const Case& c : cases)
        EXPECT_EQ(ressources.LoadResString(c.number), c.text) << c.number;

    // The entries stored for language 0 must not linger: 38119 gives the table's "ON" again, not
    // "MARCHE" and "ON" on two lines.
    ressources.SetLanguage(3);  // an override file that does not exist
    EXPECT_EQ(ressources.LoadResString(38119), QStringLiteral("ON"));
}

TEST(TextLookupTest, ModuleTextsGrowPastTheFirstBuffer)
{
    // Static, so that the lambda can read it without a capture and stays convertible to a plain
    // function pointer.
    static const std::u16string longText(300, u'M');
    auto module = [](std::uint32_t number, char16_t* buffer, std::int32_t size) -> std::int32_t {
        const std::u16string& text = number == 7 ? longText : std::u16string();
        // Follows the contract of a module's entry: at most size - 1 characters, then a zero, and
        // the count without that zero is returned. For a size of 80 it copies 79 of the 300
        // characters and returns 79. A full buffer is the one hint that the text was cut, so the
        // caller has to ask again with more room.
        const std::int32_t copied = std::min<std::int32_t>(size - 1, static_cast<std::int32_t>(text.size()));
        std::copy_n(text.begin(), copied, buffer);
        buffer[copied] = 0;
        return copied;
    };
    EXPECT_EQ(CBaseRessources::LoadStringFromModule(module, 7, 80), QString::fromStdU16String(longText));
    EXPECT_EQ(CBaseRessources::LoadStringFromModule(module, 8, 80), QString());
}

TEST(CustomisationTest, NamesShorterThan299Characters)
{
    // A real folder, because whether Custom.ini exists is decided on the disk, while the names in
    // it come from the fake profile.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString programFolder = folder.path() + u'/';
    const QString custom = programFolder + QStringLiteral("Custom.ini");
    FakeProfile profile;

    CBaseRessources none(programFolder, profile.Reader());
    EXPECT_EQ(none.GetCompanyName(), QStringLiteral("Halvorn"));
    EXPECT_EQ(none.GetProductName(), QStringLiteral("vexa"));
    EXPECT_TRUE(none.GetCustomFilePath().isEmpty());

    // An empty file is enough to make the customisation count. The object above was built before
    // it existed, so a second one is built below.
    QFile(custom).open(QIODevice::WriteOnly);
    // The two lengths sit on either side of the limit: 298 characters are taken as they are, 299
    // are refused as a whole and the default name stays.
    profile.Set(custom, QStringLiteral("CUSTOM_SECTION"), QStringLiteral("COMPANY_NAME"), QString(298, u'C'));
    profile.Set(custom, QStringLiteral("CUSTOM_SECTION"), QStringLiteral("PRODUCT_NAME"), QString(299, u'P'));
    CBaseRessources custom298(programFolder, profile.Reader());
    EXPECT_EQ(custom298.GetCompanyName(), QString(298, u'C'));
    EXPECT_EQ(custom298.GetProductName(), QStringLiteral("vexa"));
}

// Presents a plain function as a loaded language module. It keeps just the pointer, so the
// function has to outlive it.
class FakeModule : public ILangModule {
public:
    explicit FakeModule(LangLoadStringFn entry) : m_entry(entry) {}
    LangLoadStringFn Entry() const override { return m_entry; }

private:
    LangLoadStringFn m_entry;
};

// The module entry for language 6. It knows a single number, the one under which the language's
// own name is found; any other number gives an empty text and the length 0.
std::int32_t SixthLanguage(std::uint32_t number, char16_t* buffer, std::int32_t size)
{
    const std::u16string text = number == 34187 ? u"Polski" : u"";
    const std::int32_t copied = std::min<std::int32_t>(size - 1, static_cast<std::int32_t>(text.size()));
    std::copy_n(text.begin(), copied, buffer);
    buffer[copied] = 0;
    return copied;
}

// A CLanguages wired to values that a test can set and read back. The order of the members
// matters: languages refers to ressources, which reads from profile, so both are declared ahead of
// it. The callbacks capture this, so a fixture must not be copied or moved.
struct LanguageFixture {
    FakeProfile profile;
    CBaseRessources ressources{kFolder, profile.Reader()};
    // No value and an empty value differ: without one the system language decides, while an empty
    // string gives language 1.
    std::optional<QString> stored;
    bool writable = true;
    QString written;
    std::vector<std::pair<QString, std::uint32_t>> messages;
    std::vector<QString> loaded;
    CLanguages languages{ressources,
                         [this](const QString& path, QString&) -> std::unique_ptr<ILangModule> {
                             loaded.push_back(path);
                             // Language 6 is the one module that loads; a null pointer reports a
                             // failed load for any other path.
                             if (path.endsWith(QStringLiteral("Lang_6.so")))
                                 return std::make_unique<FakeModule>(&SixthLanguage);
                             return nullptr;
                         },
                         {[this] { return stored; },
                          [this](const QString& value) {
                              // Recorded even when the write is then reported as failed.
                              written = value;
                              return writable;
                          }}};

    LanguageFixture()
    {
        languages.SetMessageSink([this](const QString& text, std::uint32_t type) { messages.emplace_back(text, type); });
    }
};

TEST(LanguagesTest, SystemLanguages)
{
    // Polish has no index of its own here, although a module for language 6 exists in the fixture:
    // what the system list lacks becomes 1, English.
    struct Case {
        QLocale::Language language;
        int index;
    } cases[] = {{QLocale::German, 2},     {QLocale::Spanish, 3}, {QLocale::French, 0}, {QLocale::Italian, 4},
                 {QLocale::Portuguese, 5}, {QLocale::English, 1}, {QLocale::Polish, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(CLanguages::SystemLanguageIndex(c.language), c.index) << c.language;
}

TEST(LanguagesTest, RegistryValueChoosesTheLanguages)
{
    // A saved "3" sets all three languages, but "9" is kept for the interface alone and the other
    // two become 1. Text without a leading number gives 1, not the system's German, whereas "4;"
    // is read as 4 because what follows the digits is ignored.
    struct Case {
        QLocale::Language system;
        std::optional<QString> stored;
        int interface, controller, third;
    } cases[] = {
        // No module for Portuguese in the program folder: English.
        {QLocale::Portuguese, std::nullopt, 1, 1, 1},
        {QLocale::Portuguese, QStringLiteral("5"), 1, 1, 1},
        {QLocale::French, QStringLiteral("9"), 9, 1, 1},
        {QLocale::French, QStringLiteral("3"), 3, 3, 3},
        {QLocale::German, QString(), 1, 1, 1},
        {QLocale::German, QStringLiteral("abc"), 1, 1, 1},
        {QLocale::German, QStringLiteral("4;"), 4, 4, 4},
    };
    for (const Case& c : cases) {
        LanguageFixture f;
        f.stored = c.stored;
        // Has to come before LanguageSetting, which falls back on this language when nothing is
        // saved.
        f.languages.InitSystemLanguage(c.system);
        f.languages.LanguageSetting(false);
        EXPECT_EQ(f.languages.GetInterfaceLanguage(), c.interface) << c.stored.value_or("none").toStdString();
        // Reading the setting leaves the language of the next start equal to the present one.
        EXPECT_EQ(f.languages.NextStartInterfaceLanguage(), c.interface);
        EXPECT_EQ(f.languages.GetControllerLanguage(), c.controller);
        EXPECT_EQ(f.languages.GetThirdLanguage(), c.third);
        EXPECT_EQ(f.ressources.GetOverrideFilePath(), kFolder + QStringLiteral("Lang_%1.ini").arg(c.interface));
    }
}

// The first start follows the session's locale, a saved choice wins over
// it, and a language whose texts the program folder lacks gives English.
TEST(LanguagesTest, TheSessionLocaleUnlessAChoiceWasSaved)
{
    QTemporaryDir program;
    const QString folder = program.path() + u'/';
    // Left empty, as its presence alone is tested: nothing loads a module in this test. German is
    // thus kept as 2, while Spanish, with no Lang_3.so, becomes 1. French stays 0 without any
    // file.
    QFile german(folder + QStringLiteral("Lang_2.so"));
    ASSERT_TRUE(german.open(QIODevice::WriteOnly));
    struct Case {
        const char* locale;
        std::optional<QString> saved;
        int interface;
    } cases[] = {
        {"fr_FR", std::nullopt, 0}, {"en_US", std::nullopt, 1}, {"C", std::nullopt, 1},
        {"de_DE", std::nullopt, 2}, {"es_ES", std::nullopt, 1},
        {"fr_FR", QStringLiteral("1"), 1}, {"en_US", QStringLiteral("0"), 0}, {"C", QStringLiteral("0"), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + c.saved.value_or(QStringLiteral("none")).toStdString());
        FakeProfile profile;
        CBaseRessources ressources(folder, profile.Reader());
        CLanguages languages(ressources, [](const QString&, QString&) { return std::unique_ptr<ILangModule>(); },
                             {[&c] { return c.saved; }, [](const QString&) { return true; }});
        // The "C" locale has a language value of its own in Qt, which is not in the system list
        // and so ends as 1.
        languages.InitSystemLanguage(QLocale(QString::fromLatin1(c.locale)).language());
        languages.LanguageSetting(false);
        EXPECT_EQ(languages.GetInterfaceLanguage(), c.interface);
    }
}

TEST(LanguagesTest, FailingWriteShows37117)
{
    LanguageFixture f;
    // With true the call saves the given index, as decimal text, instead of reading the stored
    // one. Success shows no message.
    f.languages.LanguageSetting(true, 4);
    EXPECT_EQ(f.written, QStringLiteral("4"));
    EXPECT_TRUE(f.messages.empty());
    f.writable = false;
    f.languages.LanguageSetting(true, 2);
    ASSERT_EQ(f.messages.size(), 1u);
    EXPECT_TRUE(f.messages[0].first.startsWith(QString::fromUtf8("Erreur lors de l'accès à la base de registre.")));
    EXPECT_EQ(f.messages[0].second, k52::platform::kMbOk);
}

TEST(LanguagesTest, MissingModuleKeepsTheFrenchTexts)
{
    LanguageFixture f;
    f.stored = QStringLiteral("2");
    f.languages.LanguageSetting(false);
    // The loader answers null for Lang_2.so. The index stays chosen but the texts come from the
    // built-in French table, and one message names the full path.
    f.languages.LoadLanguageDll();
    ASSERT_EQ(f.messages.size(), 1u);
    EXPECT_EQ(f.messages[0].first, QStringLiteral("Erreur lors du chargement de la DLL /prog/Lang_2.so"));
    EXPECT_FALSE(f.languages.HasLanguageModule());
    EXPECT_EQ(f.languages.GetAppTitle(), QStringLiteral("vexa soft"));
    EXPECT_EQ(f.ressources.LoadResString(38061), QStringLiteral("Oui"));
}

TEST(LanguagesTest, ModuleOnlyLanguagesAreNamedInTheirOwnLanguage)
{
    LanguageFixture f;
    f.stored = QStringLiteral("0");
    f.languages.LanguageSetting(false);
    // Names come from two sources. With French texts, 5 is "Portugais" from the table, while 6 is
    // asked of its own module and gives "Polski". A language whose module does not load, such as
    // 7, is "Inconnue", and 10 lies past the list and gives an empty name.
    f.languages.LoadLanguageNames();
    EXPECT_EQ(f.languages.GetLanguageName(0), QString::fromUtf8("Français"));
    EXPECT_EQ(f.languages.GetLanguageName(5), QStringLiteral("Portugais"));
    EXPECT_EQ(f.languages.GetLanguageName(6), QStringLiteral("Polski"));
    EXPECT_EQ(f.languages.GetLanguageName(7), QStringLiteral("Inconnue"));
    EXPECT_EQ(f.languages.GetLanguageName(10), QString());
}

}  // namespace

#include <QTextStream>

#include "app/PlatformServices.h"
#include "platform/ProgramFolder.h"

namespace {

// Returns void because ASSERT_TRUE needs it. A failure ends this helper, not the test that called
// it.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// The real files and modules of a program folder.
TEST(ProgramFolderTextsTest, OverrideFileAndModulesOnDisk)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString programFolder = folder.path() + u'/';
    // The section is in small letters here and is still found, so its case does not count. The tab
    // is written as an escape, which the lookup expands.
    WriteFile(programFolder + QStringLiteral("Lang_1.ini"),
              "; our overrides\n[chaines]\n38119=On\\tAir\n38120=XXXXXXXXXX\n");
    // An empty PRODUCT_NAME counts as absent, so the default product name stays.
    WriteFile(programFolder + QStringLiteral("Custom.ini"),
              "[CUSTOM_SECTION]\nCOMPANY_NAME=Acme\nPRODUCT_NAME=\n");
    // The built English module has to lie beside the test program; it is copied so that the folder
    // holds this language and no other.
    ASSERT_TRUE(QFile::copy(QString::fromStdString(k52::platform::ProgramFolder().string()) + QStringLiteral("/Lang_1.so"),
                            programFolder + QStringLiteral("Lang_1.so")));

    CBaseRessources ressources(programFolder, PlatformProfileReader());
    EXPECT_EQ(ressources.GetCompanyName(), QStringLiteral("Acme"));
    EXPECT_EQ(ressources.GetProductName(), QStringLiteral("vexa"));

    std::vector<QString> messages;
    std::optional<QString> stored = QStringLiteral("1");
    // The reader sees the variable itself, so assigning to stored later changes the saved choice.
    // No writer is given, as LanguageSetting is never called with true here.
    CLanguages languages(ressources, PlatformLangModuleLoader(), {[&] { return stored; }, nullptr});
    languages.SetMessageSink([&](const QString& text, std::uint32_t) { messages.push_back(text); });
    languages.LanguageSetting(false);
    languages.LoadLanguageDll();
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(languages.HasLanguageModule());
    EXPECT_EQ(ressources.LoadResString(38119), QStringLiteral("On\tAir"));
    EXPECT_EQ(ressources.LoadResString(38120), QStringLiteral("OFF"));
    EXPECT_EQ(ressources.LoadResString(38061), QStringLiteral("Yes"));
    EXPECT_EQ(ressources.LoadResString(57344), QStringLiteral("vexa soft"));
    // The platform's own checks and questions follow the module.
    EXPECT_EQ(k52::ui::GetStandardTexts().askToSave, QStringLiteral("Save changes to %1?"));
    EXPECT_EQ(k52::ui::GetStandardTexts().intRange, QStringLiteral("Enter a whole number between %1 and %2."));

    stored = QStringLiteral("0");  // no Lang_0.so in this folder
    languages.LanguageSetting(false);
    languages.LoadLanguageDll();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], QStringLiteral("Erreur lors du chargement de la DLL ") + programFolder
                               + QStringLiteral("Lang_0.so"));
    // The failed load must also drop the English module loaded before: both the looked-up texts
    // and the platform's standard texts return to French.
    EXPECT_EQ(ressources.LoadResString(38061), QStringLiteral("Oui"));
    EXPECT_EQ(k52::ui::GetStandardTexts().askToSave, QStringLiteral("Enregistrer les modifications de %1 ?"));
}

}  // namespace
