/*
 * Applies configuration modes to a controller record filled with a known pattern and checks which
 * bytes change. A mode holds version numbers, a record name and a list of elements; ApplyTo writes
 * the versions and the name, then lets the elements write their fields in the order they were
 * added. The first tests call Apply on elements directly and compare the record byte by byte with
 * an untouched twin, so a stray write shows up as an extra offset. The later ones run whole modes,
 * including one made with CopyFrom, and query the block and extension restrictions, which leave
 * the record alone.
 */
#include "dev/DevModeFonc.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

namespace {

std::unique_ptr<DES_K7> FilledRecord()
{
    auto record = std::make_unique<DES_K7>();
    auto* bytes = reinterpret_cast<std::uint8_t*>(record.get());
    // The pattern depends only on the offset, so two separate calls give identical records and one
    // can serve as the original. As 7 is odd, 256 consecutive bytes are all different.
    for (std::size_t i = 0; i < sizeof(DES_K7); ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
    return record;
}

// Which bytes of the record an element changed, compared with the original.
std::vector<std::size_t> ChangedOffsets(const DES_K7& before, const DES_K7& after)
{
    // Offsets come out in ascending order. A write that stores the value already present is not
    // seen, so test values must differ from the pattern at the bytes they reach.
    std::vector<std::size_t> changed;
    const auto* a = reinterpret_cast<const std::uint8_t*>(&before);
    const auto* b = reinterpret_cast<const std::uint8_t*>(&after);
    for (std::size_t i = 0; i < sizeof(DES_K7); ++i)
        if (a[i] != b[i])
            changed.push_back(i);
    return changed;
}

// Starts of the memory sizes and of the cycle times inside the record. Expected offsets add the
// field's place to them: kMem + 40 is 22556.
constexpr std::size_t kMem = 22516;
constexpr std::size_t kTimes = 22576;

struct ElementCase {
    const char* name;
    std::function<void(CDevModeFonc&)> add;
    // Offsets of the record fields written (bytes of u32 fields: the first byte).
    std::vector<std::size_t> expectedFirstBytes;
};

TEST(DevRemarqElem, EachElementWritesOnlyItsFields)
{
    // value 0x01020304 and width 0x00000002: every byte of a written field differs
    // from the filled record's pattern, so the changed bytes show the fields.
    const std::uint32_t value = 0xA1B2C3D4;
    // Value and width have no byte in common, so a swap of the two cannot pass unnoticed in fields
    // whose pattern differs from both. At kMem, for example, the pattern holds 0xAF.
    const std::uint32_t width = 0xE5F60718;
    // Rows with two offsets store value and width; rows with one store the value alone. An empty
    // list means the element must leave the record untouched. Only four-byte fields fit this
    // table, because the loop below expands each offset to four; narrower ones have their own
    // test.
    const ElementCase cases[] = {
        {"PARAMETRES", [&](CDevModeFonc& m) { m.AddRemarqMem(0, value, width); }, {kMem + 0, kMem + 4}},
        {"SORTIES_SUR_BIT", [&](CDevModeFonc& m) { m.AddRemarqMem(1, value, width); }, {kMem + 24, kMem + 28}},
        {"SORTIES_SUR_BYTE", [&](CDevModeFonc& m) { m.AddRemarqMem(2, value, width); }, {kMem + 32, kMem + 36}},
        {"VI_BIT", [&](CDevModeFonc& m) { m.AddRemarqMem(3, value, width); }, {kMem + 8, kMem + 12}},
        {"VI_BYTE", [&](CDevModeFonc& m) { m.AddRemarqMem(4, value, width); }, {kMem + 16, kMem + 20}},
        {"PROGRAMME_BYTE", [&](CDevModeFonc& m) { m.AddRemarqMem(5, value, width); }, {kMem + 40}},
        {"PROGRAMME_INIT_BYTE", [&](CDevModeFonc& m) { m.AddRemarqMem(6, value, width); }, {kMem + 44}},
        {"LITTLE_ENDIAN", [&](CDevModeFonc& m) { m.AddRemarqMem(8, value, width); }, {kMem + 56}},
        {"TAILLE_FLASH", [&](CDevModeFonc& m) { m.AddRemarqMem(9, value, width); }, {}},
        {"memory index 10", [&](CDevModeFonc& m) { m.AddRemarqMem(10, value, width); }, {}},
        {"CYCLE_TOTAL", [&](CDevModeFonc& m) { m.AddRemarqPerf(value, 0); }, {kTimes + 0}},
        {"CYCLE_NON_DISPO", [&](CDevModeFonc& m) { m.AddRemarqPerf(value, 4); }, {kTimes + 8}},
        {"COEF_MIN", [&](CDevModeFonc& m) { m.AddRemarqPerf(value, 2); }, {}},
        {"COEF_DEFAULT", [&](CDevModeFonc& m) { m.AddRemarqPerf(value, 3); }, {}},
        {"block", [&](CDevModeFonc& m) { m.AddRemarqBloc(12, CDevRemarqBloc::kForbidden, 0); }, {}},
        {"extension", [&](CDevModeFonc& m) { m.AddRemarqExt(QStringLiteral("K52XAN01"), 1); }, {}},
    };
    for (const ElementCase& c : cases) {
        auto before = FilledRecord();
        auto after = FilledRecord();
        CDevModeFonc mode;
        c.add(mode);
        // The mode is new for each case, so the front element is the one just added. Calling Apply
        // on it directly keeps the versions and the name out of the comparison.
        mode.Elements().front()->Apply(*after);
        std::vector<std::size_t> expected;
        for (std::size_t first : c.expectedFirstBytes)
            for (std::size_t i = 0; i < 4; ++i)
                expected.push_back(first + i);
        // Vector equality depends on order and ChangedOffsets reports ascending offsets, so the
        // expected list has to be sorted whatever order a row uses.
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(ChangedOffsets(*before, *after), expected) << c.name;
    }
}

TEST(DevRemarqElem, NarrowFieldsTakeTheLowBits)
{
    auto record = FilledRecord();
    CDevModeFonc mode;
    // Only the low 16 bits fit: 0x00050006 is stored as 6. The two ratios below keep 8 bits, so
    // 0x1234 becomes 0x34. The total of four changed bytes also shows that the width 4 is not
    // stored.
    mode.AddRemarqMem(CDevRemarqMem::kSlotsMetier, 0x00050006, 4);
    mode.AddRemarqPerf(0x1234, CDevRemarqPerf::kCoefMax);
    mode.AddRemarqPerf(0x5678, CDevRemarqPerf::kCategPerf);
    for (const auto& element : mode.Elements())
        element->Apply(*record);
    EXPECT_EQ(record->Memoire.NbSlots, 6);
    EXPECT_EQ(record->Temps.RatioMaxCycle, 0x34);
    EXPECT_EQ(record->Temps.CategPerfK7, 0x78);
    auto before = FilledRecord();
    EXPECT_EQ(ChangedOffsets(*before, *record).size(), 4u);  // 2 slot bytes, 2 single bytes
}

TEST(DevRemarqElem, InputOutputElementReplacesOnlyTheTypeWords)
{
    // Zero-initialised, so the unused type words are empty. The check on the last byte of the last
    // word relies on this: it proves the whole block of words is copied, not just the one in use.
    DES_ES entry{};
    std::strcpy(entry.Nom, "ignored");
    entry.NbTypes = 1;
    std::strcpy(entry.NomType[0], "PWM");
    for (const bool input : {true, false}) {
        auto record = FilledRecord();
        auto before = FilledRecord();
        CDevRemarqES(entry, 3, input).Apply(*record);
        const DES_ES& changed = input ? record->TabEK7[3] : record->TabSK7[3];
        const DES_ES& original = input ? before->TabEK7[3] : before->TabSK7[3];
        EXPECT_EQ(std::memcmp(changed.Nom, original.Nom, 32), 0);
        EXPECT_EQ(changed.NbTypes, 1);
        EXPECT_STREQ(changed.NomType[0], "PWM");
        EXPECT_EQ(changed.NomType[7][31], 0);
        for (const std::size_t offset : ChangedOffsets(*before, *record)) {
            // An entry is 289 bytes: a 32-byte name, the count and eight words of 32. Input 3
            // starts at 286 + 867 = 1153, so changes may only fall in 1185 to 1441.
            const std::size_t entryStart = (input ? 286 : 6066) + 289 * 3;
            EXPECT_GE(offset, entryStart + 32);
            EXPECT_LT(offset, entryStart + 289);
        }
    }
    // An index past the table changes nothing.
    auto record = FilledRecord();
    // The table has 5780 / 289 = 20 entries, so 20 is the first bad index. A write there would
    // land at 286 + 5780 = 6066, the first output.
    CDevRemarqES(entry, 20, true).Apply(*record);
    EXPECT_TRUE(ChangedOffsets(*FilledRecord(), *record).empty());
}

TEST(DevModeFonc, ApplyWritesVersionsNameThenElements)
{
    auto record = FilledRecord();
    CDevModeFonc mode;
    mode.baseFirmware = {1, 2, 3};
    mode.daughterFirmware = {4, 5, 6};
    mode.recordName = QStringLiteral("Mode étendu à quarante caractères ou plus");
    mode.AddRemarqMem(CDevRemarqMem::kProgramme, 100, 1);
    mode.AddRemarqMem(CDevRemarqMem::kProgramme, 200, 1);  // later elements win
    mode.ApplyTo(*record);
    EXPECT_EQ(record->VersFW, 1);
    EXPECT_EQ(record->RelFW, 3);
    EXPECT_EQ(record->VersFWFille, 4);
    EXPECT_EQ(record->RelFWFille, 6);
    // The name is cut to 31 characters plus the terminator, with one byte per accented letter.
    // Each hex escape ends where it should because the next character, t, a space or r, is not a
    // hex digit.
    EXPECT_EQ(std::string(record->ModeName), std::string("Mode \xE9tendu \xE0 quarante caract\xE8r"));
    EXPECT_EQ(std::strlen(record->ModeName), 31u);
    EXPECT_EQ(record->Memoire.TailleZoneProg, 200u);

    // Without elements: the two versions and the name only.
    auto plain = FilledRecord();
    CDevModeFonc empty;
    empty.ApplyTo(*plain);
    // The first range is the 32-byte name followed by the three base version bytes, the second the
    // three daughter version bytes.
    for (const std::size_t offset : ChangedOffsets(*FilledRecord(), *plain))
        EXPECT_TRUE((offset >= 22417 && offset < 22452) || (offset >= 22462 && offset < 22465)) << offset;
}

TEST(DevModeFonc, CopiedModeAppliesTheSame)
{
    CDevModeFonc mode;
    mode.number = 7;
    mode.firmwareName = QStringLiteral("K52FW");
    mode.baseFirmware = {9, 8, 7};
    mode.recordName = QStringLiteral("SLOTS");
    mode.texts.name = QStringLiteral("Mode sept");
    mode.AddRemarqMem(CDevRemarqMem::kSlotsMetier, 4, 0);
    CDevRemarqBloc* bloc = mode.AddRemarqBloc(55, CDevRemarqBloc::kLimited, 3);
    // The block was already handed to the mode, and the returned pointer still reaches it, so
    // conditions can be added afterwards.
    bloc->Conditions().push_back({kPropExtensionFamily, 2});
    mode.AddRemarqExt(QStringLiteral("K52XET21"), CDevRemarqExt::kForbidden);

    CDevModeFonc copy;
    copy.AddRemarqPerf(1, 0);  // replaced by the copy
    copy.CopyFrom(mode);
    EXPECT_EQ(copy.number, 7u);
    EXPECT_EQ(copy.firmwareName, QStringLiteral("K52FW"));
    EXPECT_EQ(copy.texts.name, QStringLiteral("Mode sept"));
    // Memory, block and extension elements make three. The performance element added to the copy
    // beforehand must be gone, or there would be four.
    ASSERT_EQ(copy.Elements().size(), 3u);

    auto a = FilledRecord();
    auto b = FilledRecord();
    mode.ApplyTo(*a);
    copy.ApplyTo(*b);
    EXPECT_EQ(std::memcmp(a.get(), b.get(), sizeof(DES_K7)), 0);

    // The position is a cursor: start it at 0 and pass it back unchanged. When no further block is
    // found the call returns null and sets it to -1.
    qsizetype position = 0;
    const CDevRemarqBloc* found = copy.GetNextRemarqBloc(position);
    ASSERT_NE(found, nullptr);
    // A different address shows that the copy has its own block, so later changes to one mode's
    // conditions do not reach the other.
    EXPECT_NE(found, bloc);
    std::int32_t family = 0;
    EXPECT_TRUE(found->GetExtensionRef(family));
    EXPECT_EQ(family, 2);
    EXPECT_EQ(copy.GetNextRemarqBloc(position), nullptr);
    EXPECT_EQ(position, -1);

    EXPECT_TRUE(copy.IsExtensionForbidden(QStringLiteral("K52XET21")));
    EXPECT_FALSE(copy.IsExtensionForbidden(QStringLiteral("K52XET31")));
}

}  // namespace
