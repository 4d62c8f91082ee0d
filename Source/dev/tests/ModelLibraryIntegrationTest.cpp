// Controllers re-registered with the real block-model library K7dc41_ModLog.
#include "DevTestSupport.h"

#include "ModLogLibrary.h"
#include "dev/DevVexa.h"

#include <cstring>

namespace {

// Runs the re-registration of a controller against the real library instead of the in-memory one.
// SetUp loads the module, binds its entries and installs the wrapper as the current model library;
// the tests then select modes and read the library back. A missing module or entry stops the test
// in SetUp.
class ModelLibraryIntegration : public DevTest {
protected:
    void SetUp() override
    {
        DevTest::SetUp();
        ASSERT_TRUE(module.Load(ModLogLibrary::ModulePath().toStdString()))
            << module.error();
        real = std::make_unique<ModLogLibrary>(module);
        ASSERT_TRUE(real->IsBound()) << module.error();
        SetDevModelLibrary(real.get());
    }
    void TearDown() override
    {
        // The order matters: the services must drop the wrapper before it is destroyed, and the
        // wrapper holds entry addresses that end with the module.
        SetDevModelLibrary(nullptr);
        real.reset();
        module.Unload();
        DevTest::TearDown();
    }

    std::unique_ptr<CDevVexa> WithMode(const char* reference, std::uint32_t number)
    {
        auto controller = MakeController(reference, number);
        CDevModeFonc& mode = controller->AddOperatingMode();
        mode.number = 2;
        mode.recordName = QStringLiteral("ETENDU");
        mode.AddRemarqMem(CDevRemarqMem::kSlotsMetier, 5, 0);
        return controller;
    }

    k52::platform::Module module;
    std::unique_ptr<ModLogLibrary> real;
};

TEST_F(ModelLibraryIntegration, ARegisteredControllerIsRegisteredAgainWithItsName)
{
    auto controller = WithMode("5174REG1", 41);
    // Without this entry the mode change would register nothing, as the next test shows.
    ASSERT_TRUE(real->AddModeleK5(41, controller->PristineRecord()));  // as the catalogue does

    controller->SelectOperatingMode(2);
    DES_K7 registered;
    ASSERT_TRUE(real->Get(41, registered));
    EXPECT_STREQ(registered.NomK7, "VX 12");
    EXPECT_STREQ(registered.ModeName, "ETENDU");
    EXPECT_EQ(registered.Memoire.NbSlots, 5);
    // The library must return the record unchanged, byte for byte.
    EXPECT_EQ(std::memcmp(&registered, &controller->Record(), sizeof registered), 0);
}

TEST_F(ModelLibraryIntegration, AControllerNeverRegisteredStaysUnregistered)
{
    auto controller = WithMode("5174NEW1", 42);
    controller->SelectOperatingMode(2);
    EXPECT_FALSE(real->GetModeleK5(42));
    EXPECT_EQ(controller->RegisterDescription(), 0);
    // The failed lookups must not leave the error display switched off.
    EXPECT_TRUE(real->GetErrorDisplay());
}

}  // namespace
