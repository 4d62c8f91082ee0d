// Importing macro packages into the library: a macro of the library exported
// with our writer, then repacked with the changes a case needs.
#include "FctBlockTextsSupport.h"
#include "FctWizardTestSupport.h"
#include "MacroPackageTestSupport.h"

#include "package/IdentiteMacro.h"
#include "package/MacroPackage.h"
#include "package/MacroPackagePaths.h"
#include "package/MacroZip.h"

#include <gtest/gtest.h>

#include <QDirIterator>

#include <functional>
#include <map>

using namespace k52::package;

namespace {

// The boxes of the check in the program's French texts, with the answer a
// test scripts for questions.
class ImportBoxes : public WizardTexts {
public:
    // Texts come from the French table, which lets the tests compare whole boxes against literal
    // French sentences.
    QString LoadResString(std::uint32_t number) override { return french.LoadResString(number); }
    // Records the text and the type before answering, so refused and accepted questions are both
    // kept. The mask test looks at the button bits alone: kBaseMbYesNo combined with
    // kBaseMbIconQuestion still counts as a question and gets `answer`, while a plain OK box
    // returns kBaseIdOk.
    int MessageBoxText(const QString& text, std::uint32_t type) override
    {
        messages.push_back(text);
        types.push_back(type);
        return (type & kBaseMbYesNo) == kBaseMbYesNo ? answer : kBaseIdOk;
    }
    // One line with the recorded boxes in the order they appeared, mainly for the output of a
    // failed expectation. With a single box it equals that box's text, which is what the
    // startsWith checks on it rely on.
    QString All() const
    {
        QStringList all;
        for (const QString& m : messages)
            all << m;
        return all.join(QStringLiteral(" | "));
    }
    std::vector<std::uint32_t> types;
    // With No as the default, an import that unexpectedly asks about a replacement does not go
    // through with it; a test that wants the replacement has to set kBaseIdYes first.
    int answer = kBaseIdNo;
    FrenchTexts french;
};

// A copy whose file operations fail on demand.
class FaultyPackage : public MacroPackage {
public:
    using MacroPackage::MacroPackage;
    // Matched against the end of the source path, so a bare file name is enough. Empty means no
    // copy fails; the override has to test for that itself, because endsWith is true for an empty
    // suffix.
    QString failCopyOf;
    bool failSwap = false;

protected:
    // Fails for the chosen file without calling the base, so nothing of that file reaches the
    // destination, while other files are really copied.
    bool CopyOneFile(const QString& source, const QString& destination) override
    {
        if (!failCopyOf.isEmpty() && source.endsWith(failCopyOf))
            return false;
        return MacroPackage::CopyOneFile(source, destination);
    }
    // With failSwap set the base is not called at all: the staged files are complete at that
    // point, but nothing has been moved over the destination.
    bool SwapIntoPlace(const QString& staged, const QString& destination, bool exists) override
    {
        return !failSwap && MacroPackage::SwapIntoPlace(staged, destination, exists);
    }
};

// A file that cannot be opened gives the marker "<missing>" and not an empty array, so a missing
// file and an empty one compare differently.
QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Every file below a folder with its bytes, by relative path.
std::map<QString, QByteArray> Snapshot(const QString& folder)
{
    // Keyed by relative path, so folders under different library roots can be compared, and
    // sorted, so the order of the directory walk does not matter. Only files are recorded: an
    // empty folder left behind would not show here, which is why the tests also check
    // LibraryEntries().
    std::map<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        files[QDir(folder).relativeFilePath(path)] = file.open(QIODevice::ReadOnly) ? file.readAll() : "<unreadable>";
    }
    return files;
}

// Runs imports against a library, a package folder and a temporary folder that all lie below
// `scratch`. The usual path of a test is ExportLibraryMacro, then Repack to alter the package,
// sometimes SwitchToEmptyLibrary, and then Import, after which the boxes, the library and the
// temporary folder are examined.
class MacroImportTest : public FctWizardTest {
protected:
    void SetUp() override
    {
        FctWizardTest::SetUp();
        // Extraction folders go below the scratch folder, to be counted.
        previousTemp = qgetenv("TMPDIR");
        // The folder must exist before TMPDIR points to it, or temporary folders could not be
        // created below it.
        QDir().mkpath(scratch.filePath(QStringLiteral("tmp")));
        qputenv("TMPDIR", QFile::encodeName(scratch.filePath(QStringLiteral("tmp"))));
        SetBaseUserInteraction(&boxes);
        UseMacroTabOnly();
        // The library path is static and Export stores the chosen folder in it, so a value left by
        // an earlier test would carry over into this one.
        MacroPackage::SetMacroLibraryPath({});
        QDir().mkpath(Packages());
        // The folder the fake host answers with when Export asks where to put the package.
        host.folder = Packages();
    }
    void TearDown() override
    {
        // This test's tabs, catalogue and environment are undone first; the base class takes down
        // its own part last, the reverse of SetUp.
        GetDevBarreFonctions().DeleteAllOnglets();
        SetDevWizardCatalogue(nullptr);
        qputenv("TMPDIR", previousTemp);
        FctWizardTest::TearDown();
    }

    // Returned without a trailing slash. PackageFileName() starts with one, so the two can be
    // joined directly: "ABC" gives ".../packages/ABC.mk7".
    QString Packages() const { return scratch.filePath(QStringLiteral("packages")); }

    // Puts a macro into the library and exports it: the package's path.
    QString ExportLibraryMacro(const QString& identifier, const QString& name = QStringLiteral("Adder"))
    {
        // The counter is raised here and read again for AddMacro below, so definition and block
        // get the same number, starting at 1, and a second macro in the same test gets another
        // one. The block number is cast to eight bits, which limits a test to 255 macros.
        CFctMacroDef* definition = MakeDefinition(static_cast<std::uint16_t>(++macros), identifier);
        definition->SetMacroName(name);
        CFctMacro* macro = AddMacro(definition, static_cast<std::uint8_t>(macros));
        macro->GetMacroDef()->BuildPicture();
        GraphicOf(macro);
        QString error;
        // The macro's folder has to be in the library before the package is made, since Export
        // below packs the files found in GetWizardFolder(identifier).
        EXPECT_TRUE(macro->GetMacroDef()->ExportToWizardFolder(macro, drag, error)) << error.toStdString();
        MacroPackage package(host);
        // Export also writes macid.mc3 into the library folder it packs, so the source folder
        // holds one file more after this call. The empty last argument means no starting folder is
        // suggested to the host.
        EXPECT_EQ(package.Export(name, identifier, GetWizardFolder(identifier), {}), kPackageDone);
        return Packages() + PackageFileName(identifier);
    }

    // The files of `package` changed by `change` (its folder and identity),
    // packed again as `name`.
    QString Repack(const QString& package, const QString& name,
                   const std::function<void(const QString&, CIdentiteMacro&)>& change, bool writeIdentity = true)
    {
        // The working folder is named after the new package and emptied first, so a loop that
        // reuses one name, such as "case.mk7", does not inherit files from the round before.
        const QString folder = scratch.filePath(QStringLiteral("repack/") + name);
        QDir(folder).removeRecursively();
        EXPECT_TRUE(QDir().mkpath(folder));
        EXPECT_EQ(UnzipToFolder(package, folder).result, UnzipResult::kOk);
        CIdentiteMacro identity;
        // Read before `change` runs, so a case alters only the fields it is about and the rest
        // stays what the export wrote.
        EXPECT_TRUE(identity.ReadFile(folder + QStringLiteral("/macid.mc3")));
        change(folder, identity);
        // Two cases must not get a fresh identity: a change that deleted macid.mc3, which would
        // otherwise reappear, and a change that wrote its own bytes there, for which the caller
        // passes writeIdentity = false.
        if (writeIdentity && QFile::exists(folder + QStringLiteral("/macid.mc3"))) {
            EXPECT_TRUE(identity.WriteFile(folder + QStringLiteral("/macid.mc3")));
        }
        const QString path = Packages() + u'/' + name;
        // The package of an earlier round under the same name goes first, so the archive holds
        // just the files of this round.
        QFile::remove(path);
        EXPECT_EQ(ZipFolder(folder, path), ZipResult::kOk);
        return path;
    }

    // A library of its own for the next imports.
    void SwitchToEmptyLibrary(const QString& name)
    {
        // The macros in memory are dropped before the folder changes, so none of them still refers
        // to the old library. The old files stay on disk, and a path taken from GetWizardFolder
        // before the switch can still be read.
        DeleteAllWizards();
        CFctMacroList::Instance().RemoveAll();
        SetUserDataFolderOverride(scratch.filePath(name) + u'/');
        // Has to follow the override, because the root is derived from the folder set there.
        QDir().mkpath(GetWizardLibraryRoot());
    }

    // Clears the recorded boxes first, so the message counts in the tests refer to this import
    // alone. The caller supplies the package object, either to look at its folder and name
    // afterwards or to pass a FaultyPackage.
    int Import(const QString& path, MacroPackage& package)
    {
        host.package = path;
        boxes.messages.clear();
        boxes.types.clear();
        return package.Import(QStringLiteral("/start/"));
    }
    // For tests that need only the result: the package object is gone when this returns, so
    // whatever it keeps until its destruction has been released before the checks that follow.
    int Import(const QString& path)
    {
        MacroPackage package(host);
        return Import(path, package);
    }

    // An empty list after an import means that the extraction folder was removed, on success as
    // well as on refusal.
    QStringList LeftInTemp() const
    {
        return QDir(scratch.filePath(QStringLiteral("tmp"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    }
    // Hidden and system entries are included so that a staging folder with a dotted name, or a
    // link without a target, would be noticed too.
    QStringList LibraryEntries() const
    {
        return QDir(Root()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    }

    // The parent folder must exist, since opening a file does not create it. A failed ASSERT
    // leaves only this function: the test is marked as failed, but its caller goes on.
    static void Write(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    ImportBoxes boxes;
    FakePackageHost host;
    QByteArray previousTemp;
    int macros = 0;
};

// Imports into an empty library, reloads the macro from disk to see that its body is usable, then
// imports the same package again to see that an identical macro is recognised.
TEST_F(MacroImportTest, ANewMacroLandsWithThePackageFilesAndASecondImportChangesNothing)
{
    const QString package = ExportLibraryMacro(QStringLiteral("ABC"));
    // Taken before the switch; afterwards GetWizardFolder would give the folder in the second
    // library.
    const QString source = GetWizardFolder(QStringLiteral("ABC"));
    SwitchToEmptyLibrary(QStringLiteral("second"));

    MacroPackage imported(host);
    ASSERT_EQ(Import(package, imported), kPackageDone) << boxes.All().toStdString();
    EXPECT_TRUE(boxes.messages.empty()) << boxes.All().toStdString();
    EXPECT_EQ(host.packageStarts.back(), QStringLiteral("/start/"));
    EXPECT_EQ(imported.GetUserFolder(), Packages() + u'/');
    EXPECT_EQ(imported.GetMacroName(), QStringLiteral("ABC"));
    EXPECT_EQ(imported.GetFolder(), GetWizardFolder(QStringLiteral("ABC")));
    std::map<QString, QByteArray> expected = Snapshot(source);
    // The export left the identity file in the source folder, but the import does not put it into
    // the library, so it is removed from the expected files.
    expected.erase(QStringLiteral("macid.mc3"));
    EXPECT_EQ(Snapshot(imported.GetFolder()), expected);
    EXPECT_EQ(LibraryEntries(), QStringList{QStringLiteral("K7WizardABC")}) << "no staging folder left";
    EXPECT_TRUE(LeftInTemp().isEmpty());

    // Listed after a reload, its body reads the same blocks.
    CFctGestWizard::Instance().LoadAll();
    CFctWizardMacro* wizard = CFctGestWizard::Instance().FindByName(QStringLiteral("ABC"));
    ASSERT_NE(wizard, nullptr);
    CFctWizardBody body;
    // The body takes over the loaded data, and the macro examined below belongs to it. The checks
    // therefore come before Dispose(), after which `macro` must not be used.
    body.Take(wizard->LoadMacroData());
    ASSERT_EQ(body.Graphics().size(), 1u);
    auto* macro = dynamic_cast<CFctMacro*>(BlockOfGraphic(body.Graphics().front()));
    ASSERT_TRUE(macro && macro->GetMacroDef());
    EXPECT_EQ(macro->GetInnerList().GetCount(), 3);
    body.Dispose();

    // Again: an identical macro is there.
    const auto before = Snapshot(Root());
    // An identical macro ends in kPackageCancelled with a plain notice. That differs from a No to
    // the replacement question, which gives kPackageFailed in the next test.
    EXPECT_EQ(Import(package), kPackageCancelled);
    ASSERT_EQ(boxes.messages.size(), 1u);
    EXPECT_EQ(boxes.messages[0], QStringLiteral("Une macro \"ABC\" identique existe déjà.\nL'importation de la macro est annulée."));
    EXPECT_EQ(Snapshot(Root()), before);
    EXPECT_TRUE(LeftInTemp().isEmpty());
    // The catalogue lets go of the macro before it is deleted by hand; the other order would leave
    // a dangling pointer in the catalogue.
    CFctGestWizard::Instance().RemoveAll();
    delete wizard;
}

TEST_F(MacroImportTest, DifferencesAskBeforeReplacing)
{
    const QString package = ExportLibraryMacro(QStringLiteral("ABC"));
    const QString folder = GetWizardFolder(QStringLiteral("ABC"));
    // Written after the export, so it is in the library folder but not in the package. It must
    // neither count as a difference nor be lost when the macro is replaced.
    Write(folder + QStringLiteral("/extra.txt"), "kept");

    // Only the help sheet differs: still identical.
    const QString withSheet = Repack(package, QStringLiteral("sheet.mk7"), [](const QString& dir, CIdentiteMacro&) {
        // The sheet is named after the identifier. On its own it does not lead to the question;
        // together with the changed icon below, it gets a line of its own in the box.
        Write(dir + QStringLiteral("/ABC.pdf"), "%PDF");
    });
    const auto before = Snapshot(Root());
    EXPECT_EQ(Import(withSheet), kPackageCancelled);
    EXPECT_TRUE(boxes.All().startsWith(QStringLiteral("Une macro \"ABC\" identique"))) << boxes.All().toStdString();
    EXPECT_EQ(host.comparisons, 0);

    // Another icon: the question, then No or Yes.
    const QString otherIcon = Repack(package, QStringLiteral("icon.mk7"), [](const QString& dir, CIdentiteMacro&) {
        Write(dir + QStringLiteral("/icone.bmp"), "BMother");
        Write(dir + QStringLiteral("/ABC.pdf"), "%PDF");
    });
    boxes.answer = kBaseIdNo;
    // No question was asked for the package with only a sheet; here there is one, and the scripted
    // No ends it as kPackageFailed with library and temporary folder as before.
    EXPECT_EQ(Import(otherIcon), kPackageFailed);
    ASSERT_EQ(boxes.messages.size(), 1u);
    EXPECT_EQ(boxes.messages[0],
              QStringLiteral("Une macro est déjà présente sous l'identifiant \"ABC\" dans l'ostrane\n"
                             "L'icône de la macro est différente.\n"
                             "Le fichier d'aide personnalisée est différent ou absent.\n"
                             "Voulez-vous remplacer la macro existante par celle-ci ?"));
    EXPECT_EQ(boxes.types[0], kBaseMbYesNo | kBaseMbIconQuestion);
    EXPECT_EQ(Snapshot(Root()), before);
    EXPECT_TRUE(LeftInTemp().isEmpty());

    // The key has to be read while the old macro is still listed: once replaced it can only be
    // looked for by number, to show that the catalogue and the model have dropped it.
    const std::uint16_t oldKey = CFctGestWizard::Instance().FindByName(QStringLiteral("ABC"))->GetWizardId();
    boxes.answer = kBaseIdYes;
    EXPECT_EQ(Import(otherIcon), kPackageReplaced);
    // The replaced folder is a merge: the icon comes from the package, extra.txt survives from the
    // old folder, and the sheet is new.
    EXPECT_EQ(ReadBytes(folder + QStringLiteral("/icone.bmp")), QByteArray("BMother"));
    EXPECT_EQ(ReadBytes(folder + QStringLiteral("/extra.txt")), QByteArray("kept"));
    EXPECT_EQ(ReadBytes(folder + QStringLiteral("/ABC.pdf")), QByteArray("%PDF"));
    EXPECT_EQ(CFctGestWizard::Instance().FindById(oldKey), nullptr) << "the old macro left the catalogue";
    EXPECT_EQ(CFctGestModele::Instance().FindWizard(oldKey), nullptr);
    EXPECT_FALSE(CFctMacroList::Instance().HasName(QStringLiteral("ABC")));
    EXPECT_EQ(LibraryEntries(), QStringList{QStringLiteral("K7WizardABC")});
    EXPECT_TRUE(LeftInTemp().isEmpty());
}

TEST_F(MacroImportTest, ADifferentBodyIsComparedInADocumentAndTheCaseOfTheIdentifierReplacesTheSameFolder)
{
    const QString package = ExportLibraryMacro(QStringLiteral("ABC"));
    // The other case of the identifier, another title and another body.
    const QString other = Repack(package, QStringLiteral("lower.mk7"), [](const QString& dir, CIdentiteMacro& id) {
        // The folder name has to follow the identifier, because an identity whose folder belongs
        // to another identifier is refused before any comparison. The body still says "ABC", so
        // this import passes only if the case of the identifier is ignored.
        id.identifier = QStringLiteral("abc");
        id.folderName = QStringLiteral("K7Wizardabc");
        QFile text(dir + QStringLiteral("/text_0.ini"));
        ASSERT_TRUE(text.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The new title and tooltip produce the line about the description. The ID agrees with the
        // altered identity, as texts naming another macro would have the package refused.
        text.write("[COMMUN]\nTOOLTIP=Other\nTITLE=Other\nID=abc\nTYPE=FBD\nOSTRANE=71");
        text.close();
        QFile body(dir + QStringLiteral("/data.dat"));
        ASSERT_TRUE(body.open(QIODevice::Append));
        // Bytes after the end of the body make the files differ while the macros read from them
        // are the same. That is the case of the "similaire" box: different files, no difference
        // found in the content.
        body.write("tail");
    });
    boxes.answer = kBaseIdYes;
    MacroPackage imported(host);
    EXPECT_EQ(Import(other, imported), kPackageReplaced);
    // (Loading the test blocks' bodies reports their parameters first.)
    ASSERT_FALSE(boxes.messages.empty());
    // The bodies' macros compare equal: the macro may still differ.
    EXPECT_TRUE(boxes.messages.back().startsWith(
        QStringLiteral("Une macro \"abc\" similaire existe déjà, mais peut être différente.\n"
                       "La description de la macro est différente.\n")))
        << boxes.All().toStdString();
    EXPECT_EQ(host.comparisons, 0) << "the comparison document is closed";
    EXPECT_EQ(LibraryEntries(), QStringList{QStringLiteral("K7WizardABC")});
    // The existing folder keeps its spelling and receives the new files, so no second folder
    // "K7Wizardabc" appears beside it on a file system that tells case apart.
    EXPECT_EQ(imported.GetFolder(), Root() + QStringLiteral("K7WizardABC"));
    EXPECT_TRUE(ReadBytes(imported.GetFolder() + QStringLiteral("/text_0.ini")).contains("ID=abc"));
}

TEST_F(MacroImportTest, RefusedPackagesLeaveTheLibraryAndNoTemporaryFolder)
{
    const QString package = ExportLibraryMacro(QStringLiteral("ABC"));
    SwitchToEmptyLibrary(QStringLiteral("second"));
    // The installed plug-in: the first three numbers are its DC51 version, 2.3.4, the last two its
    // library version, 5.6. The last case below asks for 3.3.4 and 4.6, so both major numbers
    // differ and both sentences have to appear in the one box.
    host.plugins[1201] = {QStringLiteral("Metier"), 2, 3, 4, 5, 6};
    host.plugins[38000] = {QStringLiteral("Ancien"), 1, 0, 0, 1, 0};
    const auto blocks = [](std::vector<CIdentiteFonctionMetier> list) {
        // The inner lambda copies the list, because it runs inside Repack, long after the argument
        // of `blocks` has gone.
        return [list](const QString&, CIdentiteMacro& id) { id.blocks = list; };
    };
    // Refusals made after the identity was accepted can name the macro. The cases where the
    // identity itself is refused show an empty name instead, hence the two spaces in "macro
    // impossible".
    const QString header = QStringLiteral("Importation de la macro ABC impossible.\n\n");
    struct Case {
        const char* what;
        std::function<void(const QString&, CIdentiteMacro&)> change;
        QString box;  // the whole error box; empty: its start is the header
    };
    const Case cases[] = {
        {"no identity",
         [](const QString& dir, CIdentiteMacro&) { QFile::remove(dir + QStringLiteral("/macid.mc3")); },
         QStringLiteral("Importation de la macro  impossible.\nErreur lors de l'accès au fichier : ")},
        {"identity version 2", [](const QString&, CIdentiteMacro& id) { id.version = 2; },
         QStringLiteral("Importation de la macro  impossible.\nErreur lors de l'accès au fichier : ")},
        {"folder of another identifier", [](const QString&, CIdentiteMacro& id) { id.folderName = QStringLiteral("K7WizardXYZ"); },
         QStringLiteral("Importation de la macro  impossible.\nErreur lors de l'accès au fichier : ")},
        {"climbing folder", [](const QString&, CIdentiteMacro& id) { id.folderName = QStringLiteral(".."); },
         QStringLiteral("Importation de la macro  impossible.\nErreur lors de l'accès au fichier : ")},
        {"climbing folder name", [](const QString&, CIdentiteMacro& id) { id.folderName = QStringLiteral("K7Wizard../x"); },
         QStringLiteral("Importation de la macro  impossible.\nErreur lors de l'accès au fichier : ")},
        {"identifier with a separator",
         [](const QString&, CIdentiteMacro& id) {
             // Identifier and folder name are changed together so that they still agree; the
             // separator is then the only thing left to refuse.
             id.identifier = QStringLiteral("A/B");
             id.folderName = QStringLiteral("K7WizardA/B");
         },
         QStringLiteral("Importation de la macro  impossible.\nErreur lors de l'accès au fichier : ")},
        {"range 3", [](const QString&, CIdentiteMacro& id) { id.range = 3; },
         header + QStringLiteral("La macro n'est pas compatible avec cette gamme d'ostrane")},
        {"version 1.5",
         [](const QString&, CIdentiteMacro& id) {
             // Newer by the minor number alone. The next case, 2.0, has a lower minor number but a
             // higher major one, so a check of the minor number by itself would let it pass.
             id.workshopMajor = 1;
             id.workshopMinor = 5;
         },
         header + QStringLiteral("La macro a été exportée par une version plus récente de l'ostrane K7 (version 1.5.00).")},
        {"version 2.0", [](const QString&, CIdentiteMacro& id) { id.workshopMajor = 2; id.workshopMinor = 0; },
         header + QStringLiteral("La macro a été exportée par une version plus récente de l'ostrane K7 (version 2.0.00).")},
        {"missing plug-in", blocks({{QStringLiteral("Absent"), 1300, 1, 0, 0, 1, 0, 4}}),
         header + QStringLiteral("La fonction métier \"Absent (1300)\" nécessaire à la macro n'est pas présente dans l'ostrane K7.\n")},
        {"other model major, other library version", blocks({{QStringLiteral("Metier"), 1201, 3, 3, 4, 4, 6, 4}}),
         header + QStringLiteral("Le module DC51 actuel n'est pas compatible avec la fonction métier \"Metier (1201)\" utilisée "
                                 "par la macro (version DC51 : 3.3.4).\nLa macro a été créée avec une version différente "
                                 "de la fonction métier \"Metier (1201)\" (version 4.6).\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString hostile = Repack(package, QStringLiteral("case.mk7"), c.change);
        EXPECT_EQ(Import(hostile), kPackageFailed);
        ASSERT_EQ(boxes.messages.size(), 1u) << boxes.All().toStdString();
        // Compared as a beginning only: after "fichier : " the box goes on with the file
        // concerned, which the table does not spell out.
        EXPECT_TRUE(boxes.messages[0].startsWith(c.box)) << boxes.All().toStdString();
        EXPECT_EQ(boxes.types[0], kBaseMbOk | kBaseMbIconError);
        // The switch created the library root, so an empty list means that the refusal left
        // neither a macro folder nor a staging folder in it.
        EXPECT_TRUE(LibraryEntries().isEmpty()) << LibraryEntries().join(u' ').toStdString();
        EXPECT_TRUE(LeftInTemp().isEmpty());
    }

    // A cut identity is a damaged package, not an exception.
    const QString cut = Repack(
        package, QStringLiteral("cut.mk7"),
        [](const QString& dir, CIdentiteMacro& id) {
            // The version takes 4 bytes and the date 24, a 4-byte string header plus 10 wide
            // characters, so a cut at 30 bytes ends two bytes into the field after the date.
            // Repack is told not to write the identity, or it would replace these bytes with a
            // complete one.
            ArchiveWriter writer;
            id.Write(writer);
            Write(dir + QStringLiteral("/macid.mc3"), writer.Bytes().left(30));
        },
        false);
    EXPECT_EQ(Import(cut), kPackageFailed);
    ASSERT_EQ(boxes.messages.size(), 1u);
    EXPECT_TRUE(boxes.messages[0].startsWith(QStringLiteral("Importation de la macro  impossible.\nErreur lors de l'accès au fichier : ")));
    EXPECT_TRUE(LibraryEntries().isEmpty());
}

// A package whose body the workshop cannot read is refused at its import,
// by the macro's name and the file, once: taken in, it would be refused at
// every program made or opened later, with nothing to say which macro.
TEST_F(MacroImportTest, APackageWhoseBodyCannotBeReadIsRefusedByName)
{
    const QString package = ExportLibraryMacro(QStringLiteral("ABC"));
    SwitchToEmptyLibrary(QStringLiteral("second"));
    // Two kinds of damage: a file that is present but empty, and one with plenty of bytes that do
    // not form a body. The size in the trace tells the rounds apart.
    for (const QByteArray& body : {QByteArray(), QByteArray(600, '\x7F')}) {
        SCOPED_TRACE(body.size());
        const QString damaged = Repack(package, QStringLiteral("body.mk7"), [&](const QString& dir, CIdentiteMacro&) {
            Write(dir + QStringLiteral("/data.dat"), body);
        });
        boxes.messages.clear();
        boxes.types.clear();
        EXPECT_EQ(Import(damaged), kPackageFailed);
        ASSERT_EQ(boxes.messages.size(), 1u) << boxes.All().toStdString();
        // Compared in full: the identity was readable, so the box can give the macro's name, and
        // the file appears by its bare name without a folder.
        EXPECT_EQ(boxes.messages[0], QStringLiteral("Importation de la macro ABC impossible.\n"
                                                     "Erreur lors de l'accès au fichier : data.dat"));
        EXPECT_TRUE(LibraryEntries().isEmpty()) << LibraryEntries().join(u' ').toStdString();
        EXPECT_TRUE(LeftInTemp().isEmpty());
    }
}

// A package whose body or texts name another macro than its identity would
// put a second entry of that macro into the library: it is refused like a
// damaged body, and the library keeps the one macro it had.
TEST_F(MacroImportTest, APackageNamingAnotherMacroInsideIsRefused)
{
    // The library is not switched here. ABC stays present, so a refused package could do harm by
    // adding a second entry next to it.
    const QString package = ExportLibraryMacro(QStringLiteral("ABC"));
    // Changes the identifier in the text files only; data.dat keeps the macro it was exported
    // with.
    const auto textsSay = [](const QString& dir, const QByteArray& identifier) {
        for (const QString& name : QDir(dir).entryList({QStringLiteral("text_*.ini")}, QDir::Files)) {
            QFile text(dir + u'/' + name);
            ASSERT_TRUE(text.open(QIODevice::ReadOnly));
            QByteArray content = text.readAll();
            text.close();
            content.replace("ID=ABC", "ID=" + identifier);
            Write(dir + u'/' + name, content);
        }
    };
    struct Case {
        const char* what;
        std::function<void(const QString&, CIdentiteMacro&)> change;
        QString box;
    };
    const Case cases[] = {
        {"identity and texts of another macro around this body",
         [&](const QString& dir, CIdentiteMacro& id) {
             // Identity, folder name and texts all agree on NEWM, so the body, still that of ABC,
             // is the only part that contradicts them.
             id.identifier = QStringLiteral("NEWM");
             id.folderName = QStringLiteral("K7WizardNEWM");
             textsSay(dir, "NEWM");
         },
         QStringLiteral("Importation de la macro NEWM impossible.\nErreur lors de l'accès au fichier : data.dat")},
        {"texts of another macro", [&](const QString& dir, CIdentiteMacro&) { textsSay(dir, "XYZ"); },
         QStringLiteral("Importation de la macro ABC impossible.\nErreur lors de l'accès au fichier : data.dat")},
    };
    // Taken once before the loop, so a trace left by the first case would also show in the second.
    const std::map<QString, QByteArray> library = Snapshot(Root());
    // The body has to be read to find out which macro it names; the count shows that this reading
    // leaves no extra macro registered.
    const int listed = CFctMacroList::Instance().GetCount();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString inconsistent = Repack(package, QStringLiteral("other.mk7"), c.change);
        EXPECT_EQ(Import(inconsistent), kPackageFailed);
        ASSERT_EQ(boxes.messages.size(), 1u) << boxes.All().toStdString();
        EXPECT_EQ(boxes.messages[0], c.box);
        EXPECT_EQ(boxes.types[0], kBaseMbOk | kBaseMbIconError);
        EXPECT_EQ(Snapshot(Root()), library);
        EXPECT_EQ(CFctMacroList::Instance().GetCount(), listed);
        EXPECT_TRUE(LeftInTemp().isEmpty());
    }
}

TEST_F(MacroImportTest, PluginWarningsLetTheImportGoOnAndATypeIsCheckedOnce)
{
    const QString package = ExportLibraryMacro(QStringLiteral("ABC"));
    SwitchToEmptyLibrary(QStringLiteral("second"));
    host.plugins[1201] = {QStringLiteral("Metier"), 2, 3, 4, 5, 6};
    const QString newer = Repack(package, QStringLiteral("newer.mk7"), [](const QString&, CIdentiteMacro& id) {
        // Against the installed 2.3.4 and 5.6, the first block has the same major numbers but
        // higher minor ones, 2.4.0 and 5.7: two warnings, no refusal. The second block repeats the
        // type with major number 9, which would be refused if it were looked at, so the import
        // succeeds only because a type is checked once.
        id.blocks = {{QStringLiteral("Metier"), 1201, 2, 4, 0, 5, 7, 4}, {QStringLiteral("Metier"), 1201, 9, 9, 9, 9, 9, 4}};
    });
    EXPECT_EQ(Import(newer), kPackageDone) << boxes.All().toStdString();
    EXPECT_EQ(host.asked, std::vector<std::uint16_t>{1201});
    ASSERT_EQ(boxes.messages.size(), 2u);
    EXPECT_EQ(boxes.messages[0], QStringLiteral("Le module DC51 actuel peut ne pas être compatible avec la fonction métier "
                                                "\"Metier (1201)\" utilisée par la macro (version DC51 : 2.4.0)."));
    EXPECT_EQ(boxes.messages[1], QStringLiteral("La macro a été créée avec une release plus récente de la fonction métier "
                                                "\"Metier (1201)\" (version 5.7)."));
    EXPECT_EQ(boxes.types[0], kBaseMbOk | kBaseMbIconWarning);
    EXPECT_TRUE(QFileInfo(GetWizardFolder(QStringLiteral("ABC"))).isDir());
}

TEST_F(MacroImportTest, APreviousGenerationPackageLandsInTheCurrentFolder)
{
    const QString package = ExportLibraryMacro(QStringLiteral("ABC"));
    SwitchToEmptyLibrary(QStringLiteral("second"));
    host.plugins[38000] = {QStringLiteral("Ancien"), 1, 0, 0, 1, 0};
    // The name has a space, an inner dot and the older extension, so the folder name derived from
    // the package for the extraction is exercised too.
    const QString old = Repack(package, QStringLiteral("My Macro.old.mk5"), [](const QString&, CIdentiteMacro& id) {
        id.range = kRangePrevious;
        id.workshopMajor = 9;  // not checked for that range
        // Reading the identity turns the K5 word into the current one, so the macro lands in
        // K7WizardABC.
        id.folderName = QStringLiteral("K5WizardABC");
        // A type number of the previous range is translated before the host is asked: 64000 is
        // looked up as 38000, the number registered above.
        id.blocks = {{QStringLiteral("Ancien"), 64000, 1, 0, 0, 1, 0, 4}};
    });
    EXPECT_EQ(Import(old), kPackageDone) << boxes.All().toStdString();
    EXPECT_EQ(host.asked, std::vector<std::uint16_t>{38000});
    EXPECT_EQ(LibraryEntries(), QStringList{QStringLiteral("K7WizardABC")});
}

TEST_F(MacroImportTest, HostileArchivesAndALinkedDestinationAreRefused)
{
    const QString package = ExportLibraryMacro(QStringLiteral("ABC"));
    SwitchToEmptyLibrary(QStringLiteral("second"));
    // An archive whose entry climbs: refused before anything is written.
    {
        const QString folder = scratch.filePath(QStringLiteral("repack/climb"));
        QDir().mkpath(folder);
        Write(folder + QStringLiteral("/data.dat"), "x");
        ASSERT_EQ(ZipFolder(folder, Packages() + QStringLiteral("/climb.mk7")), ZipResult::kOk);
        QFile archive(Packages() + QStringLiteral("/climb.mk7"));
        ASSERT_TRUE(archive.open(QIODevice::ReadWrite));
        QByteArray bytes = archive.readAll();
        // Both names have eight characters, so the lengths and offsets inside the archive remain
        // valid, and the replacement reaches the name in the local header as well as in the
        // central directory. The name is thus the only thing wrong with the archive.
        bytes.replace("data.dat", "../a.dat");
        archive.seek(0);
        archive.write(bytes);
    }
    EXPECT_EQ(Import(Packages() + QStringLiteral("/climb.mk7")), kPackageFailed);
    // Where "../a.dat" would end up, seen from an extraction folder directly below tmp.
    EXPECT_FALSE(QFile::exists(scratch.filePath(QStringLiteral("tmp/a.dat"))));
    EXPECT_TRUE(LeftInTemp().isEmpty());
    EXPECT_EQ(Import(scratch.filePath(QStringLiteral("missing.mk7"))), kPackageFailed);

    // The macro's folder name is a link to elsewhere: nothing written there.
    const QString elsewhere = scratch.filePath(QStringLiteral("elsewhere"));
    QDir().mkpath(elsewhere);
    // The link is spelled in lower case while the package says K7WizardABC. The destination must
    // therefore be found without regard to case; otherwise a second folder would be created beside
    // the link.
    ASSERT_TRUE(QFile::link(elsewhere, Root() + QStringLiteral("k7wizardabc")));
    EXPECT_EQ(Import(package), kPackageFailed);
    EXPECT_TRUE(QDir(elsewhere).isEmpty());
    EXPECT_EQ(LibraryEntries(), QStringList{QStringLiteral("k7wizardabc")});
    EXPECT_TRUE(LeftInTemp().isEmpty());
}

TEST_F(MacroImportTest, AFailedCopyOrRenameLeavesTheExistingFolderAsItWas)
{
    const QString package = ExportLibraryMacro(QStringLiteral("ABC"));
    const QString changed = Repack(package, QStringLiteral("icon.mk7"), [](const QString& dir, CIdentiteMacro&) {
        // The icon has to differ: an identical package would be turned down before the first copy,
        // and the failures scripted below would not be reached.
        Write(dir + QStringLiteral("/icone.bmp"), "BMother");
    });
    boxes.answer = kBaseIdYes;
    const auto before = Snapshot(Root());
    const std::uint16_t key = CFctGestWizard::Instance().FindByName(QStringLiteral("ABC"))->GetWizardId();
    // The first round fails while files are being copied, the second when the finished copy is to
    // take the place of the existing folder. In both, the old folder has to come out unchanged.
    for (const bool swap : {false, true}) {
        SCOPED_TRACE(swap);
        FaultyPackage faulty(host);
        faulty.failCopyOf = swap ? QString() : QStringLiteral("text_3.ini");
        faulty.failSwap = swap;
        EXPECT_EQ(Import(changed, faulty), kPackageFailed);
        EXPECT_EQ(Snapshot(Root()), before);
        // The snapshot would miss an empty folder; this shows that no staging folder stayed in the
        // library.
        EXPECT_EQ(LibraryEntries(), QStringList{QStringLiteral("K7WizardABC")});
        // Found under the key read before the import: the old macro must not be taken off the
        // catalogue until the new files are in place.
        EXPECT_EQ(CFctGestWizard::Instance().FindById(key)->GetWizardId(), key) << "the macro stays listed";
        EXPECT_TRUE(LeftInTemp().isEmpty());
    }
}

}  // namespace
