// The document's view of the cam library loaded by the manager: its entry
// of a simulation's plug-in table and the compatibility check.
#include <gtest/gtest.h>

#include "PluginTable.h"
#include "dll/DllMetier.h"
#include "doc/DocHosts.h"
#include "doc/DocMetierDefs.h"
#include "doc/DocTargetRecords.h"

namespace {

// Loads the cam library from the program folder and checks it from two sides: the bytes its
// definition puts in a simulation's plug-in table, and the compatibility verdict for several
// interface versions. For the verdict, this bridge reports the identity it was built with, and the
// test installs it in the global document services.
class InterfaceBridges : public IDocBridges {
public:
    explicit InterfaceBridges(DllIdentity identity) : m_identity(identity) {}
    IDocPluginLibrary* FindByType(std::uint16_t) override { return nullptr; }
    int GetInterfaceVersion(DllIdentity& identity) override
    {
        identity = m_identity;
        return 0;
    }
    bool IsOldExtensionFirmware(const CDevExtension&, const DocVersionSummary&) override { return false; }

private:
    DllIdentity m_identity;
};

std::unique_ptr<CDllMetier> LoadCam()
{
    const QString folder = qEnvironmentVariable("K52_PROGRAM_DIR");
    return CreateDllMetier(folder + QStringLiteral("/K7DC1A/K7DC1A40422/K7DC1A40422.so"), false);
}

std::uint32_t U32(const std::uint8_t* at)
{
    // Little-endian: bytes 78 56 34 12 give 0x12345678. The top byte is cast first, since shifting
    // it as an int could reach the sign bit.
    return at[0] | (at[1] << 8) | (at[2] << 16) | (static_cast<std::uint32_t>(at[3]) << 24);
}

TEST(DocMetierDefsTest, TheSimulationEntryCarriesTheRoutineIndex)
{
    std::unique_ptr<CDllMetier> cam = LoadCam();
    ASSERT_TRUE(cam);
    CDocMetierDef def(*cam);
    EXPECT_EQ(def.GetType(), 40422);
    EXPECT_EQ(def.GetVersion(), 1);
    EXPECT_EQ(def.GetIndex(), 2);
    EXPECT_EQ(def.GetLibrary()->GetModeleName().isEmpty(), false);
    DocMetierTable table;
    FillMetierSimulation(table, {&def});
    ASSERT_EQ(table.Count(), 1u);
    const std::uint8_t* entry = table.Data() + kPluginTableHeader;
    EXPECT_EQ(entry[kPluginEntryType] | (entry[kPluginEntryType + 1] << 8), 40422);
    // Ruling out zero keeps the next comparison from passing on two empty handles.
    EXPECT_NE(U32(entry + kPluginEntryHandle), 0u);
    EXPECT_EQ(U32(entry + kPluginEntryHandle), cam->GetSimuRecord().routine);
    // 310 is 0x136, so the low byte is 0x36 and the next one 1.
    EXPECT_EQ(entry[kPluginEntrySimuDescriptor], 310 & 0xFF);
    EXPECT_EQ(entry[kPluginEntrySimuDescriptor + 1], 310 >> 8);
    EXPECT_EQ(entry[kPluginEntrySimuDescriptor + 2], 2);
}

TEST(DocMetierDefsTest, CompatibilityAgainstTheInterfaceVersion)
{
    std::unique_ptr<CDllMetier> cam = LoadCam();
    ASSERT_TRUE(cam);
    const DocServices saved = GetDocServices();
    const struct {
        DllIdentity identity;
        // Only the middle number going from 1 to 2 turns the verdict; 4 or 0 in the last place
        // makes no difference.
        bool compatible;
    } cases[] = {{{51, 1, 4}, true}, {{51, 1, 0}, true}, {{51, 2, 4}, false}};
    for (const auto& c : cases) {
        InterfaceBridges bridges(c.identity);
        DocServices services = saved;
        services.bridges = &bridges;
        SetDocServices(services);
        // A failed EXPECT lets the loop go on to the restore below; an ASSERT would return with
        // the services still pointing at a destroyed bridge.
        EXPECT_EQ(IsDllMetierCompatible(*cam), c.compatible) << c.identity.version << "." << c.identity.index;
    }
    SetDocServices(saved);
}

}  // namespace
