// Plug-in blocks over a library bridge answered from fields: definitions,
// pictures, keys, records, summaries, dialogs and checks.
#include "FctMetierTestSupport.h"
#include "FctStreamTestSupport.h"
#include "FctTestSupport.h"

#include "base/BaseLoader.h"
#include "fct/FctGestFonction.h"
#include "fct/FctInconnue.h"
#include "fct/FctMetier.h"

#include <memory>

namespace fct_metier_test {

// Shared by the fake library, the model and the plug-in manager, which must agree on it for a
// block to be made. The tests use 0x9002 as a type that has no model.
constexpr std::uint16_t kPluginType = 0x9001;

class FakePluginManager : public IFctPluginManager {
public:
    // The pointer is given out as void* from an IFctDllMetier*, so the receiver has to cast it
    // back to that same type. With no library set, no type is claimed.
    void* FindByType(std::uint16_t type) override { return library && library->GetType() == type ? library : nullptr; }
    IFctDllMetier* library = nullptr;
};

class FctMetierTest : public FctTest {
protected:
    void SetUp() override
    {
        FctTest::SetUp();
        // The order of the parameters fixes their indexes, from 0. The defaults are used by the
        // summary tests: 3 is the channel, and 65 and 66 are the character codes of A and B.
        models.Provide(kPluginType, TestModel("CAM_BLOC_S", kPluginType)
                                        .Input("I1L_COMMANDE")
                                        .Input("I2U_RAZ")
                                        .Output("O1R_SORTIE_CAME")
                                        .Ps("O2R_POSITION")
                                        .Param("P1_NUMERO_VOIE", kKindWord, 3)
                                        .Param("P2_MODE", kKindWord, 1)
                                        .Param("P3_A", kKindWord, 65)
                                        .Param("P4_B", kKindWord, 66));
        ActivateDocument();
    }
    void TearDown() override
    {
        SetFctModelListLookup(nullptr);
        FctTest::TearDown();
    }

    std::unique_ptr<CFctMetier> MakeBlock()
    {
        // The checks below are EXPECT and not ASSERT because a function that returns a value can't
        // use the fatal form.
        std::unique_ptr<CFctMetier> block(CreateMetierFonction(kPluginType, &library));
        EXPECT_EQ(block->LoadModel(), 1);
        EXPECT_TRUE(block->TryCreateInstance());
        return block;
    }

    // Blocks receive its address, so tests can change its fields after making a block and see the
    // next call answer differently.
    FakeDllMetier library{kPluginType};
};

}  // namespace
using namespace fct_metier_test;

// --- Definitions, model, pictures ---------------------------------------------

TEST_F(FctMetierTest, BlocksOfATypeShareThePaletteDefinitionWhichIsFreedOnce)
{
    // Made while no lookup is installed, so this block owns its definition. GetModel gives the
    // model here without an explicit LoadModel.
    std::unique_ptr<CFctMetier> palette(CreateMetierFonction(kPluginType, &library));
    ASSERT_NE(palette->GetModel(), nullptr);
    SetFctModelListLookup([&](std::uint16_t type) -> CFctBase* { return type == kPluginType ? palette.get() : nullptr; });

    auto first = MakeBlock();
    auto second = MakeBlock();
    EXPECT_EQ(first->GetDefinition(), palette->GetDefinition());
    EXPECT_EQ(second->GetDefinition(), palette->GetDefinition());
    // A program block does not own what it shares.
    second->FreeModel();
    // Had the second block freed the shared model, the first block and the palette would have lost
    // it too.
    EXPECT_EQ(first->GetModel(), palette->GetModel());

    std::unique_ptr<CFctMetierExt> extension(CreateMetierBlock(kPluginType, &library));
    // An extension block gets a definition of its own even though the lookup offers the palette's.
    EXPECT_NE(extension->GetDefinition(), palette->GetDefinition());
    EXPECT_NE(extension->GetModel(), nullptr);
    EXPECT_EQ(extension->GetKind(), 0x2000000Du);
    EXPECT_EQ(first->GetKind(), 0x20000004u);

    // Sharers are released before the owner frees the model, the order that callers of FreeModel
    // on a palette block have to keep.
    first.reset();
    extension.reset();
    palette->FreeModel();
    EXPECT_EQ(palette->GetModel(), nullptr);
}

TEST_F(FctMetierTest, ModelPicturesAndFamilyComeFromTheLibrary)
{
    auto block = MakeBlock();
    EXPECT_EQ(block->GetType(), kPluginType);
    EXPECT_EQ(block->GetInputCount(), 2);
    EXPECT_EQ(block->GetOutputCount(), 1);
    EXPECT_EQ(block->GetPsCount(), 1);
    EXPECT_EQ(block->GetParamCount(), 4);
    EXPECT_EQ(block->GetName(), QStringLiteral("CAM_BLOC_S"));
    EXPECT_EQ(block->GetIconBitmap(), library.extra);
    EXPECT_EQ(block->GetPicture(3), library.set0[3]);
    EXPECT_EQ(block->GetActivePicture(3), library.set1[3]);
    // The fake gives odd indexes a second picture of their own, while even indexes repeat the
    // first set's handle. An active picture equal to the normal one counts as none, so 3 has one
    // and 2 has not.
    EXPECT_TRUE(block->HasActivePicture(3));
    EXPECT_FALSE(block->HasActivePicture(2));
    // Valid indexes are 0 to 15. The fake indexes its arrays without a bounds check, so the block
    // has to answer 16 itself.
    EXPECT_TRUE(block->GetPicture(16).IsNull());
    EXPECT_EQ(block->GetPictureCount(), 16);
    EXPECT_EQ(block->GetFamily(), kFamilyPlugin);
    // The family is fixed for plug-in blocks, and setting another one has no effect.
    block->SetFamily(kFamilyStandard);
    EXPECT_EQ(block->GetFamily(), kFamilyPlugin);

    QString label;
    block->GetOutputLabel(0, label);
    // The label is the pin name without its prefix up to the first underscore, with the other
    // underscores turned into spaces: O1R_SORTIE_CAME becomes SORTIE CAME.
    EXPECT_EQ(label, QStringLiteral("SORTIE CAME"));
    block->GetPsLabel(0, label);
    EXPECT_EQ(label, QStringLiteral("POSITION"));
}

TEST_F(FctMetierTest, ARefusedModelStillGivesABlockWithoutPins)
{
    // No model was provided for this type. Creation still succeeds and the type comes from the
    // library, while the pin count stays 0.
    FakeDllMetier unknown(0x9002);
    std::unique_ptr<CFctMetier> block(CreateMetierFonction(0x9002, &unknown));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->LoadModel(), 0);
    EXPECT_EQ(block->GetInputCount(), 0);
    EXPECT_EQ(block->GetType(), 0x9002);
}

TEST_F(FctMetierTest, DescriptorWordThreeAsksForConfigurationAtPlacement)
{
    // Only the low three bits count: 8 & 7 is 0 and asks for nothing, while 1 and 4 each leave a
    // bit set.
    for (std::uint32_t word : {0u, 8u, 1u, 4u}) {
        library.descriptor.words[3] = word;
        auto block = MakeBlock();
        EXPECT_EQ(block->WantsConfigureAtPlacement(), (word & 7) != 0) << word;
    }
    library.descriptorReadable = false;
    // The fake fills in the descriptor even when it reports failure, so this 7 shows that the
    // block goes by the return value and not by the words.
    library.descriptor.words[3] = 7;
    EXPECT_FALSE(MakeBlock()->WantsConfigureAtPlacement());
}

// --- Records and keys ------------------------------------------------------

TEST_F(FctMetierTest, RecordCarriesFamilyAndKeyByVersionAndStreamName)
{
    // Set before the key is assigned, since a library without variables gives no keys.
    library.hasVariables = true;
    auto block = MakeBlock();
    EXPECT_EQ(block->AssignInstanceKey(false), 1u);
    const QByteArray bytes = WriteStream(Medium::kFile, [&](CBaseBuffer& stream) { block->Serialize(stream); });
    ASSERT_GE(bytes.size(), 8);
    // In a file the plug-in part closes the record: four bytes of family, 0x1002, then four bytes
    // of key.
    const auto tail = bytes.right(8);
    EXPECT_EQ(tail, Bytes().U32(0x1002).U32(1).Get());

    // The stored key 7 survives only in family 4 from version 54 on, and only when the stream
    // isn't the macro data file. Versions 53 and 54 pin the boundary, and the upper-case name here
    // with the lower-case one further down shows that case doesn't matter.
    struct Case {
        std::uint8_t family;
        std::uint8_t version;
        const char* name;
        std::uint32_t key;
    } cases[] = {{4, 71, "", 7}, {4, 54, "/p/prog.pk7", 7}, {4, 53, "", 0}, {1, 71, "", 0},
                 {4, 71, "/lib/macro/DATA.DAT", 0}};
    for (const Case& c : cases) {
        auto copy = MakeBlock();
        ReadStream(Bytes().U32(0x1002).U32(7).Get(), {Medium::kFile, c.family, c.version}, [&](CBaseBuffer& stream) {
            // The name takes part in the decision to keep the key, so it is set before the record
            // is read.
            stream.SetName(QString::fromLatin1(c.name));
            copy->SerializeSpecific(stream);
        });
        EXPECT_EQ(copy->GetVariablesKey(), c.key) << int(c.version) << c.name;
    }
    // The whole record reads back with its key.
    auto copy = MakeBlock();
    ReadStream(bytes, {Medium::kFile}, [&](CBaseBuffer& stream) {
        // The written record starts with a header that Serialize doesn't read back, so the stream
        // is moved past it first.
        SkipBlockHeader(stream);
        copy->Serialize(stream);
    });
    EXPECT_EQ(copy->GetVariablesKey(), 1u);
    // A key cleared by the data file is given anew at the next dialog.
    auto fromPackage = MakeBlock();
    ReadStream(Bytes().U32(0x1002).U32(7).Get(), {Medium::kFile}, [&](CBaseBuffer& stream) {
        stream.SetName(QStringLiteral("/lib/macro/data.dat"));
        fromPackage->SerializeSpecific(stream);
    });
    // Word 1 set to 1 selects the library's own page, the dialog route that writes the variables.
    library.descriptor.words[1] = 1;
    fromPackage->ShowParamDialog(0);
    // Key 1 went to the first block of this document, so the counter moves on to 2.
    EXPECT_EQ(fromPackage->GetVariablesKey(), 2u);
    // The front entry is checked because the variables must be written under the new key before
    // anything else is asked of them.
    EXPECT_EQ(library.calls.front(), "write 2");

    // Memory streams carry the subscribers after the key.
    RecordingSubscriber graphic(kKindGfxFonction);
    SubscribeAbonne(block.get(), &graphic);
    const QByteArray memory = WriteStream(Medium::kMemory, [&](CBaseBuffer& stream) { block->Serialize(stream); });
    EXPECT_GT(memory.size(), bytes.size() - 2);
    // Searched for anywhere in the record, because the subscribers that follow mean the key is no
    // longer at the end.
    EXPECT_TRUE(memory.contains(Bytes().U32(0x1002).U32(1).Get()));
    // The subscriber is a local declared after the block and is destroyed before it, so it has to
    // be detached while both exist.
    UnsubscribeAllAbonnes(block.get());
}

TEST_F(FctMetierTest, KeysComeOnlyWithAVariableTable)
{
    auto without = MakeBlock();
    // Even a forced assignment gives 0 when the library has no variable table.
    EXPECT_EQ(without->AssignInstanceKey(true), 0u);
    library.descriptor.words[1] = 1;
    // Words 1 and 4 open the dialog route that would write and read variables, so the empty call
    // list below is due to the missing table alone.
    library.descriptor.words[4] = 1;
    without->ShowParamDialog(0);
    EXPECT_TRUE(library.calls.empty());
    EXPECT_EQ(document.pluginInstanceCounter, 0u);

    library.hasVariables = true;
    auto with = MakeBlock();
    // Cleared first so that the check after the assignment can show that assigning a key turns the
    // flag on.
    with->SetConfigureAtPlacement(false);
    EXPECT_EQ(with->AssignInstanceKey(false), 1u);
    EXPECT_TRUE(with->IsConfigureAtPlacement());
    // Without force an existing key is kept; with force a new one is drawn. The three calls give
    // 1, 1 and 2.
    EXPECT_EQ(with->AssignInstanceKey(false), 1u);
    EXPECT_EQ(with->AssignInstanceKey(true), 2u);

    // Read back only on OK with word 4; the configure flag always cleared.
    host.script.answer = 0;
    with->ShowParamDialog(0);
    // The variables are written before the dialog runs, so Cancel still leaves one write, but no
    // read.
    EXPECT_EQ(library.calls, (std::vector<std::string>{"write 2"}));
    EXPECT_FALSE(with->IsConfigureAtPlacement());
    host.script.answer = 1;
    with->ShowParamDialog(0);
    EXPECT_EQ(library.calls.back(), "read 2");
    library.calls.clear();
    // With word 4 at 0, OK no longer reads the variables back, and the write stands alone.
    library.descriptor.words[4] = 0;
    with->ShowParamDialog(0);
    EXPECT_EQ(library.calls, (std::vector<std::string>{"write 2"}));

    // Unreadable descriptor: no dialog at all.
    library.calls.clear();
    library.descriptorReadable = false;
    // Remembered because earlier dialogs have already raised the count; only the difference
    // matters.
    const int runs = host.script.runs;
    with->ShowParamDialog(0);
    EXPECT_EQ(host.script.runs, runs);
    EXPECT_TRUE(library.calls.empty());
}

// --- Summaries -------------------------------------------------------------

TEST_F(FctMetierTest, OwnPrintTextOrDetailsNotice)
{
    auto block = MakeBlock();
    // Word 1 set to 1 makes the library's print text the source, in place of the parameter
    // description.
    library.descriptor.words[1] = 1;
    const std::u16string wide = u"Came : 3 positions";
    // Assigned without a terminator, and the fake copies just these units. The block's own buffer
    // must therefore already be zero behind them for the text to end correctly.
    library.printText.assign(wide.begin(), wide.end());
    EXPECT_EQ(block->GetParamSummary(), QStringLiteral("Came : 3 positions"));

    // 8-bit text: the first unit holds two bytes.
    const char narrow[] = "Vitesse \xe9lev\xe9" "e";
    library.printText.assign(kMetierPrintTextSize, 0);
    // The copy includes the closing zero byte. The first 16-bit unit then holds both V and i,
    // 0x6956 on a little-endian machine, which is how 8-bit text differs from wide text.
    std::memcpy(library.printText.data(), narrow, sizeof narrow);
    EXPECT_EQ(block->GetParamSummary(), QString::fromUtf8("Vitesse élevée"));

    // Word 2 marks the text as long: the summary shrinks to a notice, while the details still give
    // the full text.
    library.descriptor.words[2] = 1;
    EXPECT_EQ(block->GetParamSummary(), QStringLiteral("Voir détails plus loin"));
    EXPECT_EQ(block->GetDetailsText(), QString::fromUtf8("Vitesse élevée"));
    RecordingSurface dc;
    // The details are measured by the library, whose fake answers this rectangle whatever it is
    // asked.
    EXPECT_EQ(block->MeasureDetails(dc, {0, 0, 0, 0}), (k52::platform::SurfaceRect{0, 0, 77, 33}));
    // The summary is measured as the notice and not as the library's text: 22 characters of 6
    // units plus 1, from left edge 10, end at 143.
    EXPECT_EQ(block->MeasureParamSummary(dc, {10, 10, 0, 0}).right, 10 + 22 * 6 + 1);
    block->DrawDetails(dc, {0, 0, 77, 33});
    ASSERT_EQ(dc.texts.size(), 1u);
    EXPECT_EQ(dc.texts[0].text, QStringLiteral("printed"));

    // An empty print text counts as having no parameters, even with word 1 set.
    library.printText.assign(kMetierPrintTextSize, 0);
    EXPECT_EQ(block->GetDetailsText(), QStringLiteral("Pas de paramètres"));
}

TEST_F(FctMetierTest, DescribedParametersGiveOneLinePerEntry)
{
    auto block = MakeBlock();
    // Index 1 is the description's parameter 2, since the description counts from 1 and the block
    // from 0.
    block->SetParamValue(1, 2);
    // Traced through the defaults: characters from parameter 3, two of them, are indexes 2 and 3,
    // so 65 and 66 give A and B. Value parameter 1 is index 0 and gives 3. The choice finds 2 and
    // shows its second option. Lines come out as characters, values, then choices, whatever the
    // order of building.
    library.infos = MetierInfosBuilder()
                        .Counts(1, 1, 1)
                        .Characters(0, "Code", 3, 0, 2)
                        .Value(0, "Voie", 1, 0)
                        .Choice(0, "Mode", 2, 0, {{1, "Auto"}, {2, "Manuel"}})
                        .bytes;
    EXPECT_EQ(block->GetDetailsText(), QStringLiteral("Code : A : B\nVoie : 3\nMode : Manuel\n"));
    // Three entries are not long: the summary is the same text.
    EXPECT_EQ(block->GetParamSummary(), block->GetDetailsText());

    // Raises the choice count to 2 without writing the second entry. The total goes from three
    // entries to four, which is enough to replace the text with the notice.
    library.infos[2] = 2;
    RecordingSurface dc;
    block->DrawParamSummary(dc, {0, 0, 100, 20});
    ASSERT_EQ(dc.texts.size(), 1u);
    EXPECT_EQ(dc.texts[0].text, QStringLiteral("Voir détails plus loin"));

    // All counts are zero, so no entry is read and the fixed text is shown.
    library.infos = MetierInfosBuilder().bytes;
    EXPECT_EQ(block->GetParamSummary(), QStringLiteral("Pas de paramètres"));
}

TEST_F(FctMetierTest, HostileDescriptionStaysWithinTheBlock)
{
    auto block = MakeBlock();
    MetierInfosBuilder infos;
    // Claims far more entries than there is room for; the block has to stop at 20 choices, 20
    // character entries and 61 values.
    infos.Counts(255, 255, 255);
    for (int k = 0; k < 20; ++k)
        infos.Choice(k, "ChoixChoixChoixChoixChoixChoixChoix", 255, 255, {{0, "OptionOptionOptionOptionOptionOptionOption"}});
    // Entry 0 names neither a parameter nor a parameter output, so its line is the bare name. The
    // others start at output 18 and claim 255 characters.
    for (int k = 0; k < 20; ++k)
        infos.Characters(k, "CaracteresCaracteresCaracteresCaracteres", 0, k == 0 ? 0 : 18, 255);
    // Output 30 lies beyond the last one, 20, so the value must not be fetched from there.
    for (int k = 0; k < 61; ++k)
        infos.Value(k, "ValeurValeurValeurValeurValeurValeurValeur", 0, 30);
    // No terminator anywhere in the texts.
    library.infos = infos.bytes;
    const QString text = block->GetDetailsText();
    const QStringList lines = text.split(u'\n', Qt::SkipEmptyParts);
    // One line for each entry that fits, 101 in all, in spite of the counts of 255.
    EXPECT_EQ(lines.size(), 20 + 20 + 61);
    // Characters from parameter output 18 stop at output 20.
    EXPECT_EQ(lines[1], QStringLiteral("CaracteresCaracteresCaracteresCa :  :  : "));
    // The longest line is a 32-character name, a three-character separator and a 32-character
    // option text, 67 in all. A longer one would mean that a text without terminator ran into the
    // next field.
    for (const QString& line : lines)
        EXPECT_LE(line.size(), 32 + 3 + 32) << line.toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("CaracteresCaracteresCaracteresCa"));
}

// --- Dialogs ---------------------------------------------------------------

TEST_F(FctMetierTest, LibraryPageDialogZeroesTheChannelInContextAndAppliesOnOk)
{
    auto block = MakeBlock();
    library.descriptor.words[1] = 1;
    // Only the address of this variable is used, as a recognisable page pointer.
    int widget = 0;
    library.pageWidget = &widget;
    // Tells the fake which parameter to record at each SetParams, here the channel with default 3.
    library.channelParam = block->FindParam("P1_NUMERO_VOIE");

    // With 255 the parameters reach the library unchanged and the call answers 1 without running a
    // dialog. With 127 the library sees channel 0 instead of 3, and the dialog gets its page.
    EXPECT_EQ(block->ShowDllParamDialog(255), 1);
    EXPECT_EQ(host.script.runs, 0);
    EXPECT_EQ(library.given.back(), 3);
    EXPECT_EQ(block->ShowDllParamDialog(127), 1);
    EXPECT_EQ(library.given.back(), 0);
    EXPECT_EQ(host.script.libraryPage, &widget);
    EXPECT_EQ(host.script.title, QStringLiteral("CAM_BLOC_S"));

    host.script.showComment = true;
    host.script.autoInsert = true;
    host.script.commentChanged = true;
    // What the library will hand back for index 1; it reaches the block only if the dialog ends
    // with OK.
    library.paramsBack[1] = 9;
    EXPECT_EQ(block->ShowDllParamDialog(0), 1);
    EXPECT_EQ(block->GetParamValue(1), 9);
    EXPECT_TRUE(block->GetShowComment());
    EXPECT_TRUE(block->GetAutoInsert());
    EXPECT_GE(host.script.commentsApplied, 1);

    host.script.answer = 0;
    // A different value from the one applied before, so that the 9 below proves Cancel didn't
    // fetch it.
    library.paramsBack[1] = 11;
    EXPECT_EQ(block->ShowDllParamDialog(0), 0);
    EXPECT_EQ(block->GetParamValue(1), 9);

    // Edited from the diagram: OK keeps the edit's undo step, Cancel drops it.
    host.script.answer = 1;
    // EditParams has its own results: 1 for an accepted edit and 2 for a cancelled one, where
    // ShowDllParamDialog answers 0.
    EXPECT_EQ(block->EditParams(0), 1);
    host.script.answer = 0;
    EXPECT_EQ(block->EditParams(0), 2) << "a cancelled dialog changes nothing";
}

TEST_F(FctMetierTest, DescribedParametersRunTheStandardDialogWithTheGenericPage)
{
    auto block = MakeBlock();
    // Lets the host build the generic page and keep the description it was built from, which is
    // compared below.
    host.makesMetierPages = true;
    library.infos = MetierInfosBuilder().Counts(0, 1, 0).bytes;
    EXPECT_EQ(block->ShowDllInfo(0), 1);
    EXPECT_EQ(host.script.pageCount, 1);
    EXPECT_EQ(host.lastMetierInfos, library.infos);

    // A readable description with no entries still opens the dialog, just without a page.
    library.infos = MetierInfosBuilder().bytes;
    EXPECT_EQ(block->ShowDllInfo(0), 1);
    EXPECT_EQ(host.script.pageCount, 0);

    // An empty vector makes the fake refuse to give a description, and then the call fails with 0.
    library.infos.clear();
    EXPECT_EQ(block->ShowDllInfo(0), 0);

    std::unique_ptr<CFctMetierExt> extension(CreateMetierBlock(kPluginType, &library));
    ASSERT_TRUE(extension->TryCreateInstance());
    library.infos = MetierInfosBuilder().Counts(0, 0, 1).bytes;
    // The value the scripted page leaves in parameter 1, which must arrive in the extension block
    // after its pages are run alone.
    host.metierPageValues[1] = 5;
    EXPECT_EQ(extension->ShowParamPages(), 1);
    EXPECT_TRUE(host.script.pagesOnly);
    EXPECT_EQ(extension->GetParamValue(1), 5);
}

// --- Checks, slots, extension index, factory --------------------------------------

TEST_F(FctMetierTest, ChecksSlotsAndExtensionIndex)
{
    auto block = MakeBlock();
    library.hasVariables = true;
    // The exchange below is made under this key, 1, so it has to be assigned first.
    block->AssignInstanceKey(false);
    library.exchangeAnswer = 4;
    EXPECT_EQ(block->CheckParamsWithDll(), 4);
    EXPECT_EQ(library.calls.back(), "exchange 1");

    library.slotCounts[2] = 3;
    EXPECT_EQ(block->GetSlotCount(2), 3);
    // No count is set for category 1, so the fake answers with error 7, and the block turns that
    // into no slots.
    EXPECT_EQ(block->GetSlotCount(1), 0);

    // The extension index and the instance key are one value: setting 3 replaces the key 1
    // assigned above.
    CFctMetier::SetExtensionIndex(block.get(), 3);
    EXPECT_EQ(CFctMetier::GetExtensionIndex(block.get()), 3);
    EXPECT_EQ(block->GetInstanceKey(), 3);

    // A variable flag of 1 makes the block unavailable.
    library.variableFlags = 1;
    EXPECT_TRUE(block->IsUnavailable());
    library.binary = QStringLiteral("/p/K7DC1A36865_2.bk7");
    EXPECT_EQ(block->GetBinaryFile(2), library.binary);
}

TEST_F(FctMetierTest, FactoryAndLoaderCreatePluginBlocks)
{
    FakePluginManager manager;
    manager.library = &library;
    SetFctPluginManager(&manager);
    // The creators are registered before any stream is read, because the loader makes objects
    // through them.
    CFctGestFonction::RegisterLoaderCreators();
    RegisterMetierCreators();

    std::unique_ptr<CFctBase> block(CFctGestFonction::CreateFonction(kPluginType));
    EXPECT_NE(dynamic_cast<CFctMetier*>(block.get()), nullptr);
    // CFctMetierExt has to be ruled out separately, since the loader makes that class for the same
    // type.
    EXPECT_EQ(dynamic_cast<CFctMetierExt*>(block.get()), nullptr);

    // The loader makes an extension block of a claimed type, else an unknown block.
    std::unique_ptr<CFctMetierExt> source(CreateMetierBlock(kPluginType, &library));
    ASSERT_TRUE(source->TryCreateInstance());
    const QByteArray bytes = WriteStream(Medium::kFile, [&](CBaseBuffer& stream) { source->Serialize(stream); });
    // The casts give both elements one type, which the list needs. The same bytes are read first
    // with the type claimed and then with no library, so only the manager's answer differs.
    for (IFctDllMetier* claimed : {static_cast<IFctDllMetier*>(&library), static_cast<IFctDllMetier*>(nullptr)}) {
        manager.library = claimed;
        std::unique_ptr<CBaseObjet> loaded;
        ReadStream(bytes, {Medium::kFile}, [&](CBaseBuffer& stream) {
            std::uint32_t storedId = 0;
            LoadObject(stream, storedId);
            // The loaded object is taken out of the loader's keeping, so that the unique_ptr is
            // its one owner.
            loaded.reset(DetachLoadedObject(storedId));
        });
        ASSERT_NE(loaded, nullptr);
        if (claimed)
            EXPECT_NE(dynamic_cast<CFctMetierExt*>(loaded.get()), nullptr);
        else
            EXPECT_NE(dynamic_cast<CFctInconnue*>(loaded.get()), nullptr);
    }
    // Loaded objects and creators are global, and later tests must not find those of this one.
    CleanupLoadedObjects();
    ClearObjectCreators();
}
