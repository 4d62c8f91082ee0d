// Hand-built records of older project files land at the current offsets.
#include "dev/DevLegacyRecords.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

using namespace k52::dev;

namespace {

// Old byte i holds a value that differs from its neighbours and from the
// target's filling, so every moved byte shows where it came from.
std::vector<std::uint8_t> OldRecord(std::size_t size)
{
    // Source values run from 1 to 251 and then restart. Zero is therefore not a source value, and
    // a 0 in the target means the byte was cleared. The period of 251 also exposes a slip of 256
    // bytes: offset 0 holds 1 and offset 256 holds 6.
    std::vector<std::uint8_t> old(size);
    for (std::size_t i = 0; i < size; ++i)
        old[i] = static_cast<std::uint8_t>((i % 251) + 1);
    return old;
}

constexpr std::uint8_t kUntouched = 0xEE;  // never produced by OldRecord

template <typename Record>
std::unique_ptr<Record> Filled()
{
    auto record = std::make_unique<Record>();
    // The fill covers reserved bytes and padding as well, which lets a test tell three outcomes
    // apart: moved, cleared to 0, or left alone at 0xEE. Writing over the object this way requires
    // Record to be plain data.
    std::memset(record.get(), kUntouched, sizeof(Record));
    return record;
}

template <typename Record>
const std::uint8_t* RawBytes(const Record& record)
{
    return reinterpret_cast<const std::uint8_t*>(&record);
}

// Checks that `length` bytes at new offset `to` came from old offset `from`.
template <typename Record>
void ExpectMoved(const std::vector<std::uint8_t>& old, const Record& record, std::size_t from, std::size_t to,
                 std::size_t length)
{
    // Comparing raw bytes ties the check to numeric offsets instead of field names. Nothing here
    // checks bounds, so both ranges must lie inside their records.
    EXPECT_EQ(std::memcmp(old.data() + from, RawBytes(record) + to, length), 0)
        << "old " << from << " -> new " << to << " (" << length << ")";
}

TEST(DevLegacyRecords, ReaderByFamilyAndVersion)
{
    struct Case {
        std::uint8_t family, version;
        ControllerRecordLayout controller;
        ExtensionRecordLayout extension;
    };
    // Each row pins one edge of the selection. Family 3 uses V18 for version 18 only, and 17
    // already takes V34. Family 4 maps 36 onto V37, reaches the current controller layout at 39
    // and the current extension layout at 64, so 4/39 mixes a current controller with a V63
    // extension. Families 1 and 2 get the current layouts even for version numbers that are old in
    // the others.
    const Case cases[] = {
        {3, 18, ControllerRecordLayout::V18, ExtensionRecordLayout::V19},
        {3, 17, ControllerRecordLayout::V34, ExtensionRecordLayout::V19},
        {4, 34, ControllerRecordLayout::V34, ExtensionRecordLayout::V63},
        {4, 35, ControllerRecordLayout::V35, ExtensionRecordLayout::V63},
        {4, 36, ControllerRecordLayout::V37, ExtensionRecordLayout::V63},
        {4, 37, ControllerRecordLayout::V37, ExtensionRecordLayout::V63},
        {4, 38, ControllerRecordLayout::V38, ExtensionRecordLayout::V63},
        {4, 39, ControllerRecordLayout::Current, ExtensionRecordLayout::V63},
        {4, 63, ControllerRecordLayout::Current, ExtensionRecordLayout::V63},
        {4, 64, ControllerRecordLayout::Current, ExtensionRecordLayout::Current},
        {2, 18, ControllerRecordLayout::Current, ExtensionRecordLayout::Current},
        {1, 35, ControllerRecordLayout::Current, ExtensionRecordLayout::Current},
    };
    for (const Case& c : cases) {
        // The int casts make a failing case print as 4/36; std::uint8_t would be streamed as a
        // character.
        EXPECT_EQ(ControllerLayoutFor(c.family, c.version), c.controller) << int(c.family) << "/" << int(c.version);
        EXPECT_EQ(ExtensionLayoutFor(c.family, c.version), c.extension) << int(c.family) << "/" << int(c.version);
    }
    EXPECT_EQ(ControllerRecordSize(ControllerRecordLayout::V18), 27804u);
    EXPECT_EQ(ControllerRecordSize(ControllerRecordLayout::V35), 27812u);
    EXPECT_EQ(ControllerRecordSize(ControllerRecordLayout::V38), 22540u);
    EXPECT_EQ(ControllerRecordSize(ControllerRecordLayout::Current), 22592u);
}

TEST(DevLegacyRecords, V38ShiftsDaughterVersionsAndCapacities)
{
    const auto old = OldRecord(22540);
    auto record = Filled<DES_K7>();
    MoveControllerRecord(ControllerRecordLayout::V38, old, *record);
    // The ranges account for the growth from 22540 to 22592 bytes. New byte 22452 has no source,
    // which shifts the next 12 bytes by one, and new bytes 22465 to 22515 have none either. That
    // makes 1 + 51 = 52, the shift of the ranges that follow.
    ExpectMoved(old, *record, 0, 0, 22452);
    ExpectMoved(old, *record, 22452, 22453, 12);
    ExpectMoved(old, *record, 22464, 22516, 60);
    ExpectMoved(old, *record, 22524, 22576, 7);
    ExpectMoved(old, *record, 22532, 22584, 5);
    EXPECT_EQ(record->TypeFille, kUntouched);
    EXPECT_EQ(record->ParticulariteFille[0], kUntouched);
    EXPECT_EQ(record->Temps.reserved, kUntouched);
}

TEST(DevLegacyRecords, V37ShiftsTablesByOneByte)
{
    const auto old = OldRecord(27812);
    auto record = Filled<DES_K7>();
    MoveControllerRecord(ControllerRecordLayout::V37, old, *record);
    ExpectMoved(old, *record, 0, 0, 286);
    // Old byte 286 is dropped, hence the shift by one. The length is 22120, so this range ends at
    // old 22407, while the next one starts at 27687: a further 5280 old bytes in between are not
    // carried over.
    ExpectMoved(old, *record, 287, 286, 2 * 5780 + 2 * 5280);  // inputs .. second block
    ExpectMoved(old, *record, 27687, 22406, 11);
    ExpectMoved(old, *record, 27698, 22417, 32);
    ExpectMoved(old, *record, 27730, 22449, 3);
    ExpectMoved(old, *record, 27736, 22516, 60);
    ExpectMoved(old, *record, 27796, 22576, 7);
    ExpectMoved(old, *record, 27804, 22584, 5);
    EXPECT_EQ(record->TypeFille, kUntouched);
    EXPECT_EQ(record->VersFWFille, kUntouched);
}

// Format 35 files: the u16 catalogue number grows, the boot-loader version comes
// from the end of the record and the firmware version is cleared.
TEST(DevLegacyRecords, V35WidensTheCatalogueNumberAndClearsTheFirmwareVersion)
{
    const auto old = OldRecord(27812);
    auto record = Filled<DES_K7>();
    MoveControllerRecord(ControllerRecordLayout::V35, old, *record);
    ExpectMoved(old, *record, 0, 0, 256);
    // The low byte comes first: old[256] is 6 and old[257] is 7, giving 6 + 7 * 256 = 1798.
    // Comparing the whole field also proves that its new upper bytes were cleared from 0xEE.
    EXPECT_EQ(record->Compat, old[256] | old[257] << 8);
    // The wider number pushes what follows by two bytes, and from old offset 268 the shift is
    // four. Single fields are compared by name where neighbouring bytes do not move as one run.
    ExpectMoved(old, *record, 258, 260, 8);
    EXPECT_EQ(record->HardwareCode, old[266]);
    EXPECT_EQ(record->Nb_e, old[267]);
    ExpectMoved(old, *record, 268, 272, 4);
    EXPECT_EQ(record->Nb_s, old[272]);
    ExpectMoved(old, *record, 276, 280, 4);
    EXPECT_EQ(record->reservedByte284, old[280]);
    EXPECT_EQ(record->reservedByte285, old[281]);
    ExpectMoved(old, *record, 283, 286, 2 * 5780 + 2 * 5280);
    ExpectMoved(old, *record, 27683, 22406, 8);
    // These three bytes lie beyond the 27804 bytes of a V34 record, which is why only the longer
    // layout can supply them.
    ExpectMoved(old, *record, 27808, 22414, 3);
    ExpectMoved(old, *record, 27693, 22417, 32);
    // The target was filled with 0xEE, so a zero here proves the move wrote the field and did not
    // merely leave it out.
    EXPECT_EQ(record->VersFW, 0);
    EXPECT_EQ(record->IdceFW, 0);
    EXPECT_EQ(record->RelFW, 0);
    ExpectMoved(old, *record, 27728, 22516, 60);
    ExpectMoved(old, *record, 27788, 22576, 7);
    ExpectMoved(old, *record, 27796, 22584, 5);
    EXPECT_EQ(record->reserved1[0], kUntouched);
}

TEST(DevLegacyRecords, V34KeepsTheFirmwareVersionAndClearsTheBootLoader)
{
    const auto old = OldRecord(27804);
    auto record = Filled<DES_K7>();
    MoveControllerRecord(ControllerRecordLayout::V34, old, *record);
    ExpectMoved(old, *record, 283, 286, 5780);
    // V34 shares the table offsets of V35 but takes its firmware version from old 27725, the three
    // bytes just before the range that V35 reads at 27728.
    ExpectMoved(old, *record, 27725, 22449, 3);
    EXPECT_EQ(record->VersBootLoad, 0);
    EXPECT_EQ(record->IdceBootLoad, 0);
    EXPECT_EQ(record->RelBootLoad, 0);
    // This is the last of the five bytes that the V35 test moves from 27796 to 22584: both offsets
    // are four further on.
    ExpectMoved(old, *record, 27800, 22588, 1);
}

TEST(DevLegacyRecords, V18TakesIdentityVersionsAndCycleOnly)
{
    const auto old = OldRecord(27804);
    auto record = Filled<DES_K7>();
    MoveControllerRecord(ControllerRecordLayout::V18, old, *record);
    ExpectMoved(old, *record, 0, 0, 256);
    EXPECT_EQ(record->Compat, old[256] | old[257] << 8);
    ExpectMoved(old, *record, 258, 260, 8);
    ExpectMoved(old, *record, 27685, 22408, 6);
    ExpectMoved(old, *record, 27693, 22417, 32);
    ExpectMoved(old, *record, 27725, 22449, 3);
    // Only six bytes are taken here, against seven for the later layouts. The default cycle ratio
    // is set to the constant 5 and does not come from the old record.
    ExpectMoved(old, *record, 27788, 22576, 6);
    EXPECT_EQ(record->Temps.RatioDefCycle, 5);
    ExpectMoved(old, *record, 27796, 22584, 5);
    EXPECT_EQ(record->VersBootLoad, 0);
    EXPECT_EQ(record->RelBootLoad, 0);
    // Inputs, outputs, counts and capacities are not taken from these files.
    EXPECT_EQ(record->Nb_e, kUntouched);
    // Where plain char is signed, the stored byte reads as -18 and would not equal 238, so the
    // expected value is cast to the same type.
    EXPECT_EQ(record->TabEK7[0].Nom[0], static_cast<char>(kUntouched));
    EXPECT_EQ(record->Memoire.TailleZoneProg, 0xEEEEEEEEu);
}

TEST(DevLegacyRecords, ExtensionVersionBytesMoveAndTheRestClears)
{
    for (const auto layout : {ExtensionRecordLayout::V19, ExtensionRecordLayout::V63}) {
        const auto old = OldRecord(ExtensionRecordSize(layout));
        auto record = Filled<DES_X_K5>();
        MoveExtensionRecord(layout, old, *record);
        ExpectMoved(old, *record, 0, 0, 11848);
        // Two old bytes spread over three new ones with the middle cleared. Old offsets 11848 and
        // 11849 hold 52 and 53, so the hardware version becomes 52, 0, 53.
        EXPECT_EQ(record->HardwareVersion[0], old[11848]);
        EXPECT_EQ(record->HardwareVersion[1], 0);
        EXPECT_EQ(record->HardwareVersion[2], old[11849]);
        EXPECT_EQ(record->SoftwareVersion[0], old[11850]);
        EXPECT_EQ(record->SoftwareVersion[1], 0);
        EXPECT_EQ(record->SoftwareVersion[2], old[11851]);
        EXPECT_EQ(record->reserved4[0], 0);
        if (layout == ExtensionRecordLayout::V19) {
            EXPECT_EQ(record->ThirdVersion[0], 0);
            EXPECT_EQ(record->ThirdVersion[1], 0);
            // A V19 record has no third version, so its last four bytes directly follow the
            // software version. In V63 they start four bytes later, yet both end up at 11860.
            ExpectMoved(old, *record, 11852, 11860, 4);
        } else {
            EXPECT_EQ(record->ThirdVersion[0], old[11852]);
            EXPECT_EQ(record->ThirdVersion[1], old[11853]);
            ExpectMoved(old, *record, 11856, 11860, 4);
        }
        EXPECT_EQ(record->ThirdVersion[2], 0);
    }
}

TEST(DevLegacyRecords, ProgPropertiesMoveIntoTheProgramTableHeader)
{
    const auto old = OldRecord(514);
    std::vector<std::uint8_t> header(260, kUntouched);
    // Byte 211 is shared: its upper half must survive while the lower half is replaced. old[204]
    // is 205, or 0xCD, so the result is 0xA0 | 0x0D = 0xAD.
    header[211] = 0xA0;
    // The span has a fixed extent, so the count passed must be exactly 514. The header is changed
    // in place, and bytes without a source keep what they held.
    MoveProgPropertiesV514(std::span<const std::uint8_t, 514>(old.data(), 514), header);
    EXPECT_EQ(std::memcmp(header.data(), old.data(), 186), 0);
    EXPECT_EQ(header[186], kUntouched);  // the stored password and others keep their values
    EXPECT_EQ(header[194], old[194]);
    EXPECT_EQ(header[195], 0);
    EXPECT_EQ(header[197], 0);
    EXPECT_EQ(header[210], old[200]);
    EXPECT_EQ(header[211], 0xA0 | (old[204] & 0x0F));
    EXPECT_EQ(header[212], old[206]);
    EXPECT_EQ(header[213], old[207]);
    EXPECT_EQ(header[216], old[210]);
    EXPECT_EQ(header[217], old[211]);
    EXPECT_EQ(header[218], old[212]);
    EXPECT_EQ(header[219], old[213]);
    EXPECT_EQ(header[220], old[214]);
    // Old byte 215 lands away from its neighbours, at 233. The two checks below test both ends of
    // the gap from 221 to 232, which a plain run of copied bytes would overwrite.
    EXPECT_EQ(header[233], old[215]);
    EXPECT_EQ(header[221], kUntouched);
    EXPECT_EQ(header[232], kUntouched);
}

}  // namespace
