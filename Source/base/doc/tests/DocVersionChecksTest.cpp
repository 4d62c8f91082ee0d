// Version checks: files, catalogue, firmware, uploaded programs, plug-in
// libraries and the connected controller.
#include "DocTestSupport.h"

#include "dev/DevServices.h"
#include "doc/DocVersionChecks.h"

#include <cstring>

namespace {

class VersionTest : public DocTest {};

TEST_F(VersionTest, FileFormatVersion)
{
    // With major 3 the limit lies between these calls: 71 is accepted without a box, 72 is refused
    // with one.
    EXPECT_TRUE(CheckFileVersion(3, 71));
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_FALSE(CheckFileVersion(3, 72));
    EXPECT_FALSE(CheckFileVersionHeader(1, 2, 3, 200));
    // Both refusals use the same message, one box for each call.
    EXPECT_EQ(ui.Numbers(), (std::vector<int>{37188, 37188}));
    // 2.1 and 2.9 share the major number, which is enough here but not for IsSameVersion.
    EXPECT_TRUE(IsSameMajorVersion(2, 1, 2, 9));
    EXPECT_FALSE(IsSameVersion(2, 1, 2, 9));
}

TEST_F(VersionTest, FirmwareUpdate)
{
    struct Case {
        int newMajor, newMinor, curMajor, curMinor;
        bool forProgram, silent;
        // 0 means that no question is expected, so nothing is put in the queue.
        int answer;  // scripted
        bool result;
        int shown;   // 0: none
        // What the function must leave in its answer parameter, whether it comes from the box or
        // is set without asking.
        int expectedAnswer;
    };
    // Equal versions return true with answer 6 and no box. A current 2.4 against a new 2.3 asks
    // 37553, a current 1.9 asks 37551, or 37555 for a program. The silent case asks nothing and
    // answers 1. The result stays false even after a 6, so it reports equal versions and not the
    // user's choice.
    const Case cases[] = {
        {2, 3, 2, 3, false, false, 0, true, 0, 6},
        {2, 3, 2, 4, false, false, 7, false, 37553, 7},
        {2, 3, 1, 9, false, false, 6, false, 37551, 6},
        {2, 3, 1, 9, true, false, 6, false, 37555, 6},
        {2, 3, 1, 9, false, true, 0, false, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.curMajor * 100 + c.curMinor);
        ui.boxes.clear();
        // An answer left unused would be taken by a later case's question, so one is queued only
        // where a box is expected.
        if (c.answer)
            ui.answers.push_back(c.answer);
        // Not among the expected answers, so a call that leaves the parameter unset is noticed.
        int answer = -1;
        QString text;
        EXPECT_EQ(CheckFirmwareUpdateVersion(c.newMajor, c.newMinor, c.curMajor, c.curMinor, answer, c.forProgram,
                                             text, c.silent),
                  c.result);
        EXPECT_EQ(answer, c.expectedAnswer);
        if (c.shown) {
            ASSERT_EQ(ui.Numbers(), std::vector<int>{c.shown});
            // The low four bits hold the buttons; the mask drops the icon bits.
            EXPECT_EQ(ui.boxes[0].type & 0xF, kBaseMbYesNo);
        } else {
            EXPECT_TRUE(ui.boxes.empty());
        }
        // The text is filled whenever the versions differ, including in the silent case, where it
        // is not shown.
        EXPECT_EQ(text.isEmpty(), c.result);
    }
}

TEST_F(VersionTest, UploadedProgramAgainstWorkshop)
{
    // Against 2.5, both 2.6 and 3.0 are above and give 37197, while 1.9 has a lower major number
    // and gives 37196. 2.4 is lower within the same major number and passes without a box.
    EXPECT_FALSE(CheckUploadedProgramVersion(2, 5, 2, 6));
    EXPECT_FALSE(CheckUploadedProgramVersion(2, 5, 1, 9));
    EXPECT_TRUE(CheckUploadedProgramVersion(2, 5, 2, 4));
    EXPECT_FALSE(CheckUploadedProgramVersion(2, 5, 3, 0));
    EXPECT_EQ(ui.Numbers(), (std::vector<int>{37197, 37196, 37197}));
}

TEST_F(VersionTest, ControllerAgainstCatalogue)
{
    TestCatalogue catalogue;
    SetDevCatalogue(&catalogue);
    auto entry = MakeDocController("VX12", 12);
    // Kept because release() gives up the pointer; the loop below changes the catalogue entry
    // through it.
    CDevVexa* stored = entry.get();
    catalogue.Add(entry.release());

    auto program = MakeDocController("VX12", 12);
    // The program's controller is at firmware 3.1, and the entry's version moves around it.
    program->Record().VersFW = 3;
    program->Record().IdceFW = 1;
    struct Case {
        int major, minor;
        bool result;
        std::vector<int> shown;
    };
    // A catalogue at 3.0 is below the program's 3.1 and fails with 37552. At 4.0 it passes, but
    // with notice 37187 for the other major number. 3.1 and 3.5 pass without a box.
    for (const Case& c : {Case{3, 0, false, {37552}}, Case{4, 0, true, {37187}}, Case{3, 1, true, {}},
                          Case{3, 5, true, {}}}) {
        SCOPED_TRACE(c.major * 10 + c.minor);
        ui.boxes.clear();
        // The check reads the entry's pristine record, so that is the one to change, while the
        // program's version sits in its ordinary record.
        stored->PristineRecord().VersFW = static_cast<std::uint8_t>(c.major);
        stored->PristineRecord().IdceFW = static_cast<std::uint8_t>(c.minor);
        EXPECT_EQ(CheckControllerCatalogueVersion(program.get(), 0, true), c.result);
        EXPECT_EQ(ui.Numbers(), c.shown);
        ui.boxes.clear();
        // With the last argument false the same comparison shows no box, even for the versions
        // that fail.
        CheckControllerCatalogueVersion(program.get(), 0, false);
        EXPECT_TRUE(ui.boxes.empty());
    }

    std::uint32_t flags = 0;
    // The index is still 5 from the loop's last case, so the catalogue is at 2.5 against the
    // program's 3.1.
    stored->PristineRecord().VersFW = 2;
    EXPECT_FALSE(CheckControllerInCatalogue(program.get(), flags, 0));
    EXPECT_EQ(flags, kDocControllerCatalogueOlder);
    auto unknown = MakeDocController("ZZ99", 99);
    EXPECT_FALSE(CheckControllerCatalogueVersion(unknown.get(), 0, true));
    EXPECT_FALSE(CheckControllerInCatalogue(unknown.get(), flags, 0));
    // The variable still held the previous check's flag when passed in, and must come back with
    // exactly this value.
    EXPECT_EQ(flags, kDocControllerNotInCatalogue);
    EXPECT_FALSE(CheckControllerCatalogueVersion(nullptr, 0, true));
}

TEST_F(VersionTest, PluginLibraries)
{
    // Checked against 3.2 below: 3.1 is not above it, 3.4 has a higher minor number and 2.0
    // another major number.
    FakePlugin good(QStringLiteral("Volet"), 3, 1), newer(QStringLiteral("Came"), 3, 4),
        other(QStringLiteral("Piscine"), 2, 0);
    EXPECT_TRUE(CheckMetierBinaries({&good}, 3, 2));
    EXPECT_TRUE(dialogs.lists.empty());
    EXPECT_FALSE(CheckMetierBinaries({&good, &newer, &other}, 3, 2));
    // The failing libraries are gathered in one list instead of one dialog each.
    ASSERT_EQ(dialogs.lists.size(), 1u);
    // Two text lines come first, then the failing names in the order given; "Volet" passed and is
    // left out.
    EXPECT_EQ(dialogs.lists[0], (QStringList{"37169", "37183", "Came", "Piscine"}));

    // The last two numbers give interface version 3.2, so the same three plug-ins must be judged
    // as they were above.
    bridges.interfaceVersion = {0x4C, 3, 2};
    EXPECT_TRUE(IsMetierBinaryCompatible(good));
    EXPECT_FALSE(IsMetierBinaryCompatible(newer));
    EXPECT_FALSE(IsMetierBinaryCompatible(other));
}

TEST_F(VersionTest, TargetController)
{
    auto controller = MakeDocController("VX12", 12);
    controller->name = QStringLiteral("VX-12");
    DES_K7& r = controller->Record();
    // The description asks for hardware version 4 and boot version 2.3.
    r.VersHard = 4;
    r.VersBoot = 2;
    r.IdceBoot = 3;
    ui.texts[37123] = QStringLiteral("37123 %s %d.%d %d.%d");

    DocVersionSummary summary{};
    // Byte 0 is compared with the hardware version, bytes 3 and 4 with the boot version; here they
    // equal the description.
    summary[0] = 4;
    summary[3] = 2;
    summary[4] = 3;
    loader.summaries[0] = summary;
    EXPECT_TRUE(CheckTargetController(controller.get(), nullptr));
    // Without an identity from the caller the check reads it from the target itself, once.
    EXPECT_EQ(loader.reads, 1);

    summary[4] = 2;  // boot index below the description's
    summary[1] = 7;
    summary[9] = 5;
    summary[11] = 6;
    // The map holds a copy, so each change to the local summary has to be stored again.
    loader.summaries[0] = summary;
    DocIdentity identity{};
    EXPECT_FALSE(CheckTargetController(controller.get(), &identity));
    ASSERT_EQ(ui.boxes.size(), 1u);
    // The hardware version comes from bytes 0 and 1 and the other from bytes 9 and 11; byte 10 is
    // not printed.
    EXPECT_EQ(ui.boxes[0].text, QStringLiteral("37123 VX-12 4.7 5.6"));

    // A summary marked 2.0 in bytes 9 and 10 passes whatever else it holds.
    summary[9] = 2;
    summary[10] = 0;
    loader.summaries[0] = summary;
    EXPECT_TRUE(CheckTargetController(controller.get(), &identity));

    ui.boxes.clear();
    // The summary still carries the 2.0 mark that passed just before, so the refusal comes from
    // the identity code alone.
    loader.codeMatches = false;
    EXPECT_FALSE(CheckTargetController(controller.get(), &identity));
    EXPECT_EQ(ui.Numbers(), std::vector<int>{37212});
    // The mask 0xF0 keeps the icon bits of the box type.
    EXPECT_EQ(ui.boxes[0].type & 0xF0, kBaseMbIconError);

    loader.readOk = false;
    EXPECT_FALSE(CheckTargetController(controller.get(), nullptr));
    EXPECT_FALSE(CheckTargetController(nullptr, &identity));
}

TEST_F(VersionTest, TargetExtensions)
{
    auto controller = MakeDocController("VX12", 12);
    auto extension = MakeDocExtension("XA20", kDevFamilyXcs1, 20);
    extension->designation = QStringLiteral("XA-20");
    // Selects the entry in the loader's numbers and summaries that is compared with this
    // extension.
    extension->position = 2;
    extension->Record().HardwareVersion[0] = 1;
    extension->Record().SoftwareVersion[0] = 1;
    controller->AddExtension(extension.release());
    ui.texts[37239] = QStringLiteral("37239 %s");
    ui.texts[37213] = QStringLiteral("37213 %s");
    DocIdentity identity{};

    // Used in place 2, nothing connected there.
    EXPECT_FALSE(CheckTargetExtensions(controller.get(), &identity));
    ASSERT_EQ(ui.boxes.size(), 1u);
    // The loader has no number for position 2 and answers 0, which gives 37239, the message for an
    // empty place.
    EXPECT_EQ(ui.boxes[0].text, QStringLiteral("37239 XA-20"));

    // Another extension connected.
    ui.boxes.clear();
    // 21 is connected where the program uses 20, so another message names the expected extension.
    loader.numbers[2] = 21;
    EXPECT_FALSE(CheckTargetExtensions(controller.get(), &identity));
    EXPECT_EQ(ui.boxes[0].text, QStringLiteral("37213 XA-20"));

    // The same one: fails only when both versions are below the module's.
    ui.boxes.clear();
    loader.numbers[2] = 20;
    DocVersionSummary summary{};
    // Byte 0 is compared with the extension's hardware version and byte 9 with its software
    // version, both 1. With 2 and 1 the software still matches and the check passes; with 2 and 2
    // it fails.
    summary[0] = 2;
    summary[9] = 1;
    loader.summaries[2] = summary;
    EXPECT_TRUE(CheckTargetExtensions(controller.get(), &identity));
    summary[9] = 2;
    loader.summaries[2] = summary;
    EXPECT_FALSE(CheckTargetExtensions(controller.get(), &identity));
    EXPECT_EQ(ui.Numbers(), std::vector<int>{37124});
    EXPECT_FALSE(CheckTargetExtensions(controller.get(), nullptr));
    // With no extension there is nothing to compare, so the check passes.
    EXPECT_TRUE(CheckTargetExtension(nullptr, identity, 3));
}

TEST_F(VersionTest, MissingCatalogueEntryFromTheDescription)
{
    ui.texts[37123] = QStringLiteral("37123 %s %d.%d %d.%d");
    ui.texts[37124] = QStringLiteral("37124 %s %d.%d %d.%d");
    auto controller = MakeDocController("VX12", 12);
    controller->name = QStringLiteral("VX-12");
    DES_K7& r = controller->Record();
    r.VersHard = 1;
    r.IdceHard = 2;
    r.VersFW = 3;
    // The second firmware number in the message is taken from RelFW, not from IdceFW.
    r.RelFW = 4;
    ReportMissingCatalogueEntry(*controller, nullptr, 0, 2);
    auto extension = MakeDocExtension("XA20", 1, 20);
    extension->name = QStringLiteral("XA-20");
    // The message prints the first and third bytes, so {5, 0, 6} becomes "5.6" and {7, 0, 8}
    // becomes "7.8".
    const std::uint8_t hardware[3] = {5, 0, 6}, software[3] = {7, 0, 8};
    std::memcpy(extension->Record().HardwareVersion, hardware, 3);
    std::memcpy(extension->Record().SoftwareVersion, software, 3);
    ReportMissingCatalogueEntry(*extension, nullptr, 2, 8);
    ASSERT_EQ(ui.boxes.size(), 2u);
    EXPECT_EQ(ui.boxes[0].text, QStringLiteral("37123 VX-12 1.2 3.4"));
    EXPECT_EQ(ui.boxes[1].text, QStringLiteral("37124 XA-20 5.6 7.8"));
}

TEST_F(VersionTest, ExtensionAgainstCatalogue)
{
    TestCatalogue catalogue;
    SetDevCatalogue(&catalogue);
    auto entry = MakeDocExtension("XA20", 1, 20);
    entry->Record().HardwareVersion[0] = 2;
    entry->Record().SoftwareVersion[0] = 3;
    catalogue.Add(entry.release());
    auto program = MakeDocExtension("XA20", 1, 20);
    std::uint32_t flags = 0;
    program->Record().HardwareVersion[0] = 2;
    program->Record().SoftwareVersion[0] = 3;
    EXPECT_TRUE(CheckExtensionInCatalogue(program.get(), flags));
    // The program's software version 4 is now above the catalogue's 3, while the hardware versions
    // stay equal.
    program->Record().SoftwareVersion[0] = 4;
    EXPECT_FALSE(CheckExtensionInCatalogue(program.get(), flags));
    EXPECT_EQ(flags, kDocExtensionCatalogueOlder);
    auto unknown = MakeDocExtension("ZZ00", 1, 99);
    EXPECT_FALSE(CheckExtensionInCatalogue(unknown.get(), flags));
    EXPECT_EQ(flags, kDocExtensionNotInCatalogue);
}

TEST_F(VersionTest, SoftwareCompatibility)
{
    auto controller = MakeDocController("VX12", 12);
    // The controller asks for boot version 2.3, and for 5.1 on the daughter board.
    controller->Record().VersBoot = 2;
    controller->Record().IdceBoot = 3;
    controller->Record().VersBootFille = 5;
    controller->Record().IdceBootFille = 1;
    DocVersionSummary s{};
    s[3] = 2;
    s[4] = 3;
    EXPECT_TRUE(IsControllerSoftwareCompatible(s, *controller));
    // 2.2 is below the required 2.3; the major number alone is not enough.
    s[4] = 2;
    EXPECT_FALSE(IsControllerSoftwareCompatible(s, *controller));
    // Bytes 15 and 16 are still zero, which counts as no board present, so the 5.1 requirement
    // does not apply.
    EXPECT_TRUE(IsExtensionSoftwareCompatible(s, *controller));  // no daughter board
    // Makes the board's version 5.0, just below 5.1. Setting byte 16 to 1 then reaches the
    // requirement exactly.
    s[15] = 5;
    EXPECT_FALSE(IsExtensionSoftwareCompatible(s, *controller));
    s[16] = 1;
    EXPECT_TRUE(IsExtensionSoftwareCompatible(s, *controller));
}

}  // namespace
