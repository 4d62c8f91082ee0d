// Unloading frees everything and really unloads: the next load starts fresh.
#include <dlfcn.h>

#include "ModLogFixture.h"
#include "TestRecords.h"

namespace modlog_test {
namespace {

using ModLogLifecycleTest = ModLogTest;

TEST_F(ModLogLifecycleTest, ReloadStartsFromFreshState)
{
    auto model = MakeModel(500);
    ASSERT_EQ(AddModel(500, *model), kDc41Ok);
    auto controller = MakeController(1, "CTRL0001");
    ASSERT_EQ(AddController(*controller), kDc41Ok);
    auto extension = MakeExtension(1, "EXT00001");
    ASSERT_EQ(AddExtension(*extension), kDc41Ok);
    auto table = MakeTable(1, {{5, 10}});
    ASSERT_EQ(AddTable(1, *table), kDc41Ok);

    Unload();
    // Nothing keeps the library resident (no GNU unique symbols).
    void* resident = dlopen(ModLogPath().c_str(), RTLD_NOW | RTLD_NOLOAD);
    EXPECT_EQ(resident, nullptr);
    if (resident)
        dlclose(resident);

    Load();
    auto record = std::make_unique<BlockModelRecord>();
    int builtIn = 0;
    for (int type = 1; type <= 190; ++type)
        builtIn += GetModel(static_cast<std::uint16_t>(type), *record) == kDc41Ok;
    EXPECT_EQ(builtIn, 138);
    EXPECT_EQ(GetModel(500, *record), kDc41ModelAbsent);
    auto gotController = std::make_unique<DES_K7>();
    EXPECT_EQ(GetController(1, *gotController), kDc41Refused);
    auto gotExtension = std::make_unique<DES_X_K5>();
    EXPECT_EQ(GetExtension(1, "EXT00001", *gotExtension), kDc41Refused);
    ExecutionTimeEntry entry{};
    EXPECT_EQ(GetEntry(1, 5, entry), kDc41Refused);
}

} // namespace
} // namespace modlog_test
