// The program graph: shared definitions, searches that reach into macros,
// flattening for the compiler and the program configuration in streams.
#include "FctMacroTestSupport.h"
#include "FctStreamTestSupport.h"

#include "base/BaseBuffer.h"
#include "base/BaseDocument.h"
#include "base/BaseLoader.h"
#include "fct/FctBlocksOf.h"
#include "fct/FctMacro.h"
#include "platform/ZeroedPages.h"

#include <QFile>

#include <array>
#include <cstddef>
#include <cstdlib>
#include <map>
#include <cstring>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace {

// Reads what the object loader reads before the graph's own record.
void SkipObjectHeader(CBaseBuffer& stream)
{
    std::uint32_t kind = 0;
    std::uint32_t id = 0;
    // Reading the two dwords leaves the stream at the definition list's id, where the graph's own
    // Serialize starts on load. When storing, Serialize writes these two dwords itself, so tests
    // that call it directly on load must skip them first.
    stream.ReadDword(kind);
    stream.ReadDword(id);
    // A wrong kind is recorded as a failure, but the helper still returns and the caller reads on.
    EXPECT_EQ(kind, kKindGraphe);
}

// The stored header items after the definition list's id.
constexpr int kStoredHeaderBytes = 371;

// Adds to the macro fixture only the clearing of two hooks that are not members of any one graph
// and so last from one test to the next.
class FctGrapheTest : public FctMacroTest {
protected:
    void TearDown() override
    {
        // The hooks set below are lambdas that capture locals of their test by reference. They
        // must be cleared before another test could call them, as those locals are gone by then.
        CFctGraphe::SetDefinitionCheck(nullptr);
        SetLegacyPropertiesReader(nullptr);
        FctMacroTest::TearDown();
    }
};

// Sharing is decided when a macro is inserted. MakeDefinition(n) gives a definition whose key is
// 0xFB00 + n, which the searches at the end rely on: 0xFB01 for the shared one, 0xFB03 for the
// labelled one.
TEST_F(FctGrapheTest, EqualDefinitionsAreSharedAndDeletedWithTheirLastMacro)
{
    CFctMacroDef* first = MakeDefinition(1);
    CFctMacro* one = AddMacro(first, 1);
    CFctMacro* two = AddMacro(MakeDefinition(2), 2);  // equal: shared, the duplicate destroyed
    ASSERT_EQ(graph->MacroDefs().size(), 1u);
    EXPECT_EQ(two->GetMacroDef(), first);
    EXPECT_EQ(two->GetType(), first->GetKey());

    CFctMacroDef* labelled = MakeDefinition(3);
    // The label has to change before AddMacro: once inserted, the definition would already have
    // been compared, found equal to the first and destroyed.
    labelled->FindPinDescription(kPinGroupInput, 0)->m_label = QStringLiteral("GO");
    CFctMacro* three = AddMacro(labelled, 3);  // other labels: kept apart
    EXPECT_EQ(three->GetMacroDef(), labelled);
    EXPECT_EQ(graph->MacroDefs().size(), 2u);

    // The walk stops at the first equal definition of the list.
    CFctMacroDef* outside = MakeDefinition(9);
    // The result grades the best match: 0 for an equal definition, 1 for one that differs in its
    // labels only, 2 for none. A definition that is itself in the list does not match its own
    // entry, so asking for the first gives 1 and not 0.
    EXPECT_EQ(graph->CompareWithGraphDefs(outside), 0);
    EXPECT_EQ(graph->CompareWithGraphDefs(first), 1);  // the labelled one matches first
    outside->FindPinDescription(kPinGroupOutput, 0)->m_label = QStringLiteral("Q");
    EXPECT_EQ(graph->CompareWithGraphDefs(outside), 1);
    // Another identifier makes it a different definition altogether, whatever its pins and labels,
    // so the answer goes from 1 to 2.
    outside->SetIdentifier(QStringLiteral("ZZZ"));
    EXPECT_EQ(graph->CompareWithGraphDefs(outside), 2);
    delete outside;

    // Removing a macro from the graph does not delete it; that stays with the caller. The shared
    // definition must survive this first removal because the second macro still uses it.
    graph->RemoveFonction(one);
    delete one;
    EXPECT_EQ(graph->MacroDefs().size(), 2u);
    graph->RemoveFonction(two);
    delete two;
    EXPECT_EQ(graph->MacroDefs().size(), 1u);
    // With the second macro gone too, nothing uses the shared definition, and a search by its key
    // finds nothing. The labelled one still has its macro and stays.
    EXPECT_EQ(graph->FindMacroDef(0xFB01), nullptr);
    EXPECT_EQ(graph->FindMacroDef(0xFB03), labelled);
}

// Macros pasted together arrive sharing one copy of their definition: the
// first that joins the program's equal definition leaves the copy to the
// others still arriving, and the copy goes once none uses it.
TEST_F(FctGrapheTest, MacrosArrivingTogetherKeepTheirSharedCopyUntilEachHasJoined)
{
    CFctMacroDef* first = MakeDefinition(1);
    AddMacro(first, 1);
    CFctMacroDef* copy = MakeDefinition(2);  // equal, not the program's
    // Both macros are created straight from the copy and are not in the graph yet, so at this
    // point the graph knows neither of them nor the copy.
    CFctMacro* a = copy->CreateMacro(2);
    CFctMacro* b = copy->CreateMacro(3);
    graph->InsertFonction(a, false, 0);
    EXPECT_EQ(a->GetMacroDef(), first);
    EXPECT_EQ(b->GetMacroDef(), copy) << "still arriving";
    // Reads through the pointer the second macro still holds. If the first insertion had deleted
    // the copy, this would touch freed memory.
    EXPECT_EQ(b->GetMacroDef()->GetIdentifier(), QStringLiteral("ADD"));
    graph->InsertFonction(b, false, 0);
    EXPECT_EQ(b->GetMacroDef(), first);
    EXPECT_EQ(graph->MacroDefs().size(), 1u);
    // After both have joined, dropping what is left must not disturb the program's own definition:
    // its three macros are still found through it.
    graph->DropLeftDefinitions();
    EXPECT_EQ(graph->CollectMacroInstances(first).size(), 3u);
}

// Block numbers carry the macro's number in the high byte and the inner block's in the low byte;
// the second argument is the mask of the bits compared. 0x0202 is thus block 2 of macro 2, and a
// plain block such as 4 has a zero high byte.
TEST_F(FctGrapheTest, SearchesReachIntoMacros)
{
    CFctMacro* macro = AddMacro(MakeDefinition(1), 2);
    CFctBase* plain = NewBlock(30, 4);
    graph->InsertFonction(plain, false, 0);

    CFctBase* inner = graph->FindFonction(0x0202, 0xFFFF);
    ASSERT_NE(inner, nullptr);
    // The qualified call runs the base class's search on the inner list alone, which gives an
    // independent answer to compare the graph's with.
    EXPECT_EQ(inner, macro->GetInnerList().CFctGestFonction::FindFonction(0x0202, 0xFFFF));
    // With the mask 0xFF00 only the macro number counts, so 0x0203 is compared as 0x0200 and finds
    // the macro itself instead of one of its blocks.
    EXPECT_EQ(graph->FindFonction(0x0203, 0xFF00), macro);
    EXPECT_EQ(graph->FindFonction(0x0503, 0xFFFF), nullptr);
    EXPECT_EQ(graph->FindFonction(4, 0xFFFF), plain);
    document.programType = 1;
    EXPECT_EQ(graph->FindFonction(0x0202, 0xFFFF), nullptr);  // not an FBD program
    document.programType = kFctProgramFbd;

    // Three inner blocks and the plain one make 4; the macro that holds them is not counted as a
    // block.
    EXPECT_EQ(graph->TotalBlockCount(), 4);
    EXPECT_EQ(graph->CountMacros(), 1);

    plain->SetPinName(0, kPinGroupOutput, "LEVEL");
    // A name on an output gives the record's Val, a name on a parameter its ValCur. The two
    // different numbers show which record the answer came from.
    plain->GetOutputRecord(0)->Val = 17;
    plain->SetPinName(0, kPinGroupPs, "PRESET");
    plain->GetPsRecord(0)->ValCur = 9;
    std::int32_t value = -1;
    // The name was set as LEVEL and is asked for in lower case: the search ignores case.
    EXPECT_TRUE(graph->GetValueByName(QStringLiteral("level"), &value));
    EXPECT_EQ(value, 17);
    EXPECT_TRUE(graph->GetValueByName(QStringLiteral("PRESET"), &value));
    EXPECT_EQ(value, 9);
    // A name that is not found also writes 0 to the result, replacing the 9 left there by the
    // search before.
    EXPECT_FALSE(graph->GetValueByName(QStringLiteral("NONE"), &value));
    EXPECT_EQ(value, 0);
}

// Flattening: the graph's table holds a macro record and a block record.
TEST_F(FctGrapheTest, FlattenMacrosReplacesMacroRecordsByInnerRecords)
{
    CFctMacroDef* definition = MakeDefinition(1);
    CFctMacro* first = AddMacro(definition, 1);
    CFctMacro* second = AddMacro(MakeDefinition(2), 2);
    CFctBase* plain = NewBlock(30, 4);
    graph->InsertFonction(plain, false, 0);
    ASSERT_EQ(graph->InitProgramTable(&document), 1);
    // Any recognisable value will do: the check below looks for it in the definition's own table,
    // to see that the program's header reached it.
    graph->GetProgramTable()->Header.Cycle = 40;
    // Puts the records of the graph's three blocks into the table. Flattening works on that table,
    // so it has to be filled first.
    graph->RebuildInstanceTable();

    // The two macros and the plain block get orders with gaps, so that the plain block lies
    // between the macros and the shifts below can be told apart.
    first->GetInstance()->Rang_gene = 5;
    second->GetInstance()->Rang_gene = 20;
    plain->GetInstance()->Rang_gene = 7;
    // The inner orders run against the list order, so the results show that each block keeps its
    // own order within the macro and is not just numbered as it is met.
    const std::int32_t innerOrders[] = {3, 2, 1};
    for (CFctMacro* macro : {first, second}) {
        int i = 0;
        for (CBaseObjet* element : macro->GetInnerList().Elements())
            dynamic_cast<CFctBase*>(element)->GetInstance()->Rang_gene = innerOrders[i++];
    }

    int checks = 0;
    // Stands in for the compiler of a definition. It captures the test's locals, and the fixture
    // clears it afterwards.
    CFctGraphe::SetDefinitionCheck([&](CFctMacroDef& checked, int* code) {
        ++checks;
        EXPECT_EQ(&checked, definition);
        EXPECT_EQ(checked.GetProgramTable()->Header.Cycle, 40);
        // The definition has three blocks, so a filled slot 2 means that its table was complete
        // before the check was called.
        EXPECT_NE(checked.GetProgramTable()->Instances[2], nullptr);
        *code = 71;
        return true;
    });
    int error = 0;
    ASSERT_EQ(graph->FlattenMacros(&error), 1);
    EXPECT_EQ(checks, 1);  // one definition, compiled once
    // The code set by the check is handed to the caller even though the check accepted the
    // definition and flattening succeeded.
    EXPECT_EQ(error, 71);

    BlockInstance** table = graph->GetProgramTable()->Instances;
    int used = 0;
    // The table ends at its first empty slot. The bound on the index comes first so that a
    // completely full table is not read past its end.
    while (used < kProgramTableSlots && table[used]) {
        EXPECT_FALSE(IsMacroTypeNumber(table[used]->NumGene));
        ++used;
    }
    // Three records for each of the two macros and one for the plain block; the two macro records
    // are gone.
    EXPECT_EQ(used, 7);
    // first: orders >= 5 moved by 3 + 2; the plain block at 7 -> 12, the
    // second macro 20 -> 25; then second: orders >= 25 moved again.
    EXPECT_EQ(plain->GetInstance()->Rang_gene, 12);
    int i = 0;
    // The first macro's order, 5, is the base: inner orders 3, 2, 1 become 8, 7, 6, all below the
    // plain block, now at 12.
    for (CBaseObjet* element : first->GetInnerList().Elements())
        EXPECT_EQ(dynamic_cast<CFctBase*>(element)->GetInstance()->Rang_gene, 5 + innerOrders[i++]);
    i = 0;
    // The base is 25, the second macro's order after the first one's shift, and not the 20 it was
    // given. Its blocks end at 28, 27 and 26.
    for (CBaseObjet* element : second->GetInnerList().Elements())
        EXPECT_EQ(dynamic_cast<CFctBase*>(element)->GetInstance()->Rang_gene, 25 + innerOrders[i++]);
}

// Three separate reasons for the result 0, tried one after the other on the same graph. The table
// is put into a new state before each of the later ones.
TEST_F(FctGrapheTest, FlattenMacrosFailures)
{
    CFctMacro* macro = AddMacro(MakeDefinition(1), 1);
    ASSERT_EQ(graph->InitProgramTable(&document), 1);
    graph->RebuildInstanceTable();
    int error = 0;
    // No check available: the definition cannot be compiled.
    EXPECT_EQ(graph->FlattenMacros(&error), 0);

    CFctGraphe::SetDefinitionCheck([](CFctMacroDef&, int*) { return true; });
    // A full table cannot take the inner records.
    graph->RebuildInstanceTable();
    // Slot 0 keeps the macro's record and all other slots point to this one record. Its type, 30,
    // is no macro type, so it only takes up room.
    BlockInstance filler{};
    filler.NumGene = 30;
    for (int i = 1; i < kProgramTableSlots; ++i)
        graph->GetProgramTable()->Instances[i] = &filler;
    EXPECT_EQ(graph->FlattenMacros(&error), 0);

    // A macro record without its macro block.
    std::fill(std::begin(graph->GetProgramTable()->Instances), std::end(graph->GetProgramTable()->Instances), nullptr);
    // The record has a macro's type, but its number names macro 7, and the graph holds only macro
    // 1.
    BlockInstance stray{};
    stray.NumGene = 0xFB01;
    stray.Id_IHM = 0x0700;
    graph->GetProgramTable()->Instances[0] = &stray;
    EXPECT_EQ(graph->FlattenMacros(&error), 0);
    // The table still points to a record on this function's stack, so it is emptied before the
    // function returns.
    std::fill(std::begin(graph->GetProgramTable()->Instances), std::end(graph->GetProgramTable()->Instances), nullptr);
    (void)macro;
}

// --- The program configuration in streams --------------------------------------------------

// Bytes of a header filled with its own offsets, so that every field shows
// where it was read from.
void FillPattern(ProgramTableHeader& header, std::uint8_t salt)
{
    // Each byte is its offset times 7 plus the salt, modulo 256: with salt 1, offset 0 gives 1,
    // offset 1 gives 8 and offset 37 gives 260, stored as 4. As 7 is odd, a value repeats only
    // after 256 bytes, so a field read from a few bytes off does not match.
    auto* bytes = reinterpret_cast<std::uint8_t*>(&header);
    for (std::size_t i = 0; i < sizeof(header); ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 7 + salt);
}

QByteArray StoreGraph(CFctGraphe& source)
{
    return WriteStream(Medium::kFile, [&](CBaseBuffer& stream) { source.Serialize(stream); });
}

TEST_F(FctGrapheTest, HeaderRoundTripAtTheCurrentVersion)
{
    // A graph with no blocks is enough here: only the configuration header is compared.
    CFctGraphe source;
    source.SetDocument(&document);
    ASSERT_EQ(source.CreateProgramTable(), 1);
    FillPattern(source.GetProgramTable()->Header, 1);
    const QByteArray bytes = StoreGraph(source);

    CFctGraphe target;
    target.SetDocument(&document);
    ASSERT_EQ(target.CreateProgramTable(), 1);
    // Salts 1 and 99 differ by 98 at every offset, so no byte of the target matches the source by
    // chance, and each one shows whether it was read or left alone.
    FillPattern(target.GetProgramTable()->Header, 99);
    ReadStream(bytes, {Medium::kFile, 4, 71}, [&](CBaseBuffer& stream) {
        SkipObjectHeader(stream);
        target.Serialize(stream);
    });
    const auto* written = reinterpret_cast<const std::uint8_t*>(&source.GetProgramTable()->Header);
    const auto* read = reinterpret_cast<const std::uint8_t*>(&target.GetProgramTable()->Header);
    // Every stored field came back, but the protection password, which
    // comes back empty; the bytes the file does not hold kept the target's
    // own values.
    const std::pair<std::size_t, std::size_t> stored[] = {
        {128, 32}, {160, 24}, {184, 2}, {211, 1}, {214, 2}, {216, 2}, {218, 3}, {221, 13},
        {346, 1}, {477, 21}, {559, 5}, {566, 1}, {567, 200}, {767, 50}, {817, 6},
    };
    // Marks the bytes the file accounts for. The fifteen ranges add up to 363 bytes and the
    // password's eight make 371, the length given by kStoredHeaderBytes; all others must be
    // unchanged.
    std::array<bool, sizeof(ProgramTableHeader)> covered{};
    for (auto [offset, size] : stored) {
        for (std::size_t i = offset; i < offset + size; ++i)
            covered[i] = true;
        EXPECT_EQ(std::memcmp(written + offset, read + offset, size), 0) << offset;
    }
    // The password is checked apart from the ranges: it has its place in the file, but the target
    // must end up with zeros there, neither the source's pattern nor its own.
    for (std::size_t i = offsetof(ProgramTableHeader, ProtectionPassword);
         i < offsetof(ProgramTableHeader, ProtectionPassword) + sizeof(ProgramTableHeader::ProtectionPassword); ++i) {
        covered[i] = true;
        EXPECT_EQ(read[i], 0) << i;
    }
    // Rebuilds the target's pattern as it was before the read, because the read has since
    // overwritten parts of the target.
    std::uint8_t expected[sizeof(ProgramTableHeader)];
    ProgramTableHeader pattern{};
    FillPattern(pattern, 99);
    std::memcpy(expected, &pattern, sizeof(expected));
    // Catches a field that was read to the wrong offset: it would land on a byte that is not
    // marked and break the pattern there.
    for (std::size_t i = 0; i < sizeof(ProgramTableHeader); ++i) {
        if (!covered[i]) {
            EXPECT_EQ(read[i], expected[i]) << i;
        }
    }

    // Byte for byte: writing what was read gives the same items.
    EXPECT_EQ(StoreGraph(target).mid(12, kStoredHeaderBytes), bytes.mid(12, kStoredHeaderBytes));
}

// The controller's protection password is the write's alone, set in the
// image it sends. A table that holds one saves its place as zeros; a file an
// older save left one in opens without it, the fields around it in place.
TEST_F(FctGrapheTest, TheProtectionPasswordIsNeitherSavedNorTakenFromAFile)
{
    // Where the password's eight bytes lie in the stored graph: after the
    // object's kind and id, the definition list's id and 344 bytes of fields.
    constexpr qsizetype kPasswordAt = 12 + 344;
    // The length is passed because the text ends in zero bytes, which the constructor would
    // otherwise stop at. The field needs all eight.
    const QByteArray password("abc123\0\0", 8);
    const QByteArray none(8, '\0');
    CFctGraphe source;
    source.SetDocument(&document);
    ASSERT_EQ(source.CreateProgramTable(), 1);
    ProgramTableHeader& written = source.GetProgramTable()->Header;
    FillPattern(written, 1);
    // Comes after FillPattern, which writes over the whole header, this field included.
    std::memcpy(written.ProtectionPassword, password.constData(), sizeof written.ProtectionPassword);
    QByteArray bytes = StoreGraph(source);
    EXPECT_EQ(bytes.mid(kPasswordAt, 8), none);
    // Looks through the entire stored graph, so a copy of the text anywhere else would be found as
    // well.
    EXPECT_FALSE(bytes.contains("abc123"));
    // The byte right after the eight zeros, at 364, holds the next field: the place is kept and
    // not left out, so later fields do not move.
    EXPECT_EQ(static_cast<std::uint8_t>(bytes.at(kPasswordAt + 8)), written.LabelMode) << "the label mode follows";

    // Eight bytes replace eight, so the file keeps its length and every field after the password
    // stays where the reader expects it.
    bytes.replace(kPasswordAt, 8, password);
    CFctGraphe target;
    target.SetDocument(&document);
    ASSERT_EQ(target.CreateProgramTable(), 1);
    ProgramTableHeader& read = target.GetProgramTable()->Header;
    // Gives the field other contents beforehand, so the zeros found afterwards were put there by
    // the read and are not what the new table started with.
    FillPattern(read, 99);
    ReadStream(bytes, {Medium::kFile, 4, 71}, [&](CBaseBuffer& stream) {
        SkipObjectHeader(stream);
        target.Serialize(stream);
    });
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(read.ProtectionPassword), 8), none);
    EXPECT_EQ(read.LabelMode, written.LabelMode);
    // A field stored after the password arrives whole, so the reader did step over the eight bytes
    // while dropping their contents.
    EXPECT_EQ(std::memcmp(read.LabelText, written.LabelText, sizeof read.LabelText), 0);
    EXPECT_FALSE(StoreGraph(target).contains("abc123"));
}

// Older versions: a hand-built record read at (family, version).
struct VersionCase {
    std::uint8_t version;
    // Offsets count from the start of the header in memory, not from the start of the file.
    std::vector<std::pair<std::size_t, std::vector<std::uint8_t>>> expected;  // offset, bytes
    // Offsets of bytes that this version's file does not supply; they must still hold the value
    // the header was filled with before the read.
    std::vector<std::size_t> untouched;
};

// Builds the bytes a file of the given version would hold, field by field in file order. The
// numbers at the ends of the lines are the offsets in the header where each value should land, and
// they do not rise steadily: the file's order is not the order in memory.
QByteArray OldHeader(std::uint8_t version)
{
    return WriteStream(Medium::kFile, [&](CBaseBuffer& s) {
        s.WriteDword(kKindGraphe);
        s.WriteDword(5);
        s.WriteDword(0);                       // definition list id
        s.WriteRaw(QByteArray(32, 'A').constData(), 32);
        s.WriteRaw(QByteArray(24, 'T').constData(), 24);
        s.WriteByte(1);
        s.WriteByte(2);
        s.WriteByte(3);                        // 184 185 211
        s.WriteWord(0x1234);                   // 216
        s.WriteByte(4);
        s.WriteByte(5);
        s.WriteByte(6);                        // 218 219 220
        // Versions up to 39 have none of these dwords, and 40 to 51 only the first, so the byte
        // for offset 233 lies 0, 4 or 12 bytes further on, depending on the version.
        if (version > 39)
            s.WriteDword(0xA1A2A3A4);          // 221
        if (version > 51) {
            s.WriteDword(0xB1B2B3B4);          // 225
            s.WriteDword(0xC1C2C3C4);          // 229
        }
        s.WriteByte(7);                        // 233
        s.WriteWord(0x5678);                   // 214
        // Versions 37 and 38 carry one more byte here, and 38 another 56 after it. They are filled
        // with 0xEE, which no case expects in the header: the reader has to pass over them to find
        // the next field.
        if (version == 37 || version == 38)
            s.WriteByte(0xEE);
        if (version == 38)
            s.WriteRaw(QByteArray(56, '\xEE').constData(), 56);
        // Writes 11 to 16 in the order of the listed offsets, so 12 belongs at 566 and 16 at 563.
        // A reader that went straight through 559 to 564 would put them in the wrong places.
        for (std::uint8_t b = 11; b <= 16; ++b)
            s.WriteByte(b);                    // 559 566 560 561 562 563
        if (version > 38)
            s.WriteRaw(QByteArray(200, 'M').constData(), 200);
        // The same text field is 15 bytes long in version 39 and 50 from version 40 on. In the
        // header the short form covers 767 to 781 and the long one 767 to 816.
        if (version == 39)
            s.WriteRaw(QByteArray(15, 'N').constData(), 15);
        else if (version > 39)
            s.WriteRaw(QByteArray(50, 'N').constData(), 50);
        if (version > 51) {
            s.WriteByte(21);
            s.WriteDword(0xD1D2D3D4);
            s.WriteByte(22);
            // These 24 bytes are in versions 52 to 68 only and go to offsets 823 to 846, the two
            // ends that the case for 52 looks at.
            if (version <= 68)
                s.WriteRaw(QByteArray(24, 'L').constData(), 24);
        }
        if (version > 63) {
            s.WriteByte(31);
            s.WriteByte(32);
        }
        // The block list part: counters, ids, empty member list, links.
        s.WriteWord(0);
        s.WriteWord(1);
        s.WriteWord(1);
        s.WriteDword(0);
        s.WriteDword(0xFFFFFFFF);
    });
}

TEST_F(FctGrapheTest, HeaderOfOlderVersions)
{
    // The versions lie next to changes of layout. Values are little-endian: the word 0x5678 shows
    // as 0x78, 0x56 at 214, and where a dword is checked by one byte it is the lowest, 0xA4 of
    // 0xA1A2A3A4. Version 39 must leave 782 alone, the first byte after its shorter text.
    const std::vector<VersionCase> cases = {
        {38, {{559, {11}}, {566, {12}}, {563, {16}}, {214, {0x78, 0x56}}}, {221, 567, 767, 817, 496}},
        {39, {{567, {'M'}}, {767, {'N'}}, {781, {'N'}}}, {221, 782, 817}},
        {52, {{221, {0xA4}}, {225, {0xB4}}, {229, {0xC4}}, {817, {21}}, {819, {0xD4}}, {818, {22}}, {823, {'L'}},
              {846, {'L'}}},
         {496, 346}},
        {63, {{767, {'N'}}, {816, {'N'}}, {823, {'L'}}}, {496, 497, 469}},
    };
    for (const VersionCase& c : cases) {
        const QByteArray file = OldHeader(c.version);
        CFctGraphe target;
        target.SetDocument(&document);
        ASSERT_EQ(target.CreateProgramTable(), 1);
        // 0x55 is a value the built file never contains, so a byte that still holds it was not
        // read from the file.
        std::memset(&target.GetProgramTable()->Header, 0x55, sizeof(ProgramTableHeader));
        ReadStream(file, {Medium::kFile, 4, c.version}, [&](CBaseBuffer& stream) {
            SkipObjectHeader(stream);
            target.Serialize(stream);
            // The reader has to use up exactly the bytes that were built. A field too many or too
            // few for the version would leave a remainder or run past the end.
            EXPECT_TRUE(stream.IsEnd()) << int(c.version);
        });
        const auto* header = reinterpret_cast<const std::uint8_t*>(&target.GetProgramTable()->Header);
        EXPECT_EQ(header[128], 'A') << int(c.version);
        EXPECT_EQ(header[211], 3) << int(c.version);
        // This byte follows the dwords that only some versions have, so the right value here shows
        // that the reader took the right number of them.
        EXPECT_EQ(header[233], 7) << int(c.version);
        for (const auto& [offset, bytes] : c.expected) {
            for (std::size_t i = 0; i < bytes.size(); ++i)
                EXPECT_EQ(header[offset + i], bytes[i]) << int(c.version) << " at " << offset + i;
        }
        for (std::size_t offset : c.untouched)
            EXPECT_EQ(header[offset], 0x55) << int(c.version) << " at " << offset;
        EXPECT_EQ(target.GetLabelCounter(), 1) << int(c.version);  // the list part was found in place
    }
}

// Files of family 3 are laid out differently: the block counters come first, with no definition
// list id before them, and the configuration is one fixed-size record that a separately set reader
// turns into header fields.
TEST_F(FctGrapheTest, OldestFilesGoThroughLoadProperties)
{
    const QByteArray file = WriteStream(Medium::kFile, [](CBaseBuffer& s) {
        s.WriteDword(kKindGraphe);
        s.WriteDword(5);
        s.WriteWord(0x0109);   // next block number 9
        s.WriteWord(33);       // label counter
        s.WriteDword(70);      // old block list
        s.WriteDword(71);      // second list
        // One repeated value is enough, as the record is not interpreted here: the test only asks
        // whether it reaches the reader whole.
        QByteArray record(kLegacyPropertiesSize, '\x42');
        s.WriteRaw(record.constData(), kLegacyPropertiesSize);
        s.WriteDword(72);      // third list
    });
    std::vector<std::uint8_t> seen;
    // Takes the place of the real converter. The record is copied so that it can be checked once
    // the read is over, and the header is written to show that it is the one of the target's
    // table.
    SetLegacyPropertiesReader([&](const std::uint8_t* record, ProgramTableHeader& header) {
        seen.assign(record, record + kLegacyPropertiesSize);
        header.Cycle = 250;
    });
    CFctGraphe target;
    target.SetDocument(&document);
    ASSERT_EQ(target.CreateProgramTable(), 1);
    ReadStream(file, {Medium::kFile, 3, 19}, [&](CBaseBuffer& stream) {
        SkipObjectHeader(stream);
        target.Serialize(stream);
        EXPECT_TRUE(stream.IsEnd());
    });
    // The file holds 0x0109 and the graph takes 9: only the low byte counts as the block number.
    EXPECT_EQ(target.GetNextBlockNumber(), 9);
    EXPECT_EQ(target.GetLabelCounter(), 33);
    // Of the three list ids in the file, the last one, stored after the properties record, is kept
    // as the link list's.
    EXPECT_EQ(target.GetLoadedLinkListId(), 72u);
    ASSERT_EQ(seen.size(), kLegacyPropertiesSize);
    EXPECT_EQ(seen.front(), 0x42);
    EXPECT_EQ(target.GetProgramTable()->Header.Cycle, 250);
}

}  // namespace

namespace {

// A view without a screen: it notes each call the graph makes and answers just enough for the
// graph to go on. Tests then read the public lists.
class RecordingView : public IFctDiagramView {
public:
    // The graphics handed out are owned here and deleted with the view, so a test must not delete
    // them. The terminal is a member and is not in that list.
    ~RecordingView() override
    {
        for (CBaseObjet* graphic : graphics)
            delete graphic;
    }
    CBaseObjet* CreateBlockGraphic(CFctBase* block, int x, int y) override
    {
        auto* graphic = new RecordingSubscriber(0x40000020);
        created.push_back({block, x, y});
        // Only blocks of type 30 get a routing kind other than 0. In the tests below, the graph
        // asks for a terminal and aligns the graphic for these alone.
        routing[graphic] = block->GetType() == 30 ? 0x100000 : 0;
        graphics.push_back(graphic);
        return graphic;
    }
    std::uint32_t GetRoutingKind(CBaseObjet* graphic) override { return routing[graphic]; }
    CBaseObjet* FindPlotES(int bank, int index, bool input) override
    {
        terminals.push_back({bank, index, input ? 1 : 0});
        // Each request gets the same terminal; what was asked for is told apart by the recorded
        // bank, index and direction.
        return &terminal;
    }
    void AlignBlockGraphic(CBaseObjet* graphic, CBaseObjet*) override { aligned.push_back(graphic); }
    void AddGraphic(CBaseObjet* graphic) override { added.push_back(graphic); }
    int AddLinkGraphic(CFctBase* source, int group, int pin, CFctBase* destination, int input) override
    {
        // A link is kept as numbers: source block, pin group, pin, destination block and input, so
        // tests can compare it with a plain array.
        links.push_back({source->GetNumber(), group, pin, destination->GetNumber(), input});
        return 1;
    }

    struct Made {
        CFctBase* block;
        int x, y;
    };
    std::vector<Made> created;
    std::map<CBaseObjet*, std::uint32_t> routing;
    std::vector<CBaseObjet*> graphics;
    RecordingSubscriber terminal{0x40000400};
    std::vector<std::array<int, 3>> terminals;
    std::vector<CBaseObjet*> aligned;
    std::vector<CBaseObjet*> added;
    std::vector<std::array<int, 5>> links;
};

// A record as the decompiler hands it over: calloc'ed, cells included.
BlockInstance* Record(std::uint16_t type, std::uint16_t number, int inputs, int outputs, int params)
{
    // Allocated with calloc because a block takes over the record it is given. One that no block
    // takes remains the test's to free, cells first.
    auto* record = static_cast<BlockInstance*>(std::calloc(1, sizeof(BlockInstance)));
    record->NumGene = type;
    record->Id_IHM = number;
    record->Nb_e = static_cast<std::uint8_t>(inputs);
    record->Nb_s = static_cast<std::uint8_t>(outputs);
    record->Nb_p = static_cast<std::uint16_t>(params);
    for (int i = 0; i < inputs; ++i)
        record->E_FCT[i].Cnx = static_cast<E_CNX*>(std::calloc(1, sizeof(E_CNX)));
    for (int i = 0; i < outputs; ++i)
        record->S_FCT[i].Cnx = static_cast<S_CNX*>(std::calloc(1, sizeof(S_CNX)));
    for (int i = 0; i < params; ++i)
        record->P_FCT[i].Cnx = static_cast<P_CNX*>(std::calloc(1, sizeof(P_CNX)));
    return record;
}

TEST_F(FctGrapheTest, ADiagramFromInstanceRecords)
{
    registry.Provide(30, TestModel("ENTREE", 30).Input("I1L_UP").Output("O1R_Q").Param("P1_ADRESSE"));
    BlockInstance* input = Record(30, 0, 1, 1, 1);
    input->P_FCT[0].Cnx->ValInit = 0x43;  // bank 2, index 3 - 1
    BlockInstance* gate = Record(31, 1, 2, 1, 0);
    BlockInstance* bad = Record(31, 2, 2, 1, 0);
    // Raised after the cells were allocated: the record still has two input cells, whatever its
    // count says. The refusal must rest on the count alone.
    bad->Nb_e = 21;  // refused by the block, skipped
    // input output 0 -> gate input 1
    input->S_FCT[0].Cnx->Nb_e = 1;
    input->S_FCT[0].Cnx->Dest[0] = gate->E_FCT[1].Cnx;
    gate->E_FCT[1].Cnx->SourceS = input->S_FCT[0].Cnx;
    BlockInstance* records[] = {input, gate, bad, nullptr};
    // The points run parallel to the records, one for each, the refused record included.
    const int points[][2] = {{10, 20}, {30, 40}, {50, 60}};
    RecordingView view;

    // Returns the number of blocks made: three records come before the null that ends the array,
    // and one is refused.
    EXPECT_EQ(graph->CreateBlocksFromInstances(records, points, view), 2);
    ASSERT_EQ(view.created.size(), 2u);
    EXPECT_EQ(view.created[0].block->GetInstance(), input);  // adopted, not copied
    EXPECT_EQ(view.created[1].block->GetNumber(), 1);        // not renumbered
    EXPECT_EQ(view.created[1].x, 30);
    ASSERT_EQ(view.terminals.size(), 1u);
    // Bank 2 and index 2, asked for as an input. The gate, of type 31, leads to no request.
    EXPECT_EQ(view.terminals[0], (std::array<int, 3>{2, 2, 1}));
    EXPECT_EQ(view.aligned.size(), 1u);
    EXPECT_EQ(view.added.size(), 2u);
    // The refused record was not adopted, so its three cells and then the record itself are freed
    // here. The other two now belong to their blocks.
    std::free(bad->E_FCT[0].Cnx);
    std::free(bad->E_FCT[1].Cnx);
    std::free(bad->S_FCT[0].Cnx);
    std::free(bad);

    EXPECT_EQ(graph->DrawLinksFromInstances(view), 1);
    ASSERT_EQ(view.links.size(), 1u);
    // Output 0 of block 0, in pin group 0, leads to input 1 of block 1.
    EXPECT_EQ(view.links[0], (std::array<int, 5>{0, 0, 0, 1, 1}));
}

TEST_F(FctGrapheTest, AnArrayWithoutTerminatorIsRefused)
{
    // As many records as the table has slots, with no null after them: the walk has to stop at the
    // table's size, as there is nothing behind the last pointer.
    std::vector<BlockInstance> records(kProgramTableSlots);
    std::vector<BlockInstance*> array;
    for (BlockInstance& record : records)
        array.push_back(&record);
    RecordingView view;
    // The refusal must come before any record is adopted: these are elements of a vector, and no
    // block could take one over as its own.
    EXPECT_EQ(graph->CreateBlocksFromInstances(array.data(), nullptr, view), -1);
    EXPECT_EQ(graph->GetCount(), 0);
}

TEST_F(FctGrapheTest, NetworkBlocksComplete)
{
    registry.Provide(100, TestModel("RESEAU", 100).Output("O1R_Q"));
    CFctGestFonction::RegisterFonctionClass(100, [] { return new TestBlock<100>; });
    std::vector<std::uint16_t> completed;
    SetNetworkCompletion([&](CFctBase* block) { completed.push_back(block->GetType()); });
    // The second record is of an ordinary type, so the list of completed blocks also shows that
    // the completion is not called for it.
    BlockInstance* records[] = {Record(100, 0, 0, 1, 0), Record(31, 1, 2, 1, 0), nullptr};
    RecordingView view;
    EXPECT_EQ(graph->CreateBlocksFromInstances(records, nullptr, view), 2);
    EXPECT_EQ(completed, std::vector<std::uint16_t>{100});
    // Cleared here because the fixture's TearDown does not do it, and the lambda refers to a local
    // of this test.
    SetNetworkCompletion(nullptr);
}

}  // namespace

namespace {

TEST_F(FctGrapheTest, TheProgramHoldsAtMost2048BlocksCountingInnerOnes)
{
    // Eight macros of 255 inner blocks and seven plain blocks: 2047.
    CFctMacroDef* big = MakeDefinition(1);
    for (std::uint8_t m = 1; m <= 8; ++m) {
        CFctMacro* macro = big->CreateMacro(m);
        // Each macro starts with the definition's three blocks, 0 to 2. Numbers 3 to 254 add 252,
        // which makes 255 per macro; eight macros and seven plain blocks give 2047.
        for (int i = 3; i < 255; ++i) {
            auto* block = new TestBlock<31>;  // no instance: only counted
            block->SetNumber(static_cast<std::uint16_t>((m << 8) | i));
            macro->GetInnerList().AddFonction(block);
        }
        graph->InsertFonction(macro, false, 0);
    }
    for (std::uint16_t n = 0; n < 7; ++n)
        graph->InsertFonction(NewBlock(31, n), false, 0);
    ASSERT_EQ(graph->TotalBlockCount(), 2047);

    // Another identifier keeps this definition apart from the big one, so the macro is not joined
    // to it on insertion.
    CFctMacro* two = MakeDefinition(2, QStringLiteral("TWO"))->CreateMacro(9);
    CBaseObjet* first = two->GetInnerList().GetHead();
    // Brings the macro down to the smallest size that does not fit: 2047 + 2 is 2049, while a
    // single block would still fit.
    two->GetInnerList().RemoveFonction(first);  // two blocks left
    delete first;
    ASSERT_EQ(two->GetInnerList().GetCount(), 2);
    graph->InsertFonction(two, false, 0);
    EXPECT_EQ(two->GetPendingError(), QStringLiteral("Le nombre maximum de bloc a été atteint."));
    // The refused macro is taken out again so that it does not count in what follows. Its
    // definition is fetched before the macro is deleted, as the pointer is read from the macro,
    // and is then deleted by the test.
    graph->RemoveFonction(two);
    CFctMacroDef* twoDefinition = two->GetMacroDef();
    delete two;
    delete twoDefinition;

    // One plain block brings the total to exactly 2048, which is still allowed. The limit is the
    // highest count permitted, not the first one refused.
    CFctBase* last = NewBlock(31, 7);
    graph->InsertFonction(last, false, 0);
    EXPECT_FALSE(last->HasPendingError());
    EXPECT_EQ(graph->TotalBlockCount(), 2048);
    CFctBase* over = NewBlock(31, 8);
    graph->InsertFonction(over, false, 0);
    EXPECT_TRUE(over->HasPendingError());
}

TEST_F(FctGrapheTest, OperationsReachMacrosAndDefinitions)
{
    CFctMacroDef* definition = MakeDefinition(1);
    CFctMacro* macro = AddMacro(definition, 1);
    CFctBase* inner = macro->GetInnerList().CFctGestFonction::FindFonction(0x0102, 0xFFFF);
    graph->SetAllShowComment(true);
    EXPECT_TRUE(inner->GetShowComment());
    // With the mask 0x00FF only the low byte is compared, so this is block 2 of the definition.
    // The setting must reach the definition's own blocks as well as those of the macros.
    EXPECT_TRUE(definition->CFctGestFonction::FindFonction(2, 0x00FF)->GetShowComment());

    CBaseGestObjet found;
    graph->CollectByFamily(found, 0);
    EXPECT_EQ(found.GetCount(), 3);  // the inner blocks, not the macro
    // The same list is used for the next search, so it is emptied first; otherwise the count of 1
    // below would include the three blocks found here.
    found.RemoveAll();
    // Asked for by its type number, the macro itself is collected, whereas the search by family
    // gave its inner blocks.
    const std::uint16_t types[] = {0xFB01};
    graph->CollectByTypes(found, types, 1);
    EXPECT_EQ(found.GetCount(), 1);
    found.RemoveAll();

    // The only difference between a current and an initial value lies in a block inside the macro,
    // so the graph can answer yes only by looking there.
    inner->GetPsRecord(0)->ValCur = 5;
    inner->GetPsRecord(0)->ValInit = 4;
    EXPECT_TRUE(graph->HasPendingChanges());
}

TEST_F(FctGrapheTest, ForcingByNameMapsTheModes)
{
    CFctBase* plain = NewBlock(30, 4);
    graph->InsertFonction(plain, false, 0);
    plain->SetPinName(0, kPinGroupOutput, "LEVEL");
    document.mode = kFctModeSimulation;
    document.monitor = &monitor;
    // An unknown name is refused without anything being sent to the monitor.
    EXPECT_FALSE(graph->ForceOutputByName(QStringLiteral("NONE"), 0, 1));
    EXPECT_TRUE(monitor.forced.empty());

    // The mode the block sends (0: none), whether all was released, the
    // answer; each from a pin neither forced nor held. The block's views are
    // told each time: monitoring redraws no held pin.
    const struct {
        int mode;
        int sent;
        bool releasedAll;
        bool done;
    } cases[] = {{0, 1, false, true}, {1, 2, false, true}, {2, 3, false, true},
                 {3, 0, true, true},  {4, 0, false, false}, {-1, 0, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        // Each round starts from the same pin state and empty records, so that no mode's result
        // depends on the one before it.
        plain->SetPinState(0, kPinGroupOutput, 4);
        monitor.forced.clear();
        document.invalidated.clear();
        graphics.notified.clear();
        EXPECT_EQ(graph->ForceOutputByName(QStringLiteral("LEVEL"), c.mode, 1), c.done);
        // The views are told once in every round, also for modes 4 and -1, which send nothing and
        // return false.
        EXPECT_EQ(graphics.notified, (std::vector<std::pair<int, int>>{{2, 1}}));
        // An empty list is shown as 0, so the rounds in which nothing is sent can share this
        // comparison with the others.
        EXPECT_EQ(monitor.forced.empty() ? 0 : monitor.forced.front()[1], c.sent);
        EXPECT_EQ(!document.invalidated.empty(), c.releasedAll);
    }

    // What the block refuses or does not send is not done.
    plain->SetPinState(0, kPinGroupOutput, 2);
    EXPECT_FALSE(graph->ForceOutputByName(QStringLiteral("LEVEL"), 0, 1)) << "a held pin is not forced once";
    monitor.forcingEnabled = false;
    EXPECT_FALSE(graph->ForceOutputByName(QStringLiteral("LEVEL"), 1, 1)) << "forcing is off";
}

TEST_F(FctGrapheTest, RenumberingDefinitionsFollowsPinsAndMacros)
{
    // The numbers are shifted by hand to open a gap, in the definition and in its macro alike, and
    // renumbering must then close it in both while the pins still lead to the same blocks.
    CFctMacroDef* definition = MakeDefinition(1);
    CFctMacro* macro = AddMacro(definition, 2);
    // Blocks 0, 1, 2 become 5, 6, 7 in the definition and in the macro.
    for (CBaseObjet* element : definition->Elements()) {
        auto* block = dynamic_cast<CFctBase*>(element);
        block->SetNumber(static_cast<std::uint16_t>(block->GetNumber() + 5));
    }
    for (CFctLienExterne* pin : definition->Pins())
        pin->m_innerNumber = static_cast<std::uint16_t>(pin->m_innerNumber + 5);
    for (CBaseObjet* element : macro->GetInnerList().Elements()) {
        auto* block = dynamic_cast<CFctBase*>(element);
        // Only the low byte changes: the macro's number stays in the high byte, and 0x0200 becomes
        // 0x0205.
        block->SetNumber(static_cast<std::uint16_t>(block->GetNumber() + 5));
    }
    graph->RenumberAllMacroDefs();
    std::uint16_t expected = 0;
    for (CBaseObjet* element : definition->Elements())
        EXPECT_EQ(dynamic_cast<CFctBase*>(element)->GetNumber(), expected++);
    // This pin pointed to block 7, which is now block 2; its stored number must have been changed
    // with it.
    EXPECT_EQ(definition->FindPinDescription(kPinGroupPs, 0)->m_innerNumber, 2);
    CFctBase* inner = macro->GetInnerList().CFctGestFonction::FindFonction(0x0202, 0xFFFF);
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->GetType(), 30);
    // The macro's parameter pin still gives the record of the inner block it stood for, so the
    // macro follows the new numbers too.
    EXPECT_EQ(macro->GetPsRecord(0), inner->GetPsRecord(0));
}

}  // namespace

namespace {

TEST_F(FctGrapheTest, AProgramWithMacrosRoundTripsThroughAFile)
{
    // The loader makes objects from the kinds stored in the file, so their creators have to be
    // registered before anything is read.
    CFctGestFonction::RegisterLoaderCreators();
    CFctMacro* first = AddMacro(MakeDefinition(1), 1);
    CFctMacro* second = AddMacro(MakeDefinition(2), 2);  // shares the first's definition
    CFctBase* feeder = NewBlock(30, 4);
    graph->InsertFonction(feeder, false, 0);
    Connect(feeder, 0, first, 3);
    Connect(second, 0, feeder, 0);
    ASSERT_EQ(graph->InitProgramTable(&document), 1);
    graph->GetProgramTable()->Header.Cycle = 30;
    // The graph fills its link list itself: nothing else writes the links.
    const QByteArray bytes = StoreGraph(*graph);
    // The links are put into the list only for the save: it is empty again afterwards.
    EXPECT_EQ(graph->GetLinkList().GetCount(), 0);

    CFctGraphe loaded;
    loaded.SetDocument(&document);
    ASSERT_EQ(loaded.CreateProgramTable(), 1);
    GraphDocument target(&loaded);
    document.blockList = &loaded;  // the document now holds the program read
    ReadStream(bytes, {Medium::kFile, 4, 71}, [&](CBaseBuffer& s) {
        // The loader reads the object headers itself, so none is skipped here. The second pass has
        // to follow the first, as it completes objects that refer to others read later in the
        // stream.
        LoadObjects(s, 0, &target);
        PostLoadObjects(s);
    });
    // The loaded graph is a local of this test, so the document is pointed back to the fixture's
    // graph before it goes.
    document.blockList = graph;
    EXPECT_EQ(loaded.GetProgramTable()->Header.Cycle, 30);
    ASSERT_EQ(loaded.GetCount(), 3);
    ASSERT_EQ(loaded.MacroDefs().size(), 1u);
    auto* macro1 = dynamic_cast<CFctMacro*>(loaded.FindFonction(0x0100, 0xFF00));
    auto* macro2 = dynamic_cast<CFctMacro*>(loaded.FindFonction(0x0200, 0xFF00));
    ASSERT_TRUE(macro1 && macro2);
    EXPECT_EQ(macro1->GetMacroDef(), loaded.MacroDefs()[0]);
    EXPECT_EQ(macro2->GetMacroDef(), loaded.MacroDefs()[0]);
    EXPECT_EQ(loaded.TotalBlockCount(), 7);
    CFctBase* readFeeder = loaded.FindFonction(4, 0xFFFF);
    CFctBase* innerC = loaded.FindFonction(0x0102, 0xFFFF);
    CFctBase* innerB = loaded.FindFonction(0x0201, 0xFFFF);
    ASSERT_TRUE(readFeeder && innerC && innerB);
    // The link was drawn to input 3 of the first macro and is found at input 0 of its inner block
    // 2: the links lie between real blocks, with the macro's pins passed through.
    EXPECT_EQ(innerC->GetInputCell(0)->SourceS, readFeeder->GetOutputRecord(0));
    EXPECT_EQ(readFeeder->GetInputCell(0)->SourceS, innerB->GetOutputRecord(0));

    // The definition has its blocks back, numbered under no macro.
    CFctMacroDef* definition = loaded.MacroDefs()[0];
    ASSERT_EQ(definition->GetCount(), 3);
    CFctBase* c = definition->CFctGestFonction::FindFonction(2, 0xFFFF);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetType(), 30);
    EXPECT_EQ(definition->GetInputLabel(0), QStringLiteral("A"));
    // The link between blocks 0 and 1 came back in the definition and in
    // both macros, with no view to carry it.
    for (CFctGestFonction* list : {static_cast<CFctGestFonction*>(definition), &macro1->GetInnerList(),
                                   &macro2->GetInnerList()}) {
        // The mask 0x00FF leaves out the macro's number, so one search serves the definition,
        // whose blocks have none, and both macros.
        CFctBase* a = list->CFctGestFonction::FindFonction(0, 0x00FF);
        CFctBase* b = list->CFctGestFonction::FindFonction(1, 0x00FF);
        ASSERT_TRUE(a && b);
        EXPECT_EQ(b->GetInputCell(0)->SourceS, a->GetOutputRecord(0));
    }
}

}  // namespace

namespace {

// Every block of the graph, of its macros and of its definitions, with the
// source of each input, found by pointer among all blocks (no list search).
struct BlockPicture {
    std::uint16_t number;
    std::uint16_t type;
    std::vector<std::tuple<int, std::uint16_t, int, int>> inputs; // input, source number, group, pin
    // Compares the number, the type and the inputs in the order they were gathered, so two equal
    // pictures also have their blocks in the same order.
    bool operator==(const BlockPicture&) const = default;
};

// Describes a graph by numbers instead of pointers, so that a graph and its reloaded copy can be
// compared. A first pass notes which pin each source record belongs to, and a second looks up the
// source of every connected input there.
std::vector<BlockPicture> Picture(CFctGraphe& graph)
{
    std::vector<std::pair<const char*, CFctGestFonction*>> lists{{"graph", &graph}};
    for (CFctMacro* macro : graph.Macros())
        lists.emplace_back("macro", &macro->GetInnerList());
    for (CFctMacroDef* definition : graph.MacroDefs())
        lists.emplace_back("definition", definition);
    // Covers the lists of the graph, the macros and the definitions together, because a link may
    // cross from one to another, as between a macro's inner block and a block of the program.
    std::map<const void*, std::tuple<std::uint16_t, int, int>> sources;
    for (const auto& [name, list] : lists) {
        for (CFctBase* block : BlocksOf(*list)) {
            for (int i = 0; i < kInstanceMaxOutputs; ++i) {
                if (const S_CNX* record = block->GetOutputRecord(i))
                    sources.emplace(record, std::tuple{block->GetNumber(), int(kPinGroupOutput), i});
            }
            for (int i = 0; i < kInstanceMaxPs; ++i) {
                if (const PS_CNX* record = block->GetPsRecord(i))
                    sources.emplace(record, std::tuple{block->GetNumber(), int(kPinGroupPs), i});
            }
        }
    }
    std::vector<BlockPicture> picture;
    for (const auto& [name, list] : lists) {
        for (CFctBase* block : BlocksOf(*list)) {
            BlockPicture entry{block->GetNumber(), block->GetType(), {}};
            for (int i = 0; i < kInstanceMaxInputs; ++i) {
                const E_CNX* cell = block->GetInputCell(i);
                // An input is fed either by an output record or by a parameter record, held in two
                // separate pointers. The output is looked at first, and if both are null the input
                // is not connected and gets no entry.
                const void* source = cell ? (cell->SourceS ? static_cast<const void*>(cell->SourceS)
                                                           : static_cast<const void*>(cell->SourcePs))
                                          : nullptr;
                if (!source)
                    continue;
                const auto found = sources.find(source);
                // A source that belongs to no block of this graph is reported as a failure, with
                // the list's name, since block numbers alone do not tell a macro from its
                // definition.
                EXPECT_NE(found, sources.end()) << name << " block " << block->GetNumber() << " input " << i;
                // The expectation above does not stop the function, so the end of the map must
                // still be kept from being read.
                if (found != sources.end())
                    entry.inputs.emplace_back(i, std::get<0>(found->second), std::get<1>(found->second),
                                              std::get<2>(found->second));
            }
            picture.push_back(std::move(entry));
        }
    }
    return picture;
}

// Programs of 1, 3 and 5 macros of 248 blocks, chained through the graph
// with a block between them, read back to the same blocks and links.
TEST_F(FctGrapheTest, LargeMacrosRoundTripThroughAFile)
{
    CFctGestFonction::RegisterLoaderCreators();
    for (const int macros : {1, 3, 5}) {
        SCOPED_TRACE(macros);
        // Each size starts with an empty graph. The fixture's pointer and the document's are both
        // replaced, as the old graph is gone and the document would otherwise still refer to it.
        delete graph;
        graph = new CFctGraphe;
        graph->SetDocument(&document);
        document.blockList = graph;
        // The largest case has 5 times 248, or 1240, inner blocks plus those that join the macros,
        // well below the limit of 2048.
        BuildChainedMacros(macros, 248);
        ASSERT_EQ(graph->InitProgramTable(&document), 1);
        const std::vector<BlockPicture> before = Picture(*graph);
        const std::unique_ptr<CFctGraphe> read = ReadProgram(StoreGraph(*graph));
        CFctGraphe& loaded = *read;
        EXPECT_EQ(loaded.TotalBlockCount(), graph->TotalBlockCount());
        const std::vector<BlockPicture> after = Picture(loaded);
        // Compares the sizes first, so that lost or extra blocks are reported as two counts and
        // not just as a failed comparison.
        ASSERT_EQ(after.size(), before.size());
        EXPECT_TRUE(after == before);
    }
}

// A block's instance record is sized for the largest block; one read from a
// file takes memory only for the few pages its pins and fields lie in.
TEST_F(FctGrapheTest, BlocksReadFromAFileTakeMemoryOnlyForThePartsOfTheirRecordsTheyUse)
{
    CFctGestFonction::RegisterLoaderCreators();
    BuildChainedMacros(2, 8);
    ASSERT_EQ(graph->InitProgramTable(&document), 1);
    const std::unique_ptr<CFctGraphe> read = ReadProgram(StoreGraph(*graph));
    std::vector<CFctBase*> blocks = BlocksOf(*read);
    for (CFctMacro* macro : read->Macros()) {
        const std::vector<CFctBase*> inner = BlocksOf(macro->GetInnerList());
        blocks.insert(blocks.end(), inner.begin(), inner.end());
    }
    // Two macros and the block that joins them, plus 2 times 8 inner blocks. The macros are in
    // this list as they have records too, whereas TotalBlockCount would leave them out and give
    // 17.
    ASSERT_EQ(blocks.size(), 19u);
    const std::size_t pageSize = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    // Rounded up to whole pages: a record of 10000 bytes with pages of 4096 takes 3. The number
    // serves only the failure message.
    const std::size_t recordPages = (sizeof(BlockInstance) + pageSize - 1) / pageSize;
    for (CFctBase* block : blocks) {
        std::size_t touched = 0;
        // The call's own result is asserted, so a platform that cannot tell which pages are in use
        // fails the test instead of passing with a count of 0.
        ASSERT_TRUE(k52::platform::VisitTouchedPages(block->GetInstance(), sizeof(BlockInstance),
                                                     [&](std::size_t, std::size_t) { ++touched; }));
        // Holds for a record that is written only where it has data. Clearing or copying the whole
        // record while loading would touch every page and break it.
        EXPECT_LE(touched, 4u) << "block " << block->GetNumber() << " of " << recordPages << " pages";
    }
}

// A file that the writer before the prepared lookups wrote (two macros of an
// eight-block chained definition, joined through a block of the program)
// opens to the graph it was written from.
TEST_F(FctGrapheTest, AFileOfTheEarlierWriterOpensToTheSameGraph)
{
    CFctGestFonction::RegisterLoaderCreators();
    QFile fixture(QStringLiteral(K52_FCT_TEST_DATA "/TwoMacrosProgram.bin"));
    // Asserted before the read: without the file, the comparison below would run on an empty
    // program and hide the real cause.
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    const QByteArray bytes = fixture.readAll();
    // Builds in memory the same program the file was written from, as the reference to compare
    // with. Changing this helper's blocks or links breaks the match with the stored file.
    BuildChainedMacros(2, 8);
    ASSERT_EQ(graph->InitProgramTable(&document), 1);
    const std::unique_ptr<CFctGraphe> opened = ReadProgram(bytes);
    CFctGraphe& loaded = *opened;
    // Two macros of eight blocks and the one block between them.
    EXPECT_EQ(loaded.TotalBlockCount(), 17);
    const std::vector<BlockPicture> expected = Picture(*graph);
    const std::vector<BlockPicture> read = Picture(loaded);
    ASSERT_EQ(read.size(), expected.size());
    EXPECT_TRUE(read == expected);
}

}  // namespace
