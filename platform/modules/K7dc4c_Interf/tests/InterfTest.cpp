// The stand-in of the shared simulator interface: identity, initial values,
// the simulated hardware and the plug-in routine table.
#include <gtest/gtest.h>

#include <cstring>
#include <utility>

#include "SimuEntries.h"
#include "SimuInterface.h"

namespace {

// The images, counters and hardware profile under test are globals shared by the whole process, so
// what one test writes would be seen by the next without this reset.
class InterfTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A null profile drops the one an earlier test may have installed. The default-hardware
        // test relies on this, as it sets no profile of its own.
        K52dc37_Profil_Materiel(nullptr);
        K52dc37_Initialisation_Interface();
    }
};

TEST_F(InterfTest, CommandZeroAnswersTheInterfaceIdentityAndOthersOne)
{
    // Command 0 fills the structure and returns 0. The other commands tried return 1, and the
    // component seeded with 9 must still be there, which differs from the 51 a real answer would
    // write.
    DllIdentity id{};
    EXPECT_EQ(K5DC4c_INTERF(0, &id), 0);
    EXPECT_EQ(id.component, 51);
    EXPECT_EQ(id.version, 1);
    EXPECT_EQ(id.index, 4);
    DllIdentity untouched{9, 9, 9};
    for (std::uint32_t command : {1u, 4u, 99u}) {
        EXPECT_EQ(K5DC4c_INTERF(command, &untouched), 1);
        EXPECT_EQ(untouched.component, 9);
    }
}

TEST_F(InterfTest, InitialisationClearsTheImagesAndSetsTheSimulationDefaults)
{
    // SetUp has already cleared everything, so values are dirtied first. Without that, the zeros
    // checked below would pass even if a second initialisation did nothing.
    K52dc37_Interface[simu::kStatus] = 0x55;
    K52dc37_Flash_Utilisateur[simu::kCyclicSegment] = 0x23;
    NbrCycleSimu = 40;
    K52dc37_Initialisation_Interface();
    EXPECT_EQ(K52dc37_Interface[simu::kStatus], 0);
    EXPECT_EQ(K52dc37_Flash_Utilisateur[simu::kCyclicSegment], 0);
    EXPECT_EQ(Nb_Sous_Cycle, 9);
    EXPECT_EQ(NbrCycleSimu, 1);
    EXPECT_EQ(Coeff_Acceleration, 1u);
    EXPECT_EQ(SimuTime, 1);
    EXPECT_EQ(DC51_Timer, 0xFFFFFFFFu);
    // The month tables are indexed from 1: entry 2 is February with 28 or 29 days, entry 12 is
    // December with 31.
    EXPECT_EQ(TabNbrJour[2], 28);
    EXPECT_EQ(TabNbrJourBissex[2], 29);
    EXPECT_EQ(TabNbrJour[12], 31);
    EXPECT_EQ(TabNbrJour[4], 30);
}

// An identity is nine bytes, but the image does not hold them as one block: the first seven lie
// together at the code offset, and the last two have offsets of their own. The array reference
// makes the compiler refuse a source of any other length.
void PutIdentity(const simu::IdentityOffsets& at, const std::uint8_t (&bytes)[9])
{
    std::memcpy(K52dc37_Interface + at.code, bytes, 7);
    K52dc37_Interface[at.byte7] = bytes[7];
    K52dc37_Interface[at.byte8] = bytes[8];
}

bool IdentityIs(const simu::IdentityOffsets& at, const std::uint8_t (&bytes)[9])
{
    return std::memcmp(K52dc37_Interface + at.code, bytes, 7) == 0 &&
           K52dc37_Interface[at.byte7] == bytes[7] && K52dc37_Interface[at.byte8] == bytes[8];
}

TEST_F(InterfTest, TheDefaultHardwareIsTheOneTheProgramExpects)
{
    // Index 0 is the base and index 1 the first extension. Both are written as expected before the
    // hardware is read, and the reading must then report the same bytes as present.
    const std::uint8_t base[9] = {'V', 'X', '2', '6', 'D', 'C', '1', 3, 4};
    const std::uint8_t first[9] = {'8', 'E', 'X', '1', '2', 'R', ' ', 1, 2};
    PutIdentity(simu::kExpectedIdentity[0], base);
    PutIdentity(simu::kExpectedIdentity[1], first);
    DC37_Lecture_Identite_Hard();
    EXPECT_TRUE(IdentityIs(simu::kPresentIdentity[0], base));
    EXPECT_TRUE(IdentityIs(simu::kPresentIdentity[1], first));
    EXPECT_EQ(K52dc37_Interface[simu::kPresentSecondExtension], 0);
    EXPECT_EQ(K52dc37_Interface[simu::kFirstExtensionInputs], 8);
    EXPECT_EQ(K52dc37_Interface[simu::kSecondExtensionInputs], 0);
    EXPECT_EQ(K52dc37_Interface[simu::kBaseInputs], 16);
    EXPECT_EQ(DescHard1 & 0xF, 1u);
    // Names fill 18 bytes padded with blanks, so the comparison covers the padding too. An absent
    // extension has a zero first byte instead.
    EXPECT_EQ(std::memcmp(K52dc37_Interface + simu::kFirstExtensionName, "8EX12R            ", 18), 0);
    EXPECT_EQ(K52dc37_Interface[simu::kSecondExtensionName], 0);
}

TEST_F(InterfTest, AProfileReplacesTheHardwarePresent)
{
    // Zero initialisation matters: whatever the test does not set stays zero in the profile.
    SimuHardwareProfile profile{};
    const std::uint8_t other[9] = {'8', 'O', 'T', 'H', 'E', 'R', ' ', 7, 7};
    std::memcpy(profile.identity[2], other, 9);
    // Extension arrays start at the first extension, identities at the base. The second extension
    // is therefore index 1 here but index 2 in the identities.
    std::memcpy(profile.extensionNames[1], "SECOND EXTENSION  ", 18);
    const std::uint8_t versions[6] = {1, 2, 3, 4, 5, 6};
    std::memcpy(profile.extensionVersions[1], versions, 6);
    profile.baseInputs = 12;
    profile.baseAnalogInputs = 4;
    profile.secondExtensionOutputs = 6;
    profile.descHard = 0x04000003;
    K52dc37_Profil_Materiel(&profile);
    DC37_Lecture_Identite_Hard();
    EXPECT_TRUE(IdentityIs(simu::kPresentIdentity[2], other));
    EXPECT_EQ(K52dc37_Interface[simu::kBaseInputs], 12);
    EXPECT_EQ(K52dc37_Interface[simu::kBaseAnalogInputs], 4);
    EXPECT_EQ(K52dc37_Interface[simu::kSecondExtensionOutputs], 6);
    // The profile gave 0x04000003. The high bits come through, while the low digit 3 is replaced
    // by 1, the same value the default hardware shows.
    EXPECT_EQ(DescHard1, 0x04000001u);
    EXPECT_EQ(std::memcmp(K52dc37_Interface + simu::kSecondExtensionName, "SECOND EXTENSION  ", 18), 0);
    // The identity's single bytes win over the versions they overlap.
    const std::uint8_t expectedVersions[6] = {7, 2, 3, 7, 5, 6};
    // Versions 1 2 3 4 5 6 read back as 7 2 3 7 5 6: entries 0 and 3 are where the two single
    // identity bytes, both 7, land.
    EXPECT_EQ(std::memcmp(K52dc37_Interface + simu::kSecondExtensionVersions, expectedVersions, 6), 0);
}

// The program's controller gives the base its counts and its network and
// leaves the rest of the hardware as it was; more analogue inputs than
// inputs cannot be.
TEST_F(InterfTest, TheBaseTakesItsCountsAndKeepsTheRest)
{
    struct Case {
        std::uint8_t analogue, kept;
        std::uint32_t network;
    };
    // With 8 inputs, 20 analogue ones are cut to 8, while 2 and 0 pass unchanged.
    for (const Case& c : {Case{2, 2, kSimuEthernet}, Case{20, 8, kSimuNoNetwork}, Case{0, 0, kSimuGprs}}) {
        K52dc37_Profil_Base(8, 4, c.analogue, c.network);
        DC37_Lecture_Identite_Hard();
        EXPECT_EQ(K52dc37_Interface[simu::kBaseInputs], 8);
        EXPECT_EQ(K52dc37_Interface[simu::kBaseOutputs], 4);
        EXPECT_EQ(K52dc37_Interface[simu::kBaseAnalogInputs], c.kept);
        EXPECT_EQ(DescHard1 & kSimuVariantMask, c.network);
        EXPECT_EQ(DescHard1 & 0xF, 1u);
    }
    // The extensions present take their own counts; an unknown one changes nothing.
    K52dc37_Profil_Extension(1, 6, 4);
    K52dc37_Profil_Extension(2, 10, 2);
    K52dc37_Profil_Extension(3, 1, 1);
    SimuHardwareProfile identities{};
    // A non-zero first identity byte is enough to make both extensions present. The profile's own
    // counts are zero, so the 6, 4, 10 and 2 read below can come only from the two calls made
    // after it is installed.
    identities.identity[1][0] = identities.identity[2][0] = '8';
    K52dc37_Profil_Materiel(&identities);
    K52dc37_Profil_Extension(1, 6, 4);
    K52dc37_Profil_Extension(2, 10, 2);
    DC37_Lecture_Identite_Hard();
    EXPECT_EQ(K52dc37_Interface[simu::kFirstExtensionInputs], 6);
    EXPECT_EQ(K52dc37_Interface[simu::kFirstExtensionOutputs], 4);
    EXPECT_EQ(K52dc37_Interface[simu::kSecondExtensionInputs], 10);
    EXPECT_EQ(K52dc37_Interface[simu::kSecondExtensionOutputs], 2);
}

// The routines are empty because the table is tested on their addresses alone.
void RoutineA() {}
void RoutineB() {}

TEST_F(InterfTest, RoutinesRegisterOnceUnderIndexesFromOne)
{
    const std::uint32_t a = K52dc37_Enregistrer_Routine(RoutineA);
    const std::uint32_t b = K52dc37_Enregistrer_Routine(RoutineB);
    EXPECT_GE(a, 1u);
    EXPECT_NE(a, b);
    // Registering the same routine again must find its existing record, not take a second one.
    EXPECT_EQ(K52dc37_Enregistrer_Routine(RoutineA), a);
    EXPECT_EQ(K52dc37_Routine(a), &RoutineA);
    EXPECT_EQ(K52dc37_Routine(b), &RoutineB);
    // Index 0 means no routine, which is why registering null answers 0. An index beyond the
    // record count also resolves to null.
    EXPECT_EQ(K52dc37_Routine(0), nullptr);
    EXPECT_EQ(K52dc37_Routine(simu::kPluginRecordCount + 1), nullptr);
    EXPECT_EQ(K52dc37_Enregistrer_Routine(nullptr), 0u);

    // A withdrawn routine no longer resolves; one registered after a hole
    // keeps its own index.
    K52dc37_Retirer_Routine(RoutineA);
    EXPECT_EQ(K52dc37_Routine(a), nullptr);
    EXPECT_EQ(K52dc37_Enregistrer_Routine(RoutineB), b);
    // Routine A was withdrawn above. Withdrawing B as well leaves neither of them in the shared
    // table for later tests.
    K52dc37_Retirer_Routine(RoutineB);
}

TEST_F(InterfTest, UnboundOperationsDoNothing)
{
    // The entries are called directly, with no null check, so the table must hold a callable
    // default wherever nothing is bound.
    for (SimuOperation operation : K52dc37_Table_Operations)
        EXPECT_EQ(operation(1, 2, 3), 0u);
}

}  // namespace
