// Controllers re-registered with the real block-model library K7dc41_ModLog.
#include "DevTestSupport.h"

#include "K52Entries.h"
#include "dev/DevVexa.h"
#include "platform/Module.h"

#include <cstring>

namespace {

// The description services over the library's own entries.
class ModLogLibrary : public IDevModelLibrary {
public:
    explicit ModLogLibrary(k52::platform::Module& module)
        : m_k5(module.EntryAs<std::remove_pointer_t<K5DC41_MODELE_K5_FN>>("K5DC41_MODELE_K5")),
          m_x(module.EntryAs<std::remove_pointer_t<K5DC41_MODELE_X_FN>>("K5DC41_MODELE_X"))
    {
    }

    bool IsBound() const { return m_k5 && m_x; }

    bool GetModeleK5(std::uint32_t number) override
    {
        DES_K7 record;
        return Get(number, record);
    }
    bool Get(std::uint32_t number, DES_K7& record)
    {
        const auto key = static_cast<std::int32_t>(number);
        return m_k5(kDc41GetK5, nullptr, &key, &record) == kDc41Ok;
    }
    bool AddModeleK5(std::uint32_t, const DES_K7& record) override
    {
        DES_K7 copy = record;
        return m_k5(kDc41AddK5, nullptr, nullptr, &copy) == kDc41Ok;
    }
    bool RemoveModeleK5(std::uint32_t number) override
    {
        const auto key = static_cast<std::int32_t>(number);
        return m_k5(kDc41RemoveK5, nullptr, &key, nullptr) == kDc41Ok;
    }
    bool AddModeleX(std::uint8_t, const char*, const DES_X_K5& record) override
    {
        DES_X_K5 copy = record;
        return m_x(kDc41AddX, nullptr, nullptr, nullptr, &copy) == kDc41Ok;
    }
    bool GetErrorDisplay() const override { return m_display; }
    void SetErrorDisplay(bool on) override { m_display = on; }

private:
    K5DC41_MODELE_K5_FN m_k5;
    K5DC41_MODELE_X_FN m_x;
    bool m_display = true;
};

class ModelLibraryIntegration : public DevTest {
protected:
    void SetUp() override
    {
        DevTest::SetUp();
        const QString folder = qEnvironmentVariable("K52_PROGRAM_DIR", QStringLiteral("."));
        ASSERT_TRUE(module.Load((folder + u'/' + QLatin1StringView(kDc41ModuleFile)).toStdString()))
            << module.error();
        real = std::make_unique<ModLogLibrary>(module);
        ASSERT_TRUE(real->IsBound()) << module.error();
        SetDevModelLibrary(real.get());
    }
    void TearDown() override
    {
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
    ASSERT_TRUE(real->AddModeleK5(41, controller->PristineRecord()));  // as the catalogue does

    controller->SelectOperatingMode(2);
    DES_K7 registered;
    ASSERT_TRUE(real->Get(41, registered));
    EXPECT_STREQ(registered.NomK7, "VX 12");
    EXPECT_STREQ(registered.ModeName, "ETENDU");
    EXPECT_EQ(registered.Memoire.NbSlots, 5);
    EXPECT_EQ(std::memcmp(&registered, &controller->Record(), sizeof registered), 0);
}

TEST_F(ModelLibraryIntegration, AControllerNeverRegisteredStaysUnregistered)
{
    auto controller = WithMode("5174NEW1", 42);
    controller->SelectOperatingMode(2);
    EXPECT_FALSE(real->GetModeleK5(42));
    EXPECT_EQ(controller->RegisterDescription(), 0);
    EXPECT_TRUE(real->GetErrorDisplay());
}

}  // namespace
