// Wizard texts, folders and bodies, the wizard catalogue and the macro
// folder helpers.
#include "FctWizardTestSupport.h"
#include "shell/EscapedText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace {

// The text in the file has single backslashes, as C++ halves those written here. \n and \T become
// a line feed and a tab. Before another character the backslash stays and the character is
// dropped, so C:\dir reads as C:\ir and a doubled backslash as one. A backslash at the end of the
// value is kept.
TEST_F(FctWizardTest, WizardTextValuesReadTheirEscapes)
{
    const QString file = Root() + QStringLiteral("texts.ini");
    // Long enough to show a reader that cuts values at a fixed buffer size.
    const QByteArray longValue(3000, 'v');
    WriteText(file, "[COMMUN]\n"
                    "LINES=Line1\\nLine2\n"
                    "TABS=a\\Tb\n"
                    "DIR=C:\\dir\n"
                    "DOUBLE=a\\\\b\n"
                    "END=abc\\\n"
                    "NUL=NULL\n"
                    "LOWER=null\n"
                    "LONG=" + longValue + "\n");
    struct Case {
        const char* key;
        std::optional<QString> expected;
    };
    // The exact word NULL reads the same as a missing key, while lower-case null is ordinary text.
    const Case cases[] = {
        {"LINES", QStringLiteral("Line1\nLine2")},
        {"TABS", QStringLiteral("a\tb")},
        {"DIR", QStringLiteral("C:\\ir")},
        {"DOUBLE", QStringLiteral("a\\b")},
        {"END", QStringLiteral("abc\\")},
        {"NUL", std::nullopt},
        {"LOWER", QStringLiteral("null")},
        {"MISSING", std::nullopt},
        {"LONG", QString::fromLatin1(longValue)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(ReadWizardIniString(file, QStringLiteral("COMMUN"), QString::fromLatin1(c.key)), c.expected);
    }
    // What the export writes reads back as it was, on one line.
    const QString tricky = QStringLiteral("a\\n\nb\tc\\");
    // The text mixes a backslash followed by n, a real line feed, a tab and a final backslash.
    // Without escaping, the line feed would end the value early.
    WriteText(file, "[COMMUN]\nNAME=" + EscapeForBackslashReading(tricky).toUtf8() + "\nNEXT=1\n");
    EXPECT_EQ(ReadWizardIniString(file, QStringLiteral("COMMUN"), QStringLiteral("NAME")), tricky);
    // The final backslash of the line before must not swallow the line break, or this key would be
    // lost.
    EXPECT_EQ(ReadWizardIniString(file, QStringLiteral("COMMUN"), QStringLiteral("NEXT")), QStringLiteral("1"));
}

// The type is compared exactly, so sfc in lower case is refused like ST or a missing type. A
// refused folder leaves the family at FBD and the mark at 0.
TEST_F(FctWizardTest, AFolderIsAWizardOnlyWithAKnownType)
{
    struct Case {
        QByteArray texts;
        bool usable;
        int family;
        int mark;
    };
    const Case cases[] = {
        {"[COMMUN]\nTYPE=ST\n", false, kWizardFamilyFbd, 0},
        {"[COMMUN]\nTOOLTIP=x\n", false, kWizardFamilyFbd, 0},
        {"[COMMUN]\nTYPE=sfc\n", false, kWizardFamilyFbd, 0},
        {"[COMMUN]\nTYPE=SFC\n", true, kWizardFamilySfc, 0},
        {"[COMMUN]\nTYPE=LOGIC\nOSTRANE=12\n", true, kWizardFamilyLogic, 12},
        {"[COMMUN]\nTYPE=FBD\nOSTRANE=71\n", true, kWizardFamilyFbd, 71},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.texts.toStdString());
        const QString folder = MakeFolder(QStringLiteral("K7WizardT"), c.texts);
        // A new wizard for each case, so a refused folder cannot show the family or mark of the
        // one before.
        CFctWizardMacro wizard(1001);
        EXPECT_EQ(wizard.LoadFromFolder(folder), c.usable);
        EXPECT_EQ(wizard.GetFamily(), c.family);
        EXPECT_EQ(wizard.GetWorkshopMark(), c.mark);
        // A mark above 70 makes a workshop macro: 71 does and 12 does not.
        EXPECT_EQ(wizard.IsWorkshopMacro(), c.mark > 70);
    }

    // Without icon: no picture, still a wizard; names are found whatever their case.
    const QString folder = Root() + QStringLiteral("K7WizardNoIcon");
    WriteText(folder + QStringLiteral("/TEXT_0.INI"),
              "[COMMUN]\nTOOLTIP=Two\\nlines\nTYPE=FBD\n[ADD]\nMACRO_NAME=Adder\nE01=In\nS02=Out\n");
    CFctWizardMacro wizard(1001);
    ASSERT_TRUE(wizard.LoadFromFolder(folder));
    // The missing icon costs only the picture. Texts and names still load.
    EXPECT_TRUE(wizard.GetBitmap().IsNull());
    EXPECT_EQ(wizard.GetTooltip(), QStringLiteral("Two\nlines"));
    QString text;
    EXPECT_TRUE(wizard.GetMacroName(QStringLiteral("ADD"), text));
    EXPECT_EQ(text, QStringLiteral("Adder"));
    // The block's identifier is the section, and the key is E or S with a two-digit number: input
    // 1 is E01, output 2 is S02.
    EXPECT_TRUE(wizard.GetInputName(QStringLiteral("ADD"), 1, text));
    EXPECT_EQ(text, QStringLiteral("In"));
    EXPECT_TRUE(wizard.GetOutputName(QStringLiteral("ADD"), 2, text));
    // S01 is not in the file. The call fails and also empties the text, so the name found just
    // before cannot be taken for this output's.
    EXPECT_FALSE(wizard.GetOutputName(QStringLiteral("ADD"), 1, text));
    EXPECT_TRUE(text.isEmpty());

    const QString withIcon = MakeFolder(QStringLiteral("K7WizardIcon"), Texts("T"));
    // The same wizard is loaded from a second folder and now has the icon that the first one
    // lacked.
    ASSERT_TRUE(wizard.LoadFromFolder(withIcon));
    EXPECT_EQ(wizard.GetBitmap().Width(), 16);
}

// The search runs at each call: data.dat is the answer until a body for language 3 appears, and
// then that one is, without loading the folder again. The path returned keeps the file's real
// spelling, which matters where file names are case-sensitive.
TEST_F(FctWizardTest, TheLanguageBodyIsPreferred)
{
    appState.languageIndex = 3;
    const QString folder = MakeFolder(QStringLiteral("K7WizardL"), "[COMMUN]\nTYPE=FBD\n");
    CFctWizardMacro wizard(1001);
    wizard.LoadFromFolder(folder);
    EXPECT_EQ(wizard.GetBodyFile(), folder + QStringLiteral("/data.dat"));
    WriteText(folder + QStringLiteral("/Data_3.DAT"), "y");
    EXPECT_EQ(wizard.GetBodyFile(), folder + QStringLiteral("/Data_3.DAT"));
}

// A body of two macros of two definitions, each block with its graphic.
class FctWizardBodyTest : public FctWizardTest {
protected:
    // Builds a library folder the way an export would: two definitions, ADD and SUB, one macro of
    // each, both written as one drag body next to the text file.
    QString MakeTwoMacroFolder(const QString& name = QStringLiteral("K7WizardTWO"))
    {
        CFctMacroDef* one = MakeDefinition(1, QStringLiteral("ADD"));
        one->SetMacroName(QStringLiteral("Adder"));
        CFctMacroDef* two = MakeDefinition(2, QStringLiteral("SUB"));
        two->SetMacroName(QStringLiteral("Sub"));
        CFctMacro* first = AddMacro(one, 1);
        CFctMacro* second = AddMacro(two, 2);
        // The graphics must exist before DragBytes runs, because reading a body gives back
        // graphics and not bare blocks.
        GraphicOf(first);
        GraphicOf(second);
        CBaseGestObjet both;
        both.Add(first);
        both.Add(second);
        const QByteArray body = DragBytes(&both);
        // The local collection is emptied before it goes out of scope, so it only lends the two
        // macros to the writing.
        both.RemoveAll();
        return MakeFolder(name, Texts("Two", "TWO"), body);
    }
};

// Counting has to build the blocks and throw them away again. The object count shows that nothing
// is left over, and the two switches show that any suspension during the load has ended.
TEST_F(FctWizardBodyTest, CountingABodyLeavesNothingAlive)
{
    const QString folder = MakeTwoMacroFolder();
    CFctWizardMacro wizard(1001);
    ASSERT_TRUE(wizard.LoadFromFolder(folder));
    // Taken after the folder is loaded, so the wizard's own objects are already part of the number
    // compared against.
    const std::size_t alive = CBaseObjet::GetLiveObjectCount();
    EXPECT_EQ(wizard.CountBlocks(), 2);
    EXPECT_EQ(CBaseObjet::GetLiveObjectCount(), alive);
    EXPECT_TRUE(IsInstanceLimitCheckOn());
    EXPECT_TRUE(IsSlotCountingOn());

    // Of the two macros in the body only the first, ADD, comes back, wrapped in its graphic. The
    // caller owns it.
    CBaseObjet* graphic = wizard.CreateBlock();
    ASSERT_NE(graphic, nullptr);
    EXPECT_EQ(graphic->GetKind(), kKindGfxFonction);
    auto* macro = dynamic_cast<CFctMacro*>(BlockOfGraphic(graphic));
    ASSERT_NE(macro, nullptr);
    ASSERT_NE(macro->GetMacroDef(), nullptr);
    EXPECT_EQ(macro->GetMacroDef()->GetIdentifier(), QStringLiteral("ADD"));
    // Disposing of the graphic must also free the block behind it and the definition read with it,
    // or the count would stay above the starting value.
    DisposeBlockGraphic(graphic);
    EXPECT_EQ(CBaseObjet::GetLiveObjectCount(), alive);
}

// A damaged body of the library gives no block and says which file is
// damaged: the library may hold many macros.
TEST_F(FctWizardBodyTest, BrokenBodiesGiveNoBlockAndNameTheirFile)
{
    const QString folder = MakeTwoMacroFolder();
    const QString body = folder + QStringLiteral("/data.dat");
    QFile full(body);
    ASSERT_TRUE(full.open(QIODevice::ReadOnly));
    // The whole body is kept in memory, since each case below overwrites the file with a damaged
    // form of it.
    const QByteArray bytes = full.readAll();
    full.close();

    struct Case {
        const char* name;
        QByteArray body;
    };
    // The damage reaches a little deeper each time: no bytes at all, the first 28 with nothing
    // behind them, a cut in the middle, and 64 filler bytes where records should start.
    const Case cases[] = {
        {"empty", QByteArray()},
        {"header only", bytes.left(28)},
        {"cut in a record", bytes.left(bytes.size() / 2)},
        {"garbage after the header", bytes.left(28) + QByteArray(64, '\x7f')},
    };
    CFctWizardMacro wizard(1001);
    ASSERT_TRUE(wizard.LoadFromFolder(folder));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The wizard is not reloaded. It reads the body file again at each call and so meets the
        // new contents.
        WriteText(body, c.body);
        messages.messages.clear();
        const std::size_t alive = CBaseObjet::GetLiveObjectCount();
        EXPECT_EQ(wizard.CountBlocks(), 0);
        EXPECT_EQ(wizard.CreateBlock(), nullptr);
        // Whatever was built before the damage was met must be freed as well, which the case cut
        // in a record checks.
        EXPECT_EQ(CBaseObjet::GetLiveObjectCount(), alive);
        // Each of the two loads names the file (after what the reader said
        // of the records it could not take).
        const auto naming = std::count_if(messages.messages.begin(), messages.messages.end(),
                                          [&](const QString& shown) { return shown.contains(body); });
        // CountBlocks and CreateBlock each load the body, so the path appears twice. Messages
        // about single records may come in between and are not counted.
        EXPECT_EQ(naming, 2);
    }
    // A body the system refuses to open is named with the system's reason.
    QFile::remove(body);
    // The messages of the last case are dropped, so the single message expected below can only
    // come from the missing file.
    messages.messages.clear();
    EXPECT_EQ(wizard.CreateBlock(), nullptr);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_TRUE(messages.messages.front().startsWith(body)) << messages.messages.front().toStdString();
}

// The workshop reads its library again and again (at start-up, for each new
// program, when the macro tab shows): it tells of a damaged body once, and
// again once the file has changed; a person who asks for the macro is told
// each time. The listing of a macro just put into the library tells nothing
// and leaves the telling to the library's next reading.
TEST_F(FctWizardBodyTest, TheWorkshopTellsOfADamagedBodyOnceUntilItsFileChanges)
{
    using Reader = CFctWizardMacro::BodyReader;
    const QString folder = MakeTwoMacroFolder();
    const QString body = folder + QStringLiteral("/data.dat");
    QFile full(body);
    ASSERT_TRUE(full.open(QIODevice::ReadOnly));
    const QByteArray bytes = full.readAll();
    full.close();
    CFctWizardMacro wizard(1001);
    ASSERT_TRUE(wizard.LoadFromFolder(folder));
    struct Step {
        const char* name;
        // Without a value the file is left as it is, and the step reads the same bytes as the one
        // before.
        std::optional<QByteArray> write;  // the body written before the read
        Reader reader;
        bool read;
        int told;
    };
    // The steps depend on each other and must keep this order. A library-entry read says nothing
    // and does not count as told, so the first workshop read still speaks. A person is told again
    // without resetting the workshop's memory. The last step writes the same bytes as the first,
    // yet is told again, because the file had been whole in between.
    const Step steps[] = {
        {"a new library entry listed", bytes.left(bytes.size() / 2), Reader::kLibraryEntry, false, 0},
        {"the first read of a damaged body", std::nullopt, Reader::kWorkshop, false, 1},
        {"the workshop reads it again", std::nullopt, Reader::kWorkshop, false, 0},
        {"a person asks for it", std::nullopt, Reader::kPerson, false, 1},
        {"the workshop after the person", std::nullopt, Reader::kWorkshop, false, 0},
        {"listed once told", std::nullopt, Reader::kLibraryEntry, false, 0},
        {"damaged otherwise", bytes.left(28), Reader::kWorkshop, false, 1},
        {"whole again", bytes, Reader::kWorkshop, true, 0},
        {"damaged as the first time", bytes.left(bytes.size() / 2), Reader::kWorkshop, false, 1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        if (step.write)
            WriteText(body, *step.write);
        messages.messages.clear();
        // The body takes over the graphics that LoadMacroData returns, if there are any, and
        // Dispose frees them at the end of each step.
        CFctWizardBody read;
        read.Take(wizard.LoadMacroData(step.reader));
        EXPECT_EQ(!read.Graphics().empty(), step.read);
        read.Dispose();
        const auto naming = std::count_if(messages.messages.begin(), messages.messages.end(),
                                          [&](const QString& shown) { return shown.contains(body); });
        EXPECT_EQ(naming, step.told);
    }
}

// The data passes through several singletons: LoadWizard puts the folder into the catalogue,
// SyncWizards brings the wizards into the palette, FillMacroTab fills the bar's macro tab from it,
// and BuildFromWizards lists the macros found there.
TEST_F(FctWizardBodyTest, TheMacroListIsBuiltFromTheMacroTab)
{
    const QString folder = MakeTwoMacroFolder();
    const std::uint16_t id = CFctGestWizard::Instance().LoadWizard(folder);
    // The catalogue is empty at first, so the first folder gets the first number.
    ASSERT_EQ(id, kFirstWizardId);
    CDevBarreFonctions& bar = GetDevBarreFonctions();
    // The bar is shared by the whole process. Tabs left from elsewhere would add to the list, so
    // it is cleared here and again at the end.
    bar.DeleteAllOnglets();
    auto tab = std::make_unique<CDevBarreFonctionsOnglet>();
    tab->id = 7;
    tab->type = CDevBarreFonctionsOnglet::kMacros;
    bar.AddOnglet(std::move(tab));
    CFctGestModele& palette = CFctGestModele::Instance();
    palette.SyncWizards();
    SetDevWizardCatalogue(&palette);
    bar.FillMacroTab();

    CFctMacroList& list = CFctMacroList::Instance();
    list.BuildFromWizards();
    ASSERT_EQ(list.GetCount(), 2);
    // GetFirst and GetNext share one position inside the list, so two walks cannot be mixed. The
    // end is a null pointer.
    CFctMacroDescription* first = list.GetFirst();
    CFctMacroDescription* second = list.GetNext();
    EXPECT_EQ(list.GetNext(), nullptr);
    EXPECT_EQ(first->identifier, QStringLiteral("ADD"));
    EXPECT_EQ(first->name, QStringLiteral("Adder"));
    EXPECT_EQ(second->identifier, QStringLiteral("SUB"));
    for (CFctMacroDescription* d : {first, second}) {
        EXPECT_EQ(d->key, id);
        // Each description carries the block count of its whole wizard, hence 2 for both, and both
        // have the same key.
        EXPECT_EQ(d->blockCount, 2);
    }
    auto* wizard = CFctGestWizard::Instance().FindById(id);
    EXPECT_EQ(wizard->GetBlockCount(), 2);
    // Each macro's three inner blocks are of types 31, 31 and 30: the wizard
    // lists each type once, however often the list is rebuilt or the
    // wizard's types listed again.
    EXPECT_EQ(wizard->GetTypes(), (std::vector<std::uint16_t>{31, 30}));
    // A rebuild replaces the descriptions, so their number stays at 2 instead of doubling.
    list.BuildFromWizards();
    list.ListWizardTypes(id);
    EXPECT_EQ(wizard->GetTypes(), (std::vector<std::uint16_t>{31, 30}));
    EXPECT_EQ(list.GetCount(), 2);

    EXPECT_EQ(list.FindKeyByName(QStringLiteral("ADD")), id);
    // The lookup is case-sensitive and answers 0 when nothing matches, so 0 cannot serve as a key.
    EXPECT_EQ(list.FindKeyByName(QStringLiteral("add")), 0);
    EXPECT_EQ(list.FindKeyByName(QStringLiteral("NONE")), 0);
    // An identifier that differs from ADD only in case is a separate entry. It is found under its
    // own key and can be removed alone.
    list.Add(1002, QStringLiteral("add"), QStringLiteral("lower"));
    EXPECT_EQ(list.FindKeyByName(QStringLiteral("add")), 1002);
    EXPECT_EQ(list.GetName(1002), QStringLiteral("add"));
    list.Remove(1002);
    EXPECT_FALSE(list.HasName(QStringLiteral("add")));
    EXPECT_TRUE(list.GetName(1002).isEmpty());
    bar.DeleteAllOnglets();
}

// --- Catalogue -----------------------------------------------------------------

TEST_F(FctWizardTest, TheCatalogueReadsWizardFoldersInTitleOrder)
{
    // The folders are made out of title order and with the prefix in different cases. All three
    // must be found.
    MakeFolder(QStringLiteral("K7Wizardb"), Texts("b", "IDB"));
    MakeFolder(QStringLiteral("k7wizardA"), Texts("A", "IDA"));
    MakeFolder(QStringLiteral("K7WIZARDc"), Texts("c", "IDC"));
    MakeFolder(QStringLiteral("Other"), Texts("z", "IDZ"));
    // A plain file with the right prefix is passed over silently, as is a folder without the
    // prefix.
    WriteText(Root() + QStringLiteral("K7WizardFile"), "not a folder");
    const QString noTexts = MakeFolder(QStringLiteral("K7WizardNoText"), Texts("x"));
    QFile::remove(noTexts + QStringLiteral("/text_0.ini"));
    // The only body in this folder is for language 2, so it counts as incomplete for the language
    // in use now.
    const QString noBody = MakeFolder(QStringLiteral("K7WizardNoBody"), Texts("y"), {}, {});
    WriteText(noBody + QStringLiteral("/data_2.dat"), "body of language 2");

    CFctGestWizard& catalogue = CFctGestWizard::Instance();
    catalogue.LoadAll();
    std::vector<QString> titles;
    for (CBaseObjet* element : catalogue.Elements()) {
        QString title;
        static_cast<CFctWizardMacro*>(element)->GetTitle(title);
        titles.push_back(title);
    }
    EXPECT_EQ(titles, (std::vector<QString>{"A", "b", "c"}));
    // Folders are read in name order, so NoBody is reported before NoText. Each names the file it
    // lacks, and the three complete folders add no message.
    EXPECT_EQ(messages.messages,
              (std::vector<QString>{
                  QStringLiteral("Le fichier %1/data.dat n'existe pas.").arg(noBody),
                  QStringLiteral("Le fichier %1/text_0.ini n'existe pas.").arg(noTexts),
              }));

    // The timer wizard stays where it is appended; later wizards still sort.
    CFctGestModele::Instance().GetOrCreateWizard(kTimerWizardId, 0);
    MakeFolder(QStringLiteral("K7WizardB2"), Texts("B2", "IDB2"));
    // B2 lands between b and c, which shows that sorting ignores case: by character codes it would
    // come before b.
    const std::uint16_t id = catalogue.LoadWizard(Root() + QStringLiteral("K7WizardB2"));
    std::vector<std::uint16_t> order;
    for (CBaseObjet* element : catalogue.Elements())
        order.push_back(static_cast<CFctBaseWizard*>(element)->GetWizardId());
    // The order is now A, b, B2, c and the timer wizard, so the late folder is at index 2 and the
    // timer wizard still last.
    ASSERT_EQ(order.size(), 5u);
    EXPECT_EQ(order[2], id);
    EXPECT_EQ(order[4], kTimerWizardId);

    // FindByName compares identifiers without regard to case, so idb finds IDB. The timer wizard's
    // title is not a name it can be found by.
    EXPECT_EQ(catalogue.FindByName(QStringLiteral("idb")), catalogue.FindById(order[1]));
    EXPECT_EQ(catalogue.FindByName(QStringLiteral("Temporisateurs")), nullptr);
    EXPECT_EQ(catalogue.Contains(QStringLiteral("IDC")), 1);
    EXPECT_EQ(catalogue.Contains(QStringLiteral("IDZ")), 0);

    // With language 2 the folder with data_2.dat is complete.
    appState.languageIndex = 2;
    WriteText(noBody + QStringLiteral("/text_2.ini"), Texts("y", "IDY"));
    EXPECT_NE(catalogue.LoadWizard(noBody), 0);
}

// A damaged library folder is one box, whatever it lacks; read while the
// reports are held (the start-up, before its window shows), its box waits
// and shows once, and the folders read later show theirs at once.
TEST_F(FctWizardTest, ADamagedFolderIsToldInOneBoxAndAHeldBoxShowsOnce)
{
    // The folder loses its picture, body and texts, so every kind of missing file is in play at
    // once.
    const QString damaged = MakeFolder(QStringLiteral("K7WizardBad"), Texts("bad", "BAD"), {}, {});
    QFile::remove(damaged + QStringLiteral("/icone.bmp"));
    QFile::remove(damaged + QStringLiteral("/text_0.ini"));
    // One message with a line for each missing file, in the fixed order picture, body, texts.
    const QString lacking = QStringLiteral("Le fichier %1/icone.bmp n'existe pas.\n"
                                           "Le fichier %1/data.dat n'existe pas.\n"
                                           "Le fichier %1/text_0.ini n'existe pas.")
                                .arg(damaged);
    CFctGestWizard& catalogue = CFctGestWizard::Instance();
    EXPECT_EQ(catalogue.LoadWizard(damaged), 0);
    EXPECT_EQ(messages.messages, (std::vector<QString>{lacking}));

    messages.messages.clear();
    // While reports are held, reading the library twice meets the same damage twice, but the box
    // is kept only once.
    catalogue.HoldReports();
    catalogue.LoadAll();
    catalogue.LoadAll();
    EXPECT_TRUE(messages.messages.empty()) << "held until the window shows";
    catalogue.ShowHeldReports();
    EXPECT_EQ(messages.messages, (std::vector<QString>{lacking}));
    // The first showing emptied what was held, so a second one has nothing to show.
    catalogue.ShowHeldReports();
    EXPECT_EQ(messages.messages.size(), 1u);
    // Showing the held boxes also ended the hold, so this load reports at once.
    EXPECT_EQ(catalogue.LoadWizard(damaged), 0);
    EXPECT_EQ(messages.messages.size(), 2u) << "no longer held";
}

// Numbers are reused from the lowest free one, so 1001 and 1003 leave 1002. The answer 0 means
// that none is left.
TEST_F(FctWizardTest, WizardNumbersFillTheFirstGap)
{
    CFctGestWizard& catalogue = CFctGestWizard::Instance();
    std::vector<std::unique_ptr<CFctWizardMacro>> wizards;
    for (std::uint16_t id : {1001, 1003}) {
        wizards.push_back(std::make_unique<CFctWizardMacro>(id));
        catalogue.Add(wizards.back().get());
    }
    EXPECT_EQ(catalogue.NextFreeId(), 1002);
    // The catalogue keeps plain pointers to wizards owned by the vector, so it is emptied before
    // they are destroyed. The same is done after the full range below.
    catalogue.RemoveAll();
    wizards.clear();

    // Fills every number of the range, 3000 in all, which is also the count expected after the
    // refused load.
    for (int id = kFirstWizardId; id <= kLastWizardId; ++id) {
        wizards.push_back(std::make_unique<CFctWizardMacro>(static_cast<std::uint16_t>(id)));
        catalogue.Add(wizards.back().get());
    }
    EXPECT_EQ(catalogue.NextFreeId(), 0);
    const QString folder = MakeFolder(QStringLiteral("K7WizardFull"), Texts("full"));
    // The folder itself is complete. Only the lack of a number stops it, and the message says so.
    EXPECT_EQ(catalogue.LoadWizard(folder), 0);
    EXPECT_EQ(catalogue.GetCount(), 3000);
    EXPECT_EQ(messages.messages, (std::vector<QString>{QStringLiteral("Le nombre maximum de wizard a été atteint")}));
    catalogue.RemoveAll();

    // There is room again, so the refusal now comes from the unknown type and carries its own
    // message.
    WriteText(folder + QStringLiteral("/text_0.ini"), "[COMMUN]\nTYPE=ST\n");
    messages.messages.clear();
    EXPECT_EQ(catalogue.LoadWizard(folder), 0);
    EXPECT_EQ(messages.messages, (std::vector<QString>{QStringLiteral("Erreur à l'initialisation du wizard")}));
    EXPECT_EQ(catalogue.GetCount(), 0);
}

// --- Folder helpers ------------------------------------------------------------

TEST_F(FctWizardTest, MacroFoldersAndSheetsAreNamedFromValidIdentifiers)
{
    EXPECT_EQ(GetWizardFolder(QStringLiteral("ABC")), Root() + QStringLiteral("K7WizardABC"));
    // Line breaks are removed from an identifier before it is used, so AB and C on two lines name
    // the macro ABC.
    EXPECT_EQ(GetDocPdfPath(QStringLiteral("AB\r\nC")), Root() + QStringLiteral("K7WizardABC/ABC.pdf"));
    // The optional second identifier picks the folder and the first one the file. A renamed macro
    // can so have its new sheet name in its old folder.
    EXPECT_EQ(GetDocPdfPath(QStringLiteral("NEW"), QStringLiteral("OLD")), Root() + QStringLiteral("K7WizardOLD/NEW.pdf"));
    // Refused are empty names, dots, path separators, a colon, & and *, a tab, and 11 characters.
    // A refused identifier gives an empty path, so no path is ever built from it.
    for (const char* bad : {"", "\r\n", "..", "a/b", "a\\b", "A:B", "a.b", "a&b", "a*", "12345678901", "a\tb"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(IsValidMacroIdentifier(QString::fromLatin1(bad)));
        EXPECT_TRUE(GetWizardFolder(QString::fromLatin1(bad)).isEmpty());
        EXPECT_TRUE(GetDocPdfPath(QString::fromLatin1(bad)).isEmpty());
        // Adding a letter tells a name that is empty once its line breaks are gone, which becomes
        // the valid x, from one with a bad character or too great a length, which stays invalid.
        if (IsValidMacroIdentifier(StripLineBreaks(QString::fromLatin1(bad)) + u'x'))
            continue;  // an empty folder identifier names the identifier's own folder
        EXPECT_TRUE(GetDocPdfPath(QStringLiteral("OK"), QString::fromLatin1(bad)).isEmpty());
    }
    // Ten characters are the longest name allowed, one less than the refused one above.
    EXPECT_TRUE(IsValidMacroIdentifier(QStringLiteral("1234567890")));
}

TEST_F(FctWizardTest, SheetsAreOpenedAndChosenThroughTheHost)
{
    // The folder exists but holds no sheet, so opening fails on the missing file. The message
    // names it and the host is not asked to open anything.
    QDir().mkpath(GetWizardFolder(QStringLiteral("ABC")));
    EXPECT_FALSE(HasDocPdf(QStringLiteral("ABC")));
    EXPECT_FALSE(OpenDocPdf(QStringLiteral("ABC")));
    EXPECT_TRUE(library.opened.empty());
    EXPECT_EQ(messages.messages, (std::vector<QString>{QStringLiteral("Erreur lors de l'accès au fichier : ") +
                                                       GetDocPdfPath(QStringLiteral("ABC"))}));

    const QString sheet = GetDocPdfPath(QStringLiteral("ABC"));
    // The check creates the file when it is missing, and leaves it empty. From then on the macro
    // counts as having a sheet, even one of zero bytes.
    EXPECT_TRUE(CanAppendFile(sheet));
    EXPECT_TRUE(QFileInfo(sheet).isFile());
    EXPECT_EQ(QFileInfo(sheet).size(), 0);
    EXPECT_TRUE(HasDocPdf(QStringLiteral("ABC")));
    EXPECT_TRUE(OpenDocPdf(QStringLiteral("ABC")));
    EXPECT_EQ(library.opened, (std::vector<QString>{sheet}));
    // Only the file is created, not its folder, so a path in a missing folder fails.
    EXPECT_FALSE(CanAppendFile(Root() + QStringLiteral("missing/file.pdf")));

    QString folder;
    library.chosen = QStringLiteral("/home/u/docs/sheet.pdf");
    // The folder argument goes both ways: it is where the dialog starts and it receives the folder
    // of the chosen file.
    EXPECT_EQ(ChooseDocPdf(folder), library.chosen);
    EXPECT_EQ(folder, QStringLiteral("/home/u/docs"));
    ASSERT_EQ(library.asked.size(), 1u);
    // The last of the five strings is the starting folder, still empty on this first call.
    EXPECT_EQ(library.asked[0], (QStringList{"Associer un fichier", "Fichier Adobe pdf (.pdf)", "*.pdf", "pdf", ""}));
    // An empty choice stands for a cancelled dialog. The result is empty and the remembered folder
    // is kept for the next one.
    library.chosen.clear();
    EXPECT_TRUE(ChooseDocPdf(folder).isEmpty());
    EXPECT_EQ(folder, QStringLiteral("/home/u/docs"));
    EXPECT_EQ(library.asked[1][4], QStringLiteral("/home/u/docs"));
}

// The last argument of CopyFileReplace asks for a move: the source is then removed, but only after
// the copy has succeeded.
TEST_F(FctWizardTest, CopyingReplacesAndAFailedMoveKeepsTheSource)
{
    const QString source = Root() + QStringLiteral("source.pdf");
    const QString destination = Root() + QStringLiteral("destination.pdf");
    WriteText(source, "new");
    WriteText(destination, "old content");
    EXPECT_TRUE(CopyFileReplace(source, destination, false));
    QFile copied(destination);
    ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
    // The old content was longer, so a copy written over it without cutting the file would leave
    // its tail behind.
    EXPECT_EQ(copied.readAll(), "new");
    EXPECT_TRUE(QFileInfo::exists(source));

    // The target folder does not exist, so the copy fails. Removing the source at this point would
    // lose the only file.
    EXPECT_FALSE(CopyFileReplace(source, Root() + QStringLiteral("no/such/folder.pdf"), true));
    EXPECT_TRUE(QFileInfo::exists(source));
    EXPECT_TRUE(CopyFileReplace(source, destination, true));
    EXPECT_FALSE(QFileInfo::exists(source));
    EXPECT_TRUE(DeleteFileIfAny(destination));
    // Deleting a file that is already gone answers false, so the result tells whether something
    // was removed.
    EXPECT_FALSE(DeleteFileIfAny(destination));
}

// Deletion is recursive, so the path must be a real folder with the K7Wizard prefix that lies
// directly in the library. Each refused path breaks one of these conditions.
TEST_F(FctWizardTest, OnlyMacroFoldersOfTheLibraryAreDeleted)
{
    const QString outside = scratch.filePath(QStringLiteral("K7WizardOUT"));
    QDir().mkpath(outside);
    QDir().mkpath(Root() + QStringLiteral("K7WizardIN/sub"));
    QDir().mkpath(Root() + QStringLiteral("Other"));
    // The link has a valid name and place, but leads out of the library.
    QFile::link(outside, Root() + QStringLiteral("K7WizardLNK"));
    QDir().mkpath(Root() + QStringLiteral("K7WizardIN/sub/K7WizardDEEP"));

    EXPECT_FALSE(RemoveWizardFolder(outside));
    EXPECT_FALSE(RemoveWizardFolder(Root() + QStringLiteral("Other")));
    EXPECT_FALSE(RemoveWizardFolder(Root() + QStringLiteral("K7WizardLNK")));
    // The name fits, but the folder lies two levels down inside another macro's folder.
    EXPECT_FALSE(RemoveWizardFolder(Root() + QStringLiteral("K7WizardIN/sub/K7WizardDEEP")));
    // The path begins with a valid macro folder, yet its .. leads to Other, so comparing only the
    // start of the path would not be enough.
    EXPECT_FALSE(RemoveWizardFolder(Root() + QStringLiteral("K7WizardIN/../Other")));
    EXPECT_FALSE(RemoveWizardFolder(Root()));
    // A refusal must also leave the folders untouched, not just answer false. This one is the
    // target of the link as well.
    EXPECT_TRUE(QFileInfo(outside).isDir());
    EXPECT_TRUE(QFileInfo(Root() + QStringLiteral("Other")).isDir());
    // The accepted folder still holds subfolders, and all of them go with it.
    EXPECT_TRUE(RemoveWizardFolder(Root() + QStringLiteral("K7WizardIN")));
    EXPECT_FALSE(QFileInfo::exists(Root() + QStringLiteral("K7WizardIN")));
}

}  // namespace
