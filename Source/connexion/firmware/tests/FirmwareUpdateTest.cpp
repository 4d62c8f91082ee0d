// Updates over serial and Ethernet links and the LAN waits, on scripted
// loader operations under the real workers.
#include "FirmwareTestSupport.h"

#include "connexion/ParamComm.h"

using Lines = std::vector<std::string>;

namespace {
// Filter for log.Only: loader orders and long pauses as the log writes them, plus the language
// setting. Whatever is not listed here drops out of the comparisons, so a new order has to be
// added before a test can notice it.
const Lines kOrdersAndPauses = {"60", "24", "64", "63", "80", "81", "65", "67", "sleep 5000", "sleep 70000",
                                "set language 2"};
constexpr std::uint32_t kControllerIp = 0x0A01A8C0;
constexpr std::uint32_t kNewIp = 0x1401A8C0;
// The identification 12345678654321 as the discovery list shows it: the
// code on 7 digits, then the product id.
constexpr std::uint32_t kProductId = 8654321;
// Written one after the other, 1234567 and 8654321 give the 14 digits of kLabel.
constexpr std::uint32_t kCode = 1234567;
const std::string kLabel = "VXA 12345678654321";

// The length of a package's section as the loader gets it.
std::uint32_t Length(const CDevBinaireDevice& package, int section)
{
    DevSection read;
    package.GetSection(read, section);
    return static_cast<std::uint32_t>(read.data.size());
}

// The defaults describe the controller under test, so a call names only what differs. A manual
// entry is one added by hand; the tests give it an empty label, which leaves its address as the
// way to find it.
FirmwareLanEntry Entry(std::uint32_t host, const std::string& label, std::uint32_t productId = kProductId,
                       std::uint32_t code = kCode, bool manual = false)
{
    return {host, label, productId, code, manual};
}
}  // namespace

class FirmwareUpdateTest : public FirmwareTest {};

TEST_F(FirmwareUpdateTest, ASerialBaseUpdateWithDaughterBoardLoadsTheFourSectionsInOrder)
{
    Identify(true, 1, 2, 0);
    const auto package = BasePackage(1, 3);
    CFirmwareUpdater updater(Environment());
    EXPECT_EQ(updater.UpdateFirmware(package.get(), nullptr, nullptr, &identity, &trace), 1);

    // The language is set once the base firmware is in, and the five-second pause comes before the
    // daughter board's two loads.
    EXPECT_EQ(log.Only(kOrdersAndPauses), (Lines{"60", "24", "set language 2", "sleep 5000", "64", "63"}));
    // Each loader got its section's checked data as the block.
    for (const auto& [order, section] : std::map<int, int>{{60, 1}, {24, 2}, {64, 3}, {63, 4}}) {
        DevSection read;
        ASSERT_TRUE(package->GetSection(read, section));
        EXPECT_EQ(operations.blocks[order], read.data) << order;
        EXPECT_EQ(operations.blockCounts[order], read.data.size()) << order;
    }
    // The controller answered in language 1; the workshop speaks language 2.
    ASSERT_EQ(ui.boxes.size(), 1u);
    // The four fields are the installed version and its language, then the package's version and
    // its language. The package's 1.3.02 is the version of section 2, whose revision equals its
    // section number.
    EXPECT_EQ(ui.boxes[0].text, QStringLiteral("#36230 1.2.00 #34182 1.3.02 #34183"));
    EXPECT_EQ(progress.title, QStringLiteral("#38130 : #41233"));
    // Section N carries 6 + N payload bytes and is read back four bytes longer, so section 1
    // counts 11 and all four together 50.
    EXPECT_EQ(progress.total, 11u + 12 + 13 + 14);
    EXPECT_EQ(progress.position, progress.total);
    EXPECT_EQ(ui.notices, (std::vector<std::pair<uint32_t, int>>{{38210, 2000}}));
    const std::string path = package->GetPath().toStdString();
    // Header lines end in the section number and data lines give the length loaded. The extension
    // parameters are recorded with empty values although no extension package was passed.
    for (const std::string& line :
         {"param:FichFWBase=" + path, "result:FWR_FILE=" + path, std::string("header:Header_Bootloader_base=1.3.1"),
          std::string("data:Binaire_Bootloader_base=11"), std::string("header:Header_Firmware_base=1.3.2"),
          std::string("data:Binaire_Firmware_base=12"), std::string("header:Header_Bootloader_carte_fille=1.3.3"),
          std::string("data:Binaire_Bootloader_carte_fille=13"), std::string("header:Header_Firmware_carte_fille=1.3.4"),
          std::string("data:Binaire_Firmware_carte_fille=14"), std::string("param:FichFWExt1="),
          std::string("param:FichFWExt2="), std::string("report:1")})
        EXPECT_TRUE(trace.Has(line)) << line;
}

TEST_F(FirmwareUpdateTest, WithoutDaughterBoardOnlyTheBaseSectionsLoad)
{
    Identify(false, 1, 2, 0);
    identity.statusFlags = 0x04;  // non-zero: no language probe
    const auto package = BasePackage(1, 3);
    CFirmwareUpdater updater(Environment());
    EXPECT_EQ(updater.UpdateFirmware(package.get(), nullptr, nullptr, &identity, &trace), 1);
    // The package still holds four sections, but neither 64 and 63 nor the pause before them
    // appears, and the total below is 23 instead of 50.
    EXPECT_EQ(log.Only(kOrdersAndPauses), (Lines{"60", "24", "set language 2"}));
    EXPECT_EQ(log.Count("test language 0"), 0);
    EXPECT_EQ(progress.total, 11u + 12);
    EXPECT_TRUE(trace.HasName("Header_Firmware_base"));
    EXPECT_FALSE(trace.HasName("Header_Bootloader_carte_fille"));
    EXPECT_FALSE(trace.HasName("Binaire_Firmware_carte_fille"));
}

TEST_F(FirmwareUpdateTest, ADeclinedQuestionLoadsNothingButStillRecordsThePackage)
{
    Identify(false, 1, 2, 0);
    // The single scripted answer goes to the update question; left empty, the queue would answer
    // yes.
    ui.answers = {kBaseIdNo};
    const auto package = BasePackage(1, 3);
    CFirmwareUpdater updater(Environment());
    EXPECT_EQ(updater.UpdateFirmware(package.get(), nullptr, nullptr, &identity, &trace), 0);
    EXPECT_TRUE(log.Only(kOrdersAndPauses).empty());
    EXPECT_TRUE(ui.notices.empty());
    EXPECT_EQ(log.Count("open dialog"), 0);
    // Declining differs from a failed load: here the headers and data of the base sections are
    // recorded although nothing was sent, whereas a section whose load fails is left out of the
    // record.
    EXPECT_TRUE(trace.Has("result:FWR_FILE=" + package->GetPath().toStdString()));
    EXPECT_TRUE(trace.HasName("Header_Bootloader_base"));
    EXPECT_TRUE(trace.HasName("Binaire_Firmware_base"));
    EXPECT_TRUE(trace.Has("report:0"));
}

TEST_F(FirmwareUpdateTest, AFailingLoadIsToldOnceOrTracedWhenSilent)
{
    for (const bool silent : {false, true}) {
        SCOPED_TRACE(silent ? "silent" : "interactive");
        // Assigning new contents keeps the object's address, which the fixture's constructor
        // registered as the global interface. Answers, boxes and notices of the previous pass are
        // gone afterwards.
        ui = FirmwareTestUi{};
        ui.silent = silent;
        trace = RecordingFirmwareTrace{};
        Identify(true, 1, 2, 0);
        // Order 24 is the base firmware, the second load, so the boot loader before it has already
        // succeeded and the daughter board's loads would come after it.
        operations.codes[24] = 3;
        const auto package = BasePackage(1, 3);
        CFirmwareUpdater updater(Environment());
        EXPECT_EQ(updater.UpdateFirmware(package.get(), nullptr, nullptr, &identity, &trace), 0);
        EXPECT_EQ(ui.Shown(38230), !silent);
        EXPECT_EQ(trace.Has("error:#38230"), silent);
        EXPECT_EQ(ui.Shown(36230), !silent);  // silent asks nothing
        // The short notice appears in both modes; silence only turns the message box into a trace
        // error.
        EXPECT_EQ(ui.notices, (std::vector<std::pair<uint32_t, int>>{{38230, 2000}}));
        // The failed part is not recorded; the daughter board's were never tried.
        EXPECT_FALSE(trace.HasName("Header_Firmware_base"));
        EXPECT_TRUE(trace.HasName("Header_Bootloader_base"));
        EXPECT_TRUE(trace.Has("report:0"));
    }
    // The log is not cleared between the passes, so these counts cover the interactive and the
    // silent run together.
    EXPECT_EQ(log.Count("64"), 0);
    EXPECT_EQ(log.Count("set language 2"), 0);
}

TEST_F(FirmwareUpdateTest, AnExtensionLoadsItsSectionUnlessTheSessionCannotOpen)
{
    Identify(false, 1, 2, 0);
    // Identify does not attach extensions, so the test does. The slot has to agree with the
    // package, whose default position is 2, and with the fixture's extension at the same position.
    identity.extension2 = &extension;
    identity.extension2Versions[9] = 1;
    const auto package = ExtensionPackage(1, 3, 0);
    CFirmwareUpdater updater(Environment());
    EXPECT_EQ(updater.UpdateFirmware(nullptr, package.get(), nullptr, &identity, &trace), 1);
    EXPECT_EQ(log.Only(kOrdersAndPauses), (Lines{"65"}));
    EXPECT_EQ(progress.title, QStringLiteral("#38140 1 : #41233"));
    EXPECT_TRUE(trace.Has("result:Pos_Extension=2"));
    EXPECT_TRUE(trace.Has("header:Header_Firmware_extension=1.3.0"));
    EXPECT_TRUE(trace.Has("param:FichFWBase="));

    // An update that never ran is no success.
    session.opens = false;
    trace = RecordingFirmwareTrace{};
    EXPECT_EQ(updater.UpdateFirmware(nullptr, package.get(), nullptr, &identity, &trace), 0);
    // The log still holds the first run's load, so a count of one means that the second run added
    // none.
    EXPECT_EQ(log.Count("65"), 1);
    EXPECT_TRUE(trace.Has("report:0"));
}

// After the base step, loaded or not, the controller is identified again and
// the next operation (here the extension's opening) starts from a fresh
// identification.
TEST_F(FirmwareUpdateTest, AfterTheBaseStepTheNextOperationIdentifiesTheControllerAgain)
{
    Identify(false, 1, 2, 0);
    identity.statusFlags = 0x04;
    identity.extension2 = &extension;
    identity.extension2Versions[9] = 1;
    const auto base = BasePackage(1, 3);
    const auto extensionPackage = ExtensionPackage(1, 3, 0);
    FirmwareEnvironment environment = Environment();
    // This replaces the fixture's silent stub by one that logs, which makes the order of
    // identifications and loads visible. The identity itself stays untouched.
    environment.identify = [this](CIdentiteCible&) {
        log.Add("identify");
        return int(CIdentiteCible::kIdentified);
    };
    const Lines kinds = {"24", "identify", "mark for identification", "open session", "65"};
    for (const bool withBase : {true, false}) {
        SCOPED_TRACE(withBase ? "with a base package" : "extension alone");
        log.Clear();
        CFirmwareUpdater updater(environment);
        EXPECT_EQ(updater.UpdateFirmware(withBase ? base.get() : nullptr, extensionPackage.get(), nullptr, &identity,
                                         &trace),
                  1);
        // Both cases share this sequence: identify, mark, open the session, load the extension,
        // then identify twice more. A base package only puts its firmware load in front, so
        // skipping the base step must not skip the identification that follows it.
        Lines expected = {"identify", "mark for identification", "open session", "65", "identify", "identify"};
        if (withBase)
            expected.insert(expected.begin(), "24");
        EXPECT_EQ(log.Only(kinds), expected);
    }
}

class FirmwareEthernetTest : public FirmwareTest {
protected:
    // The list starts with one entry matching the session's address and the controller's ids.
    // Tests about a missing, manual or shared entry replace it with SetEntries before updating.
    FirmwareEthernetTest()
    {
        session.ethernet = true;
        session.ip = kControllerIp;
        lan.SetEntries({Entry(kControllerIp, kLabel)});
    }
};

TEST_F(FirmwareEthernetTest, TheInitialStepFollowsTheSoftwareVersion)
{
    struct Case {
        std::uint8_t major, minor, revision;
        int step;
    };
    // The cases sit on both sides of each limit. Only 1.0.1 starts at step 1: 1.0.2, 1.2.1 and
    // 2.0.1 each differ from it in one number and give 0. Step 3 begins at 1.3.19, with 1.3.18
    // still at 0 and 1.4.0 included.
    const Case cases[] = {{0, 9, 9, 0}, {1, 0, 1, 1}, {1, 0, 2, 0}, {1, 2, 1, 0}, {2, 0, 1, 0},
                          {1, 3, 18, 0}, {1, 3, 19, 3}, {1, 4, 0, 3}};
    for (const Case& c : cases)
        EXPECT_EQ(InitialEthernetStep(c.major, c.minor, c.revision), c.step)
            << int(c.major) << '.' << int(c.minor) << '.' << int(c.revision);
}

TEST_F(FirmwareEthernetTest, Version101RunsTheBootLoadersThenTheFirmwareAndNeedsTheControllerAgain)
{
    Identify(false, 1, 0, 1);
    const auto package = BasePackage(1, 3, true);
    // The restarted controller comes back at another address.
    lan.AnswerSearchesWith({{Entry(kNewIp, kLabel)}});
    CFirmwareUpdater updater(Environment());
    EXPECT_EQ(updater.UpdateFirmware(package.get(), nullptr, nullptr, &identity, &trace), 1);
    // Order 81 brings the boot loaders and 24 the firmware. Starting at step 1 leaves out the
    // preliminary firmware load and the 70-second pause seen when starting from step 0.
    EXPECT_EQ(log.Only(kOrdersAndPauses), (Lines{"81", "24", "set language 2"}));
    // Each pass reopened the session.
    EXPECT_EQ(log.Only({"open session", "close session", "81", "24"}),
              (Lines{"close session", "open session", "81", "close session", "open session", "24", "close session"}));
    // The first of the three entries is checked, so reconnection must be switched on before the
    // label search begins.
    EXPECT_EQ(log.Only({"reconnection on", "search label " + kLabel, "reconnection off"}).front(), "reconnection on");
    // Its ids read from its identification as the discovery list writes them.
    EXPECT_EQ(log.Count("delete by ids 8654321/1234567"), 1);
    // The session follows the controller to the address of the entry that was found; without this,
    // later operations would still go to the old one.
    EXPECT_EQ(session.ip, kNewIp);
    EXPECT_EQ(ui.notices, (std::vector<std::pair<uint32_t, int>>{{38210, 2000}}));
    // Sections 3 and 4 count although no daughter board was identified, unlike the serial update,
    // which adds up only what it loads for the base.
    EXPECT_EQ(progress.total, Length(*package, 1) + Length(*package, 2) + Length(*package, 3) + Length(*package, 4));
}

TEST_F(FirmwareEthernetTest, AControllerNotFoundWithinAHundredSecondsFails)
{
    Identify(false, 1, 0, 1);
    const auto package = BasePackage(1, 3, true);
    // No search answers are scripted, so the controller never comes back and the wait runs out.
    // Time is taken from the fake clock in milliseconds: the wait must last at least 100000 and
    // end before 103000.
    const std::uint32_t start = clock.now;
    CFirmwareUpdater updater(Environment());
    EXPECT_EQ(updater.UpdateFirmware(package.get(), nullptr, nullptr, &identity, &trace), 0);
    // Both loads went through, yet the update counts as failed because the restarted controller
    // was not found. The session keeps its old address.
    EXPECT_EQ(log.Only(kOrdersAndPauses), (Lines{"81", "24", "set language 2"}));
    EXPECT_GE(clock.now - start, 100000u);
    EXPECT_LT(clock.now - start, 103000u);
    EXPECT_TRUE(ui.Shown(38230));
    EXPECT_EQ(session.ip, kControllerIp);
}

TEST_F(FirmwareEthernetTest, AnAddressMissingFromTheListIsNotUpdated)
{
    Identify(false, 1, 4, 0);
    // Label and ids match, but the entry's host is not the session's address, and that alone stops
    // the update before a session is opened.
    lan.SetEntries({Entry(kNewIp, kLabel)});
    const auto package = BasePackage(1, 3, true);
    CFirmwareUpdater updater(Environment());
    EXPECT_EQ(updater.UpdateFirmware(package.get(), nullptr, nullptr, &identity, &trace), 0);
    EXPECT_TRUE(log.Only(kOrdersAndPauses).empty());
    EXPECT_EQ(log.Count("open session"), 0);
    EXPECT_TRUE(ui.Shown(38230));
}

TEST_F(FirmwareEthernetTest, AManualEntryIsFoundAgainByItsAddress)
{
    Identify(false, 1, 4, 0);  // newer software: boot loaders, then firmware
    // Its entry carries the ids the controller answered the search with.
    lan.SetEntries({Entry(kControllerIp, "", kProductId, kCode, true)});
    lan.AnswerSearchesWith({{Entry(kControllerIp, "", kProductId, kCode, true)}});
    // The port map is reached through a global function and not owned by the fixture, so the test
    // changes the port for this host and sets 35007 after the update, keeping 36000 away from
    // later tests.
    GetMapPortEthernet().SetDiscoveryPort(kControllerIp, 36000);
    const auto package = BasePackage(1, 3, true);
    CFirmwareUpdater updater(Environment());
    EXPECT_EQ(updater.UpdateFirmware(package.get(), nullptr, nullptr, &identity, &trace), 1);
    GetMapPortEthernet().SetDiscoveryPort(kControllerIp, 35007);
    EXPECT_EQ(log.Only(kOrdersAndPauses), (Lines{"81", "24", "set language 2"}));
    EXPECT_EQ(log.Count("delete by ids 8654321/1234567"), 1);
    EXPECT_EQ(log.Count("add host"), 1);
    EXPECT_GE(log.Count("search host"), 1);
    // With an empty label in the entry, the search goes by host and never by label, even though
    // the ids would allow the label to be built.
    EXPECT_EQ(log.Count("search label " + kLabel), 0);
    // The port set in the map above must be the one the host search used.
    EXPECT_EQ(lan.lastPort, 36000u);
}

TEST_F(FirmwareEthernetTest, FromStepZeroTheFirstFirmwareRestartsTheControllerBeforeTheBootLoaders)
{
    Identify(true, 1, 1, 0);
    // One answer for each restart: the first after the preliminary firmware, the second after the
    // package's own. Both give the same new address, so the second search finds the controller
    // where the session already points.
    lan.AnswerSearchesWith({{Entry(kNewIp, kLabel)}, {Entry(kNewIp, kLabel)}});
    const auto package = BasePackage(1, 3, true);
    CFirmwareUpdater updater(Environment());
    EXPECT_EQ(updater.UpdateFirmware(package.get(), nullptr, nullptr, &identity, &trace), 1);
    // The daughter board's firmware, 63, follows the base firmware in both rounds. The long pause
    // separates the first round from the boot loaders, of which 80 appears only here, where a
    // daughter board is present.
    EXPECT_EQ(log.Only(kOrdersAndPauses), (Lines{"24", "set language 2", "63", "sleep 70000", "81", "80", "24",
                                                 "set language 2", "63"}));
    // The last firmware load was the package's own; the first step's came
    // from its fifth section.
    DevSection firmware;
    ASSERT_TRUE(package->GetSection(firmware, 2));
    EXPECT_EQ(operations.blocks[24], firmware.data);
    // The block kept for order 24 is that of its latest load. Were the two firmwares equally long,
    // the comparison above would tell less about which one came last.
    EXPECT_NE(Length(*package, 6), Length(*package, 2));
    // The first step's firmware and the daughter board's firmware come on top.
    EXPECT_EQ(progress.total, Length(*package, 1) + Length(*package, 2) + Length(*package, 3) +
                                  2 * Length(*package, 4) + Length(*package, 6));
}

TEST_F(FirmwareEthernetTest, OnlyTheExactFactoryLabelWithTheControllersIdsIsTaken)
{
    session.ip = kControllerIp;
    const std::uint32_t exactIp = 0x1E01A8C0;
    // Each decoy fails in exactly one respect, so accepting any of them points to the one
    // comparison that was missed.
    const std::vector<FirmwareLanEntry> decoys = {
        Entry(0x0101A8C0, "XVXA 12345678654321"),                 // merely contains the text
        Entry(0x0201A8C0, kLabel, 11111111),                       // another product id
        Entry(0x0301A8C0, kLabel, kProductId, 111111),             // another code
    };
    std::vector<FirmwareLanEntry> withExact = decoys;
    // The exact entry comes last, so a search that settles for the first near match ends up at a
    // decoy's address.
    withExact.push_back(Entry(exactIp, kLabel));
    lan.AnswerSearchesWith({withExact});
    CFirmwareUpdater updater(Environment());
    EXPECT_EQ(updater.WaitForControllerLabel(kProductId, kCode, QStringLiteral("12345678654321")), 1);
    EXPECT_EQ(session.ip, exactIp);

    session.ip = kControllerIp;
    // With only decoys answering, the wait must give up with 0 and leave the session's address
    // alone.
    lan.AnswerSearchesWith({decoys});
    EXPECT_EQ(updater.WaitForControllerLabel(kProductId, kCode, QStringLiteral("12345678654321")), 0);
    EXPECT_EQ(session.ip, kControllerIp);
}

// Two controllers behind one address (a router forwarding each its own
// ports), both in the Ethernet list: the update takes the entry of the
// connected controller, told by its identification whichever comes first at
// the address; it finds the controller again after its restart the way that
// entry says, waiting for that controller while the other one still answers
// there, and leaves the other's entry alone. With the other one alone listed
// at the address, nothing is loaded.
TEST_F(FirmwareEthernetTest, OfTwoControllersAtOneAddressTheConnectedOneIsUpdated)
{
    // The other controller's product id has the same value as our code, so mixing up the two ids
    // would show. Its label again puts the code first: 7654321, then 1234567.
    constexpr std::uint32_t kOtherProductId = 1234567;
    constexpr std::uint32_t kOtherCode = 7654321;
    const FirmwareLanEntry otherFound = Entry(kControllerIp, "VXA 76543211234567", kOtherProductId, kOtherCode);
    const FirmwareLanEntry otherAdded = Entry(kControllerIp, "", kOtherProductId, kOtherCode, true);
    const FirmwareLanEntry oursFound = Entry(kControllerIp, kLabel);
    const FirmwareLanEntry oursAdded = Entry(kControllerIp, "", kProductId, kCode, true);
    const std::string deleteOurs = "delete by ids 8654321/1234567";
    const std::string deleteOther = "delete by ids 1234567/7654321";
    struct Case {
        const char* situation;
        std::vector<FirmwareLanEntry> listed;
        // What the searches after the restart hear, one list each.
        std::vector<std::vector<FirmwareLanEntry>> answers;
        int result;
        Lines finding;
    };
    // In the first case the first search hears only the other controller, so a second is needed,
    // hence two "search host" lines. In the second case our entry has a label, and one label
    // search is enough. The third needs no answers, as it stops before any load.
    const Case cases[] = {
        {"ours added by hand, the other found, listed first",
         {otherFound, oursAdded},
         {{otherFound}, {otherFound, oursAdded}},
         1,
         {deleteOurs, "add host", "search host", "search host"}},
        {"ours found, the other added by hand, listed first",
         {otherAdded, oursFound},
         {{otherAdded, oursFound}},
         1,
         {deleteOurs, "search label " + kLabel}},
        {"the other one alone at the address", {otherFound}, {}, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.situation);
        // The cases share one fixture, so the log, the list and the scripted answers are set anew
        // for each; otherwise the lines of an earlier case would enter the comparison.
        log.Clear();
        Identify(false, 1, 4, 0);  // newer software: boot loaders, then firmware
        lan.SetEntries(c.listed);
        lan.AnswerSearchesWith(c.answers);
        const auto package = BasePackage(1, 3, true);
        CFirmwareUpdater updater(Environment());
        EXPECT_EQ(updater.UpdateFirmware(package.get(), nullptr, nullptr, &identity, &trace), c.result);
        // The other controller's deletion is part of the filter although no case expects it, so
        // removing the wrong entry would break the comparison.
        EXPECT_EQ(log.Only({deleteOurs, deleteOther, "add host", "search host", "search label " + kLabel}), c.finding);
        EXPECT_EQ(log.Only(kOrdersAndPauses), c.result ? (Lines{"81", "24", "set language 2"}) : Lines{});
        // Both controllers answer at the same address, so it stays the same even after a
        // successful search and cannot tell them apart; the ids have to.
        EXPECT_EQ(session.ip, kControllerIp);
    }
}
