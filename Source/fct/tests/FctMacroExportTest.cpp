// Exporting a macro of the program into the library.
#include "FctWizardTestSupport.h"

#include "FileSizeLimit.h"

#include <gtest/gtest.h>

namespace {

// Exports macros into a library folder and checks the result from several sides: the files
// written, the catalogue and lists that must know the new wizard, and the body read back into
// blocks. MakeMacro builds a macro ready for export, and ExportToWizardFolder writes it to a
// folder named K7Wizard plus the identifier. The failure tests compare the folder list and the
// catalogue count around a refused export, so a half-written folder or a stray entry is noticed.
// The last test needs no library and checks the exception texts alone.
class FctMacroExportTest : public FctWizardTest {
protected:
    void SetUp() override
    {
        FctWizardTest::SetUp();
        macroTab = UseMacroTabOnly();
    }
    void TearDown() override
    {
        // The palette is reached through a global accessor and would carry its tabs into the next
        // test. The macroTab pointer must not be used after this.
        GetDevBarreFonctions().DeleteAllOnglets();
        SetDevWizardCatalogue(nullptr);
        FctWizardTest::TearDown();
    }

    // A macro of the program with its graphic and a picture of its own.
    CFctMacro* MakeMacro(const QString& identifier, const QString& name = QStringLiteral("Adder"))
    {
        // Counts up from 1, so each macro of a test gets its own number, used for both the
        // definition and the macro.
        CFctMacroDef* definition = MakeDefinition(static_cast<std::uint16_t>(++macros), identifier);
        definition->SetMacroName(name);
        CFctMacro* macro = AddMacro(definition, static_cast<std::uint8_t>(macros));
        // An equal definition already in the program takes the new one's place.
        macro->GetMacroDef()->BuildPicture();
        // The return value is dropped; the call is there to give the macro its graphic before the
        // export.
        GraphicOf(macro);
        return macro;
    }
    // The folders of the library, by name.
    QStringList Folders() const
    {
        // Sorted by name, so two listings of the same folders compare equal.
        return QDir(Root()).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    }
    static QByteArray ReadAll(const QString& path)
    {
        QFile file(path);
        // The marker keeps a file that cannot be opened from looking like an empty one.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    CDevBarreFonctionsOnglet* macroTab = nullptr;
    int macros = 0;
};

TEST_F(FctMacroExportTest, AnExportedMacroIsAWizardEverywhere)
{
    CFctMacro* macro = MakeMacro(QStringLiteral("ABC"));
    // Starts with a text, so the empty string checked below proves that a successful export clears
    // it.
    QString error = QStringLiteral("stale");
    ASSERT_TRUE(macro->GetMacroDef()->ExportToWizardFolder(macro, drag, error)) << error.toStdString();
    EXPECT_TRUE(error.isEmpty());

    const QString folder = Root() + QStringLiteral("K7WizardABC");
    // The macro has a single name, so all ten language files hold the same text.
    for (int language = 0; language < 10; ++language) {
        EXPECT_EQ(ReadAll(folder + QStringLiteral("/text_%1.ini").arg(language)),
                  "[COMMUN]\nTOOLTIP=Adder\nTITLE=Adder\nID=ABC\nTYPE=FBD\nOSTRANE=71");
    }
    EXPECT_EQ(QImage(folder + QStringLiteral("/icone.bmp")).size(), QSize(43, 43));

    // The catalogue, the palette, the macro list and the macro tab hold it.
    CFctWizardMacro* wizard = CFctGestWizard::Instance().FindByName(QStringLiteral("abc"));
    ASSERT_NE(wizard, nullptr);
    EXPECT_TRUE(wizard->IsWorkshopMacro());
    // Comparing pointers shows that both catalogues hold the same wizard object, not two with
    // equal contents.
    EXPECT_EQ(CFctGestModele::Instance().FindWizard(wizard->GetWizardId()), wizard);
    EXPECT_TRUE(CFctMacroList::Instance().HasName(QStringLiteral("ABC")));
    EXPECT_EQ(CFctMacroList::Instance().FindKeyByName(QStringLiteral("ABC")), wizard->GetWizardId());
    EXPECT_TRUE(macroTab->HasBouton(wizard->GetWizardId(), CDevBarreFonctionsOngletBouton::kWizard));

    // The body reads back into a macro whose definition compares equal.
    CFctWizardBody body;
    body.Take(wizard->LoadMacroData());
    ASSERT_EQ(body.Graphics().size(), 1u);
    auto* loaded = dynamic_cast<CFctMacro*>(BlockOfGraphic(body.Graphics().front()));
    ASSERT_NE(loaded, nullptr);
    ASSERT_NE(loaded->GetMacroDef(), nullptr);
    EXPECT_EQ(loaded->GetMacroDef()->GetIdentifier(), QStringLiteral("ABC"));
    // Same identifier, blocks, pins and links among the blocks.
    CFctMacroDef* read = loaded->GetMacroDef();
    CFctMacroDef* written = macro->GetMacroDef();
    EXPECT_TRUE(read->Compare(*written, false));
    EXPECT_TRUE(read->SamePinLabels(*written));
    // The low byte alone is matched, because the high byte of an inner block's number depends on
    // the macro holding it.
    CFctBase* a = loaded->GetInnerList().CFctGestFonction::FindFonction(0, 0x00FF);
    CFctBase* b = loaded->GetInnerList().CFctGestFonction::FindFonction(1, 0x00FF);
    ASSERT_TRUE(a && b);
    // The link must lead to the output of the loaded block a, so it was rebuilt among the loaded
    // blocks.
    EXPECT_EQ(b->GetInputCell(0)->SourceS, a->GetOutputRecord(0));
    EXPECT_EQ(read->GetMacroName(), QStringLiteral("Adder"));
    EXPECT_EQ(loaded->GetInnerList().GetCount(), 3);
    // Comes after the last use of the loaded macro and its blocks, which were reached through the
    // body.
    body.Dispose();

    // A second export of the identifier is refused and leaves the folder.
    const QByteArray before = ReadAll(folder + QStringLiteral("/data.dat"));
    // Shares the identifier but has another name, so the refusal rests on the identifier.
    CFctMacro* again = MakeMacro(QStringLiteral("ABC"), QStringLiteral("Other"));
    EXPECT_FALSE(again->GetMacroDef()->ExportToWizardFolder(again, drag, error));
    EXPECT_EQ(error, QStringLiteral("Une macro est déjà présente sous cet identifiant dans l'ostrane"));
    EXPECT_EQ(ReadAll(folder + QStringLiteral("/data.dat")), before);
}

// A package exported in the same run names the plug-in blocks among the
// types its wizard lists: the new wizard lists its macro's inner blocks at
// once, as the rebuild of the macro list would.
TEST_F(FctMacroExportTest, AnExportedMacrosWizardListsItsInnerBlockTypes)
{
    CFctMacro* macro = MakeMacro(QStringLiteral("ABC"));
    QString error;
    ASSERT_TRUE(macro->GetMacroDef()->ExportToWizardFolder(macro, drag, error)) << error.toStdString();
    CFctWizardMacro* wizard = CFctGestWizard::Instance().FindByName(QStringLiteral("ABC"));
    ASSERT_NE(wizard, nullptr);
    // Comparing vectors fixes the order as well: 31 comes before 30.
    EXPECT_EQ(wizard->GetTypes(), (std::vector<std::uint16_t>{31, 30}));
    EXPECT_EQ(wizard->GetBlockCount(), 1);
}

TEST_F(FctMacroExportTest, NamesWithLineBreaksReadBackExactly)
{
    // Holds a line break, a backslash, a bracketed word, a tab and a key with a value, each of
    // which could be mistaken for the syntax of the text file.
    const QString name = QStringLiteral("Two\nlines\\ [X]\tTYPE=SFC");
    CFctMacro* macro = MakeMacro(QStringLiteral("NL"), name);
    QString error;
    ASSERT_TRUE(macro->GetMacroDef()->ExportToWizardFolder(macro, drag, error)) << error.toStdString();
    CFctWizardMacro* wizard = CFctGestWizard::Instance().FindByName(QStringLiteral("NL"));
    ASSERT_NE(wizard, nullptr);
    QString title;
    ASSERT_TRUE(wizard->GetTitle(title));
    EXPECT_EQ(title, name);
    EXPECT_EQ(wizard->GetTooltip(), name);
    // Still FBD, so the TYPE=SFC inside the name was not read as a key.
    EXPECT_EQ(wizard->GetFamily(), kWizardFamilyFbd);
    const QByteArray text = ReadAll(Root() + QStringLiteral("K7WizardNL/text_0.ini"));
    // Six lines joined by five breaks. The name appears under both TOOLTIP and TITLE, so writing
    // its break unescaped would give seven.
    EXPECT_EQ(text.count('\n'), 5);
}

TEST_F(FctMacroExportTest, FailedExportsLeaveTheLibraryAsItWas)
{
    // Prepares an existing folder, a listed name and a folder in lower case, so the refusals have
    // something to collide with and the rest has something to preserve.
    MakeFolder(QStringLiteral("K7WizardKEEP"), Texts("keep", "KEEP"));
    CFctMacroList::Instance().Add(1500, QStringLiteral("LISTED"), QStringLiteral("listed"));
    // The export of THERE would use K7WizardTHERE, so this collision is found only if case is
    // ignored, even on a file system that tells case apart.
    QDir().mkpath(Root() + QStringLiteral("k7wizardthere"));

    // Each case may break one thing through prepare, and gives the exact text the export must
    // return.
    struct Case {
        const char* name;
        QString identifier;
        std::function<void()> prepare;
        QString error;
    };
    const QString already = QStringLiteral("Une macro est déjà présente sous cet identifiant dans l'ostrane");
    const QString noFolder = QStringLiteral("Macro non sauvegardée: ne peut pas créer le répertoire");
    const Case cases[] = {
        {"listed", QStringLiteral("LISTED"), {}, already},
        {"listed under another case", QStringLiteral("listed"), {}, already},
        {"folder exists under another case", QStringLiteral("THERE"), {}, already},
        {"empty body", QStringLiteral("EMPTY"), [&] { drag.writesNothing = true; },
         QStringLiteral("Macro non sauvegardée: binaire de taille nulle")},
        {"parent path", QStringLiteral(".."), {}, noFolder},
        {"separator", QStringLiteral("a/b"), {}, noFolder},
        {"drive", QStringLiteral("A:B"), {}, noFolder},
        {"picture", QStringLiteral("PIC"), [&] { library.saveFailure = CFctBitmapException::kCannotCreate; },
         QStringLiteral("Impossible de créer un fichier en écriture")},
        {"no library host", QStringLiteral("HOST"), [] { SetFctLibraryHost(nullptr); },
         QStringLiteral("Impossible de créer un fichier en écriture")},
        {"uncreatable folder", QStringLiteral("RO"),
         [&] {
             // A plain file takes the place of the data folder, so no directory can be created
             // beneath it.
             WriteText(scratch.filePath(QStringLiteral("file")), "a file");
             SetUserDataFolderOverride(scratch.filePath(QStringLiteral("file")) + u'/');
         },
         noFolder},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Listed before prepare runs, since the last case moves the data folder elsewhere.
        const QStringList before = Folders();
        if (c.prepare)
            c.prepare();
        CFctMacro* macro = MakeMacro(c.identifier);
        QString error;
        EXPECT_FALSE(macro->GetMacroDef()->ExportToWizardFolder(macro, drag, error));
        EXPECT_EQ(error, c.error);
        // Everything prepare may have changed is put back before the checks, so that Folders looks
        // at the real library again and the next case starts from the same state.
        SetUserDataFolderOverride(scratch.filePath(QStringLiteral("data")) + u'/');
        drag.writesNothing = false;
        library.saveFailure = -1;
        SetFctLibraryHost(&library);
        EXPECT_EQ(Folders(), before);
        // Stays at 0 although K7WizardKEEP is on disk, because this test never loads that folder
        // into the catalogue.
        EXPECT_EQ(CFctGestWizard::Instance().GetCount(), 0);
        // The one entry is LISTED, added above; a failed export must not add its own name.
        EXPECT_EQ(CFctMacroList::Instance().GetCount(), 1);
    }
    EXPECT_EQ(ReadAll(Root() + QStringLiteral("K7WizardKEEP/data.dat")), "x");
}

TEST_F(FctMacroExportTest, ADiskFullDuringTheExportLeavesNoFolder)
{
    const QStringList before = Folders();
    CFctMacro* macro = MakeMacro(QStringLiteral("FULL"));
    QString error;
    {
        // The limit lasts for this block only, so the checks below run without it.
        FileSizeLimit fullDisk(8);
        EXPECT_FALSE(macro->GetMacroDef()->ExportToWizardFolder(macro, drag, error));
    }
    // Any text will do here; the test fixes that the failure is reported, not how it is worded.
    EXPECT_FALSE(error.isEmpty());
    // Whatever the export had created before a write failed must be removed again.
    EXPECT_EQ(Folders(), before);
    EXPECT_EQ(CFctGestWizard::Instance().GetCount(), 0);
}

TEST(FctMacroExceptionTest, KindsGiveTheirTexts)
{
    WizardTexts texts;
    SetBaseUserInteraction(&texts);
    struct Case {
        int kind;
        QString text;
    };
    // Kind 2 has no text of its own: the call still returns true and leaves the caller's string as
    // it was.
    const Case cases[] = {
        {0, QStringLiteral("Macro non sauvegardée: binaire de taille nulle")},
        {1, QStringLiteral("Macro non sauvegardée: ne peut pas créer le répertoire")},
        {2, QStringLiteral("untouched")},
    };
    for (const Case& c : cases) {
        QString text = QStringLiteral("untouched");
        EXPECT_TRUE(CFctMacroException(c.kind).GetErrorMessage(text));
        EXPECT_EQ(text, c.text);
    }
    // The registered object is a local of this test, so the pointer is cleared before it goes out
    // of scope.
    SetBaseUserInteraction(nullptr);
}

}  // namespace
