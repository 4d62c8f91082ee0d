// The checks of a chosen package against the identified controller.
#include "FirmwareTestSupport.h"

#include "firmware/FirmwareChecks.h"

namespace {
// The three numbers take consecutive bytes, so a version set at 6 ends at 8 and leaves the one at
// 9 alone.
void SetVersion(DevVersionSummary& summary, std::size_t at, std::uint8_t major, std::uint8_t minor,
                std::uint8_t revision)
{
    summary[at] = major;
    summary[at + 1] = minor;
    summary[at + 2] = revision;
}
}  // namespace

class FirmwareChecksTest : public FirmwareTest {
protected:
    // Every part of the controller at 1.`minor`, revisions 40 apart from the package's.
    void ControllerAt(bool daughterBoard, std::uint8_t minor, std::uint8_t daughterMinor, std::uint32_t flags)
    {
        // The parts get different revisions, 40 to 43, so a comparison that took the revision into
        // account would show up in the cases expected to be equal.
        Identify(daughterBoard, 1, minor, 40);
        SetVersion(identity.baseVersions, 6, 1, minor, 41);
        SetVersion(identity.baseVersions, 18, 1, daughterMinor, 42);
        SetVersion(identity.baseVersions, 21, 1, daughterMinor, 43);
        identity.statusFlags = flags;
    }
};

// Each row sets the controller up again, then compares it with a package at 1.packageMinor. Newer
// and older describe the package: 1.3 against a controller at 1.2 is newer, 1.1 is older.
TEST_F(FirmwareChecksTest, OnlyMajorAndMinorDifferencesCountAndTheFlagsSkipParts)
{
    // controllerMinor applies to the base parts and daughterMinor to the daughter board, so a row
    // can make the two disagree. In the last row the base at 1.3 is ahead of package 1.2 while the
    // daughter board at 1.1 is behind it, and newer wins.
    struct Case {
        const char* what;
        std::uint8_t packageMinor;
        bool daughterBoard;
        std::uint8_t controllerMinor;
        std::uint8_t daughterMinor;
        std::uint32_t flags;
        int expected;
    };
    const Case cases[] = {
        {"a revision-only difference counts nothing", 2, true, 2, 2, 0, kFirmwareSame},
        {"newer", 3, false, 2, 2, 0, kFirmwareNewer},
        {"older", 1, false, 2, 2, 0, kFirmwareOlder},
        {"bit 0", 3, false, 2, 2, 0x01, kFirmwareSame},
        {"bit 1", 1, false, 2, 2, 0x02, kFirmwareSame},
        {"an older daughter board makes it newer", 2, true, 2, 1, 0, kFirmwareNewer},
        {"bit 3 leaves the daughter board out", 2, true, 2, 1, 0x08, kFirmwareSame},
        {"without daughter board its versions do not count", 2, false, 2, 1, 0, kFirmwareSame},
        {"a newer part wins over an older one", 2, true, 3, 1, 0, kFirmwareNewer},
    };
    for (const Case& c : cases) {
        // Names the row in a failure, since the rows share one expectation line.
        SCOPED_TRACE(c.what);
        ControllerAt(c.daughterBoard, c.controllerMinor, c.daughterMinor, c.flags);
        const auto package = BasePackage(1, c.packageMinor);
        EXPECT_EQ(CheckFirmwareVersions(identity, package.get()), c.expected);
    }
    // No package chosen counts as no difference, not as an unreadable package.
    EXPECT_EQ(CheckFirmwareVersions(identity, nullptr), kFirmwareSame);
}

// One version is lowered to 1.1 while the rest stay at the package's 1.2, so the result can come
// from that part alone.
TEST_F(FirmwareChecksTest, BitTwoLeavesOnlyTheDaughterSoftwareOut)
{
    ControllerAt(true, 2, 2, 0x04);
    SetVersion(identity.baseVersions, 21, 1, 1, 0);  // only the daughter software is older
    const auto package = BasePackage(1, 2);
    EXPECT_EQ(CheckFirmwareVersions(identity, package.get()), kFirmwareSame);
    // The same versions with the flag cleared give newer, which shows that the difference was
    // there and that bit 2 hid it.
    identity.statusFlags = 0;
    EXPECT_EQ(CheckFirmwareVersions(identity, package.get()), kFirmwareNewer);
}

// Reading is checked apart from comparing: the package has to be refused although no daughter
// board is present and the flags turn the comparison off.
TEST_F(FirmwareChecksTest, AnUnreadableSectionMakesThePackageUnusableEvenWithoutDaughterBoard)
{
    ControllerAt(false, 2, 2, 0x03);  // the flags skip the comparison, not the reading
    const auto corrupt = BasePackage(1, 2, false, 3);
    EXPECT_EQ(CheckFirmwareVersions(identity, corrupt.get()), kFirmwareUnreadable);

    // A section announcing more than 1000000 bytes.
    Bytes tooLong = {0x01, 0x02, 7, 2, 1, 2, 0, 0x00, 0x0F, 0x42, 0x41};
    // The announced length, 0x000F4241, is 1000001, one above the limit. Just 64 bytes of data
    // follow, so the test needs no large file.
    tooLong.resize(tooLong.size() + 64, 0);
    const CDevBinaireDevice huge(Write(QStringLiteral("huge.bk7"), tooLong), nullptr, false);
    EXPECT_EQ(CheckFirmwareVersions(identity, &huge), kFirmwareUnreadable);
}

// One package at 1.3 is held against extension 2 at 1.2 and extension 3 at 1.4, so it is newer for
// the first and older for the second.
TEST_F(FirmwareChecksTest, ExtensionsCountTheirOwnVersionAndTheirOwnQuietFlag)
{
    // Both pointers may share one device, since what sets the two extensions apart here is their
    // versions.
    identity.extension2 = &extension;
    identity.extension3 = &extension;
    SetVersion(identity.extension2Versions, 9, 1, 2, 0);
    SetVersion(identity.extension3Versions, 9, 1, 4, 0);
    const auto package = ExtensionPackage(1, 3, 7);
    struct Case {
        std::uint32_t flags;
        int number;
        int expected;
    };
    // Each quiet bit is tried on both extensions: 0x10 silences number 2 and leaves number 3
    // older, 0x20 does the reverse.
    const Case cases[] = {
        {0, 2, kFirmwareNewer}, {0, 3, kFirmwareOlder}, {0x10, 2, kFirmwareSame}, {0x20, 2, kFirmwareNewer},
        {0x20, 3, kFirmwareSame}, {0x10, 3, kFirmwareOlder}, {0x02, 2, kFirmwareSame},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << c.flags << " extension " << c.number);
        identity.statusFlags = c.flags;
        EXPECT_EQ(CheckExtensionFirmware(identity, package.get(), c.number), c.expected);
    }
    identity.extension3 = nullptr;
    EXPECT_EQ(CheckExtensionFirmware(identity, package.get(), 3), kFirmwareSame);
    EXPECT_EQ(CheckExtensionFirmware(identity, nullptr, 2), kFirmwareSame);
    // The package is at 1.3 with revision 7 and the extension now at 1.3 with revision 0, so major
    // and minor agree.
    SetVersion(identity.extension2Versions, 9, 1, 3, 0);  // revision only
    // Cleared so that the equal result comes from the versions and not from a flag left by the
    // loop.
    identity.statusFlags = 0;
    EXPECT_EQ(CheckExtensionFirmware(identity, package.get(), 2), kFirmwareSame);
}

// A return of 1 means go on and 0 means stop. Newer and older leave the choice to the user, an
// equal version goes on without a box, and an unreadable package or an unknown kind stops.
TEST_F(FirmwareChecksTest, TheCheckMessageAsksOrStopsAndSilentGoesOnWithoutAsking)
{
    // Used up in order by the two questions: no for the newer package, yes for the older one.
    ui.answers = {kBaseIdNo, kBaseIdYes};
    EXPECT_EQ(FirmwareCheckMessage(kFirmwareNewer, QStringLiteral("f.bk7"), false), 0);
    EXPECT_EQ(FirmwareCheckMessage(kFirmwareOlder, QStringLiteral("f.bk7"), false), 1);
    EXPECT_EQ(FirmwareCheckMessage(kFirmwareSame, QStringLiteral("f.bk7"), false), 1);
    EXPECT_EQ(FirmwareCheckMessage(kFirmwareUnreadable, QStringLiteral("f.bk7"), false), 0);
    EXPECT_EQ(FirmwareCheckMessage(9, QStringLiteral("g.bk7"), false), 0);
    // Five calls but four boxes, because the equal version shows none.
    ASSERT_EQ(ui.boxes.size(), 4u);
    EXPECT_EQ(ui.boxes[0].text, QStringLiteral("#37551"));
    EXPECT_EQ(ui.boxes[1].text, QStringLiteral("#37553"));
    EXPECT_EQ(ui.boxes[2].text, QStringLiteral("#37185 f.bk7"));
    EXPECT_EQ(ui.boxes[3].text, QStringLiteral("#37095 g.bk7"));

    // Emptied so that the check below sees silent calls only.
    ui.boxes.clear();
    for (const int kind : {kFirmwareSame, kFirmwareNewer, kFirmwareOlder})
        EXPECT_EQ(FirmwareCheckMessage(kind, QStringLiteral("f.bk7"), true), 1);
    EXPECT_TRUE(ui.boxes.empty());
    // Silent mode skips the questions but not the refusals: an unreadable package and an unknown
    // kind still return 0.
    EXPECT_EQ(FirmwareCheckMessage(kFirmwareUnreadable, QStringLiteral("f.bk7"), true), 0);
    EXPECT_EQ(FirmwareCheckMessage(4, QStringLiteral("f.bk7"), true), 0);
}
