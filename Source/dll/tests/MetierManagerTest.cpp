// The plug-in library manager over stub libraries and the cam library: what
// loads, what is refused and said, descriptors, variables, and the start-up
// installers with their dialogs answered from a script.
#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <thread>

#include "DllFixture.h"
#include "dll/DllGestMetier.h"
#include "dll/DllInstallMetier.h"
#include "dll/DllTexts.h"
#include "fct/FctMetierInfos.h"
#include "fct/FctPictures.h"
#include "fct/FctServices.h"

namespace {

namespace fs = std::filesystem;

// Runs the library list and the installer on real shared libraries copied into the test's own
// folder. Place puts a stub under K7DC1A as installed or under K7DC1ANew as delivered, then a test
// builds a CDllGestMetier on that folder, loads it and questions the entries. What surrounds them
// is replaced: models are recorded, dialogs and folder operations are answered by
// ScriptedMetierHost, and messages are read back through ShownTexts. The install tests run the
// dialogs in start-up order and judge mainly by the folders left on disk.
class RecordingModels : public IFctModelSource {
public:
    int GetModele(std::uint16_t, BlockModelRecord*) override { return 0; }
    int AddModele(const BlockModelRecord* record) override
    {
        added.push_back(record->typeCode);
        return 1;
    }
    // Type codes in the order they were registered. LoadAll(true) fills it and LoadAll(false)
    // leaves it empty.
    std::vector<std::uint16_t> added;
};

// The dialogs and folder operations, scripted.
class ScriptedMetierHost : public IDllMetierHost {
public:
    // Lines and question are stored in step, so questions[0] belongs to lists[0].
    bool ShowList(const QStringList& lines, std::uint32_t question) override
    {
        lists.push_back(lines);
        questions.push_back(question);
        return listAnswer;
    }
    bool ChooseMetiers(std::uint32_t title, std::uint32_t, const std::vector<CDllMetier*>& offered,
                       std::vector<CDllMetier*>& chosen) override
    {
        titles << DllText(title);
        offeredCount = static_cast<int>(offered.size());
        // Without scripted types the selection stays as the caller passed it in. With them it is
        // rebuilt from what is offered: {50002} out of 50001 and 50002 leaves the second alone,
        // and a type that is not offered is ignored.
        if (chooseTypes) {
            chosen.clear();
            for (CDllMetier* metier : offered) {
                if (std::find(chooseTypes->begin(), chooseTypes->end(), metier->GetNumGene()) != chooseTypes->end())
                    chosen.push_back(metier);
            }
        }
        return chooseAnswer;
    }
    bool DeleteDirectoryTree(const QString& folder) override
    {
        deleted << folder;
        std::error_code error;
        // Removing a folder that does not exist counts 0 entries without an error and is answered
        // as a failure. The error is tested as well because a failed removal returns a huge count,
        // which is also above 0.
        return fs::remove_all(folder.toStdString(), error) > 0 && !error;
    }
    bool MoveDirectoryTree(const QString& source, const QString& destination) override
    {
        // Refuses before the disk is touched, so both folders stay as they were.
        if (failMove)
            return false;
        std::error_code error;
        // Moves the whole folder in one step, but only within one file system, and it fails when
        // the destination is a folder that still has files in it.
        fs::rename(source.toStdString(), destination.toStdString(), error);
        return !error;
    }

    bool listAnswer = true;
    bool chooseAnswer = true;
    bool failMove = false;
    // Unset and empty differ: unset keeps the caller's selection, an empty vector deselects
    // everything.
    std::optional<std::vector<std::uint16_t>> chooseTypes;
    std::vector<QStringList> lists;
    std::vector<std::uint32_t> questions;
    QStringList titles;
    QStringList deleted;
    int offeredCount = -1;
};

// The document's check: the model's interface major 1 and minor at most 4.
bool Compatible(CDllMetier& metier)
{
    // The zeros count as incompatible, so a library that filled in nothing would be refused.
    std::uint8_t major = 0, minor = 0, build = 0;
    metier.GetModeleVersion(major, minor, build);
    // Version 1.4 still passes, while 1.5 and 2.0 do not.
    return major == 1 && minor <= 4;
}

class MetierManagerTest : public DllTest {
protected:
    MetierManagerTest() { SetFctModelSource(&m_models); }
    // The source is a pointer to a member, so it is withdrawn here, before the members are
    // destroyed.
    ~MetierManagerTest() override { SetFctModelSource(nullptr); }

    // A stub library placed as `file` + ".so" in `folder` of "K7DC1A/" (or
    // of "K7DC1ANew/").
    void Place(const char* stub, const QString& folder, const QString& file = {}, bool delivered = false)
    {
        const fs::path target = fs::path(Folder().toStdString()) / (delivered ? "K7DC1ANew" : "K7DC1A") /
                                folder.toStdString();
        fs::create_directories(target);
        // Without a file name the copy is named after its folder, as the loader demands:
        // K7DC1A50001 gets K7DC1A50001.so. Overwriting lets a test place the same library again.
        fs::copy_file(fs::path(DLL_TEST_MODULE_DIR) / (std::string(stub) + ".so"),
                      target / ((file.isEmpty() ? folder : file).toStdString() + ".so"),
                      fs::copy_options::overwrite_existing);
    }
    fs::path Root() const { return fs::path(Folder().toStdString()); }
    QStringList ShownTexts() const { return Shown(); }

    RecordingModels m_models;
    ScriptedMetierHost m_host;
};

TEST_F(MetierManagerTest, OnlyWellFormedFoldersLoad)
{
    Place("metier_good", QStringLiteral("K7DC1A50001"));
    Place("metier_newer", QStringLiteral("K7DC1A50002"), QStringLiteral("Other"));  // not named after its folder
    // A library lying directly in K7DC1A, without a folder of its own, is not picked up.
    fs::copy_file(fs::path(DLL_TEST_MODULE_DIR) / "metier_newer.so", Root() / "K7DC1A" / "K7DC1A50008.so");
    // These four names each miss the pattern of K7DC1A and five digits: a letter in the last
    // place, lower case, six digits, and four digits.
    Place("metier_newer", QStringLiteral("K7DC1A5000X"));
    Place("metier_newer", QStringLiteral("k7dc1a50009"));
    Place("metier_newer", QStringLiteral("K7DC1A500021"));
    Place("metier_newer", QStringLiteral("K7DC1A5002"));
    // Links are refused in both forms: here the folder is a link, and below a real folder holds a
    // linked library.
    fs::create_directory_symlink(Root() / "K7DC1A" / "K7DC1A50001", Root() / "K7DC1A" / "K7DC1A50010");
    fs::create_directories(Root() / "K7DC1A" / "K7DC1A50011");
    fs::create_symlink(Root() / "K7DC1A" / "K7DC1A50001" / "K7DC1A50001.so",
                       Root() / "K7DC1A" / "K7DC1A50011" / "K7DC1A50011.so");
    CDllGestMetier list(Folder());
    EXPECT_EQ(list.LoadAll(true), 1);
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.Metiers()[0]->GetNumGene(), 50001);
    EXPECT_EQ(m_models.added, std::vector<std::uint16_t>{50001}) << "the model reaches the block models";
    EXPECT_NE(list.FindByType(50001), nullptr);
    // FindByType answers with the interface, so both sides are converted to it before the
    // addresses are compared.
    EXPECT_EQ(static_cast<IFctDllMetier*>(list.FindByType(50001)), static_cast<IFctDllMetier*>(list.Metiers()[0]));
    // The refused copies of metier_newer would bring type 50002, so its absence shows that none of
    // them came in by another way.
    EXPECT_EQ(list.FindByType(50002), nullptr);
    EXPECT_TRUE(ShownTexts().isEmpty());
}

// The program's picture files of a type, by name.
class PictureFiles : public IFctResources {
public:
    class Data : public k52::platform::IPictureData {
    public:
        int Width() const override { return 43; }
        int Height() const override { return 43; }
    };
    k52::platform::PictureHandle LoadPictureFile(const QString& name) override
    {
        // The name is noted even when the file is absent, so the list shows how often the manager
        // looked and not only what it found.
        asked << name;
        if (!present.contains(name))
            return {};
        return k52::platform::PictureHandle(std::make_shared<Data>());
    }
    k52::platform::PictureHandle LoadBitmapResource(std::uint32_t) override { return {}; }
    QStringList present;
    QStringList asked;
};

TEST_F(MetierManagerTest, ThePicturesOfTheProgramReplaceTheLibrarys)
{
    Place("metier_good", QStringLiteral("K7DC1A50001"));
    PictureFiles files;
    files.present = {QStringLiteral("50001_0_0.bmp")};
    // The pictures come from a local object, so the pointer is withdrawn again at the end of the
    // test.
    SetFctResources(&files);
    CDllGestMetier list(Folder());
    list.LoadAll(false);
    ASSERT_EQ(list.GetCount(), 1);
    // Looked for when first asked for, not while the libraries load.
    EXPECT_TRUE(files.asked.isEmpty()) << files.asked.join(u' ').toStdString();
    CDllMetier* metier = list.Metiers()[0];
    // The width of 43 tells the program's picture from the library's. Asking twice leaves one name
    // in the list of requests, so the second answer comes from the kept picture.
    EXPECT_EQ(metier->GetBitmap(0).Width(), 43) << "the program's file";
    EXPECT_EQ(metier->GetBitmap(0).Width(), 43) << "the program's file, kept";
    // Only the library's non-null pictures are looked for, each once.
    EXPECT_TRUE(metier->GetBitmap(1).IsNull());
    EXPECT_TRUE(metier->GetBitmapExtra().IsNull());
    EXPECT_EQ(files.asked, QStringList{QStringLiteral("50001_0_0.bmp")});
    SetFctResources(nullptr);
}

TEST_F(MetierManagerTest, TheFirstLibraryOfATypeWins)
{
    // Both stubs carry type 50001. The folder with the higher number is created first, so the
    // winner is not simply the folder made first. The digits of a folder need not match the type
    // inside: 60001 loads with type 50001.
    Place("metier_same_type", QStringLiteral("K7DC1A60002"));
    Place("metier_good", QStringLiteral("K7DC1A60001"));
    CDllGestMetier list(Folder());
    list.LoadAll(false);
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_TRUE(list.Metiers()[0]->GetPath().endsWith(QStringLiteral("K7DC1A60001.so")));
    EXPECT_TRUE(m_models.added.empty()) << "not registered";
    EXPECT_TRUE(ShownTexts().isEmpty()) << "dropped silently";
}

TEST_F(MetierManagerTest, FailuresAreReportedWithThePath)
{
    Place("metier_no_simu", QStringLiteral("K7DC1A50003"));
    Place("metier_no_texts", QStringLiteral("K7DC1A50004"));
    CDllGestMetier list(Folder());
    EXPECT_EQ(list.LoadAll(false), 0);
    const QStringList shown = ShownTexts();
    // One message for each library, in the order of the folders. The second has an extra line
    // saying that the texts are what failed.
    ASSERT_EQ(shown.size(), 2);
    const QString simuPath = Folder() + QStringLiteral("K7DC1A/K7DC1A50003/K7DC1A50003.so");
    EXPECT_EQ(shown[0], QStringLiteral("Erreur lors du chargement de la fonction métier %1.").arg(simuPath));
    EXPECT_EQ(shown[1], QStringLiteral("Erreur lors du chargement de la fonction métier %1.\n"
                                       "Les textes de cette fonction n'ont pas pu être chargés.")
                            .arg(Folder() + QStringLiteral("K7DC1A/K7DC1A50004/K7DC1A50004.so")));
}

TEST_F(MetierManagerTest, IncompatibleLibrariesAreListedAndRemoved)
{
    Place("metier_good", QStringLiteral("K7DC1A50001"));
    Place("metier_incompatible", QStringLiteral("K7DC1A50005"));
    CDllGestMetier list(Folder());
    list.LoadAll(false);
    // Loading does not judge compatibility, so both are in the list until RemoveIncompatible
    // applies the check it is given.
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.RemoveIncompatible(Compatible, m_host), 1);
    EXPECT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.FindMetier(50005), nullptr);
    ASSERT_EQ(m_host.lists.size(), 1u);
    // A title, a sentence and then one line for each library removed. The compatible one is not
    // named.
    EXPECT_EQ(m_host.lists[0],
              (QStringList{QStringLiteral("Fonctions métiers incompatibles"),
                           QStringLiteral("La version actuelle de vexa soft ne peut pas\nutiliser les fonctions "
                                          "métiers suivantes :"),
                           QStringLiteral("STUB metier_incompatible")}));
}

TEST_F(MetierManagerTest, DescriptorsMergeByVersion)
{
    Place("metier_good", QStringLiteral("K7DC1A50001"));      // 50001 version 1.2
    Place("metier_newer", QStringLiteral("K7DC1A50002"));     // 50002 version 1.3
    Place("metier_no_descriptor", QStringLiteral("K7DC1A50007"));
    CDllGestMetier list(Folder());
    list.LoadAll(false);
    // The library without a descriptor is loaded like the others; only the merge passes over it.
    ASSERT_EQ(list.GetCount(), 3);
    // The first pair is the version already in the table, the second the one expected once the
    // library's 1.2 is merged. So 1.1 gives way to 1.2, 2.0 stays because it is higher, and an
    // equal 1.2 stays as it is.
    const struct {
        const char* name;
        std::uint8_t major, minor;
        std::uint8_t expectedMajor, expectedMinor;
    } cases[] = {
        {"1.3 over 1.2", 1, 1, 1, 2},
        {"2.0 kept over 1.2", 2, 0, 2, 0},
        {"1.2 kept over 1.2", 1, 2, 1, 2},
    };
    for (const auto& c : cases) {
        auto table = std::make_unique<ExecutionTimeTable>();
        *table = {};
        table->category = 1;
        table->entryCount = 1;
        table->entries[0].blockType = 50001;
        table->entries[0].versionMajor = c.major;
        table->entries[0].versionMinor = c.minor;
        list.MergeDescripteurs(*table);
        EXPECT_EQ(table->entries[0].versionMajor, c.expectedMajor) << c.name;
        EXPECT_EQ(table->entries[0].versionMinor, c.expectedMinor) << c.name;
        EXPECT_EQ(table->entryCount, 2u) << "50002 added, the one answering 7 skipped: " << c.name;
        // A type the table does not have yet goes behind the existing entries.
        EXPECT_EQ(table->entries[1].blockType, 50002);
    }
    auto full = std::make_unique<ExecutionTimeTable>();
    *full = {};
    full->category = 1;
    // The count has to be cut to 256 before the table is searched, or the search would run past
    // its end.
    full->entryCount = 1000;  // a stored count beyond the table
    // Type 1 matches neither library, so both would need a new entry, and none is free.
    for (auto& entry : full->entries)
        entry.blockType = 1;
    list.MergeDescripteurs(*full);
    EXPECT_EQ(full->entryCount, 256u) << "bounded, nothing appended";
    EXPECT_TRUE(ShownTexts().isEmpty()) << "answer 7 is silent";
}

TEST_F(MetierManagerTest, VariablesTravelInTheExchangeBuffer)
{
    Place("metier_variables", QStringLiteral("K7DC1A50006"));
    Place("metier_good", QStringLiteral("K7DC1A50001"));
    CDllGestMetier list(Folder());
    list.LoadAll(false);
    CDllMetier* metier = list.FindMetier(50006);
    ASSERT_NE(metier, nullptr);
    EXPECT_TRUE(metier->HasVariables());
    // A reference to the library's own records, so the values set below are what WriteVariables
    // sends, and ReadVariables changes the same records in place.
    auto& records = metier->VariablesOf(9);
    ASSERT_EQ(records.size(), 2u);
    records[0].values = {7};
    records[1].values = {8, 9};
    records[1].flag = true;
    metier->WriteVariables(9);
    // Opening the same path again gives the library already in memory, with its data, so the stub
    // can show the buffer it received from the manager.
    k52::platform::Module stub;
    ASSERT_TRUE(stub.Load((Folder() + QStringLiteral("K7DC1A/K7DC1A50006/K7DC1A50006.so")).toStdString()));
    const auto* sent = stub.EntryAs<const std::uint32_t*()>("Stub_LastExchange")();
    // The 9 is the number passed in; the 3 and the 2 match the three values and the two records.
    // The values follow in record order: 7 from the first, then 8 and 9 from the second.
    EXPECT_EQ(std::vector<std::uint32_t>(sent, sent + 6), (std::vector<std::uint32_t>{9, 3, 2, 7, 8, 9}));
    metier->ReadVariables(9);
    EXPECT_EQ(records[0].values, std::vector<std::uint32_t>{10});
    // The values coming back are divided by the size of each record: one for the first, two for
    // the second. The flags are not among the words sent, and each record keeps its own.
    EXPECT_EQ(records[1].values, (std::vector<std::uint32_t>{20, 21}));
    EXPECT_FALSE(records[0].flag);
    EXPECT_TRUE(records[1].flag);

    CDllMetier* none = list.FindMetier(50001);
    none->ReadVariables(1);
    ASSERT_EQ(ShownTexts().size(), 1) << "no variable: code 0 reported";
    EXPECT_TRUE(ShownTexts()[0].startsWith(QStringLiteral("Erreur lors du chargement de la fonction métier")));
}

// A library without a page of its own describes its parameters (command 4);
// one that does not answer the command is reported and gives nothing.
TEST_F(MetierManagerTest, TheParameterDescriptionComesFromTheLibrary)
{
    Place("metier_infos", QStringLiteral("K7DC1A50009"));
    Place("metier_good", QStringLiteral("K7DC1A50001"));
    CDllGestMetier list(Folder());
    list.LoadAll(false);
    CDllMetier* described = list.FindMetier(50009);
    ASSERT_NE(described, nullptr);
    // Filled with a pattern other than zero, so that a field the library leaves unwritten does not
    // pass for an empty one.
    std::vector<std::uint8_t> infos(kMetierInfosSize, 0xCC);
    ASSERT_EQ(described->ReadInfos4(infos.data()), 1);
    const FctMetierInfos read(infos.data());
    ASSERT_EQ(read.choices.size(), 1u);
    EXPECT_EQ(read.choices[0].name, QStringLiteral("Mode"));
    EXPECT_EQ(read.choices[0].param, 1);
    ASSERT_EQ(read.choices[0].optionCount, 2);
    EXPECT_EQ(read.choices[0].options[0].text, QStringLiteral("Arrêt"));
    EXPECT_EQ(read.choices[0].options[1].text, QStringLiteral("Marche"));
    EXPECT_TRUE(read.characters.empty());
    EXPECT_TRUE(ShownTexts().isEmpty());
    // Without a buffer the answer is 0 as well, but nothing is reported: the single message
    // counted at the end belongs to the unknown command.
    EXPECT_EQ(described->ReadInfos4(nullptr), 0);

    CDllMetier* ownPage = list.FindMetier(50001);
    ASSERT_NE(ownPage, nullptr);
    EXPECT_EQ(ownPage->ReadInfos4(infos.data()), 0);
    ASSERT_EQ(ShownTexts().size(), 1) << "the unknown command is reported";
}

TEST_F(MetierManagerTest, TheCamLibraryLoadsFromTheProgramFolder)
{
    // The environment variable has to name the folder of the built program; the library is taken
    // from there and not from the stubs.
    const fs::path built = fs::path(qEnvironmentVariable("K52_PROGRAM_DIR").toStdString()) / "K7DC1A" / "K7DC1A40422";
    const fs::path target = Root() / "K7DC1A" / "K7DC1A40422";
    fs::create_directories(target);
    // Copies each entry as a plain file, so the source folder must not contain subfolders:
    // copy_file throws on one.
    for (const auto& entry : fs::directory_iterator(built))
        fs::copy_file(entry.path(), target / entry.path().filename());
    // This library goes into the program folder itself, beside K7DC1A, and not into the cam
    // library's own folder.
    fs::copy_file(fs::path(qEnvironmentVariable("K52_PROGRAM_DIR").toStdString()) / "K7dc4c_Interf.so",
                  Root() / "K7dc4c_Interf.so");
    CDllGestMetier list(Folder());
    ASSERT_EQ(list.LoadAll(true), 1) << ShownTexts().join(u'\n').toStdString();
    CDllMetier* cam = list.FindMetier(40422);
    ASSERT_NE(cam, nullptr);
    QString version;
    cam->GetVersionText(version);
    EXPECT_EQ(version, QStringLiteral("1.2 (1.0.0)"));
    EXPECT_NE(cam->GetSimuRecord().routine, 0u);
    EXPECT_EQ(cam->GetSimuRecord().size, 310);
    EXPECT_FALSE(cam->GetBitmap(0).IsNull());
    EXPECT_TRUE(Compatible(*cam));
    EXPECT_EQ(m_models.added, std::vector<std::uint16_t>{40422});
    ParamBlock block{};
    // Gives 16384 + 2048 = 18432: bit 14 set and an 8 in the second byte.
    block.Entries[0].Val = (1 << 14) | (8 << 8);
    cam->SetParams(block);
    // Filled with x, so the C checked below can only have been written by the library.
    std::vector<char16_t> text(kMetierPrintTextSize, u'x');
    cam->GetParamPrintText(text.data());
    EXPECT_EQ(text[0], u'C') << "text 11009 of the French file";
    // Unloading empties the list, so the pointer taken from it above must not be used afterwards.
    list.UnloadAll();
    EXPECT_EQ(list.GetCount(), 0);
}

// The scenario worker looks a library's simulation routine up while the
// user-interface thread loads and unloads the list. Without the list's lock
// the thread sanitizer reports the race here (and a plain build may read a
// freed library).
TEST_F(MetierManagerTest, AnotherThreadLooksUpWhileTheListLoadsAndUnloads)
{
    Place("metier_good", QStringLiteral("K7DC1A50001"));
    CDllGestMetier list(Folder());
    std::atomic<bool> stop{false};
    std::atomic<int> lookups{0};
    std::atomic<int> wrongAnswers{0};
    std::thread worker([&] {
        while (!stop.load()) {
            // An empty answer is right while the list is unloaded. Once the type is found the
            // routine must be 5, so another number counts as a wrong answer.
            const std::optional<std::uint32_t> routine = list.FindSimuRoutine(50001);
            if (routine && *routine != 5)
                ++wrongAnswers;
            ++lookups;
        }
    });
    // Each round starts once the worker has looked up again, so that its
    // lookups fall between the list's changes, not only before them.
    const auto waitForLookup = [&] {
        // Notes the count and yields until it has changed, so at least one lookup has finished
        // since the call.
        const int seen = lookups.load();
        while (lookups.load() == seen)
            std::this_thread::yield();
    };
    int loaded = 0;
    for (int round = 0; round < 20; ++round) {
        // Two waits in each round: this one lets lookups run on the unloaded list, the one after
        // LoadAll on the loaded list. Each round loads one library, which gives 20 in all.
        waitForLookup();
        loaded += list.LoadAll(false);
        waitForLookup();
        list.UnloadAll();
    }
    // The worker uses the list and the counters, so it is stopped and joined before the counters
    // are judged and before the list goes out of scope.
    stop = true;
    worker.join();
    EXPECT_EQ(loaded, 20);
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(wrongAnswers.load(), 0);
}

// A library reads its records through its own copy of the zeroed-pages code:
// unloading it must give back that copy's descriptor and kept pages (the
// sanitized build reports the pages' bookkeeping as a leak otherwise).
TEST_F(MetierManagerTest, UnloadingTheCamLibraryGivesBackWhatItsRecordsHeld)
{
    const fs::path programFolder = fs::path(qEnvironmentVariable("K52_PROGRAM_DIR").toStdString());
    const fs::path target = Root() / "K7DC1A" / "K7DC1A40422";
    fs::create_directories(target);
    for (const auto& entry : fs::directory_iterator(programFolder / "K7DC1A" / "K7DC1A40422"))
        fs::copy_file(entry.path(), target / entry.path().filename());
    fs::copy_file(programFolder / "K7dc4c_Interf.so", Root() / "K7dc4c_Interf.so");
    const auto openDescriptors = [] {
        // Reading the directory opens a descriptor too, but each count includes it, so it cancels
        // out when two counts are compared.
        return std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator());
    };
    const auto loadAndUnload = [this] {
        CDllGestMetier list(Folder());
        // A failed assertion here leaves only the lambda; the test itself goes on with the next
        // step.
        ASSERT_EQ(list.LoadAll(false), 1) << ShownTexts().join(u'\n').toStdString();
        list.UnloadAll();
    };
    // The first round comes before the count is taken, so descriptors that are opened once and
    // then kept are not mistaken for a leak.
    loadAndUnload();
    const auto before = openDescriptors();
    // Losing one descriptor per load would make the final count three higher.
    for (int i = 0; i < 3; ++i)
        loadAndUnload();
    EXPECT_EQ(openDescriptors(), before);
}

class MetierInstallTest : public MetierManagerTest {
protected:
    // The start-up order of the application: the uninstall dialog after the
    // marker, then the install dialog when delivered libraries wait.
    void RunStartup()
    {
        // Deleting the marker also answers whether it was there, so a second start finds none and
        // skips the dialog.
        if (DeleteMetierUninstallIni(Folder())) {
            // The block ends this installer before the one for the install dialog is built.
            CDllInstallMetier installer(Folder(), m_host, Compatible);
            installer.RunUninstallDialog();
        }
        if (HasNewMetierToInstall(Folder())) {
            CDllInstallMetier installer(Folder(), m_host, Compatible);
            installer.RunInstallDialog();
        }
    }
    bool Exists(const std::string& relative) const { return fs::exists(Root() / relative); }
};

TEST_F(MetierInstallTest, TheMarkerAsksForTheUninstallOnce)
{
    Place("metier_good", QStringLiteral("K7DC1A50001"));
    Place("metier_newer", QStringLiteral("K7DC1A50002"));
    std::ofstream(Root() / "K7DC1ADesinstall.ini") << "";
    // Two libraries are offered and one is ticked, so the test can tell a removal of the choice
    // from a removal of everything.
    m_host.chooseTypes = std::vector<std::uint16_t>{50002};
    RunStartup();
    EXPECT_FALSE(Exists("K7DC1ADesinstall.ini"));
    ASSERT_EQ(m_host.lists.size(), 1u);
    // The confirmation ends with the names of the chosen libraries, here just one.
    EXPECT_EQ(m_host.lists[0].back(), QStringLiteral("STUB metier_newer"));
    EXPECT_EQ(m_host.questions[0], 36199u);
    EXPECT_TRUE(Exists("K7DC1A/K7DC1A50001/K7DC1A50001.so"));
    EXPECT_FALSE(Exists("K7DC1A/K7DC1A50002"));
    // The marker is gone by now, so this start opens no dialog and the number of titles stays at
    // 1.
    RunStartup();
    EXPECT_EQ(m_host.titles.size(), 1) << "once";
}

TEST_F(MetierInstallTest, CancellingKeepsOrDiscardsTheDeliveredLibraries)
{
    // The first round answers yes and leaves the delivered copy in place; the second puts its
    // library on the same path again and answers no, so the copy has to disappear.
    for (const bool keep : {true, false}) {
        Place("metier_newer", QStringLiteral("K7DC1A50002"), {}, true);
        m_host.chooseAnswer = false;
        // The answer is prepared before the start, because the question comes up while RunStartup
        // is running.
        Host().Answer(keep ? k52::platform::kAnswerYes : k52::platform::kAnswerNo);
        RunStartup();
        EXPECT_EQ(Exists("K7DC1ANew/K7DC1A50002/K7DC1A50002.so"), keep);
        // Cancelling installs nothing, whichever way the question about the delivered copy is
        // answered.
        EXPECT_FALSE(Exists("K7DC1A/K7DC1A50002")) << keep;
    }
    EXPECT_EQ(m_host.titles.count(QStringLiteral("Installation des fonctions métiers")), 2);
}

TEST_F(MetierInstallTest, AnInstalledTypeAsksBeforeItIsReplaced)
{
    Place("metier_good", QStringLiteral("K7DC1A50001"));
    Place("metier_same_type", QStringLiteral("K7DC1A50001"), {}, true);
    // The extra file makes the message say "avec binaire(s)" for the delivered version. It also
    // marks the delivered folder, so its presence under K7DC1A afterwards shows which of the two
    // is installed.
    std::ofstream(Root() / "K7DC1ANew" / "K7DC1A50001" / "K7DC1A50001_1.bk7") << "binary";
    Host().Answer(k52::platform::kAnswerYes);
    RunStartup();
    const QStringList shown = ShownTexts();
    ASSERT_GE(shown.size(), 1);
    // Both versions are 1.7, so equal versions lead to the question too. The installed folder has
    // no such extra file and is described as "sans binaire".
    EXPECT_EQ(shown[0], QStringLiteral("Fonction STUB metier_same_type (Num Gene=50001) déjà installée.\n"
                                       "Version installée=1.7 (1.0.0) sans binaire.\n"
                                       "Version à installer=1.7 (1.0.0) avec binaire(s).\nVoulez-vous écraser ?"));
    EXPECT_TRUE(Exists("K7DC1A/K7DC1A50001/K7DC1A50001_1.bk7")) << "the delivered folder took its place";
    EXPECT_FALSE(Exists("K7DC1ANew"));
    // No folder with the .old suffix may be left once the replacement has succeeded.
    EXPECT_FALSE(Exists("K7DC1A/K7DC1A50001.old"));
}

TEST_F(MetierInstallTest, OnlyIncompatibleLibrariesFailTheInstall)
{
    Place("metier_incompatible", QStringLiteral("K7DC1A50005"), {}, true);
    RunStartup();
    // The incompatible library is still listed for the user before the failure message, and the
    // delivered folder is removed although nothing was installed.
    EXPECT_EQ(m_host.lists.size(), 1u);
    EXPECT_TRUE(ShownTexts().back().startsWith(QStringLiteral("L'installation a échoué")));
    EXPECT_FALSE(Exists("K7DC1ANew"));
    EXPECT_TRUE(m_host.titles.isEmpty()) << "no choice offered";
}

TEST_F(MetierInstallTest, AFailedMoveLeavesTheInstalledLibraryWorking)
{
    Place("metier_good", QStringLiteral("K7DC1A50001"));
    Place("metier_same_type", QStringLiteral("K7DC1A50001"), {}, true);
    Host().Answer(k52::platform::kAnswerYes);
    // The user agrees to the replacement and the move then fails, so the installer has to leave
    // the earlier library in its place.
    m_host.failMove = true;
    RunStartup();
    // A new list reads the folder from disk, so it finds what a later start of the program would
    // find.
    CDllGestMetier list(Folder());
    EXPECT_EQ(list.LoadAll(false), 1);
    // Both stubs have type 50001, so finding the type proves nothing; the model name shows that it
    // is still the earlier library.
    EXPECT_TRUE(list.FindMetier(50001)->GetModeleName().endsWith(QStringLiteral("metier_good")));
}

}  // namespace
