// The four registries: adds, removes, lookups, refusals and copies.
#include <vector>

#include "ModLogFixture.h"
#include "TestRecords.h"

namespace modlog_test {
namespace {

using ModelRegistryTest = ModLogTest;
using DeviceRegistryTest = ModLogTest;

TEST_F(ModelRegistryTest, AddsOnlyUnknownTypesAbove190)
{
    auto model190 = MakeModel(190);
    EXPECT_EQ(AddModel(190, *model190), kDc41Refused);
    auto model191 = MakeModel(191, "MY_BLOCK");
    EXPECT_EQ(AddModel(191, *model191), kDc41Ok);
    EXPECT_EQ(AddModel(191, *model191), kDc41Refused);
    // Registered under another number than its own type code, it could never
    // be found again.
    auto model195 = MakeModel(195);
    EXPECT_EQ(AddModel(196, *model195), kDc41Refused);
    EXPECT_FALSE(Model(195));
    EXPECT_FALSE(Model(196));

    const auto got = Model(191);
    ASSERT_TRUE(got);
    EXPECT_EQ(std::memcmp(got.get(), model191.get(), sizeof(BlockModelRecord)), 0);
}

TEST_F(ModelRegistryTest, RemovesOnlyAddedTypes)
{
    EXPECT_EQ(RemoveModel(5), kDc41Refused);
    ASSERT_TRUE(Model(5));
    EXPECT_EQ(RemoveModel(250), kDc41ModelAbsent);
    EXPECT_EQ(RemoveModel(0), kDc41Refused);
    auto record = std::make_unique<BlockModelRecord>();
    EXPECT_EQ(GetModel(34, *record), kDc41ModelAbsent);

    auto model = MakeModel(300);
    ASSERT_EQ(AddModel(300, *model), kDc41Ok);
    EXPECT_EQ(RemoveModel(300), kDc41Ok);
    EXPECT_FALSE(Model(300));
    EXPECT_EQ(RemoveModel(300), kDc41ModelAbsent);
}

// The freed slot is taken again and the records stay reachable by type code
// (the slot arithmetic itself is checked in SlotRegistryTest).
TEST_F(ModelRegistryTest, FreedSlotsAreReused)
{
    for (std::uint16_t type : {200, 201}) {
        auto model = MakeModel(type);
        ASSERT_EQ(AddModel(type, *model), kDc41Ok);
    }
    EXPECT_EQ(RemoveModel(200), kDc41Ok);
    auto model202 = MakeModel(202);
    EXPECT_EQ(AddModel(202, *model202), kDc41Ok);
    EXPECT_EQ(RemoveModel(201), kDc41Ok);
    EXPECT_FALSE(Model(200));
    EXPECT_FALSE(Model(201));
    ASSERT_TRUE(Model(202));
    EXPECT_EQ(Model(202)->typeCode, 202);
    EXPECT_TRUE(Model(144));
}

TEST_F(DeviceRegistryTest, The257thRecordOfEachRegistryIsRefused)
{
    char reference[16];
    for (int i = 0; i < 256; ++i) {
        std::snprintf(reference, sizeof reference, "R%07d", i);
        auto controller = MakeController(1000 + i, reference);
        ASSERT_EQ(AddController(*controller), kDc41Ok) << i;
        auto extension = MakeExtension(1, reference);
        ASSERT_EQ(AddExtension(*extension), kDc41Ok) << i;
        auto table = MakeTable(static_cast<std::uint8_t>(i), {{1, 10}});
        ASSERT_EQ(AddTable(static_cast<std::uint8_t>(i), *table), kDc41Ok) << i;
    }
    auto controller = MakeController(5000, "LASTCTRL");
    EXPECT_EQ(AddController(*controller), kDc41Refused);
    auto extension = MakeExtension(2, "LASTEXT");
    EXPECT_EQ(AddExtension(*extension), kDc41Refused);
    auto table = MakeTable(0, {{1, 10}});
    EXPECT_EQ(AddTable(0, *table), kDc41Refused);

    // A freed slot takes the next add.
    EXPECT_EQ(RemoveController(1010), kDc41Ok);
    EXPECT_EQ(AddController(*controller), kDc41Ok);
    auto got = std::make_unique<DES_K7>();
    EXPECT_EQ(GetController(5000, *got), kDc41Ok);
    EXPECT_EQ(GetController(1255, *got), kDc41Ok);
}

TEST_F(DeviceRegistryTest, ControllersAreKeyedByTheirCatalogueNumber)
{
    auto record = MakeController(42, "CTRL0042");
    const std::int32_t ignoredKey = 999;
    ASSERT_EQ(k5(kDc41AddK5, nullptr, &ignoredKey, record.get()), kDc41Ok);
    auto got = std::make_unique<DES_K7>();
    EXPECT_EQ(GetController(42, *got), kDc41Ok);
    EXPECT_EQ(std::memcmp(got.get(), record.get(), sizeof(DES_K7)), 0);
    EXPECT_EQ(GetController(999, *got), kDc41K5Absent);

    // A second record under the same number or the same reference.
    auto sameKey = MakeController(42, "OTHER");
    EXPECT_EQ(AddController(*sameKey), kDc41Refused);
    auto sameReference = MakeController(43, "CTRL0042");
    EXPECT_EQ(AddController(*sameReference), kDc41Refused);

    EXPECT_EQ(RemoveController(999), kDc41K5Absent);
    EXPECT_EQ(RemoveController(42), kDc41Ok);
    EXPECT_EQ(RemoveController(42), kDc41Refused); // now empty
    EXPECT_EQ(GetController(42, *got), kDc41Refused);
}

TEST_F(DeviceRegistryTest, ExtensionsNeedTheirFamilyAndAllEightCodeCharacters)
{
    auto record = MakeExtension(0x0102, "ABCDEFGH"); // key: the low byte, 2
    const std::uint8_t ignoredKey = 9;
    ASSERT_EQ(x(kDc41AddX, nullptr, &ignoredKey, "ZZZZZZZZ", record.get()), kDc41Ok);
    auto got = std::make_unique<DES_X_K5>();
    EXPECT_EQ(GetExtension(2, "ABCDEFGH", *got), kDc41Ok);
    EXPECT_EQ(std::memcmp(got.get(), record.get(), sizeof(DES_X_K5)), 0);
    EXPECT_EQ(GetExtension(2, "ABCDEFGX", *got), kDc41XAbsent);
    EXPECT_EQ(GetExtension(1, "ABCDEFGH", *got), kDc41XAbsent);

    // A 7-character reference is NUL-padded: the eighth character counts.
    auto shortReference = MakeExtension(1, "ABCDEFG");
    ASSERT_EQ(AddExtension(*shortReference), kDc41Ok);
    const char padded[8] = {'A', 'B', 'C', 'D', 'E', 'F', 'G', '\0'};
    const char longer[8] = {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'};
    EXPECT_EQ(GetExtension(1, padded, *got), kDc41Ok);
    EXPECT_EQ(RemoveExtension(1, longer), kDc41XAbsent);

    // The same family and reference again is refused; another family is not.
    auto duplicate = MakeExtension(2, "ABCDEFGH");
    EXPECT_EQ(AddExtension(*duplicate), kDc41Refused);
    auto otherFamily = MakeExtension(3, "ABCDEFGH");
    EXPECT_EQ(AddExtension(*otherFamily), kDc41Ok);

    EXPECT_EQ(RemoveExtension(2, "ABCDEFGH"), kDc41Ok);
    EXPECT_EQ(GetExtension(2, "ABCDEFGH", *got), kDc41XAbsent);
    EXPECT_EQ(GetExtension(3, "ABCDEFGH", *got), kDc41Ok);
}

TEST_F(DeviceRegistryTest, ExecutionTimeTables)
{
    ExecutionTimeEntry entry{};
    EXPECT_EQ(GetEntry(1, 5, entry), kDc41Refused); // registry empty
    EXPECT_EQ(RemoveTable(1), kDc41Refused);

    auto table = MakeTable(1, {{5, 40}, {7, 70}, {5, 99}});
    std::strcpy(table->entries[1].blockName, "DISPLAY");
    table->entries[1].pluginSlots = 2;
    EXPECT_EQ(AddTable(1, *table, sizeof(ExecutionTimeTable) - 1), kDc41Refused);
    ASSERT_EQ(AddTable(1, *table), kDc41Ok);
    EXPECT_EQ(AddTable(1, *table), kDc41Refused);
    // A caller's larger buffer is accepted; the table is its first 11272 bytes.
    EXPECT_EQ(AddTable(4, *table, sizeof(ExecutionTimeTable) + 100), kDc41Ok);

    EXPECT_EQ(GetEntry(1, 5, entry), kDc41Ok);
    EXPECT_EQ(entry.executionTime, 40u); // the first entry of the type
    EXPECT_EQ(GetEntry(1, 7, entry), kDc41Ok);
    EXPECT_EQ(std::memcmp(&entry, &table->entries[1], sizeof entry), 0);
    EXPECT_EQ(GetEntry(1, 8, entry), kDc41PerfAbsent);
    EXPECT_EQ(GetEntry(2, 5, entry), kDc41PerfAbsent);

    auto empty = MakeTable(3, {});
    ASSERT_EQ(AddTable(3, *empty), kDc41Ok);
    EXPECT_EQ(GetEntry(3, 0, entry), kDc41Refused);

    // An entry count beyond the table's 256 entries reads no further.
    auto overfull = MakeTable(5, {});
    overfull->entryCount = 100000;
    overfull->entries[255].blockType = 77;
    ASSERT_EQ(AddTable(5, *overfull), kDc41Ok);
    EXPECT_EQ(GetEntry(5, 77, entry), kDc41Ok);
    EXPECT_EQ(GetEntry(5, 78, entry), kDc41PerfAbsent);

    EXPECT_EQ(RemoveTable(9), kDc41PerfNotRegistered);
    EXPECT_EQ(RemoveTable(1), kDc41Ok);
    EXPECT_EQ(GetEntry(1, 5, entry), kDc41PerfAbsent);
}

// A get overwrites the whole of the caller's record, whatever it held: the
// built-in records (whose unused parameter pages are written as zeros, not
// read) and an added one that carries bytes beyond its counts.
TEST_F(DeviceRegistryTest, GetModelOverwritesEveryByteOfTheCallersRecord)
{
    auto added = MakeModel(401, "BEYOND_COUNTS");
    std::strcpy(added->parameters[0].name, "NULL");
    std::strcpy(added->parameters[kBlockModelMaxParameters - 1].name, "NULL");
    added->parameters[1000].defaultValue = 7;
    ASSERT_EQ(AddModel(401, *added), kDc41Ok);

    auto zeroed = ZeroRecord<BlockModelRecord>();
    auto filled = ZeroRecord<BlockModelRecord>();
    const auto same = [](const BlockModelRecord& a, const BlockModelRecord& b) {
        return std::memcmp(&a, &b, sizeof a) == 0;
    };
    int types = 0;
    for (int type = 1; type <= 401; ++type) {
        std::memset(zeroed.get(), 0, sizeof *zeroed);
        std::memset(filled.get(), 0xA5, sizeof *filled);
        const auto number = static_cast<std::uint16_t>(type);
        const int result = GetModel(number, *zeroed);
        ASSERT_EQ(GetModel(number, *filled), result) << type;
        if (result != kDc41Ok)
            continue;
        ++types;
        EXPECT_TRUE(same(*zeroed, *filled)) << "type " << type;
    }
    EXPECT_GT(types, 100);
    EXPECT_TRUE(same(*filled, *added));
}

// The registries keep copies: the caller's buffer is its own again after an
// add, and a get writes exactly one record.
TEST_F(DeviceRegistryTest, AddsCopyAndGetsFillExactlyOneRecord)
{
    constexpr unsigned char kGuard = 0xCD;
    auto model = MakeModel(400, "COPIED");
    ASSERT_EQ(AddModel(400, *model), kDc41Ok);
    std::strcpy(model->name, "CHANGED");
    auto controller = MakeController(11, "COPYCTRL");
    ASSERT_EQ(AddController(*controller), kDc41Ok);
    controller->Memoire.NbSlots = 99;
    auto extension = MakeExtension(1, "COPYEXT1");
    ASSERT_EQ(AddExtension(*extension), kDc41Ok);
    extension->TpsNonDispoApp = 1;
    auto table = MakeTable(6, {{9, 90}});
    ASSERT_EQ(AddTable(6, *table), kDc41Ok);
    table->entries[0].executionTime = 1;

    // Each output buffer is one record followed by guard bytes.
    auto check = [&](std::size_t recordSize, auto get, auto verify) {
        std::vector<unsigned char> buffer(recordSize + 64, kGuard);
        ASSERT_EQ(get(buffer.data()), kDc41Ok);
        for (std::size_t i = recordSize; i < buffer.size(); ++i)
            ASSERT_EQ(buffer[i], kGuard) << "byte " << i << " past the record";
        verify(buffer.data());
    };
    check(sizeof(BlockModelRecord),
          [&](unsigned char* out) { return GetModel(400, *reinterpret_cast<BlockModelRecord*>(out)); },
          [](unsigned char* out) { EXPECT_STREQ(reinterpret_cast<BlockModelRecord*>(out)->name, "COPIED"); });
    check(sizeof(DES_K7), [&](unsigned char* out) { return GetController(11, *reinterpret_cast<DES_K7*>(out)); },
          [](unsigned char* out) { EXPECT_EQ(reinterpret_cast<DES_K7*>(out)->Memoire.NbSlots, 3); });
    check(sizeof(DES_X_K5),
          [&](unsigned char* out) { return GetExtension(1, "COPYEXT1", *reinterpret_cast<DES_X_K5*>(out)); },
          [](unsigned char* out) { EXPECT_EQ(reinterpret_cast<DES_X_K5*>(out)->TpsNonDispoApp, 120u); });
    check(sizeof(ExecutionTimeEntry),
          [&](unsigned char* out) { return GetEntry(6, 9, *reinterpret_cast<ExecutionTimeEntry*>(out)); },
          [](unsigned char* out) { EXPECT_EQ(reinterpret_cast<ExecutionTimeEntry*>(out)->executionTime, 90u); });
}

} // namespace
} // namespace modlog_test
