/*
 * Checks how CSessionFiles loads and saves the settings file and the recipient directory file,
 * down to the bytes on disk. Expected files are built by hand with Bytes and compared with what a
 * save wrote, or written to disk and then loaded. The fixture fills a SessionFilesConfig with
 * temporary paths, fakes for the user bar and directory, and callbacks that record messages and
 * pauses. A test changes that config first and then builds CSessionFiles from it. Later tests swap
 * in the real user bar, the real phone book or a StepEndingSink, which ends a save at a chosen
 * step, to show that the old file survives.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/AppRecipientDirectory.h"
#include "app/BaseRessources.h"
#include "app/PrintTokensAdapter.h"
#include "app/SessionFiles.h"
#include "app/ShellUserInteraction.h"
#include "app/UserBarAdapter.h"
#include "base/BaseDestinataire.h"
#include "base/BaseFile.h"
#include "platform/ScriptedMessageHost.h"

#include "StepEndingSink.h"

namespace {

// Bytes as the stream lays them out, built by hand from the file's table.
class Bytes {
public:
    // A text is a 0xFF byte, the UTF-16 units low byte first, and a 16-bit zero. "COM3" thus takes
    // 1 + 8 + 2 = 11 bytes, and an empty text still takes 3.
    Bytes& Text(const QString& text)
    {
        m_bytes += char(0xFF);
        for (QChar ch : text)
            U16(ch.unicode());
        return U16(0);
    }
    Bytes& U8(int value) { return m_bytes += char(value), *this; }
    // Low byte first: 300 is 0x012C and goes out as 2C 01.
    Bytes& U16(int value) { return U8(value & 0xFF).U8((value >> 8) & 0xFF); }
    // The 64-bit parameter takes both -1 and values above the signed 32-bit range such as
    // 0xDEAD0000. Each half is masked to 16 bits, so -1 becomes FF FF FF FF and 0xBA7BA7 becomes
    // A7 7B BA 00.
    Bytes& U32(std::int64_t value) { return U16(int(value & 0xFFFF)).U16(int((value >> 16) & 0xFFFF)); }
    const QByteArray& Get() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

// The header and fields 5 to 29 with default values, for a given minor version.
Bytes SettingsFile(std::uint32_t minorVersion, const QString& userFolder, const QStringList& templates,
                   std::uint32_t placementSize = 44)
{
    Bytes b;
    // Magic text, major version 7, minor version, then a zero. The loader refuses another magic or
    // major version but accepts older minor versions.
    b.Text(QStringLiteral("HALVORN_K7")).U32(7).U32(minorVersion).U32(0);
    b.Text(userFolder).Text(QStringLiteral("COM3")).U32(placementSize);
    // Eleven 32-bit values make the 44 bytes that placementSize announces, and the first of them
    // repeats the 44. The block keeps its length whatever placementSize says, so passing 43
    // falsifies the announced size alone.
    for (std::int64_t v : {44, 0, 1, -1, -1, -1, -1, 4, 9, 1028, 763})
        b.U32(v);
    b.U8(1).U16(0);
    // Files before minor version 3 carry eight more values here. The loader has to step over these
    // 32 bytes, or everything after them, up to the user bar, would be read from the wrong place.
    if (minorVersion < 3)
        for (int i = 0; i < 8; ++i)
            b.U32(0xDEAD0000 + i);
    b.U8(0).U32(1).U8(1).U32(1).U8(1).U8(1).U8(0).U16(100).U16(300).U16(10).U32(1).U8(0).U32(0);
    // A whole file needs six templates. Passing fewer gives a file that ends too early, and the
    // user bar is left for the caller to append.
    for (const QString& t : templates)
        b.Text(t);
    return b;
}

// A stored user bar of six tabs without buttons; the first tab's name and
// the third tab's second flag are given.
void AppendUserBar(Bytes& b, const QString& firstName, std::int64_t thirdTabSecondFlag)
{
    // The number of tabs comes first. Each tab then has three 32-bit flags, its name, its tooltip
    // and a button count of zero.
    b.U32(6);
    for (int i = 0; i < 6; ++i) {
        // Index 2 is the third tab. The other flags stay 1, so a refused bar can be traced to the
        // one value the test changed.
        b.U32(1).U32(i == 2 ? thirdTabSecondFlag : 1).U32(1);
        b.Text(i == 0 ? firstName : QStringLiteral("TAB %1").arg(i + 1)).Text(QStringLiteral("Bulle %1").arg(i + 1));
        b.U32(0);
    }
}

// The process's user bar behind the session files, with the workshop's
// texts for its default tabs; emptied again afterwards.
struct RealUserBar {
    RealUserBar()
    {
        // The texts must be in place before the bar makes default tabs, because tab names such as
        // "TAB 1" come through this global pointer.
        SetBaseUserInteraction(&texts);
        GetDevBarrePersonnalisee().DeleteAllOnglets();
    }
    ~RealUserBar()
    {
        // The bar belongs to the whole process, so tabs left here would show up in the next test.
        // The pointer is cleared before the texts member it refers to is destroyed.
        GetDevBarrePersonnalisee().DeleteAllOnglets();
        SetBaseUserInteraction(nullptr);
    }
    // A copy would empty the shared bar and clear the global pointer when destroyed, while the
    // first object still relied on both.
    RealUserBar(const RealUserBar&) = delete;
    RealUserBar& operator=(const RealUserBar&) = delete;
    CShellUserInteraction texts;
    CUserBarAdapter adapter;
};

// Stands in for the user bar with a single 32-bit marker. Reading 0xBA7BA7 back shows that the
// loader reached the bar at exactly the right offset, and zero means that Load was not called.
struct FakeUserBar : IUserBar {
    void Save(CBaseFile& file) override { file.WriteDword(0xBA7BA7); }
    bool Load(CBaseFile& file) override
    {
        std::uint32_t marker = 0;
        file.ReadDword(marker);
        loaded = marker;
        return true;
    }
    void CreateDefaultOnglets() override { ++defaults; }
    std::uint32_t loaded = 0;
    int defaults = 0;
};

// One Serialize serves both directions, as the interface asks, and IsStoring chooses between them.
// The whole directory is a single text, so a test can set it, save, clear it and load it again.
struct FakeDirectory : IRecipientDirectory {
    void Serialize(CBaseFile& file) override
    {
        if (file.IsStoring()) {
            file.WriteString(entry);
        } else {
            // The version is that of the file being read: a header with 2 after its magic gives 2
            // here.
            version = file.GetFormatVersion();
            file.ReadString(entry);
        }
    }
    QString entry;
    int version = 0;
};

// Gives each test fresh temporary folders and a complete config. The callbacks capture this and
// the config points at the fakes, so a CSessionFiles built from it must not outlive the fixture.
class SessionFilesTest : public ::testing::Test {
protected:
    SessionFilesTest()
    {
        // The closing slash matters because file names are joined to this string directly, as in
        // the first default template.
        programFolder = program.path() + u'/';
        QFile logo(programFolder + QStringLiteral("Logo.bmp"));
        // Opening for writing creates an empty Logo.bmp, the picture that the first default
        // template names.
        logo.open(QIODevice::WriteOnly);
        config.settingsPath = data.filePath(QStringLiteral("Infos.env"));
        // The fixture does not create the K7User folder, so the first save of the directory also
        // shows that a missing folder is made.
        config.directoryPath = data.filePath(QStringLiteral("K7User/PhoneBook.ak7"));
        config.programFolder = programFolder;
        config.userBar = &userBar;
        config.directory = &directory;
        // Messages are recorded instead of shown, so tests can count them and nothing waits for an
        // answer.
        config.message = [this](const QString& text, unsigned type) {
            messages.append(text);
            types.push_back(type);
            return 1;
        };
        config.texts = [](std::uint32_t n) { return CBaseRessources::LoadStringFromModule(nullptr, n); };
        // Pauses are recorded, not slept, and the random number is fixed, which makes the retry
        // delays exact enough to compare.
        config.sleep = [this](int ms) { pauses.push_back(ms); };
        config.random = [] { return 1234; };
    }

    QByteArray ReadAll(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
    }

    void Write(const QString& path, const QByteArray& bytes)
    {
        // The folder is made first, since the directory file lies one level below the temporary
        // folder.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        // A fatal assertion in a helper returns from the helper only; the test that called it goes
        // on with the failure recorded.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    CSessionSettings Defaults()
    {
        // Only the user folder is set. The six templates stay empty until LoadSettings fills them,
        // which lets a test tell loaded or default templates from untouched ones.
        CSessionSettings s;
        s.userFolder = data.path() + QStringLiteral("/K7User/");
        return s;
    }

    QStringList DefaultTemplates()
    {
        // Default templates hold numbered tokens in braces, not words in some language. The
        // picture token carries its path after a colon.
        return {QStringLiteral("{36082:") + programFolder + QStringLiteral("Logo.bmp}"), QStringLiteral("{36401}"),
                QStringLiteral("{36078} / {36079}"), QStringLiteral("{36397}"), QStringLiteral("{36099} - {36402}"),
                QStringLiteral("{36398}")};
    }

    QTemporaryDir program, data;
    QString programFolder;
    SessionFilesConfig config;
    FakeUserBar userBar;
    FakeDirectory directory;
    QStringList messages;
    std::vector<unsigned> types;
    std::vector<int> pauses;
};

TEST_F(SessionFilesTest, FirstRunWritesTheGoldenBytes)
{
    CSessionFiles files(config);
    CSessionSettings settings = Defaults();
    // Without a file the load returns false but still fills in the default templates. Neither this
    // nor the missing directory file brings a message.
    EXPECT_FALSE(files.LoadSettings(settings));
    EXPECT_EQ(QStringList(settings.templates.begin(), settings.templates.end()), DefaultTemplates());
    files.LoadRecipientDirectory();
    EXPECT_TRUE(messages.isEmpty());

    // SettingsFile writes COM3 as the port, so the settings must hold it for the bytes to match.
    settings.serialPort = QStringLiteral("COM3");
    files.SaveSettings(settings);
    files.SaveRecipientDirectory();

    Bytes expected = SettingsFile(3, settings.userFolder, DefaultTemplates());
    // The fake user bar's marker closes the file, straight after the sixth template.
    expected.U32(0xBA7BA7);
    EXPECT_EQ(ReadAll(config.settingsPath).toHex(' '), expected.Get().toHex(' '));
    Bytes book;
    // The directory has a version of its own, 2, after the same magic. The empty text is the
    // fake's entry.
    book.Text(QStringLiteral("HALVORN_K7")).U32(2).U32(0).U32(0).Text(QString());
    EXPECT_EQ(ReadAll(config.directoryPath).toHex(' '), book.Get().toHex(' '));
    EXPECT_EQ(QFileInfo(config.settingsPath).permissions() & (QFile::ReadOther | QFile::ReadGroup), 0);

    // And it reads back as it was.
    CSessionSettings again = Defaults();
    EXPECT_TRUE(files.LoadSettings(again));
    // The second settings object starts with neither the port nor the templates, so equality shows
    // that they came from the file.
    EXPECT_EQ(again, settings);
    EXPECT_EQ(userBar.loaded, 0xBA7BA7u);
}

TEST_F(SessionFilesTest, OlderMinorVersions)
{
    const QStringList templates = {QStringLiteral("{36080} {36081}"), QStringLiteral("b"), QStringLiteral("c"),
                                   QStringLiteral("d"), QStringLiteral("e"), QStringLiteral("f")};
    // Minor version 2 has the eight extra values and a user bar. The marker is found only if
    // exactly those 32 bytes are skipped.
    Bytes minor2 = SettingsFile(2, data.path(), templates);
    minor2.U32(0xBA7BA7);
    Write(config.settingsPath, minor2.Get());
    CSessionFiles files(config);
    CSessionSettings settings = Defaults();
    ASSERT_TRUE(files.LoadSettings(settings));
    EXPECT_EQ(userBar.loaded, 0xBA7BA7u) << "the legacy values were skipped";
    EXPECT_EQ(userBar.defaults, 0);
    // The older date and time tokens 36080 and 36081 are replaced during the load by 36399 and
    // 36400.
    EXPECT_EQ(settings.templates[0], QStringLiteral("{36399} {36400}"));
    EXPECT_EQ(settings.serialPort, QStringLiteral("COM3"));
    EXPECT_EQ(settings.userFolder, data.path());

    // Minor version 0 ends after the templates. That end is not an error: the default tabs are
    // asked for once and Load is not called.
    Write(config.settingsPath, SettingsFile(0, data.path(), templates).Get());
    // The first load left the marker here, and without the reset the check for zero would fail.
    userBar.loaded = 0;
    settings = Defaults();
    ASSERT_TRUE(files.LoadSettings(settings));
    EXPECT_EQ(userBar.loaded, 0u);
    EXPECT_EQ(userBar.defaults, 1) << "no user bar in minor version 0";
}

// Defaults written in another language read as tokens, the older date and
// time fields as the print date and time.
TEST_F(SessionFilesTest, TemplateNamesOfAnyLanguageBecomeTokens)
{
    // Italian and German names are mixed within one template, so each name is matched by itself. A
    // path after the colon, a plain "%s" and text outside braces must come through unchanged.
    const QStringList templates = {QStringLiteral("{numero di pagina} / {Anzahl Seiten}"), QStringLiteral("{date}"),
                                   QStringLiteral("{Bilddatei:/x/logo.bmp}"), QStringLiteral("{heure}"),
                                   QStringLiteral("%s {Projekt}"), QStringLiteral("f")};
    Bytes file = SettingsFile(3, data.path(), templates);
    file.U32(0xBA7BA7);
    Write(config.settingsPath, file.Get());
    CPrintTokensAdapter adapter;
    // The adapter supplies the names to recognise and has to be in the config before CSessionFiles
    // is built.
    config.printTokens = &adapter;
    CSessionFiles files(config);
    CSessionSettings settings = Defaults();
    ASSERT_TRUE(files.LoadSettings(settings));
    EXPECT_EQ(QStringList(settings.templates.begin(), settings.templates.end()),
              (QStringList{QStringLiteral("{36078} / {36079}"), QStringLiteral("{36399}"),
                           QStringLiteral("{36082:/x/logo.bmp}"), QStringLiteral("{36400}"),
                           QStringLiteral("%s {36099}"), QStringLiteral("f")}));
}

TEST_F(SessionFilesTest, ForeignOrDamagedFilesAreSetAsideReportedAndEverySettingDefaults)
{
    // The cases fail at different depths: at the magic, at the major version, at the placement
    // size, and after one template out of six.
    struct Case {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"foreign magic", Bytes().Text(QStringLiteral("OTHER")).U32(7).Get()},
        {"other format", Bytes().Text(QStringLiteral("HALVORN_K7")).U32(6).Get()},
        {"placement 43", SettingsFile(3, QStringLiteral("/elsewhere/"), {}, 43).Get()},
        {"cut short", SettingsFile(3, QStringLiteral("/elsewhere/"), {QStringLiteral("a")}).Get()},
    };
    for (const Case& c : cases) {
        messages.clear();
        Write(config.settingsPath, c.bytes);
        CSessionFiles files(config);
        CSessionSettings settings = Defaults();
        EXPECT_FALSE(files.LoadSettings(settings)) << c.name;
        EXPECT_FALSE(QFileInfo::exists(config.settingsPath)) << c.name;
        // The cases share one path, so from the second case on the new .bad file has to replace
        // the one left by the case before.
        EXPECT_EQ(ReadAll(config.settingsPath + QStringLiteral(".bad")), c.bytes) << c.name;
        // The damaged files may already have given "/elsewhere/" and COM3 before the fault was
        // met. Comparing whole settings shows that none of those values stays behind.
        CSessionSettings expected = Defaults();
        const QStringList templates = DefaultTemplates();
        std::copy(templates.begin(), templates.end(), expected.templates.begin());
        EXPECT_EQ(settings, expected) << c.name;
        ASSERT_EQ(messages.size(), 1) << c.name;
        // The message names the file without its folder.
        EXPECT_EQ(messages[0], QString::fromUtf8("Erreur lors de l'accès au fichier : Infos.env"));
        // Once the damaged file has been moved away, an ordinary save creates a good one in its
        // place.
        files.SaveSettings(settings);
        EXPECT_TRUE(ReadAll(config.settingsPath).startsWith(Bytes().Text(QStringLiteral("HALVORN_K7")).U32(7).Get()));
    }
}

// A stored user bar that breaks a rule gives way to the six default tabs
// with a message of its own; the settings read before it stay, and so does
// the file until the exit writes it whole again.
TEST_F(SessionFilesTest, AnInvalidUserBarAloneReturnsToItsDefaults)
{
    RealUserBar real;
    config.userBar = &real.adapter;
    CDevBarrePersonnalisee& bar = GetDevBarrePersonnalisee();
    const QStringList templates = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                                   QStringLiteral("d"), QStringLiteral("e"), QStringLiteral("f")};
    struct Case {
        const char* name;
        QString firstName;
        std::int64_t thirdTabSecondFlag;
        bool valid;
    } cases[] = {
        {"a valid bar", QStringLiteral("POMPES"), 1, true},
        {"a nine-character name", QStringLiteral("ABCDEFGHI"), 1, false},
        {"an empty name", QString(), 1, false},
        {"a second flag of 2", QStringLiteral("POMPES"), 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes stored = SettingsFile(3, data.path(), templates);
        AppendUserBar(stored, c.firstName, c.thirdTabSecondFlag);
        Write(config.settingsPath, stored.Get());
        // The bar is shared by the whole process, so it is emptied to make sure that the tabs
        // checked below come from this load.
        bar.DeleteAllOnglets();
        messages.clear();
        // The user bar reports through the platform's message host, not through config.message. A
        // new host for each case keeps the two kinds of message apart and starts its count at
        // zero.
        k52::platform::ScriptedMessageHost host;
        k52::platform::MessageHostScope scope{host};

        CSessionFiles files(config);
        CSessionSettings settings = Defaults();
        ASSERT_TRUE(files.LoadSettings(settings));
        EXPECT_EQ(QStringList(settings.templates.begin(), settings.templates.end()), templates);
        EXPECT_EQ(settings.serialPort, QStringLiteral("COM3"));
        EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
        ASSERT_EQ(host.shown().size(), c.valid ? 0u : 1u) << "the user bar's own message";
        if (!c.valid) {
            EXPECT_TRUE(host.shown()[0].text.startsWith(QStringLiteral("Le contexte ostrane des barres")));
        }
        EXPECT_TRUE(QFileInfo::exists(config.settingsPath));
        // A bad user bar does not count as a damaged file: the load returns true and nothing is
        // set aside.
        EXPECT_FALSE(QFileInfo::exists(config.settingsPath + QStringLiteral(".bad")));
        ASSERT_EQ(bar.Onglets().size(), 6u);
        EXPECT_EQ(bar.Onglets()[0]->name, c.valid ? c.firstName : QStringLiteral("TAB 1"));

        // The exit writes the bar it has, which reads back without a word.
        files.SaveSettings(settings);
        // Emptied again so that the six tabs must come from the file just saved.
        bar.DeleteAllOnglets();
        ASSERT_TRUE(files.LoadSettings(settings));
        EXPECT_EQ(bar.Onglets().size(), 6u);
        // The count covers both loads. For an invalid bar it stays at 1, because the saved default
        // tabs are valid and bring no second message.
        EXPECT_EQ(host.shown().size(), c.valid ? 0u : 1u);
    }
}

// A file set aside after its user bar was read leaves the six default tabs,
// not those six after the bar's.
TEST_F(SessionFilesTest, TheDefaultTabsReplaceTheTabsOfAFileSetAside)
{
    RealUserBar real;
    config.userBar = &real.adapter;
    Bytes stored = SettingsFile(3, data.path(), DefaultTemplates());
    AppendUserBar(stored, QStringLiteral("POMPES"), 1);
    // The bar is whole and is read before the extra bytes are noticed, so its six tabs are already
    // in place when the file is refused.
    Write(config.settingsPath, stored.Get() + QByteArray("tail"));

    CSessionFiles files(config);
    CSessionSettings settings = Defaults();
    EXPECT_FALSE(files.LoadSettings(settings));
    files.CreateDefaultUserTabs();
    // Default tabs added after the stored ones would give twelve, with "POMPES" still first.
    ASSERT_EQ(GetDevBarrePersonnalisee().Onglets().size(), 6u);
    EXPECT_EQ(GetDevBarrePersonnalisee().Onglets()[0]->name, QStringLiteral("TAB 1"));
}

TEST_F(SessionFilesTest, CreationFailingTriesSevenTimesAndShowsOneBox)
{
    // A plain file where the path needs a folder makes every attempt to create Infos.env fail,
    // whatever rights the user has.
    Write(data.filePath(QStringLiteral("blocker")), "a file, not a folder");
    config.settingsPath = data.filePath(QStringLiteral("blocker/Infos.env"));
    CSessionFiles files(config);
    files.SaveSettings(Defaults());
    EXPECT_EQ(files.GetCreateAttempts(), 7);
    // The first pause is 50 + 1234 % 150 = 50 + 34 = 84 ms, the same as the three that follow.
    // Seven attempts bring four pauses.
    EXPECT_EQ(pauses, (std::vector<int>{50 + 1234 % 150, 84, 84, 84}));
    EXPECT_EQ(messages.size(), 1);
    EXPECT_FALSE(QFileInfo::exists(config.settingsPath));
}

TEST_F(SessionFilesTest, ALongerOldFileLeavesNoTail)
{
    Write(config.settingsPath, QByteArray(4096, 'x'));
    Write(config.directoryPath, QByteArray(4096, 'y'));
    CSessionFiles files(config);
    CSessionSettings settings = Defaults();
    settings.serialPort = QStringLiteral("COM3");
    files.SaveSettings(settings);
    files.SaveRecipientDirectory();
    // Defaults() has no templates, so six empty texts of 3 bytes each are expected. Comparing
    // sizes is enough to show that nothing of the 4096 old bytes follows.
    Bytes expected = SettingsFile(3, Defaults().userFolder, QStringList(6, QString()));
    expected.U32(0xBA7BA7);
    EXPECT_EQ(ReadAll(config.settingsPath).size(), expected.Get().size());
    EXPECT_EQ(ReadAll(config.directoryPath).size(), Bytes().Text(QStringLiteral("HALVORN_K7")).U32(2).U32(0).U32(0).Text(QString()).Get().size());
}

TEST_F(SessionFilesTest, RecipientDirectoryRoundTripAndUnreadableFileKeptAside)
{
    directory.entry = QStringLiteral("Dupont;0612345678");
    CSessionFiles files(config);
    files.SaveRecipientDirectory();
    // Cleared so that the text found after the load can only have come from the file.
    directory.entry.clear();
    files.LoadRecipientDirectory();
    EXPECT_EQ(directory.entry, QStringLiteral("Dupont;0612345678"));
    EXPECT_EQ(directory.version, 2);

    const QByteArray foreign = Bytes().Text(QStringLiteral("SOMETHING")).U32(2).Get();
    Write(config.directoryPath, foreign);
    // The entry has to stay empty, since a file with a foreign magic must be refused before its
    // contents reach the directory.
    directory.entry.clear();
    files.LoadRecipientDirectory();
    EXPECT_TRUE(directory.entry.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(config.directoryPath));
    EXPECT_EQ(ReadAll(config.directoryPath + QStringLiteral(".bad")), foreign);
}

// Saved at every exit, a session file that already holds what would be
// written, for its owner alone, is left in place; new contents or a file
// others may read are written again.
TEST_F(SessionFilesTest, AnUnchangedSessionFileIsNotWrittenAgain)
{
    // A save writes a new file and renames it over the old one, so a changed inode number shows
    // that the file was written again. A failed stat gives 0, which the assertions below rule out,
    // as two failures would compare equal.
    const auto inode = [](const QString& path) {
        struct stat status {};
        return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_ino : ino_t{0};
    };
    directory.entry = QStringLiteral("Dupont;0612345678");
    CSessionFiles files(config);
    files.SaveSettings(Defaults());
    files.SaveRecipientDirectory();
    const ino_t settingsFile = inode(config.settingsPath);
    const ino_t bookFile = inode(config.directoryPath);
    ASSERT_NE(settingsFile, ino_t{0});
    ASSERT_NE(bookFile, ino_t{0});

    files.SaveSettings(Defaults());
    files.SaveRecipientDirectory();
    EXPECT_EQ(inode(config.settingsPath), settingsFile);
    EXPECT_EQ(inode(config.directoryPath), bookFile);

    const QByteArray sameBook = ReadAll(config.directoryPath);
    // The bytes stay the same and only the mode is opened to others, which alone must cause a new
    // write.
    QFile::setPermissions(config.directoryPath, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    files.SaveRecipientDirectory();
    EXPECT_NE(inode(config.directoryPath), bookFile);
    EXPECT_EQ(ReadAll(config.directoryPath), sameBook);
    EXPECT_EQ(QFileInfo(config.directoryPath).permissions() & QFile::ReadOther, 0);

    // This entry is as long as the one before, 17 characters, so the save has to compare contents
    // and not just sizes.
    directory.entry = QStringLiteral("Durand;0698765432");
    const ino_t before = inode(config.directoryPath);
    files.SaveRecipientDirectory();
    EXPECT_NE(inode(config.directoryPath), before);
    EXPECT_NE(ReadAll(config.directoryPath), sameBook);
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(SessionFilesTest, MissingOwnersLeaveTheirFilesAlone)
{
    // The user bar writes the end of the settings file and the directory writes the whole body of
    // its own. Without them a save would replace stored data with an incomplete file, so it must
    // do nothing.
    config.userBar = nullptr;
    config.directory = nullptr;
    Write(config.settingsPath, "old settings");
    Write(config.directoryPath, "old book");
    CSessionFiles files(config);
    // "old book" is no valid file, yet without a directory to fill it is not set aside either.
    files.LoadRecipientDirectory();
    files.SaveSettings(Defaults());
    files.SaveRecipientDirectory();
    EXPECT_EQ(ReadAll(config.settingsPath), QByteArray("old settings"));
    EXPECT_EQ(ReadAll(config.directoryPath), QByteArray("old book"));
}


// The phone book through the shell's adapter, as the program reads and
// writes it.
class PhoneBookFileTest : public SessionFilesTest {
protected:
    // Replaces the fake that the base fixture put in the config. This is done in the body, when
    // book and adapter already exist.
    PhoneBookFileTest() { config.directory = &adapter; }

    void AddRecipient(const QString& name, const QString& phone)
    {
        auto* recipient = new CBaseDestinataire;
        // The count is taken before Add, so the first recipient gets index 0. The index is stored
        // in one byte.
        recipient->SetIndex(static_cast<std::uint8_t>(book.GetCount()));
        recipient->SetName(name);
        recipient->SetPhone(phone);
        recipient->SetStatus(2);
        book.Add(recipient);
    }

    static Bytes Header()
    {
        // These are the 35 bytes before the book's own data: 23 for the magic (1 + 20 + 2) and 12
        // for the three numbers.
        Bytes header;
        header.Text(QStringLiteral("HALVORN_K7")).U32(2).U32(0).U32(0);
        return header;
    }

    // Must stay declared before the adapter, which is built from a reference to it.
    CBaseAnnuaireDestinataire book;
    CAppRecipientDirectory adapter{book};
};

TEST_F(PhoneBookFileTest, EmptyBookAndRoundTrip)
{
    CSessionFiles files(config);
    files.SaveRecipientDirectory();
    const QByteArray empty = ReadAll(config.directoryPath);
    // 35 bytes of header, two 32-bit numbers and a 16-bit recipient count: 35 + 8 + 2 = 45. The
    // second number, at offset 39, is not compared.
    ASSERT_EQ(empty.size(), 45);
    EXPECT_EQ(empty.mid(35, 4), Bytes().U32(0x20000013).Get());
    EXPECT_EQ(empty.mid(43), Bytes().U16(0).Get());

    AddRecipient(QStringLiteral("Élodie"), QStringLiteral("06 12 34 56 78"));
    AddRecipient(QStringLiteral("Paul"), QString());
    files.SaveRecipientDirectory();
    EXPECT_EQ(QFileInfo(config.directoryPath).permissions() & ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser), 0);
    // The copy keeps what was saved, and the book is emptied so that the load has to rebuild it
    // from the file.
    CBaseAnnuaireDestinataire saved;
    book.CopyTo(saved);
    book.DeleteAll();
    files.LoadRecipientDirectory();
    EXPECT_TRUE(book.IsEqual(saved));
    // The phone number was given with spaces and is held without them.
    EXPECT_EQ(book.GetAt(0)->GetPhone(), QStringLiteral("0612345678"));
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(PhoneBookFileTest, MagicInOtherCaseLoadsNothing)
{
    Bytes file;
    // Apart from the lower-case magic this is a valid book with one recipient, so an empty result
    // shows that the magic is compared with regard to case.
    file.Text(QStringLiteral("halvorn_k7")).U32(2).U32(0).U32(0).U32(0x20000013).U32(1).U16(1);
    // A recipient is a 16-bit 1, the index byte, the name, phone and email texts, and the status
    // byte.
    file.U16(1).U8(0).Text(QStringLiteral("Martin")).Text(QString()).Text(QString()).U8(2);
    Write(config.directoryPath, file.Get());
    CSessionFiles files(config);
    files.LoadRecipientDirectory();
    EXPECT_EQ(book.GetCount(), 0);
}

TEST_F(PhoneBookFileTest, EightBitTextsOfOlderFilesLoad)
{
    Bytes file = Header();
    // The second number is 77 here and 1 in other tests: the loader accepts either.
    file.U32(0x20000013).U32(77).U16(1).U16(1).U8(3);
    for (const char* text : {"H\xE9l\xE8ne", "0612", "h@b.fr"}) {
        // Older texts have no 0xFF in front, one byte per character and a single zero byte at the
        // end. The bytes E9 and E8 must come back as é and è.
        for (const char* c = text; *c; ++c)
            file.U8(static_cast<unsigned char>(*c));
        file.U8(0);
    }
    file.U8(1);
    Write(config.directoryPath, file.Get());
    CSessionFiles files(config);
    files.LoadRecipientDirectory();
    ASSERT_EQ(book.GetCount(), 1);
    EXPECT_EQ(book.GetAt(0)->GetName(), QStringLiteral("Hélène"));
    EXPECT_EQ(book.GetAt(0)->GetIndex(), 3);
    EXPECT_EQ(book.GetAt(0)->GetEmail(), QStringLiteral("h@b.fr"));
    EXPECT_EQ(book.GetAt(0)->GetStatus(), 1);
    // Still in place: the older text form is valid and must not get the file set aside.
    EXPECT_TRUE(QFileInfo::exists(config.directoryPath));
}

TEST_F(PhoneBookFileTest, AFileCutInsideARecordIsKeptAside)
{
    Bytes file = Header();
    file.U32(0x20000013).U32(1).U16(3);
    for (int i = 0; i < 3; ++i)
        file.U16(1).U8(i).Text(QStringLiteral("Recipient %1").arg(i)).Text(QStringLiteral("0612")).Text(QString()).U8(0);
    // The last 12 bytes are the status (1), the empty email (3) and 8 of the 11 bytes of the
    // phone. The third record therefore breaks off inside its phone number, after two whole
    // records.
    const QByteArray cut = file.Get().left(file.Get().size() - 12);
    Write(config.directoryPath, cut);
    CSessionFiles files(config);
    files.LoadRecipientDirectory();
    // Recipients read before the break are kept, unlike the settings, which all return to their
    // defaults when their file is damaged.
    EXPECT_EQ(book.GetCount(), 2);
    EXPECT_FALSE(QFileInfo::exists(config.directoryPath));
    const QString backup = config.directoryPath + QStringLiteral(".bad");
    EXPECT_EQ(ReadAll(backup), cut);
    // At exit the recipients read are written; the damaged file stays aside.
    files.SaveRecipientDirectory();
    EXPECT_EQ(ReadAll(backup), cut);
    // Emptied to show that the new file holds the two recipients that were saved.
    book.DeleteAll();
    files.LoadRecipientDirectory();
    EXPECT_EQ(book.GetCount(), 2);
}

// Writes part of the directory, then fails.
struct FailingDirectory : IRecipientDirectory {
    void Serialize(CBaseFile& file) override
    {
        // Some output comes before the exception, so a save writing straight into the old file
        // would already have spoilt it.
        file.WriteWord(2);
        throw CBaseFileException(CBaseFileException::kGeneric, QStringLiteral("PhoneBook.ak7"),
                                 QStringLiteral("disk full"));
    }
};

TEST_F(PhoneBookFileTest, AFailingWriteLeavesTheOldFileAsItWas)
{
    AddRecipient(QStringLiteral("Martin"), QStringLiteral("0612"));
    CSessionFiles files(config);
    files.SaveRecipientDirectory();
    const QByteArray before = ReadAll(config.directoryPath);

    FailingDirectory failing;
    config.directory = &failing;
    CSessionFiles failingFiles(config);
    failingFiles.SaveRecipientDirectory();
    EXPECT_EQ(ReadAll(config.directoryPath), before);
    EXPECT_EQ(QFileInfo(config.directoryPath).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther), 0);
    EXPECT_EQ(messages.size(), 1);
    // One file in the folder means that neither a temporary copy nor a .bad file was left.
    EXPECT_EQ(QDir(QFileInfo(config.directoryPath).absolutePath()).entryList(QDir::Files).size(), 1);
}

// A failure at any step of a save (as a full disk or a lost folder would
// give) leaves the old file whole and is reported once; what is written is
// for the user only, whatever the old file's mode was.
TEST_F(SessionFilesTest, AFailureAtEachStepOfASaveLeavesTheOldFileAndIsReportedOnce)
{
    using Step = StepEndingSink::Step;
    directory.entry = QStringLiteral("Dupont;0612345678");
    Write(config.settingsPath, "old settings");
    Write(config.directoryPath, "old book");
    // Both old files are made readable by others, so that the last part of the test can show that
    // a new file does not take over the old mode.
    QFile::setPermissions(config.settingsPath, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    QFile::setPermissions(config.directoryPath, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    for (const Step failing : {Step::kCreate, Step::kWrite, Step::kRename}) {
        SCOPED_TRACE(static_cast<int>(failing));
        // With false the step fails as an ordinary error, which the save catches and reports. With
        // true, as used further below, KilledHere passes out of the save.
        StepEndingSink sink(failing, false);
        config.sink = &sink;
        CSessionFiles files(config);
        messages.clear();
        files.SaveSettings(Defaults());
        EXPECT_EQ(ReadAll(config.settingsPath), QByteArray("old settings"));
        EXPECT_EQ(messages.size(), 1);
        messages.clear();
        files.SaveRecipientDirectory();
        EXPECT_EQ(ReadAll(config.directoryPath), QByteArray("old book"));
        EXPECT_EQ(messages.size(), 1);
        // The one file expected is Infos.env. The directory file is in the K7User folder and is
        // not counted here.
        EXPECT_EQ(QDir(data.path()).entryList(QDir::Files).size(), 1) << "no temporary file left";
    }
    config.sink = nullptr;
    CSessionFiles files(config);
    files.SaveSettings(Defaults());
    files.SaveRecipientDirectory();
    // Qt gives the current user's rights as separate flags beside the owner's, so both pairs have
    // to be allowed.
    const auto ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser;
    for (const QString& path : {config.settingsPath, config.directoryPath}) {
        EXPECT_NE(ReadAll(path).left(3), QByteArray("old")) << path.toStdString();
        EXPECT_EQ(QFileInfo(path).permissions() & ~ownerOnly, 0) << path.toStdString();
    }
}

// A save killed at any moment leaves the old file or the new one, never a
// mix and never none: a child process saves two versions of a 2 MB phone
// book in turn and is killed at a random point of its loop.
TEST_F(SessionFilesTest, ASaveKilledAtAnyPointLeavesTheOldOrTheNewFile)
{
    // 1,048,576 characters of two bytes each make a file of about 2 MB, large enough for a kill to
    // fall within the writing.
    const QString versions[] = {QString(1024 * 1024, u'a'), QString(1024 * 1024, u'b')};
    QByteArray written[2];
    for (int v = 0; v < 2; ++v) {
        directory.entry = versions[v];
        CSessionFiles files(config);
        files.SaveRecipientDirectory();
        written[v] = ReadAll(config.directoryPath);
        ASSERT_GT(written[v].size(), 2000000);
    }
    // A fixed seed gives the same series of delays in each run.
    std::srand(66);
    for (int loop = 0; loop < 20; ++loop) {
        SCOPED_TRACE(loop);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child must not leave this loop: it would go on with the tests and remove the
            // temporary folder that the parent still uses. Alternating the versions matters too,
            // because a save of unchanged contents writes nothing.
            for (int i = 0;; ++i) {
                directory.entry = versions[i % 2];
                CSessionFiles files(config);
                files.SaveRecipientDirectory();
            }
        }
        usleep(static_cast<useconds_t>(std::rand() % 40000));
        kill(child, SIGKILL);
        int status = 0;
        // The file may be read only when the child is gone, since until then a rename could still
        // change it. Waiting also clears the ended process.
        waitpid(child, &status, 0);
        const QByteArray now = ReadAll(config.directoryPath);
        EXPECT_TRUE(now == written[0] || now == written[1]) << now.size() << " bytes";
    }
}

// A save killed between its full copy and the rename leaves the old file;
// the next start removes the copy, recognisable by its name.
TEST_F(SessionFilesTest, ACopyLeftByAKilledSaveGoesAtTheNextStart)
{
    directory.entry = QStringLiteral("Dupont;0612345678");
    CSessionFiles first(config);
    first.SaveSettings(Defaults());
    first.SaveRecipientDirectory();
    const QByteArray settingsBefore = ReadAll(config.settingsPath);
    const QByteArray bookBefore = ReadAll(config.directoryPath);

    // Ends the save at the rename, when the copy is complete, with an exception that stands for
    // the death of the process.
    StepEndingSink killed(StepEndingSink::Step::kRename, true);
    config.sink = &killed;
    // The new values have to differ from the stored ones, or the save would find nothing to write
    // and never reach the rename.
    CSessionSettings changed = Defaults();
    changed.serialPort = QStringLiteral("COM9");
    directory.entry = QStringLiteral("Martin;0700000000");
    {
        CSessionFiles dying(config);
        EXPECT_THROW(dying.SaveSettings(changed), KilledHere);
        EXPECT_THROW(dying.SaveRecipientDirectory(), KilledHere);
    }
    const auto copies = [](const QString& path) {
        const QFileInfo info(path);
        // A copy has the name of its file followed by ".k52new-" and a varying end, and it lies in
        // the same folder.
        return QDir(info.absolutePath()).entryList({info.fileName() + QStringLiteral(".k52new-*")}, QDir::Files);
    };
    EXPECT_EQ(copies(config.settingsPath).size(), 1);
    EXPECT_EQ(copies(config.directoryPath).size(), 1);
    EXPECT_EQ(ReadAll(config.settingsPath), settingsBefore);
    EXPECT_EQ(ReadAll(config.directoryPath), bookBefore);

    config.sink = nullptr;
    CSessionFiles next(config);
    CSessionSettings settings = Defaults();
    EXPECT_TRUE(next.LoadSettings(settings));
    next.LoadRecipientDirectory();
    EXPECT_TRUE(copies(config.settingsPath).isEmpty());
    EXPECT_TRUE(copies(config.directoryPath).isEmpty());
    // The entry was "Martin;0700000000" before the load, so this value shows that the old file was
    // read and not the copy.
    EXPECT_EQ(directory.entry, QStringLiteral("Dupont;0612345678"));
    EXPECT_TRUE(messages.isEmpty());
}

// Bytes after a whole session file: the file is set aside as a damaged one
// and the user is told once.
TEST_F(SessionFilesTest, BytesAfterAWholeFileSetItAsideWithOneWarning)
{
    directory.entry = QStringLiteral("Dupont;0612345678");
    CSessionFiles files(config);
    files.SaveSettings(Defaults());
    files.SaveRecipientDirectory();
    for (const QString& path : {config.settingsPath, config.directoryPath}) {
        SCOPED_TRACE(path.toStdString());
        // Everything before the tail is valid, so the loader has to check that the file ends where
        // its data does.
        const QByteArray longer = ReadAll(path) + QByteArray("tail");
        Write(path, longer);
        messages.clear();
        CSessionFiles reading(config);
        if (path == config.settingsPath) {
            CSessionSettings settings = Defaults();
            settings.serialPort = QStringLiteral("kept");
            EXPECT_FALSE(reading.LoadSettings(settings));
        } else {
            // This load returns nothing, so the moved file and the single message are what shows
            // the refusal.
            reading.LoadRecipientDirectory();
        }
        EXPECT_FALSE(QFileInfo::exists(path));
        EXPECT_EQ(ReadAll(path + QStringLiteral(".bad")), longer);
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages[0].startsWith(QString::fromUtf8("Erreur lors de l'accès au fichier : "))) << messages[0].toStdString();
    }
}

}  // namespace
