// The four entries: identity, unlisted commands, null pointers.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "ModLogFixture.h"
#include "TestRecords.h"

namespace modlog_test {
namespace {

// Large enough to stand for any record an entry may take.
struct AnyRecord {
    alignas(8) unsigned char bytes[sizeof(BlockModelRecord)];
};

class ModLogEntryTest : public ModLogTest {
protected:
    // One record in every registry, to see that refused commands keep them.
    void FillRegistries()
    {
        auto model = MakeModel(191);
        ASSERT_EQ(AddModel(191, *model), kDc41Ok);
        auto controller = MakeController(7, "CTRL0007");
        ASSERT_EQ(AddController(*controller), kDc41Ok);
        auto extension = MakeExtension(1, "EXT00001");
        ASSERT_EQ(AddExtension(*extension), kDc41Ok);
        auto table = MakeTable(2, {{5, 40}});
        ASSERT_EQ(AddTable(2, *table), kDc41Ok);
    }

    void ExpectRegistriesFilled()
    {
        EXPECT_TRUE(Model(191));
        EXPECT_TRUE(Model(5));
        auto controller = std::make_unique<DES_K7>();
        EXPECT_EQ(GetController(7, *controller), kDc41Ok);
        auto extension = std::make_unique<DES_X_K5>();
        EXPECT_EQ(GetExtension(1, "EXT00001", *extension), kDc41Ok);
        ExecutionTimeEntry entry{};
        EXPECT_EQ(GetEntry(2, 5, entry), kDc41Ok);
    }
};

TEST_F(ModLogEntryTest, CommandZeroOfEveryEntryWritesTheIdentity)
{
    const std::array<unsigned char, 6> expected = {0x29, 0x00, 0x01, 0x00, 0x00, 0x00};
    const std::vector<std::function<int(DllIdentity*)>> entries = {
        [&](DllIdentity* id) { return logique(kDc41Identity, id, nullptr, nullptr); },
        [&](DllIdentity* id) { return k5(kDc41Identity, id, nullptr, nullptr); },
        [&](DllIdentity* id) { return x(kDc41Identity, id, nullptr, nullptr, nullptr); },
        [&](DllIdentity* id) { return perf(kDc41Identity, id, nullptr, nullptr, nullptr, nullptr, nullptr); },
    };
    for (std::size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(i);
        DllIdentity identity{0xFFFF, 0xFFFF, 0xFFFF};
        EXPECT_EQ(entries[i](&identity), kDc41Ok);
        std::array<unsigned char, 6> bytes{};
        std::memcpy(bytes.data(), &identity, bytes.size());
        EXPECT_EQ(bytes, expected);
        EXPECT_EQ(entries[i](nullptr), kDc41Ok);
    }
}

TEST_F(ModLogEntryTest, UnlistedCommandsAnswerFourAndChangeNothing)
{
    FillRegistries();
    // Every pointer is valid and holds keys the registries know, so a command
    // taken for another would change something.
    auto buffer = std::make_unique<AnyRecord>();
    auto* model = reinterpret_cast<BlockModelRecord*>(buffer.get());
    *model = *MakeModel(192);
    std::uint16_t type = 191;
    std::int32_t key = 7;
    std::uint8_t byteKey = 2;
    std::int32_t size = sizeof(ExecutionTimeTable);
    const char code[9] = "EXT00001";
    DllIdentity identity{};

    struct Row {
        const char* entry;
        std::vector<std::uint32_t> commands;
    };
    const Row rows[] = {
        {"LOGIQUE", {5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 255, 0xFFFFFFFFu}},
        {"K5", {1, 2, 3, 4, 8, 9, 10, 12, 13, 15, 0xFFFFFFFFu}},
        {"X", {1, 2, 3, 4, 5, 6, 7, 12, 13, 15}},
        {"PERF", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 14, 16}},
    };
    for (const Row& row : rows) {
        for (std::uint32_t command : row.commands) {
            SCOPED_TRACE(std::string(row.entry) + " command " + std::to_string(command));
            const std::string entry = row.entry;
            int result = -1;
            if (entry == "LOGIQUE")
                result = logique(command, &identity, &type, model);
            else if (entry == "K5")
                result = k5(command, &identity, &key, reinterpret_cast<DES_K7*>(buffer.get()));
            else if (entry == "X")
                result = x(command, &identity, &byteKey, code, reinterpret_cast<DES_X_K5*>(buffer.get()));
            else
                result = perf(command, &identity, &type, &byteKey, &size,
                              reinterpret_cast<ExecutionTimeTable*>(buffer.get()),
                              reinterpret_cast<ExecutionTimeEntry*>(buffer.get()));
            EXPECT_EQ(result, kDc41Refused);
        }
    }
    EXPECT_EQ(identity.component, 0);
    EXPECT_FALSE(Model(192));
    ExpectRegistriesFilled();
}

// A command missing a pointer it needs answers 4 and writes nothing.
TEST_F(ModLogEntryTest, NullPointersAreRefusedWithoutWriting)
{
    FillRegistries();
    constexpr unsigned char kFill = 0xAB;
    auto out = std::make_unique<AnyRecord>();
    std::memset(out->bytes, kFill, sizeof out->bytes);
    auto* model = reinterpret_cast<BlockModelRecord*>(out.get());
    auto* controller = reinterpret_cast<DES_K7*>(out.get());
    auto* extension = reinterpret_cast<DES_X_K5*>(out.get());
    auto* entry = reinterpret_cast<ExecutionTimeEntry*>(out.get());
    auto newModel = MakeModel(193);
    auto newController = MakeController(8, "CTRL0008");
    auto newTable = MakeTable(3, {{1, 1}});
    std::uint16_t type = 5, newType = 193;
    std::int32_t key = 7, size = sizeof(ExecutionTimeTable);
    std::uint8_t byteKey = 1, perfKey = 2, newPerfKey = 3;
    const char code[9] = "EXT00001";

    const std::vector<std::pair<const char*, std::function<int()>>> calls = {
        {"get model, no type", [&] { return logique(kDc41GetModel, nullptr, nullptr, model); }},
        {"get model, no record", [&] { return logique(kDc41GetModel, nullptr, &type, nullptr); }},
        {"add model, no type", [&] { return logique(kDc41AddModel, nullptr, nullptr, newModel.get()); }},
        {"add model, no record", [&] { return logique(kDc41AddModel, nullptr, &newType, nullptr); }},
        {"remove model, no type", [&] { return logique(kDc41RemoveModel, nullptr, nullptr, nullptr); }},
        {"add controller, no record", [&] { return k5(kDc41AddK5, nullptr, &key, nullptr); }},
        {"remove controller, no key", [&] { return k5(kDc41RemoveK5, nullptr, nullptr, controller); }},
        {"get controller, no key", [&] { return k5(kDc41GetK5, nullptr, nullptr, controller); }},
        {"get controller, no record", [&] { return k5(kDc41GetK5, nullptr, &key, nullptr); }},
        {"add extension, no record", [&] { return x(kDc41AddX, nullptr, &byteKey, code, nullptr); }},
        {"remove extension, no key", [&] { return x(kDc41RemoveX, nullptr, nullptr, code, extension); }},
        {"remove extension, no code", [&] { return x(kDc41RemoveX, nullptr, &byteKey, nullptr, extension); }},
        {"get extension, no key", [&] { return x(kDc41GetX, nullptr, nullptr, code, extension); }},
        {"get extension, no code", [&] { return x(kDc41GetX, nullptr, &byteKey, nullptr, extension); }},
        {"get extension, no record", [&] { return x(kDc41GetX, nullptr, &byteKey, code, nullptr); }},
        {"add table, no key", [&] { return perf(kDc41AddPerf, nullptr, nullptr, nullptr, &size, newTable.get(), nullptr); }},
        {"add table, no size", [&] { return perf(kDc41AddPerf, nullptr, nullptr, &newPerfKey, nullptr, newTable.get(), nullptr); }},
        {"add table, no table", [&] { return perf(kDc41AddPerf, nullptr, nullptr, &newPerfKey, &size, nullptr, nullptr); }},
        {"remove table, no key", [&] { return perf(kDc41RemovePerf, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr); }},
        {"get entry, no type", [&] { return perf(kDc41GetPerfEntry, nullptr, nullptr, &perfKey, nullptr, nullptr, entry); }},
        {"get entry, no key", [&] { return perf(kDc41GetPerfEntry, nullptr, &type, nullptr, nullptr, nullptr, entry); }},
        {"get entry, no entry", [&] { return perf(kDc41GetPerfEntry, nullptr, &type, &perfKey, nullptr, nullptr, nullptr); }},
    };
    for (const auto& [label, call] : calls) {
        SCOPED_TRACE(label);
        EXPECT_EQ(call(), kDc41Refused);
    }
    for (unsigned char byte : out->bytes)
        ASSERT_EQ(byte, kFill);
    EXPECT_FALSE(Model(193));
    auto got = std::make_unique<DES_K7>();
    EXPECT_EQ(GetController(8, *got), kDc41K5Absent);
    ExecutionTimeEntry found{};
    EXPECT_EQ(GetEntry(3, 1, found), kDc41PerfAbsent);
    ExpectRegistriesFilled();
}

} // namespace
} // namespace modlog_test
