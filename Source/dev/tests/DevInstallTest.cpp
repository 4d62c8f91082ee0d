// The installers of a staged catalogue and staged firmware binaries, over a
// temporary program folder holding the delivered catalogue, with a host that
// records messages, answers the list question from a script and gives the
// interface identity.
#include "DevTestSupport.h"

#include "dev/DevCatalogueK52.h"
#include "dev/DevEncrypt.h"
#include "dev/DevVexa.h"
#include "install/DevInstall.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <cerrno>
#include <deque>
#include <functional>
#include <map>
#include <random>

#include <unistd.h>

namespace {

// Stands in for the user and the interface during an installation. Calls are recorded in order and
// the test compares them afterwards; assigning a fresh object resets the record, the script and
// the identity between cases.
struct RecordingInstallHost : IDevInstallHost {
    struct Message {
        std::uint32_t number;
        std::uint32_t type;
        // Needed so that whole vectors of messages can be compared with ==.
        friend bool operator==(const Message&, const Message&) = default;
    };
    struct Question {
        QStringList lines;
        std::uint32_t question;
    };

    int ShowMessage(std::uint32_t number, std::uint32_t type) override
    {
        messages.push_back({number, type});
        return kBaseIdOk;
    }
    bool AskList(const QStringList& lines, std::uint32_t question) override
    {
        questions.push_back({lines, question});
        // A question beyond the script counts as Cancel, so an unexpected one cannot let an
        // installation through; it is recorded all the same.
        if (answers.empty())
            return false;
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }
    bool GetInterfaceVersion(DllIdentity& out) override
    {
        // Checked before the assignment below overwrites it, since afterwards a record that was
        // never cleared would look the same.
        EXPECT_EQ(out.version, 0) << "the record is zeroed first";
        out = identity;
        return true;
    }
    DevBinaryLink GetBinaryLink() override { return {}; }

    // The 1 and 4 are what the version numbers are measured against: catalogue mode 1.4.0 and
    // Firmware(1, 4) fit exactly.
    DllIdentity identity{51, 1, 4};
    std::deque<bool> answers;
    std::vector<Message> messages;
    std::vector<Question> questions;
};

// Every file under a folder, by relative path, with its bytes.
std::map<QString, QByteArray> Snapshot(const QString& folder)
{
    // Keys are relative paths, so a snapshot of the staging can be compared directly with one of
    // the live folder. Hidden and system entries are included to catch leftovers; empty folders do
    // not appear.
    std::map<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        files[QDir(folder).relativeFilePath(path)] = file.readAll();
    }
    return files;
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    // The parent folders are created first, so tests can write into a staging or live folder that
    // does not exist yet.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

QByteArray Bytes2(const Bytes& bytes)
{
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

// A controller firmware of four sections, the firmware's version in section 2.
QByteArray Firmware(std::uint8_t major, std::uint8_t minor)
{
    // The other three sections carry 1.0, so a reader that looked at the wrong section would take
    // Firmware(2, 4) for compatible and the cases below would fail.
    Bytes out = Section(Header(7, 2, 1, 0), {1, 2, 3});
    for (const Bytes& section : {Section(Header(7, 2, major, minor), {4, 5}), Section(Header(7, 2, 1, 0), {6}),
                                 Section(Header(7, 2, 1, 0), {7})})
        out.insert(out.end(), section.begin(), section.end());
    return Bytes2(out);
}

class DevInstallTest : public DevTest {
protected:
    void SetUp() override
    {
        DevTest::SetUp();
        // The trailing slash matters, as folder names are appended to this string directly.
        program = dir.path() + u'/';
        delivered = qEnvironmentVariable("K52_PROGRAM_DIR", QStringLiteral(".")) + QStringLiteral("/K7Ctlg/");
        // Tests install over a copy, so the delivered catalogue is only read and can serve to
        // restore the copy later.
        for (const QString& name : QDir(delivered).entryList(QDir::Files)) {
            WriteFile(program + QStringLiteral("K7Ctlg/") + name, ReadFile(delivered + name));
        }
        QString plain;
        // The path comes back in `plain`, pointing to the private temporary folder. The copy is
        // removed as soon as its text is in memory.
        ASSERT_EQ(CDevEncrypt().DescrambleFile(delivered + QStringLiteral("K7dc15_ctlg.ek7"), plain, true),
                  CDevEncrypt::kDone);
        catalogueText = QString::fromUtf8(ReadFile(plain));
        QFile::remove(plain);
        // The edits below replace this exact text. Were it absent, they would change nothing and
        // the cases would pass or fail for the wrong reason.
        ASSERT_TRUE(catalogueText.contains(QStringLiteral("STANDARD 1.4.0")));
    }
    void TearDown() override
    {
        // The folder functions are set for the whole process and may point to a local object of a
        // test. Resetting them here also covers a test that left early on a failed ASSERT.
        SetBaseFolderSystem(nullptr);
        DevTest::TearDown();
    }

    static QByteArray ReadFile(const QString& path)
    {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        return file.readAll();
    }

    // Stages the delivered catalogue, its text changed by `edit`.
    void StageCatalogue(const std::function<void(QString&)>& edit = {})
    {
        const QString staging = program + QStringLiteral("K7CtlgNew/");
        QDir().mkpath(staging);
        for (const QString& name : QDir(delivered).entryList(QDir::Files))
            if (name != QStringLiteral("K7dc15_ctlg.ek7"))
                WriteFile(staging + name, ReadFile(delivered + name));
        QString text = catalogueText;
        if (edit)
            edit(text);
        // The plain text is written outside the staging, because a file left there would be
        // installed along with the rest.
        const QString plain = dir.filePath(QStringLiteral("plain.tk7"));
        WriteFile(plain, text.toUtf8());
        ASSERT_EQ(CDevEncrypt().ScrambleFile(plain, staging + QStringLiteral("K7dc15_ctlg.ek7")), 0);
        QFile::remove(plain);
    }

    // The names of the delivered catalogue's controllers, in catalogue order.
    QStringList ControllerNames()
    {
        CDevCatalogueK52 live;
        EXPECT_TRUE(live.Load(program + QStringLiteral("K7Ctlg/K7dc15_ctlg.tk7"), false));
        QStringList names;
        // The catalogue also holds objects that are not controllers; the cast leaves those out
        // while keeping the order.
        for (CBaseObjet* object : live.Elements())
            if (auto* controller = dynamic_cast<CDevVexa*>(object))
                names << controller->GetName();
        return names;
    }

    QString Staging() const { return program + QStringLiteral("K7CtlgNew"); }
    QString Live() const { return program + QStringLiteral("K7Ctlg"); }

    QTemporaryDir dir;
    QString program;
    QString delivered;
    QString catalogueText;
    RecordingInstallHost host;
};

using Message = RecordingInstallHost::Message;

TEST_F(DevInstallTest, TheStagedCatalogueIsCheckedAgainstTheInterfaceAndAskedAbout)
{
    const auto firstMode = [](const char* version) {
        return [=](QString& text) {
            // Only the first occurrence changes, 14 being the length of "STANDARD 1.4.0", so a
            // single controller, the first, is affected. The lambda keeps only the pointer to the
            // version, which is fine for string literals.
            text.replace(text.indexOf(QStringLiteral("STANDARD 1.4.0")), 14, QStringLiteral("STANDARD ") + version);
        };
    };
    const auto everyMode = [](QString& text) {
        // Replaces every occurrence, so all controllers become incompatible and must be listed.
        text.replace(QStringLiteral("STANDARD 1.4.0"), QStringLiteral("STANDARD 2.4.0"));
    };
    const auto header = [](QString& text) { text.replace(QStringLiteral("VERSION 1.2"), QStringLiteral("VERSION 2.2")); };
    // The closing keyword is no longer recognised, which makes the load fail at a known word that
    // its message should quote.
    const auto broken = [](QString& text) { text.replace(QStringLiteral("FIN_CATALOGUE_K5"), QStringLiteral("FIN_K5")); };
    const auto truncated = [](QString& text) { text.truncate(text.size() / 2); };
    // Read from the live catalogue before any case replaces it.
    const QStringList names = ControllerNames();
    ASSERT_FALSE(names.isEmpty());
    const QString first = names.front();

    struct Case {
        const char* name;
        std::function<void(QString&)> edit;
        std::deque<bool> answers;
        bool installed;
        std::vector<Message> messages;
        QStringList asked;  // the lines of the one question
        std::uint32_t question;
        // What the load itself said was wrong, before the refusal; every
        // piece must be in it.
        QStringList loadText = {};
    };
    const QString incompatibleText = QStringLiteral("La version actuelle est incompatible avec le nouveau catalogue.");
    // Against 1.4, a higher minor such as 1.5.0 asks with 37175 and another major such as 2.4.0
    // asks with 37174, while 1.3.0 installs silently. Cancel is followed by message 37171. A
    // catalogue that does not load is refused without a question: 37166 for an unsupported
    // version, 38051 for other errors.
    const Case cases[] = {
        {"at the interface's version and index", {}, {}, true, {}, {}, 0},
        {"a higher minor, OK", firstMode("1.5.0"), {true}, true, {}, {QStringLiteral("Présence de fonctionnalités étendues"),
                                                                      QStringLiteral("étendues"), first}, 37175},
        {"a higher minor, Cancel", firstMode("1.5.0"), {false}, false, {{37171, kBaseMbOk | kBaseMbIconWarning}},
         {QStringLiteral("Présence de fonctionnalités étendues"), QStringLiteral("étendues"), first}, 37175},
        {"another major, Cancel", everyMode, {false}, false, {{37171, kBaseMbOk | kBaseMbIconWarning}},
         {QStringLiteral("Incompatibilité des versions"), QStringLiteral("incompatible"), first}, 37174},
        {"a lower minor", firstMode("1.3.0"), {}, true, {}, {}, 0},
        {"an unsupported catalogue version", header, {}, false, {{37166, kBaseMbOk}}, {}, 0, {incompatibleText}},
        {"another load error", broken, {}, false, {{38051, kBaseMbOk}}, {}, 0,
         {QStringLiteral("K7dc15_ctlg"), QStringLiteral("ligne"), QStringLiteral("FIN_K5")}},
        {"a catalogue cut short", truncated, {}, false, {{38051, kBaseMbOk}}, {}, 0,
         {QStringLiteral("K7dc15_ctlg"), QStringLiteral("ligne")}},
    };
    ui.texts[37177] = QStringLiteral("Incompatibilité des versions");
    ui.texts[37178] = QStringLiteral("Présence de fonctionnalités étendues");
    ui.texts[37166] = incompatibleText;
    ui.texts[37172] = QStringLiteral("La version actuelle de vexa soft est incompatible avec les contrôleurs suivants :");
    ui.texts[37173] = QStringLiteral("Attention, les contrôleurs suivants ont des\nfonctionnalités plus étendues que "
                                     "votre version de vexa soft :");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host = RecordingInstallHost();
        host.answers = c.answers;
        StageCatalogue(c.edit);
        // Both snapshots are taken before Install, which removes the staging whatever the outcome.
        const auto liveBefore = Snapshot(Live());
        const auto staged = Snapshot(Staging());
        // The message list grows over the cases, so the start is noted and only later entries are
        // looked at.
        const std::size_t shownBefore = messages.shown().size();

        CDevInstallCatalogue installer(program, host);
        ASSERT_TRUE(installer.HasNewFolder());
        EXPECT_EQ(installer.Install(), c.installed);
        EXPECT_EQ(installer.IsInstalled(), c.installed);

        EXPECT_EQ(host.messages, c.messages);
        // A case asks at most once; an empty `asked` means that no question may appear.
        ASSERT_EQ(host.questions.size(), c.asked.isEmpty() ? 0u : 1u);
        if (!c.asked.isEmpty()) {
            const QStringList& lines = host.questions[0].lines;
            EXPECT_EQ(lines[0], c.asked[0]);
            EXPECT_TRUE(lines[1].contains(c.asked[1])) << lines[1].toStdString();
            EXPECT_EQ(lines[2], c.asked[2]);
            EXPECT_EQ(host.questions[0].question, c.question);
            if (c.question == 37174) {
                EXPECT_EQ(lines.mid(2), names) << "every controller";
            }
        }
        EXPECT_FALSE(QFileInfo::exists(Staging())) << "staging gone in every case";
        // An installation replaces the folder as a whole, so the result equals the staging
        // exactly, with no old file left. A refusal leaves every live file as it was.
        EXPECT_EQ(Snapshot(Live()), c.installed ? staged : liveBefore);
        // A load that fails says why in its own words, once; the check
        // never reached the process's catalogue nor the block-model library.
        QStringList shown;
        for (std::size_t i = shownBefore; i < messages.shown().size(); ++i)
            shown << messages.shown()[i].text;
        // Texts may be shown through either channel, so both are gathered before counting.
        for (const auto& box : ui.boxes)
            shown << box.text;
        if (c.loadText.isEmpty()) {
            EXPECT_TRUE(shown.isEmpty()) << shown.join(u'|').toStdString();
        } else {
            ASSERT_EQ(shown.size(), 1) << shown.join(u'|').toStdString();
            for (const QString& piece : c.loadText)
                EXPECT_TRUE(shown[0].contains(piece)) << shown[0].toStdString();
        }
        ui.boxes.clear();
        // The installer checks the staged catalogue by loading it, and that load must stay out of
        // the shared objects.
        EXPECT_TRUE(catalogue.Elements().empty());
        EXPECT_EQ(library.adds, 0);
        // The delivered catalogue goes back for the next case.
        if (c.installed) {
            // The folder is emptied first, so nothing from the installed case survives beside the
            // delivered files.
            ASSERT_TRUE(QDir(Live()).removeRecursively());
            for (const QString& name : QDir(delivered).entryList(QDir::Files))
                WriteFile(Live() + u'/' + name, ReadFile(delivered + name));
        }
    }
}

TEST_F(DevInstallTest, AStagingIsAWholeRealFolderOfFilesAndFolders)
{
    // One installer serves for every step, which works because HasNewFolder looks at the disk on
    // each call.
    CDevInstallCatalogue installer(program, host);
    // Missing, then empty: removed silently.
    EXPECT_FALSE(installer.HasNewFolder());
    ASSERT_TRUE(QDir().mkpath(Staging()));
    EXPECT_FALSE(installer.HasNewFolder());
    // HasNewFolder itself cleared the empty folder; Install was not called.
    EXPECT_FALSE(QFileInfo::exists(Staging()));

    // A link in place of the folder is never followed nor installed.
    StageCatalogue();
    const QString elsewhere = program + QStringLiteral("elsewhere");
    ASSERT_TRUE(QDir().rename(Staging(), elsewhere));
    ASSERT_EQ(::symlink(elsewhere.toUtf8().constData(), Staging().toUtf8().constData()), 0);
    // The link leads to a complete staging, so the refusal is due to the link alone.
    EXPECT_FALSE(installer.HasNewFolder());
    EXPECT_TRUE(QFileInfo(elsewhere + QStringLiteral("/K7dc15_ctlg.ek7")).exists());
    // Removing the link succeeds, so it was still in place, and this leaves the folder behind it
    // untouched for the next step.
    ASSERT_TRUE(QFile::remove(Staging()));

    // A link inside the staging makes it broken: deleted, the target kept.
    ASSERT_TRUE(QDir().rename(elsewhere, Staging()));
    const QString outside = dir.filePath(QStringLiteral("outside.txt"));
    WriteFile(outside, "kept");
    ASSERT_EQ(::symlink(outside.toUtf8().constData(), (Staging() + QStringLiteral("/link")).toUtf8().constData()), 0);
    const auto liveBefore = Snapshot(Live());
    // The folder is real and not empty, so it counts as a staging; the link inside is found only
    // by Install, which refuses with the same number as a catalogue that does not load.
    ASSERT_TRUE(installer.HasNewFolder());
    EXPECT_FALSE(installer.Install());
    EXPECT_EQ(host.messages, (std::vector<Message>{{38051, kBaseMbOk}}));
    EXPECT_FALSE(QFileInfo::exists(Staging()));
    // Deleting the staging removed the link and not the file it points to.
    EXPECT_EQ(ReadFile(outside), QByteArray("kept"));
    EXPECT_EQ(Snapshot(Live()), liveBefore);
}

// The new folder goes in place in one step; when that step fails the old
// catalogue is still whole and the staging waits for the next start.
TEST_F(DevInstallTest, AFailedSwapKeepsTheOldCatalogueAndTheStaging)
{
    ui.texts[37203] = QStringLiteral("Erreur n°%d lors du déplacement du fichier %s.");
    // The changed line lets the old and the new catalogue be told apart after loading.
    StageCatalogue([](QString& text) { text.replace(QStringLiteral("DATE 01/12/2026"), QStringLiteral("DATE 02/12/2026")); });
    const auto liveBefore = Snapshot(Live());
    const auto staged = Snapshot(Staging());
    BaseFolderSystem failing = DefaultBaseFolderSystem();
    // Only the exchange is replaced, and it reports its failure as an errno value; the other
    // folder functions keep working. The object must stay alive as long as it is set.
    failing.exchangeFolders = [](const std::string&, const std::string&) { return EIO; };
    SetBaseFolderSystem(&failing);

    CDevInstallCatalogue installer(program, host);
    ASSERT_TRUE(installer.HasNewFolder());
    EXPECT_FALSE(installer.Install());
    EXPECT_FALSE(installer.IsInstalled());
    ASSERT_EQ(ui.boxes.size(), 1u);
    // The "%d" of the message is filled with the errno returned above.
    EXPECT_TRUE(ui.boxes[0].text.startsWith(QStringLiteral("Erreur n°%1 ").arg(EIO))) << ui.boxes[0].text.toStdString();
    EXPECT_EQ(Snapshot(Live()), liveBefore);
    // Unlike a refusal, a failed swap keeps the staging, so the same installation can be tried
    // again.
    EXPECT_EQ(Snapshot(Staging()), staged);
    CDevCatalogueK52 old;
    EXPECT_TRUE(old.Load(Live() + QStringLiteral("/K7dc15_ctlg.tk7"), false));
    EXPECT_EQ(old.GetDate(), QStringLiteral("01/12/2026"));

    // A swap interrupted before its end leaves names that are never taken
    // for a staging; the next start installs and clears them.
    SetBaseFolderSystem(nullptr);
    // Puts the staging under the name used midway through a swap, as an interruption would leave
    // it.
    ASSERT_TRUE(QDir().rename(Staging(), IncomingFolderName(Live())));
    CDevInstallCatalogue next(program, host);
    EXPECT_FALSE(next.HasNewFolder());
    ASSERT_TRUE(QDir().rename(IncomingFolderName(Live()), Staging()));
    // A retired folder with content is what an interrupted swap can leave of the old catalogue. It
    // must not block the next installation and is gone afterwards.
    ASSERT_TRUE(QDir().mkpath(RetiredFolderName(Live()) + QStringLiteral("/old")));
    ASSERT_TRUE(next.HasNewFolder());
    EXPECT_TRUE(next.Install());
    EXPECT_EQ(Snapshot(Live()), staged);
    EXPECT_FALSE(QFileInfo::exists(RetiredFolderName(Live())));
    EXPECT_FALSE(QFileInfo::exists(IncomingFolderName(Live())));
}

TEST_F(DevInstallTest, StagedBinariesAreCheckedByTheirFirmwareSection)
{
    ui.texts[37177] = QStringLiteral("Incompatibilité des versions");
    ui.texts[37178] = QStringLiteral("Présence de fonctionnalités étendues");
    ui.texts[37181] = QStringLiteral("La version actuelle de vexa soft est incompatible avec les binaires cibles suivants :");
    // The "%s" is replaced by the full path of the staged file, as the expected texts further down
    // show.
    ui.texts[37163] = QStringLiteral("Erreur lors de la lecture du binaire cible %s.");
    ui.texts[37176] = QStringLiteral("Attention, les binaires cibles suivants possèdent des\nfonctionnalités plus "
                                     "étendues que votre version de vexa soft :");
    const QString staging = program + QStringLiteral("K7dc27New/");
    const QString live = program + QStringLiteral("K7dc27/");
    struct File {
        const char* name;
        QByteArray bytes;
    };
    struct Case {
        const char* name;
        std::vector<File> files;
        std::deque<bool> answers;
        bool installed;
        std::vector<std::pair<std::uint32_t, QStringList>> asked;  // header text and names
        // Staged files that do not read: each refused with 37163, none
        // installed.
        QStringList unreadable = {};
    };
    const QByteArray good = Firmware(1, 4);
    QByteArray noise(4000, '\0');
    // The fixed seed gives the same noise in every run, so a failure can be repeated.
    std::mt19937 random(27);
    for (char& byte : noise)
        byte = static_cast<char>(random());
    // A length that no section buffer holds, as the noise above is likely to give.
    QByteArray oversized = good;
    oversized[7] = '\x7f';
    // A major other than 1, lower or higher, goes to list 37181; a minor above 4 goes to 37176; a
    // lower minor fits. Names match regardless of case, and "other.bin" is installed without being
    // checked. Unreadable files are reported one by one while the rest goes on; with nothing
    // readable left the installation fails. Lists come sorted by name, so a precedes b although b
    // was written first.
    const Case cases[] = {
        {"fitting binaries", {{"K7dc27_a.bk7", good}, {"k7DC27_b.BK7", Firmware(1, 2)}, {"other.bin", "x"}}, {}, true, {}},
        {"another version byte, Cancel",
         {{"K7dc27_b.bk7", Firmware(2, 4)}, {"K7dc27_a.bk7", good}}, {false}, false, {{37181, {QStringLiteral("K7dc27_b.bk7")}}}},
        {"unreadable binaries are refused, the others installed",
         {{"K7dc27_1_2_3.bk7", noise}, {"K7dc27_9.bk7", ""}, {"K7dc27_cut.bk7", good.left(20)},
          {"K7dc27_big.bk7", oversized}, {"K7dc27_a.bk7", good}},
         {}, true, {},
         {QStringLiteral("K7dc27_1_2_3.bk7"), QStringLiteral("K7dc27_9.bk7"), QStringLiteral("K7dc27_big.bk7"),
          QStringLiteral("K7dc27_cut.bk7")}},
        {"unreadable beside an incompatible binary, OK",
         {{"K7dc27_9.bk7", ""}, {"K7dc27_b.bk7", Firmware(2, 4)}}, {true}, true,
         {{37181, {QStringLiteral("K7dc27_b.bk7")}}}, {QStringLiteral("K7dc27_9.bk7")}},
        {"nothing readable keeps the live binaries",
         {{"K7dc27_1_2_3.bk7", noise}, {"K7dc27_9.bk7", ""}}, {}, false, {},
         {QStringLiteral("K7dc27_1_2_3.bk7"), QStringLiteral("K7dc27_9.bk7")}},
        {"both lists, OK to each",
         {{"K7dc27_c.bk7", Firmware(0, 4)}, {"K7dc27_b.bk7", Firmware(1, 5)}, {"K7dc27_a.bk7", Firmware(1, 9)}},
         {true, true}, true,
         {{37181, {QStringLiteral("K7dc27_c.bk7")}}, {37176, {QStringLiteral("K7dc27_a.bk7"), QStringLiteral("K7dc27_b.bk7")}}}},
        {"extended, Cancel", {{"K7dc27_b.bk7", Firmware(1, 5)}}, {false}, false, {{37176, {QStringLiteral("K7dc27_b.bk7")}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host = RecordingInstallHost();
        host.answers = c.answers;
        // An old binary that no staging contains: it must vanish after an installation and survive
        // a refusal.
        WriteFile(live + QStringLiteral("K7dc27_old.bk7"), good);
        for (const File& file : c.files)
            WriteFile(staging + QString::fromLatin1(file.name), file.bytes);
        auto staged = Snapshot(staging);
        // What should be installed is the staging minus the files that could not be read.
        for (const QString& name : c.unreadable)
            staged.erase(name);
        const auto liveBefore = Snapshot(live);
        const std::size_t shownBefore = messages.shown().size();
        ui.boxes.clear();

        CDevInstallBinaire installer(program, host);
        ASSERT_TRUE(installer.HasNewFolder());
        EXPECT_EQ(installer.Install(), c.installed);
        // Each list is a question of its own, incompatible binaries first; a Cancel ends the
        // matter.
        ASSERT_EQ(host.questions.size(), c.asked.size());
        for (std::size_t i = 0; i < c.asked.size(); ++i) {
            const QStringList& lines = host.questions[i].lines;
            EXPECT_EQ(lines[0], QString::fromUtf8(c.asked[i].first == 37181 ? "Incompatibilité des versions"
                                                                             : "Présence de fonctionnalités étendues"));
            EXPECT_EQ(lines[1], ui.texts[c.asked[i].first]);
            EXPECT_EQ(lines.mid(2), c.asked[i].second);
            // Both lists use the same question number here, and only the title and the header text
            // differ.
            EXPECT_EQ(host.questions[i].question, 37175u);
        }
        QStringList shown;
        for (std::size_t i = shownBefore; i < messages.shown().size(); ++i)
            shown << messages.shown()[i].text;
        for (const auto& box : ui.boxes)
            shown << box.text;
        QStringList expectedShown;
        // The order counts as well: messages are expected in the order of the names.
        for (const QString& name : c.unreadable)
            expectedShown << QStringLiteral("Erreur lors de la lecture du binaire cible %1.").arg(staging + name);
        EXPECT_EQ(shown, expectedShown);
        const std::vector<Message> refused{{37171, kBaseMbOk | kBaseMbIconWarning}};
        // Message 37171 belongs to the user's Cancel. When nothing was readable the installation
        // fails too, but the read errors have already been shown and the host gets no message.
        const bool userRefused = !c.installed && c.unreadable.isEmpty();
        EXPECT_EQ(host.messages, userRefused ? refused : std::vector<Message>());
        EXPECT_FALSE(QFileInfo::exists(staging));
        EXPECT_EQ(Snapshot(live), c.installed ? staged : liveBefore);
        // The live folder is cleared so that the next case starts with only its old binary.
        QDir(live).removeRecursively();
    }
}

}  // namespace
