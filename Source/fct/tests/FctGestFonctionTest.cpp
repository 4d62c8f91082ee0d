// Block lists: the factory, older type numbers, insertion limits, numbering,
// the program table and its I/O fields, the stream form and links.
#include "FctPluginBlockTestSupport.h"
#include "FctStreamTestSupport.h"
#include "FctTestSupport.h"

#include "base/BaseException.h"
#include "base/BaseLoader.h"
#include "base/BaseProcess.h"
#include "base/BaseAbonne.h"
#include "fct/FctConnexionPoint.h"
#include "fct/FctGestFonction.h"
#include "fct/FctInconnue.h"
#include "fct/FctLien.h"

#include <QDir>
#include <QFile>

#include <cstring>
#include <memory>

namespace {

// Gives each test a real block list wired to a document, with two block types: 30 has one input,
// one output and one parameter output; 31 has two inputs and one output.
class FctListTest : public FctTest {
protected:
    void SetUp() override
    {
        FctTest::SetUp();
        // The class registry is static and outlives a test, so it is emptied both before and
        // after.
        CFctGestFonction::ClearFonctionClasses();
        models.Provide(30, TestModel("UPDOWN", 30).Input("I1L").Output("O1R").Ps("O2R_PS", kKindWord, 0));
        models.Provide(31, TestModel("XOR", 31).Input("I1L").Input("I2L").Output("O1R"));
        CFctGestFonction::RegisterFonctionClass(30, [] { return new TestBlock<30>; });
        CFctGestFonction::RegisterFonctionClass(31, [] { return new TestBlock<31>; });
        // The list and the document must know each other: insertion needs the list's document, and
        // code that starts from the active document finds the list through blockList.
        list.SetDocument(&document);
        document.blockList = &list;
        document.modeFonc = &usage;
        SetActiveProjetDoc(&document);
    }
    void TearDown() override
    {
        // The blocks go first, while their document and the models still exist; the base fixture
        // is taken down last.
        list.DeleteAll();
        CFctGestFonction::ClearFonctionClasses();
        ResetBaseProcessState();
        FctTest::TearDown();
    }

    // The result of InsertFonction is ignored on purpose, because a block over a limit is still
    // inserted and carries a pending error. The list owns the block from then on, so the pointer
    // is good until the block is removed or the list is emptied. A type without a class gives an
    // unknown block.
    CFctBase* Add(std::uint16_t type, std::uint16_t number)
    {
        CFctBase* block = CFctGestFonction::CreateFonction(type);
        block->TryCreateInstance();
        block->SetNumber(number);
        list.InsertFonction(block, false, 0);
        return block;
    }

    CFctModeFonc usage;
    CFctGestFonction list;
};

// The offset counts bytes from the start of the header. Offsets such as 225 are not multiples of
// 4, so the word is copied rather than read through a pointer; it comes out in the byte order of
// the host.
std::uint32_t WordAt(const ProgramTable* table, std::size_t offset)
{
    std::uint32_t word = 0;
    std::memcpy(&word, reinterpret_cast<const std::uint8_t*>(&table->Header) + offset, sizeof word);
    return word;
}

}  // namespace

// --- Factory -------------------------------------------------------------------------------

TEST_F(FctListTest, TheFactoryMakesUnknownBlocksForNumbersWithoutClass)
{
    for (const std::uint16_t type : {std::uint16_t(0), std::uint16_t(11), std::uint16_t(0xFB80), std::uint16_t(0xFB05)}) {
        // The unknown block keeps the number it was asked for, which lets such a block be saved
        // again under its own type.
        std::unique_ptr<CFctBase> block(CFctGestFonction::CreateFonction(type));
        ASSERT_NE(block, nullptr);
        EXPECT_NE(dynamic_cast<CFctInconnue*>(block.get()), nullptr) << type;
        EXPECT_EQ(block->GetType(), type);
    }
    // A number that a plug-in library claims goes to the plug-in creator.
    OneTypePluginManager manager;
    // 0xFB80 gave an unknown block in the loop above; once the manager claims it, the same number
    // gives a plug-in block.
    manager.claimed = 0xFB80;
    SetFctPluginManager(&manager);
    CFctGestFonction::SetPluginCreator([](std::uint16_t, void*) { return new TestPluginBlock; });
    std::unique_ptr<CFctBase> plugin(CFctGestFonction::CreateFonction(0xFB80));
    EXPECT_NE(dynamic_cast<TestPluginBlock*>(plugin.get()), nullptr);
}

TEST_F(FctListTest, FormerFilteredInputsBecomeTodaysInputs)
{
    // Creating type 34 looks up the class of 33, so 33 must be registered; the fixture registers
    // 30 and 31.
    CFctGestFonction::RegisterFonctionClass(33, [] { return new TestBlock<33>; });
    EXPECT_FALSE(CFctGestFonction::GetAnalogReplacementFlag());
    std::unique_ptr<CFctBase> block(CFctGestFonction::CreateFonction(34));
    EXPECT_EQ(block->GetType(), 33);
    // The replacement is noted in static flags, one for analogue and one for digital inputs. They
    // stay set until ClearReplacementFlags, so a later load would otherwise seem to have replaced
    // something.
    EXPECT_TRUE(CFctGestFonction::GetAnalogReplacementFlag());
    EXPECT_FALSE(CFctGestFonction::GetDigitalReplacementFlag());
    CFctGestFonction::ClearReplacementFlags();
    EXPECT_FALSE(CFctGestFonction::GetAnalogReplacementFlag());
    // No model for the type: the block is made all the same.
    EXPECT_EQ(block->GetModel(), nullptr);
}

TEST_F(FctListTest, OlderTypeNumbersAreConverted)
{
    // The family takes part in the choice: 1234 becomes 41230 in family 1 but stays 1234 in family
    // 4. In family 1, 250 moves up by 40000 to 40250, while 385 goes to the separate number 82. A
    // number that is already current, such as 100 in family 3, must come back unchanged.
    struct Case {
        std::uint8_t family;
        std::uint16_t stored;
        std::uint16_t converted;
    } cases[] = {{1, 305, 80},    {3, 25636, 100}, {3, 64040, 54050}, {1, 1234, 41230},
                 {4, 40530, 40630}, {1, 250, 40250}, {3, 100, 100},    {3, 64010, 38010},
                 {1, 385, 82},    {4, 1234, 1234}, {0, 0xFB05, 0xFB05}};
    // The family is printed as an int because an 8-bit value would appear as a character.
    for (const Case& c : cases)
        EXPECT_EQ(CFctGestFonction::ConvertFileType(c.family, c.stored), c.converted) << int(c.family) << " " << c.stored;
}

// --- Insertion and numbering ---------------------------------------------------------------

TEST_F(FctListTest, InsertionRefusesNothingButMarksBlocksBeyondTheLimits)
{
    CFctGestFonction noDocument;
    // The insertion fails without a document and the list does not take the block, so this pointer
    // still owns and deletes it.
    std::unique_ptr<CFctBase> orphan(CFctGestFonction::CreateFonction(30));
    EXPECT_FALSE(noDocument.InsertFonction(orphan.get(), false, 0));
    EXPECT_FALSE(list.InsertFonction(nullptr, false, 0));

    // Numbers 0 to 254 make 255 blocks without error. The next one is the 256th: it enters the
    // list but carries the error text, and it is not counted as a program change, which is why 255
    // changes stand against 256 blocks.
    for (int i = 0; i < 255; ++i)
        EXPECT_FALSE(Add(30, static_cast<std::uint16_t>(i))->HasPendingError());
    CFctBase* last = Add(30, 255);
    EXPECT_EQ(list.GetCount(), 256);
    EXPECT_EQ(last->GetPendingError(), texts.LoadResString(37672));
    EXPECT_EQ(document.programChanges, 255);
}

TEST_F(FctListTest, AUsageRefusalNamesTheBlock)
{
    auto* info = new CFctInfo(31);
    // The usage entry must be there before the blocks are inserted, since the insertion is what
    // compares the count with the limit of 1.
    info->SetState(kUsageLimited);
    info->SetLimit(1);
    usage.Add(info);
    EXPECT_FALSE(Add(31, 1)->HasPendingError());
    CFctBase* second = Add(31, 2);
    EXPECT_EQ(second->GetPendingError(), QStringLiteral("Le nombre maximum d'exemplaire de la fonction XOR a été atteint."));
    EXPECT_EQ(list.GetCount(), 2);
    // Reporting takes the block out of the list, so second must not be used after this. The usage
    // count returns to 1, the block that was accepted.
    second->ReportErrorAndRemove();
    EXPECT_EQ(list.GetCount(), 1);
    EXPECT_EQ(info->GetCount(), 1u);
}

TEST_F(FctListTest, APluginBlockWithoutFreeSlotsHoldsNone)
{
    models.Provide(200, TestModel("CAME", 200));
    // The plug-in block needs two slots, as the fall from 5 to 3 below shows, so one free slot is
    // too few. It is inserted with an error and holds none.
    document.freeSlots = 1;
    document.perfCategory = 3;
    auto* block = new TestPluginBlock;
    // The error text names the block, and that name, CAME, comes from the model.
    block->LoadModel();
    block->TryCreateInstance();
    list.InsertFonction(block, true, 0);
    // The performance category asked for is the document's.
    EXPECT_EQ(block->askedCategory, 3);
    EXPECT_FALSE(block->HoldsSlots());
    EXPECT_EQ(block->GetPendingError(),
              QStringLiteral("Fonction CAME (200) : Le nombre maximum de slots du contrôleur est atteint."));

    document.freeSlots = 5;
    auto* other = new TestPluginBlock;
    other->TryCreateInstance();
    // RemoveFonction hands the block back without deleting it, so the test deletes it. The slots a
    // block holds return to the document at removal: 3 free slots become 5 again.
    list.RemoveFonction(block);
    delete block;
    list.InsertFonction(other, true, 0);
    EXPECT_TRUE(other->HoldsSlots());
    EXPECT_EQ(document.freeSlots, 3);
    list.RemoveFonction(other);
    EXPECT_EQ(document.freeSlots, 5);
    delete other;
}

TEST_F(FctListTest, BlockNumbersFollowTheCounters)
{
    // With 0 to 255 all in use no number is free, and the search gives back the counter itself,
    // 17.
    for (int i = 0; i < 256; ++i)
        Add(30, static_cast<std::uint16_t>(i));
    list.SetNextBlockNumber(17);
    EXPECT_EQ(list.NextFreeBlockNumber(), 17);
    list.DeleteAll();

    // Macro numbers are the high byte, so these blocks are macros 1, 2, 3 and 127 and the plain
    // block 4. From 127 the search wraps round, passes 1 to 3 and stops at 4. Block 4 does not
    // occupy macro 4, as the two ranges are separate.
    for (const std::uint16_t number : {0x0100, 0x0200, 0x0300, 0x7F00, 0x0004})
        Add(31, number);
    list.SetNextMacroNumber(127);
    EXPECT_EQ(list.NextFreeMacroNumber(), 4);
    // A counter beyond 127 is returned as it stands instead of being brought back into range.
    list.SetNextMacroNumber(200);  // as a file may hold it
    EXPECT_EQ(list.NextFreeMacroNumber(), 200);
    list.SetNextBlockNumber(4);
    EXPECT_EQ(list.NextFreeBlockNumber(), 5);
    EXPECT_EQ(list.NextFreeBlockNumber(), 5);  // not advanced after use
}

TEST_F(FctListTest, RenumberingGivesPlainNumbersAndMacroNumbersInOrder)
{
    // The family, not the type number, makes this block a macro; it must be set before the list
    // renumbers.
    auto* macro = new TestBlock<201>;
    macro->SetFamily(kFamilyMacro);
    macro->TryCreateInstance();
    Add(30, 9);
    list.InsertFonction(macro, false, 0);
    Add(31, 40);
    list.RenumberBlocks();
    std::vector<std::uint16_t> numbers;
    for (CBaseObjet* element : list.Elements())
        numbers.push_back(static_cast<CFctBase*>(element)->GetNumber());
    // Numbers follow list order. 9 becomes 0, the macro becomes 1 x 256, and 40 becomes 1, so the
    // macro uses up no plain number and the next block number is 2. The macro's inner blocks are
    // renumbered once along with the list.
    EXPECT_EQ(numbers, (std::vector<std::uint16_t>{0, 256, 1}));
    EXPECT_EQ(macro->innerRenumbers, 1);
    EXPECT_EQ(list.GetNextBlockNumber(), 2);
}

TEST_F(FctListTest, ACloneKeepsTypeNumberAndParameters)
{
    CFctBase* block = Add(30, 12);
    // 9 differs from the model's initial 0, so a clone built afresh from the model would be
    // noticed.
    block->GetPsRecord(0)->ValInit = 9;
    block->SetUserComment(QStringLiteral("c"));
    CFctGestFonction target;
    target.SetDocument(&document);
    // The copies are new blocks owned apart from the originals, as the pointer comparison below
    // checks; number and parameters come along.
    ASSERT_EQ(list.CopyInto(target), 1);
    auto* clone = static_cast<CFctBase*>(target.GetHead());
    EXPECT_NE(clone, block);
    EXPECT_EQ(clone->GetType(), 30);
    EXPECT_EQ(clone->GetNumber(), 12);
    EXPECT_EQ(clone->GetPsValue(0), 9);
    EXPECT_EQ(clone->GetUserComment(), QStringLiteral("c"));
}

// --- Program table ---------------------------------------------------------------------

TEST_F(FctListTest, AFreshProgramTableHoldsItsInitialBytes)
{
    ASSERT_EQ(list.InitProgramTable(&document), 1);
    ProgramTable* table = list.GetProgramTable();
    // The whole 912-byte header is compared, so a byte written outside the places filled here
    // fails the test. The 48 bytes of 0xFF, 511 to 558, are the I/O kind fields, which start with
    // all bits set.
    std::uint8_t expected[912] = {};
    std::memcpy(expected + 128, "Auteur", 6);
    std::memcpy(expected + 160, "Titre", 5);
    expected[220] = 2;
    const std::uint16_t password = 0x5A3C;  // the fake's stored form of 0
    std::memcpy(expected + 214, &password, 2);
    std::memset(expected + 511, 0xFF, 48);
    EXPECT_EQ(std::memcmp(&table->Header, expected, sizeof expected), 0);

    // A reused table keeps byte 847 only.
    std::memset(&table->Header, 0x77, sizeof table->Header);
    list.InitProgramTable(&document);
    expected[847] = 0x77;
    EXPECT_EQ(std::memcmp(&table->Header, expected, sizeof expected), 0);
}

TEST_F(FctListTest, InstanceSlotsStayContiguous)
{
    ASSERT_EQ(list.CreateProgramTable(), 1);
    // One record more than there are slots, to try a full table. The vector gets its full size at
    // once because the table stores pointers into it, which a later growth would leave dangling.
    std::vector<BlockInstance> records(kProgramTableSlots + 1);
    for (int i = 0; i < kProgramTableSlots; ++i)
        ASSERT_EQ(list.AddInstance(&records[static_cast<std::size_t>(i)]), 1);
    EXPECT_EQ(list.AddInstance(&records.back()), 0);

    BlockInstance** table = list.GetInstanceTable();
    std::fill(table, table + kProgramTableSlots, nullptr);
    for (int i = 0; i < 10; ++i) {
        // The numbers run down from 20 to 11, so the sort has to reverse the whole order to pass.
        records[static_cast<std::size_t>(i)].Id_IHM = static_cast<std::uint16_t>(20 - i);
        list.AddInstance(&records[static_cast<std::size_t>(i)]);
    }
    list.RemoveInstance(&records[5]);
    int count = 0;
    EXPECT_EQ(CFctGestFonction::CountInstances(table, &count), 1);
    EXPECT_EQ(count, 9);
    // Removing slot 5 moves the later entries down by one, so record 6 now stands there and no gap
    // is left.
    EXPECT_EQ(table[5], &records[6]);
    CFctGestFonction::SortInstancesByNumber(table);
    for (int i = 0; i + 1 < count; ++i)
        EXPECT_LT(table[i]->Id_IHM, table[i + 1]->Id_IHM);
    // Counting stops at the first empty slot: with a hole at 2 the count is 2, although seven...
    // entries lie after it. This is why removal has to close the gap.
    table[2] = nullptr;
    CFctGestFonction::CountInstances(table, &count);
    EXPECT_EQ(count, 2);
}

TEST_F(FctListTest, IoFieldsLandInTheirWords)
{
    list.InitProgramTable(&document);
    const ProgramTable* table = list.GetProgramTable();
    // A mode takes two bits in a word that starts at 0: index 3 occupies bits 6 and 7, and mode 1
    // there gives 0x40.
    list.SetInputMode(2, 3, 1);
    EXPECT_EQ(WordAt(table, 225), 0x40u);
    // A kind takes four bits in words that start with all bits set, eight kinds to a word. Index
    // 10 is the third of its eight, bits 8 to 11, so writing 7 turns that F into 7.
    list.SetIoKind(0, 10, 7);
    EXPECT_EQ(WordAt(table, 511), 0xFFFFF7FFu);
    // Index 5 occupies bits 20 to 23, and 0xC clears the two lower bits of that field.
    list.SetIoKindExt(2, 5, 0xC);
    EXPECT_EQ(WordAt(table, 547), 0xFFCFFFFFu);
    // Indexes count modulo 16.
    list.SetIoKind(1, 64, 0);
    list.SetIoKind(1, 0, 0);
    EXPECT_EQ(WordAt(table, 531), 0xFFFFFFF0u);
    list.SetInputMode(0, 64 + 1, 3);
    EXPECT_EQ(WordAt(table, 221), 0xCu);
}

// --- Links and the stream form ---------------------------------------------------------

TEST_F(FctListTest, LinksReconnectByNumberAndPin)
{
    CFctBase* source = Add(30, 3);
    CFctBase* other = Add(30, 4);
    CFctBase* destination = Add(31, 7);
    CBaseGestObjet links;
    links.SetOwnsChildren(true);
    // The arguments are source number, source pin, source group, destination number and
    // destination pin; group 0 is an output and group 2 a parameter output.
    links.Add(new CFctLien(3, 0, 0, 7, 1));
    list.ConnectLinks(links, true);
    // Connecting the same links again must not add a second destination: Nb_e stays 1.
    list.ConnectLinks(links, true);
    EXPECT_EQ(source->GetOutputRecord(0)->Nb_e, 1);
    EXPECT_EQ(destination->GetInputCell(1)->SourceS, source->GetOutputRecord(0));

    // Links that name nothing usable change nothing.
    CBaseGestObjet bad;
    bad.SetOwnsChildren(true);
    // In order: two groups that cannot be a source, a block number not in the list, an output pin
    // and a parameter output the source lacks, and an input the destination lacks. Nb_e of the
    // other block stays 0, so a bad destination leaves no half-made link on the source.
    bad.Add(new CFctLien(4, 0, 1, 7, 1));
    bad.Add(new CFctLien(4, 0, 255, 7, 1));
    bad.Add(new CFctLien(9, 0, 0, 7, 1));
    bad.Add(new CFctLien(4, 5, 0, 7, 1));
    bad.Add(new CFctLien(4, 1, 2, 7, 1));
    bad.Add(new CFctLien(4, 0, 0, 7, 9));
    list.ConnectLinks(bad, true);
    EXPECT_EQ(destination->GetInputCell(1)->SourceS, source->GetOutputRecord(0));
    EXPECT_EQ(other->GetOutputRecord(0)->Nb_e, 0);

    // A parameter output feeds the other input.
    bad.DeleteAll();
    bad.Add(new CFctLien(4, 0, 2, 7, 0));
    list.ConnectLinks(bad, true);
    EXPECT_EQ(destination->GetInputCell(0)->SourcePs, other->GetPsRecord(0));
}

TEST_F(FctListTest, ALinkRecordIsSevenBytesAfterItsHeader)
{
    CFctLien link(3, 1, 0, 7, 2);
    const QByteArray bytes = WriteStream(Medium::kMemory, [&](CBaseBuffer& s) { link.Serialize(s); });
    // A kind and an id of four bytes each form the header; then come 2 + 1 + 1 + 2 + 1 = 7 bytes
    // for the link.
    EXPECT_EQ(bytes.toHex(), Bytes().U32(0x20000010).U32(link.GetId()).U16(3).U8(1).U8(0).U16(7).U8(2).Get().toHex());
    CFctLien read;
    // Serialize reads the body alone, so the eight header bytes, which tell a loader what to
    // create, are cut off first.
    ReadStream(bytes.mid(8), {Medium::kMemory}, [&](CBaseBuffer& s) { read.Serialize(s); });
    EXPECT_EQ(read.m_sourceNumber, 3);
    EXPECT_EQ(read.m_sourcePin, 1);
    EXPECT_EQ(read.m_destinationNumber, 7);
    EXPECT_EQ(read.m_destinationPin, 2);

    CFctLienExterne external(&list);
    external.m_innerNumber = 5;
    external.m_innerPin = 2;
    external.m_pinGroup = 1;
    external.m_macroPin = 4;
    external.m_label = QStringLiteral("Entrée");
    // An external link is written inline, without kind or id: its first byte already belongs to
    // the inner number. The label follows the five fixed bytes, and its accented letter checks the
    // text coding.
    const QByteArray inline_ = WriteStream(Medium::kFile, [&](CBaseBuffer& s) { external.Serialize(s); });
    EXPECT_EQ(inline_.left(5), Bytes().U16(5).U8(2).U8(1).U8(4).Get());
    CFctLienExterne back(nullptr);
    ReadStream(inline_, {}, [&](CBaseBuffer& s) { back.Serialize(s); });
    EXPECT_EQ(back.m_label, QStringLiteral("Entrée"));
    EXPECT_EQ(back.m_macroPin, 4);
    EXPECT_EQ(back.GetDefinition(), nullptr);
}

TEST_F(FctListTest, ATransferWritesOnlyTheLinks)
{
    CFctBase* source = Add(30, 3);
    CFctBase* destination = Add(31, 7);
    // A connection has two sides. AddOutputDestination enters the input cell at the source output,
    // and its result is then set as the source of the input; both are needed before links can be
    // built.
    destination->SetInputSourceOutput(source->AddOutputDestination(destination->GetInputCell(0), 0), 0);
    // The link list is a temporary picture of the connections: it is built before writing, and
    // Serialize empties it again.
    list.BuildAllLinks(nullptr, nullptr, false);
    ASSERT_EQ(list.GetLinkList().GetCount(), 1);
    const QByteArray bytes = WriteStream(Medium::kMemory, [&](CBaseBuffer& s) { list.Serialize(s); });
    EXPECT_EQ(list.GetLinkList().GetCount(), 0);
    // The link list's id follows the eight header bytes. The mask is needed because a plain char
    // may be signed and would spread its sign into the higher bits. Two bytes of the id are
    // compared.
    const std::uint32_t linksId = static_cast<std::uint32_t>(bytes[8] & 0xFF) | (static_cast<std::uint32_t>(bytes[9] & 0xFF) << 8);
    EXPECT_EQ(bytes.left(8), Bytes().U32(0x20000018).U32(list.GetId()).Get());
    EXPECT_EQ(linksId, list.GetLinkList().GetId() & 0xFFFF);
    // kind, id, count, member list (owner, count, one id), then the link record
    EXPECT_EQ(bytes.size(), 8 + 4 + (8 + 2) + (8 + 4 + 2 + 4) + (8 + 7));
}

TEST_F(FctListTest, AProgramRoundTripsThroughFileClipboardAndUndoStreams)
{
    // Without these creators LoadObjects cannot turn the kinds in the stream into objects.
    CFctGestFonction::RegisterLoaderCreators();
    CFctBase* source = Add(30, 3);
    CFctBase* destination = Add(31, 7);
    // Type 11 has no class, so this block must pass through both media as an unknown one and keep
    // its type and comment.
    Add(11, 9)->SetUserComment(QStringLiteral("unknown"));
    destination->SetInputSourceOutput(source->AddOutputDestination(destination->GetInputCell(1), 0), 1);
    source->GetPsRecord(0)->ValInit = 42;

    for (const Medium medium : {Medium::kFile, Medium::kMemory}) {
        SCOPED_TRACE(medium == Medium::kFile ? "file" : "memory");
        // Needed in each pass, because writing the list empties the links that were built for it.
        list.BuildAllLinks(nullptr, nullptr, false);
        const QByteArray bytes = WriteStream(medium, [&](CBaseBuffer& s) {
            list.Serialize(s);
            if (medium == Medium::kMemory)
                list.SerializeElements(s, 0);  // a transfer's caller writes the blocks
        });
        CFctGestFonction* loaded = nullptr;
        ReadStream(bytes, {medium}, [&](CBaseBuffer& s) {
            // The order matters. LoadObjects makes the objects, the blocks then enter the list,
            // and PostLoadObjects reconnects the links by block number; blocks gathered after that
            // step would stay unconnected.
            LoadObjects(s, 0, nullptr);
            // Objects are looked up by the id they had when written, so the original list's id
            // finds its copy.
            loaded = dynamic_cast<CFctGestFonction*>(FindLoadedObject(list.GetId()));
            ASSERT_NE(loaded, nullptr);
            if (medium == Medium::kMemory) {
                // The caller gathers the transferred blocks into its list.
                for (CBaseObjet* element : list.Elements())
                    loaded->AddFonction(dynamic_cast<CFctBase*>(FindLoadedObject(element->GetId())));
            }
            PostLoadObjects(s);
        });
        // An ASSERT inside the lambda leaves just the lambda, so the pointer is checked again
        // here.
        ASSERT_NE(loaded, nullptr);
        std::unique_ptr<CFctGestFonction> owner(loaded);
        ASSERT_EQ(loaded->GetCount(), 3);
        CFctBase* readSource = loaded->FindFonction(3, 0xFFFF);
        CFctBase* readDestination = loaded->FindFonction(7, 0xFFFF);
        CFctBase* readUnknown = loaded->FindFonction(9, 0xFFFF);
        ASSERT_TRUE(readSource && readDestination && readUnknown);
        EXPECT_EQ(readSource->GetPsValue(0), 42);
        EXPECT_EQ(readDestination->GetInputCell(1)->SourceS, readSource->GetOutputRecord(0));
        EXPECT_EQ(readUnknown->GetType(), 11);
        EXPECT_EQ(readUnknown->GetUserComment(), QStringLiteral("unknown"));
        EXPECT_EQ(readSource->GetGestFonction(), loaded);
        // The links have become connections between the blocks and are dropped after the load.
        EXPECT_EQ(loaded->GetLinkList().GetCount(), 0);
    }
}

// Loads a file body that must fail; the objects the load made are released.
int LoadFailingFileBody(const QByteArray& bytes)
{
    int type = -1;
    ReadStream(bytes, {Medium::kFile}, [&](CBaseBuffer& s) {
        try {
            LoadObjects(s, 0, nullptr);
            PostLoadObjects(s);
        } catch (const CBaseException& e) {
            CleanupLoadedObjects();
            type = e.GetType();
        }
    });
    return type;
}

TEST_F(FctListTest, AStreamCannotMakeAnOwningListHoldItselfOrShareAMember)
{
    CFctGestFonction::RegisterLoaderCreators();
    // An empty block list whose member-list record names the list itself.
    const QByteArray holdsItself = QByteArray::fromHex(
        "18000020010000000000010001000200000003000000000000200500000001000000010001000000"
        "00000080020000000000000000200600000002000000000000000080030000000000000000200700"
        "0000030000000000");
    ASSERT_EQ(holdsItself.size(), 88);

    // One block named by the member lists of two block lists.
    CFctBase* shared = Add(30, 3);
    CFctGestFonction other;
    // Plain Add makes the block a member without the checks of an insertion, which lets two lists
    // name it in one stream.
    other.Add(shared);
    const QByteArray sharedMember = WriteStream(Medium::kFile, [&](CBaseBuffer& s) {
        list.Serialize(s);
        other.Serialize(s);
    });
    // The block belongs to the first list, so the second lets go of it without deleting it.
    other.RemoveAll();

    // Two empty block lists, each naming the other as its member.
    auto emptyList = [](std::uint32_t id, std::uint32_t member) {
        return Bytes()
            .U32(0x20000018).U32(id).U16(0).U16(1).U16(1).U32(id + 1).U32(id + 2)
            .U32(0x20000000).U32(id + 4).U32(id).U16(1).U32(member)
            .U32(0x80000000).U32(id + 1).U16(0).U32(0x20000000).U32(id + 5).U32(id + 1).U16(0)
            .U32(0x80000000).U32(id + 2).U16(0).U32(0x20000000).U32(id + 6).U32(id + 2).U16(0)
            .Get();
    };
    // Ties the builder to the literal bytes above, so the cycle made with it has the same form.
    ASSERT_EQ(emptyList(1, 1).toHex(), holdsItself.toHex());
    // List 1 names 11 and list 11 names 1. The ids, 1 to 7 and 11 to 17, do not overlap, so the
    // cycle is the one thing wrong with the stream.
    const QByteArray cycle = emptyList(1, 11) + emptyList(11, 1);

    // Taken after the blocks and lists of the test exist, so that a difference later comes from
    // the load alone.
    const std::size_t liveBefore = CBaseObjet::GetLiveObjectCount();
    for (const auto& [name, bytes] : {std::pair{"holds itself", holdsItself},
                                      std::pair{"member of two lists", sharedMember},
                                      std::pair{"holds its own holder", cycle}}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(LoadFailingFileBody(bytes), CBaseException::kUnexpectedData);
        EXPECT_EQ(CBaseObjet::GetLiveObjectCount(), liveBefore);
        EXPECT_EQ(GetCreatedObjectCount(), 0u);
    }
}

// Inputs the object loader's fuzz target found, each read as that target
// reads it (first byte: bit 0 file medium, the rest the format version);
// a load that ends releases every object it made exactly once.
TEST_F(FctListTest, FuzzFoundStreamsReleaseWhatTheyMade)
{
    CFctGestFonction::RegisterLoaderCreators();
    const QDir folder(QStringLiteral(K52_FCT_FUZZ_INPUTS));
    const QStringList names = folder.entryList({QStringLiteral("loader-*.bin")}, QDir::Files);
    // Without this check a wrong folder would give an empty loop and a test that passes without
    // reading anything.
    ASSERT_FALSE(names.isEmpty());
    const std::size_t liveBefore = CBaseObjet::GetLiveObjectCount();
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray input = file.readAll();
        ASSERT_FALSE(input.isEmpty());
        // Made unsigned so that the shift below cannot bring in a sign bit; 0x07, for example,
        // means file medium and version 3.
        const auto first = static_cast<std::uint8_t>(input[0]);
        const StreamHeader header{first & 1 ? Medium::kFile : Medium::kMemory, 4,
                                  static_cast<std::uint8_t>(first >> 1)};
        ReadStream(input.mid(1), header, [&](CBaseBuffer& s) {
            // Success and failure are both accepted here. What counts is that the cleanup after
            // it, run in either case, brings the object count back to its start.
            try {
                LoadObjects(s, 0, nullptr);
            } catch (...) {
            }
            CleanupLoadedObjects();
        });
        EXPECT_EQ(CBaseObjet::GetLiveObjectCount(), liveBefore);
    }
}

TEST_F(FctListTest, AListWithoutLinkListReconnectsNothing)
{
    CFctBase* source = Add(30, 3);
    CFctBase* destination = Add(31, 7);
    CFctGestFonction copy;
    // In the memory form the link list's id comes first, and this value means there is none.
    // PostLoad must then leave the blocks of the other list unconnected.
    const QByteArray bytes = Bytes().U32(0xFFFFFFFF).Get();
    ReadStream(bytes, {Medium::kMemory}, [&](CBaseBuffer& s) {
        copy.Serialize(s);
        copy.PostLoad(s);
    });
    EXPECT_EQ(copy.GetLoadedLinkListId(), kNoLinkList);
    EXPECT_EQ(destination->GetInputCell(0)->SourceS, nullptr);
    (void)source;
}

TEST_F(FctListTest, AfterAFileLoadRefusedTypesAreReportedAndExtensionBlocksOffered)
{
    auto* info = new CFctInfo(31);
    info->SetState(kUsageForbidden);
    usage.Add(info);
    CFctGestFonction loaded;
    loaded.SetDocument(&document);
    CFctBase* refused = CFctGestFonction::CreateFonction(31);
    refused->TryCreateInstance();
    // Add skips the usage check, so the refusal has to come from PostLoad.
    loaded.Add(refused);  // as the object loader joins members

    auto* extension = new CBaseGestObjet;
    CFctBase* offered = CFctGestFonction::CreateFonction(30);
    offered->TryCreateInstance();
    extension->Add(offered);
    RegisterLoadedObject(0x55, extension);
    // The record holds the next block number 3, two more counters of 1, the id of the extension
    // list and the mark for no link list. PostLoad finds list 0x55 through the object registered
    // above.
    ReadStream(Bytes().U16(3).U16(1).U16(1).U32(0x55).U32(0xFFFFFFFF).Get(), {}, [&](CBaseBuffer& s) {
        loaded.Serialize(s);
        loaded.PostLoad(s);
    });
    EXPECT_EQ(refused->GetPendingError(), QStringLiteral("Le nombre maximum d'exemplaire de la fonction XOR a été atteint."));
    EXPECT_EQ(refused->GetGestFonction(), &loaded);
    // The offered block changes its owner: it now belongs to the loaded list, and the list that
    // brought it is deleted.
    EXPECT_EQ(offered->GetGestFonction(), &loaded);
    EXPECT_EQ(loaded.GetCount(), 2);
    EXPECT_EQ(FindLoadedObject(0x55), nullptr);  // the plain list is gone
    EXPECT_EQ(loaded.GetNextBlockNumber(), 3);

    refused->ReportErrorAndRemove();
    EXPECT_EQ(loaded.GetCount(), 1);
    // The forbidden type was not counted as used, so its removal leaves 0.
    EXPECT_EQ(info->GetCount(), 0u);
    // An object was registered by hand outside a normal load, so the load context is reset for the
    // tests that follow.
    ResetLoadContextForTests();
}

TEST_F(FctListTest, CopyFromMovesTheBlocksOver)
{
    CFctGestFonction other;
    other.SetDocument(&document);
    CFctBase* block = CFctGestFonction::CreateFonction(30);
    block->TryCreateInstance();
    other.InsertFonction(block, false, 0);
    other.SetNextMacroNumber(9);
    Add(31, 1);
    // The list's own block 1 is dropped first. The blocks of the other list then arrive as the
    // same objects, not as clones, with their parent changed, and the macro counter comes with
    // them.
    list.CopyFrom(other);
    EXPECT_EQ(other.GetCount(), 0);
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.GetHead(), block);
    EXPECT_EQ(block->GetGestFonction(), &list);
    EXPECT_EQ(list.GetNextMacroNumber(), 9);
}

TEST_F(FctListTest, APluginWithoutBinaryIsAnnouncedAndStillPlaced)
{
    models.Provide(200, TestModel("CAME", 200));
    document.freeSlots = 10;
    auto* block = new TestPluginBlock;
    block->TryCreateInstance();
    // The block is handed back and has already been inserted into the active document's list,
    // although that list is not passed in. The caller must not insert it a second time.
    EXPECT_EQ(CFctGestFonction::CheckFonctionAvailability(block, nullptr, false), block);
    ASSERT_EQ(texts.messages.size(), 1u);
    EXPECT_TRUE(texts.messages[0].startsWith(QStringLiteral("vexa soft ne possède pas le binaire chargeable de la fonction métier 200.")));
    EXPECT_EQ(block->GetGestFonction(), &list);
    EXPECT_EQ(list.GetCount(), 1);
    list.RemoveFonction(block);
    delete block;
}

namespace {

class TestGraphic : public CBaseAbonne {
public:
    explicit TestGraphic(std::uint32_t kind) { SetKind(kind); }
    int Notify(CBaseObjet* publisher, int event, const void* payload, std::uint32_t size) override
    {
        return CBaseAbonne::Notify(publisher, event, payload, size);
    }
};

class TestPoint : public TestGraphic, public IFctConnexionPoint {
public:
    TestPoint(int group, bool accepts) : TestGraphic(kKindGfxConnexion), group(group), accepts(accepts) {}
    int GetPinGroup() const override { return group; }
    // A refusing point leaves its label empty, so a test can tell a refusal from a label that was
    // given.
    bool AcceptAutoLabel(const QString& text) override
    {
        if (accepts)
            label = text;
        return accepts;
    }
    int group;
    bool accepts;
    QString label;
};

class TestLinkGraphic : public TestGraphic, public IFctLinkGraphic {
public:
    explicit TestLinkGraphic(CBaseObjet* far) : TestGraphic(kKindGfxLien), far(far) {}
    // The far end is fixed whatever the near graphic is, so each test link leads one way.
    CBaseObjet* GetFarBlockGraphic(const CBaseObjet*) override { return far; }
    CBaseObjet* far;
};

}  // namespace

TEST_F(FctListTest, AutomaticLabelsGoToOutgoingPointsThatTakeThem)
{
    CFctBase* block = Add(30, 1);
    TestGraphic graphic(kKindGfxFonction);
    TestPoint taken(kPinGroupOutput, true), kept(kPinGroupOutput, false), input(kPinGroupInput, true),
        ps(kPinGroupPs, true);
    // Labelling follows the subscriptions from the block to its graphic and from there to the
    // points, so both levels have to be subscribed.
    SubscribeAbonne(block, &graphic);
    for (TestPoint* point : {&taken, &kept, &input, &ps})
        SubscribeAbonne(&graphic, point);
    list.AutoLabelConnexions();
    EXPECT_EQ(taken.label, QStringLiteral("L01"));
    // The point that refuses uses up no number: L01 is followed by L02 and the counter stands at
    // 3. The input is passed over although it would accept a label.
    EXPECT_EQ(ps.label, QStringLiteral("L02"));
    EXPECT_TRUE(input.label.isEmpty());
    EXPECT_EQ(list.GetLabelCounter(), 3);
    // A second run starts numbering again from 1 instead of going on with L03.
    list.AutoLabelConnexions();
    EXPECT_EQ(taken.label, QStringLiteral("L01"));
}

TEST_F(FctListTest, DownstreamGraphicsAreCollectedDepthFirstThenTheStart)
{
    TestGraphic a(kKindGfxFonction), b(kKindGfxFonction), c(kKindGfxFonction);
    TestPoint aOut(kPinGroupOutput, true), bOut(kPinGroupOutput, true), cIn(kPinGroupInput, true);
    // The chain runs from a to b to c. The third link leads back to a but hangs on an input, so it
    // must not be followed.
    TestLinkGraphic ab(&b), bc(&c), back(&a);
    SubscribeAbonne(&a, &aOut);
    SubscribeAbonne(&aOut, &ab);
    SubscribeAbonne(&b, &bOut);
    SubscribeAbonne(&bOut, &bc);
    SubscribeAbonne(&c, &cIn);
    SubscribeAbonne(&cIn, &back);  // an input leads nowhere
    CBaseGestObjet out;
    CFctGestFonction::CollectDownstream(&a, out);
    // The start comes last, after everything found behind it.
    EXPECT_EQ(std::vector<CBaseObjet*>(out.Elements().begin(), out.Elements().end()),
              (std::vector<CBaseObjet*>{&b, &c, &a}));
}

TEST_F(FctListTest, FindTextLooksAtNumberLabelsAndComments)
{
    CFctBase* first = Add(30, 1);
    CFctBase* second = Add(30, 2);
    first->SetUserComment(QStringLiteral("pump, north"));
    first->SetAutoComment(QStringLiteral("hidden caption"));   // not inserted: not searched
    second->SetAutoComment(QStringLiteral("Pumping"));
    second->SetAutoInsert(true);
    TestGraphic firstGraphic(kKindGfxFonction), secondGraphic(kKindGfxFonction);
    // The search returns graphics, not blocks, so each block needs one to be found through.
    SubscribeAbonne(first, &firstGraphic);
    SubscribeAbonne(second, &secondGraphic);
    struct Case {
        const char* text;
        bool matchCase;
        bool wholeWord;
        std::vector<CBaseObjet*> found;
    } cases[] = {
        {"PUMP", false, false, {&firstGraphic, &secondGraphic}},
        {"PUMP", false, true, {&firstGraphic}},
        {"Pump", true, false, {&secondGraphic}},
        {"B02", true, true, {&secondGraphic}},
        {"NORTH", false, true, {&firstGraphic}},
        {"SOUTH", false, false, {}},
        {"CAPTION", false, false, {}},
    };
    for (const Case& c : cases) {
        CBaseGestObjet out;
        list.FindText(QString::fromLatin1(c.text), out, c.matchCase, c.wholeWord);
        EXPECT_EQ(std::vector<CBaseObjet*>(out.Elements().begin(), out.Elements().end()), c.found) << c.text;
    }
}

TEST_F(FctListTest, AnUnavailablePluginBlockIsRefusedWhilePlacing)
{
    models.Provide(200, TestModel("CAME", 200));
    // Ten free slots are enough for the block, so the refusal can only come from the forbidden
    // mark, and the ten must remain untouched.
    document.freeSlots = 10;
    auto* block = new TestPluginBlock;
    block->TryCreateInstance();
    block->SetForbidden(true);
    list.InsertFonction(block, true, 0);
    EXPECT_EQ(block->GetPendingError(), texts.LoadResString(41971));
    EXPECT_FALSE(block->HoldsSlots());
    EXPECT_EQ(document.freeSlots, 10);
    block->ReportErrorAndRemove();
    EXPECT_EQ(list.GetCount(), 0);
    ResetLoadContextForTests();
}

TEST_F(FctListTest, InstancesAndConnectedInputsLeadBackToTheirBlocks)
{
    CFctBase* source = Add(30, 3);
    CFctBase* destination = Add(31, 7);
    E_CNX* cell = destination->GetInputCell(1);
    // The map is keyed by this address of the connected input cell, so it must be set before
    // BuildBitMoveMap runs.
    cell->Dplct = 0x0123;
    destination->SetInputSourceOutput(source->AddOutputDestination(cell, 0), 1);
    list.BuildBitMoveMap();
    ASSERT_EQ(list.GetBitMoveMap().size(), 1u);
    EXPECT_EQ(list.GetBitMoveMap().at(0x0123).block, destination);
    EXPECT_EQ(list.GetBitMoveMap().at(0x0123).value, 4u);
    EXPECT_EQ(list.FindByInstance(source->GetInstance()), source);

    // The table must exist before it is rebuilt. The instances are entered in list order, and the
    // empty slot after them marks the end.
    list.CreateProgramTable();
    list.RebuildInstanceTable();
    EXPECT_EQ(list.GetInstanceTable()[0], source->GetInstance());
    EXPECT_EQ(list.GetInstanceTable()[1], destination->GetInstance());
    EXPECT_EQ(list.GetInstanceTable()[2], nullptr);
}

TEST_F(FctListTest, TheFileFormStartsWithCountersIdsAndTheMemberList)
{
    CFctBase* source = Add(30, 3);
    CFctBase* destination = Add(31, 7);
    destination->SetInputSourceOutput(source->AddOutputDestination(destination->GetInputCell(0), 0), 0);
    list.SetNextBlockNumber(8);
    list.BuildAllLinks(nullptr, nullptr, false);
    // Serialize empties the link list but the list object stays, so its id is read first and
    // expected in the header.
    const std::uint32_t linksId = list.GetLinkList().GetId();
    const QByteArray bytes = WriteStream(Medium::kFile, [&](CBaseBuffer& s) { list.Serialize(s); });
    const QByteArray expected = Bytes()
                                    .U32(0x20000018).U32(list.GetId())
                                    .U16(8).U16(1).U16(1).U32(list.GetExtList().GetId()).U32(linksId)
                                    .Get();
    EXPECT_EQ(bytes.left(expected.size()).toHex(), expected.toHex());
    // The member list takes 22 bytes: kind and own id, the owner's id, a 16-bit count and two
    // block ids. Its own id, bytes 4 to 7, is left out of the comparison.
    const QByteArray members = bytes.mid(expected.size(), 8 + 4 + 2 + 8);
    EXPECT_EQ(members.left(4), Bytes().U32(0x20000000).Get());
    EXPECT_EQ(members.mid(8), Bytes().U32(list.GetId()).U16(2).U32(source->GetId()).U32(destination->GetId()).Get());
    // The link record closes the form, and the link list is empty again.
    EXPECT_EQ(bytes.right(7), Bytes().U16(3).U8(0).U8(0).U16(7).U8(0).Get());
    EXPECT_EQ(list.GetLinkList().GetCount(), 0);
}
