// The controller diagnostic sheet over a fake connection: when it opens,
// which pages it has, what the hardware, application and modem pages show,
// and the single read of the controller's program.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTabBar>

#include "DialogTestApp.h"
#include "FlushedFrame.h"
#include "app/BaseRessources.h"
#include "controls/IhmCtrlFlexGrid.h"
#include "dev/DevExtension.h"
#include "dev/DevVexa.h"
#include "dialogs/DiagnosticValues.h"
#include "dll/DllCallHost.h"
#include "dialogs/IhmDiagnostiquePages.h"
#include "dialogs/IhmDiagnostiqueSheet.h"
#include "dialogs/IhmDiagnostiqueTCPIPPage.h"
#include "platform/ScriptedMessageHost.h"
#include "platform/ui/ModalRun.h"

namespace diagnostic_sheet_test {

// Expected texts come from the string table by number, so a test holds whatever wording the table
// carries.
QString SheetText(std::uint32_t number)
{
    return LoadShellString(number);
}

// Plays the connection for the sheet. A test sets the answers in the fields before a run, the
// overrides give them back at once, and the counters and lists keep what the sheet asked for, to
// be compared afterwards.
struct FakeDiagnosticOrders : IDiagnosticOrders {
    int Identify(CIdentiteCible& identity) override
    {
        identity.base = base;
        identity.extension2 = extension2;
        // No test gives a second extension, so the second extension row of the hardware page is
        // checked empty.
        identity.extension3 = nullptr;
        identity.baseVersions = versions;
        identity.extension2Versions = extensionVersions;
        identity.statusValue = statusValue;
        identity.statusCode = statusCode;
        identity.runningState = runningState;
        // The link's result is apart from `statusCode`: a controller can be identified and still
        // answer with a status that keeps the sheet closed.
        return identifyResult;
    }
    int GetErrorDisplay() const override { return display; }
    void SetErrorDisplay(int value) override { display = value; }
    std::int32_t ReadConfProg(std::uint8_t*) override
    {
        // The display setting is noted at the moment of the read, because the sheet puts it back
        // afterwards and the final value alone would not show that it was ever off.
        confDisplays.push_back(display);
        // The person gives the operation up while the configuration is read.
        if (giveUpDuringConf)
            SetDllExchangesCancelled(true);
        return confCode;
    }
    QString ReportError(std::int32_t code) override
    {
        reported.push_back(code);
        // A recognisable text: 17 gives "code 17", so a test can tell that a message box carries
        // what this call returned.
        return QStringLiteral("code %1").arg(code);
    }
    bool HasMainFrame() const override { return true; }
    bool CheckTargetPassword() override
    {
        ++passwordChecks;
        return passwordOk;
    }
    std::optional<std::int32_t> ReadProgram(std::uint8_t* image, const CDevVexa&, const QString& text,
                                            QWidget*) override
    {
        ++reads;
        waitText = text;
        // The image is copied even when `readCode` is a failure, so a page that showed it after a
        // failed read would be caught. The caller's buffer must hold `kImageBytes` bytes.
        std::copy(program.begin(), program.end(), image);
        return readCode;
    }
    bool ListMetier(DocSlotList& list, const CDevVexa&) override
    {
        list = slotList;
        return true;
    }

    // Both device pointers are borrowed from the test and must stay valid for the whole run. A
    // null `base` stands for a controller with no description.
    CDevVexa* base = nullptr;
    CDevBase* extension2 = nullptr;
    DevVersionSummary versions{};
    DevVersionSummary extensionVersions{};
    std::uint32_t statusValue = 0;
    std::int32_t statusCode = 0;
    int runningState = 1;
    int identifyResult = 0;
    // Starts at 1, so that a 0 seen during the read and a 1 after it prove both the switching off
    // and the restoring.
    int display = 1;
    std::int32_t confCode = 0;
    bool giveUpDuringConf = false;
    std::vector<int> confDisplays;
    std::vector<int> reported;
    bool passwordOk = true;
    int passwordChecks = 0;
    std::int32_t readCode = 0;
    int reads = 0;
    QString waitText;
    // Full size and zeroed: a test writes only the bytes it is about, and the others read as empty
    // texts and zero numbers.
    std::vector<std::uint8_t> program = std::vector<std::uint8_t>(CIhmDiagnostiqueSheet::kImageBytes, 0);
    DocSlotList slotList{};
};

// The terminating zero is not copied; the text ends at the zeros already in the image. The offset
// and the length together must stay within the image.
void PutText(std::vector<std::uint8_t>& image, std::size_t offset, const char* text)
{
    std::copy(text, text + std::strlen(text), image.begin() + static_cast<std::ptrdiff_t>(offset));
}

// Low byte first: 300 is 0x012C, so 0x2C goes to `offset` and 0x01 to the byte after it.
void PutWord(std::vector<std::uint8_t>& image, std::size_t offset, std::uint16_t value)
{
    image[offset] = static_cast<std::uint8_t>(value);
    image[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

// Each test gets its own controller, fake connection and message host. Within a test they are
// shared by all the cases of its loop, so a case resets the counters it compares.
struct DiagnosticSheet : ::testing::Test {
    DiagnosticSheet()
    {
        // Qt needs the application object before the first widget is built.
        DialogTestApp();
        controller.name = QStringLiteral("K52-26R");
        controller.description = QStringLiteral("26 E/S");
        controller.Record().Compat = 7;
        // These three values come back in the expected texts: 10 as the "x 10" of the cycle, 1000
        // and 12 as the second column of the memory grid in rows 1 and 5.
        controller.Record().Temps.IncrementCycleBaseK7 = 10;
        controller.Record().Memoire.TailleZoneParam = 1000;
        controller.Record().Memoire.NbSlots = 12;
        orders.base = &controller;
    }
    QString Value(k52::ui::ControlRegistry& page, int id) const
    {
        auto* edit = page.Item<QLineEdit>(id);
        return edit ? edit->text() : QStringLiteral("<none>");
    }
    QStringList Shown() const
    {
        // The host keeps its boxes from one case to the next, so the list covers the whole test so
        // far.
        QStringList texts;
        for (const auto& box : host.shown())
            texts << box.text;
        return texts;
    }
    // Runs the sheet; `look` sees it open. The sheet's result.
    int Run(const std::function<void(CIhmDiagnostiqueSheet&)>& look)
    {
        // A new sheet for each run, so an image read in one case cannot serve the next.
        CIhmDiagnostiqueSheet sheet(orders);
        // Lowered first, since an earlier case of the same test may have raised it.
        opened = false;
        // The hook takes the place of the modal loop: it gets the shown dialog, and what it
        // returns becomes the modal result. If the sheet refuses to open, the hook is not called
        // and `opened` stays false.
        k52::ui::ModalHookScope hook([&](QDialog& shown) {
            opened = true;
            // The cast to a reference throws if some dialog other than the sheet is shown.
            auto& open = dynamic_cast<CIhmDiagnostiqueSheet&>(shown);
            if (look)
                look(open);
            return int(k52::ui::kIdOk);
        });
        return sheet.DoModal();
    }
    QStringList Tabs(CIhmDiagnostiqueSheet& sheet) const
    {
        QStringList tabs;
        // Titles are taken in page order, so comparing the lists checks the number and the order
        // of the pages too.
        for (int i = 0; i < sheet.GetPageCount(); ++i)
            tabs << sheet.GetPage(i)->windowTitle();
        return tabs;
    }

    k52::platform::ScriptedMessageHost host;
    // Declared after `host`, which it refers to: members are built in this order and destroyed in
    // the reverse one, so the scope ends while the host still exists.
    k52::platform::MessageHostScope scope{host};
    CDevVexa controller;
    FakeDiagnosticOrders orders;
    bool opened = false;
};

}  // namespace diagnostic_sheet_test
using namespace diagnostic_sheet_test;

// The sheet stays closed for two reasons: no link, which has no code to report, or a link whose
// status carries a code, which is reported once. Both come before the configuration is read.
TEST_F(DiagnosticSheet, ANoLinkOrARefusedStatusKeepsItClosedAndReportsTheCode)
{
    struct Case {
        int identifyResult;
        std::int32_t statusCode;
        std::uint32_t statusWord;
        std::vector<int> reported;
    };
    const Case cases[] = {
        {CIdentiteCible::kNoLink, 0, 0, {}},
        {CIdentiteCible::kIdentified, 20, 0x400001F5, {20}},
        {CIdentiteCible::kIdentified, 89, 0x400001F7, {89}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statusCode);
        orders.identifyResult = c.identifyResult;
        orders.statusCode = c.statusCode;
        orders.statusValue = c.statusWord;
        orders.reported.clear();
        orders.confDisplays.clear();
        // The hook would have answered kIdOk, so a 2 with `opened` still false is the sheet's own
        // refusal.
        EXPECT_EQ(Run(nullptr), 2);
        EXPECT_FALSE(opened);
        EXPECT_EQ(orders.reported, c.reported);
        EXPECT_TRUE(orders.confDisplays.empty());
    }
}

// Given up while the sheet reads the configuration: the sheet does not
// open, and what the read met is told to nobody.
TEST_F(DiagnosticSheet, AnOpeningGivenUpKeepsItClosed)
{
    // A clean read, the code for a missing program and another failure all end alike: the cancel
    // counts for more than the code. Without the cancel, 17 puts up a box and opens the sheet, as
    // the next test shows.
    for (const std::int32_t code : {0, 17, 10}) {
        SCOPED_TRACE(code);
        orders.confCode = code;
        orders.giveUpDuringConf = true;
        orders.reported.clear();
        const int result = Run(nullptr);
        // The cancel flag is not part of the fixture. It is lowered at once, because the cases and
        // tests that follow count on finding it down.
        SetDllExchangesCancelled(false);
        EXPECT_EQ(result, 2);
        EXPECT_FALSE(opened);
        EXPECT_TRUE(orders.reported.empty());
        EXPECT_TRUE(Shown().empty());
    }
}

TEST_F(DiagnosticSheet, AProgramlessConfigurationIsToldAndTheSheetStillOpens)
{
    orders.confCode = 17;
    EXPECT_EQ(Run([](CIhmDiagnostiqueSheet& sheet) {
                  EXPECT_EQ(sheet.windowTitle(), SheetText(36021));
                  // `isVisibleTo` asks whether the button would show once its sheet does, so the
                  // check holds even if the sheet itself is not on the screen yet.
                  EXPECT_FALSE(sheet.GetDlgItem(k52::ui::kIdCancel)->isVisibleTo(&sheet));
                  EXPECT_FALSE(sheet.GetDlgItem(k52::ui::kIdApply)->isVisibleTo(&sheet));
              }),
              k52::ui::kIdOk);
    EXPECT_TRUE(opened);
    EXPECT_EQ(orders.confDisplays, std::vector<int>{0}) << "read with the error display off";
    EXPECT_EQ(orders.display, 1) << "and restored";
    ASSERT_EQ(Shown().size(), 1);
    // The box carries the text ReportError returned, so the sheet shows that text itself.
    EXPECT_EQ(Shown().front(), QStringLiteral("code 17"));
}

// The first two pages are there for every variant tried. Variants 1 and 6 add the modem page, 3
// adds the TCP/IP page and 0 adds none.
TEST_F(DiagnosticSheet, ThePagesFollowTheCommunicationVariant)
{
    struct Case {
        int variant;
        QStringList tabs;
    };
    const Case cases[] = {
        {0, {SheetText(36297), SheetText(36298)}},
        {1, {SheetText(36297), SheetText(36298), SheetText(41980)}},
        {6, {SheetText(36297), SheetText(36298), SheetText(41980)}},
        {3, {SheetText(36297), SheetText(36298), SheetText(10006)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variant);
        // Set before the run, as the sheet chooses its pages on opening.
        controller.SetCommVariant(c.variant);
        QStringList tabs;
        Run([&](CIhmDiagnostiqueSheet& sheet) {
            tabs = Tabs(sheet);
            // The index is the page's place counted from 0, or -1 without the page. Variant 3
            // gives -1 for the modem and 2 for TCP/IP.
            EXPECT_EQ(sheet.m_nTabGPRS, c.tabs.contains(SheetText(41980)) ? 2 : -1);
            EXPECT_EQ(sheet.m_nTabTCPIP, c.tabs.contains(SheetText(10006)) ? 2 : -1);
        });
        EXPECT_EQ(tabs, c.tabs);
    }
}

// One run without an extension or an error, one with both. The parts that must not change between
// them, such as the names and the hardware version, are checked in each.
TEST_F(DiagnosticSheet, TheHardwarePageShowsStateCodeVersionsAndExtensions)
{
    CDevExtension extension;
    extension.name = QStringLiteral("XT-E/S");
    struct Case {
        int variant;
        std::uint32_t status;
        CDevBase* extension;
        QString code;
        bool amber;
        QString software;
    };
    // Consecutive values make each shown version tell which bytes it came from. Controller byte i
    // holds i + 1, so "1.2.03" is bytes 0 to 2, "10.11.12" bytes 9 to 11 and "22.23.24" bytes 21
    // to 23.
    for (int i = 0; i < 24; ++i) {
        orders.versions[i] = static_cast<std::uint8_t>(i + 1);
        orders.extensionVersions[i] = static_cast<std::uint8_t>(30 + i);
    }
    // The two status words differ only by the 5 in their low bits. That 5 is the code shown, on
    // amber; with zero there, a text takes its place and the field is not amber.
    const Case cases[] = {
        {0, (1u << 26) | (1u << 30), nullptr, SheetText(38052), false, QStringLiteral("10.11.12")},
        {2, (1u << 26) | (1u << 30) | 5, &extension, QStringLiteral("5"), true, QStringLiteral("10.11.12/22.23.24")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variant);
        controller.SetCommVariant(c.variant);
        orders.statusValue = c.status;
        orders.extension2 = c.extension;
        Run([&](CIhmDiagnostiqueSheet& sheet) {
            auto& page = *sheet.m_PageMateriel;
            EXPECT_EQ(Value(page, CIhmDiagnostiqueMaterielPage::kRunState), SheetText(38044));
            EXPECT_EQ(Value(page, CIhmDiagnostiqueMaterielPage::kErrorCode), c.code);
            EXPECT_EQ(Value(page, CIhmDiagnostiqueMaterielPage::kController), QStringLiteral("K52-26R"));
            EXPECT_EQ(Value(page, CIhmDiagnostiqueMaterielPage::kOutputs), QStringLiteral("26 E/S"));
            EXPECT_EQ(Value(page, CIhmDiagnostiqueMaterielPage::kHardware), QStringLiteral("1.2.03"));
            EXPECT_EQ(Value(page, CIhmDiagnostiqueMaterielPage::kSoftware), c.software);
            EXPECT_EQ(Value(page, CIhmDiagnostiqueMaterielPage::kProgramming), QStringLiteral("FBD"));
            auto* edit = page.Item<QLineEdit>(CIhmDiagnostiqueMaterielPage::kErrorCode);
            // The colour is read from the drawn field, so the sheet has to be on the screen first.
            sheet.show();
            const QImage look = ShownFrame(*edit);
            // A failed ASSERT leaves only this lambda; the loop still goes on to the next case.
            ASSERT_FALSE(look.isNull()) << "the code on the screen";
            // A point near the right edge at half height gives the field's background. A point on
            // a letter would give the text's colour.
            const QColor middle = look.pixelColor(look.width() - 4, look.height() / 2);
            EXPECT_EQ(middle == QColor(255, 128, 0), c.amber) << middle.name().toStdString();
            auto* grid = page.Item<CIhmCtrlFlexGrid>(CIhmDiagnostiqueMaterielPage::kExtensions);
            // The row count does not depend on the extensions present: rows 1 and 2 are the two
            // places, and an empty place shows text 38088 with blank versions.
            ASSERT_EQ(grid->GetRows(), 3);
            EXPECT_EQ(grid->GetTextMatrix(1, 1), c.extension ? QStringLiteral("XT-E/S") : SheetText(38088));
            // Extension byte i holds 30 + i, so column 2 comes from bytes 0 to 2, column 3 from
            // bytes 9 to 11 and column 4 from bytes 3 to 5.
            EXPECT_EQ(grid->GetTextMatrix(1, 2), c.extension ? QStringLiteral("30.31.32") : QString());
            EXPECT_EQ(grid->GetTextMatrix(1, 3), c.extension ? QStringLiteral("39.40.41") : QString());
            EXPECT_EQ(grid->GetTextMatrix(1, 4), c.extension ? QStringLiteral("33.34.35") : QString());
            EXPECT_EQ(grid->GetTextMatrix(2, 1), SheetText(38088));
            EXPECT_EQ(grid->GetTextMatrix(2, 2), QString());
        });
    }
}

// Without a description the sheet still opens, with its two basic pages, and puts "?" where the
// description would have given a value.
TEST_F(DiagnosticSheet, AnUndescribedControllerShowsUnknownsAndSaysSo)
{
    orders.base = nullptr;
    orders.identifyResult = CIdentiteCible::kNoBase;
    Run([&](CIhmDiagnostiqueSheet& sheet) {
        EXPECT_EQ(Tabs(sheet), (QStringList{SheetText(36297), SheetText(36298)}));
        for (int id : {CIhmDiagnostiqueMaterielPage::kController, CIhmDiagnostiqueMaterielPage::kInputs,
                       CIhmDiagnostiqueMaterielPage::kOutputs})
            EXPECT_EQ(Value(*sheet.m_PageMateriel, id), QStringLiteral("?"));
        // Opening this page normally starts the read of the program; the count of 0 at the end
        // shows that it does not without a description.
        sheet.SetActivePage(1);
        EXPECT_EQ(Value(*sheet.m_PageApplication, CIhmDiagnostiqueApplicationPage::kCycle), QStringLiteral("?"));
    });
    EXPECT_TRUE(orders.confDisplays.empty()) << "no configuration read without a description";
    EXPECT_EQ(Shown(), QStringList{SheetText(37120)});
    EXPECT_EQ(orders.reads, 0);
}

// The application and modem pages are filled from one image. Whichever is opened first has it
// read, and the other must find it there, so both orders are tried.
TEST_F(DiagnosticSheet, TheApplicationIsReadOnceWhicheverPageComesFirst)
{
    controller.SetCommVariant(1);
    // The trailing spaces are padding in the image, and the page must show "Pompe" without them.
    PutText(orders.program, diag::kProject, "Pompe   ");
    PutText(orders.program, diag::kAuthor, "Dupont");
    orders.program[diag::kVersion] = 2;
    orders.program[diag::kVersion + 1] = 7;
    orders.program[diag::kFrontPanel] = 0xF1;
    PutWord(orders.program, diag::kPassword, 1);
    PutWord(orders.program, diag::kCycleCount, 4);
    orders.program[diag::kWatchdog] = 1;
    orders.program[diag::kInputFilter] = 2;
    // 300 shows alone in row 1 of the memory grid. 100 and 20 are added up for row 4, which shows
    // 120.
    PutWord(orders.program, 238, 300);
    PutWord(orders.program, 234, 100);
    PutWord(orders.program, 236, 20);
    PutText(orders.program, diag::kPlmn, "20801");
    // The signal shows as -113 + 2 x value in dBm, so 31 gives -51.
    orders.program[diag::kSignal] = 31;
    // Two libraries of 3 and 2 slots, laid out from byte 4.
    orders.slotList[0] = 2;
    // Each library takes 8 bytes and has its slot count at byte 6, so the counts are at 10 and 18.
    // The memory grid adds them: 3 + 2 = 5 in row 5.
    orders.slotList[4 + 6] = 3;
    orders.slotList[12 + 6] = 2;
    for (const int first : {1, 2}) {
        SCOPED_TRACE(first);
        // The counters are reset for each order of opening, or the second run would see the first
        // one's read as well.
        orders.reads = 0;
        orders.passwordChecks = 0;
        Run([&](CIhmDiagnostiqueSheet& sheet) {
            // With variant 1, page 1 is the application and page 2 the modem.
            sheet.SetActivePage(first);
            sheet.SetActivePage(first == 1 ? 2 : 1);
            auto& application = *sheet.m_PageApplication;
            using Page = CIhmDiagnostiqueApplicationPage;
            EXPECT_EQ(Value(application, Page::kProject), QStringLiteral("Pompe"));
            EXPECT_EQ(Value(application, Page::kAuthor), QStringLiteral("Dupont"));
            EXPECT_EQ(Value(application, Page::kVersion), QStringLiteral("2.7"));
            EXPECT_EQ(Value(application, Page::kFrontPanel), SheetText(41586));
            EXPECT_EQ(Value(application, Page::kPassword), SheetText(38061));
            EXPECT_EQ(Value(application, Page::kWatchdog), SheetText(38213));
            EXPECT_EQ(Value(application, Page::kInputFilter), SheetText(38170));
            // The 4 comes from the image and the 10 from the controller's description.
            EXPECT_EQ(Value(application, Page::kCycle), QStringLiteral("4 x 10 ") + SheetText(38020));
            auto* memory = application.Item<CIhmCtrlFlexGrid>(Page::kMemory);
            EXPECT_EQ(memory->GetTextMatrix(1, 1), QStringLiteral("300"));
            EXPECT_EQ(memory->GetTextMatrix(1, 2), QStringLiteral("1000"));
            EXPECT_EQ(memory->GetTextMatrix(4, 1), QStringLiteral("120"));
            EXPECT_EQ(memory->GetTextMatrix(5, 1), QStringLiteral("5"));
            EXPECT_EQ(memory->GetTextMatrix(5, 2), QStringLiteral("12"));
            EXPECT_FALSE(application.GetDlgItem(Page::kLadderGrid)->isVisibleTo(&application));
            auto& modem = *sheet.m_PageGPRS;
            EXPECT_EQ(Value(modem, CIhmDiagnostiqueGPRSPage::kPlmn), QStringLiteral("20801"));
            EXPECT_EQ(Value(modem, CIhmDiagnostiqueGPRSPage::kSignal), QStringLiteral("-51 dBm"));
            // Nothing was put in the image for this field, and it shows "?" instead of staying
            // blank.
            EXPECT_EQ(Value(modem, CIhmDiagnostiqueGPRSPage::kImei), QStringLiteral("?"));
        });
        EXPECT_EQ(orders.reads, 1);
        // The password is asked once too, with the read and not with each page.
        EXPECT_EQ(orders.passwordChecks, 1);
        EXPECT_EQ(orders.waitText, SheetText(41236));
    }
}

// The first two cases stop before the read, the last two get a failure code from it. In all four
// the project must stay unknown.
TEST_F(DiagnosticSheet, ARefusedOrFailedReadLeavesUnknowns)
{
    controller.SetCommVariant(1);
    // The fake copies this name out even when it returns a failure, so a "?" on the page proves
    // that the image of a failed read is not shown.
    PutText(orders.program, diag::kProject, "Pompe");
    struct Case {
        const char* name;
        // Goes to version byte 9 and is compared with the description's VersFW of 2: a controller
        // at 0 is refused before the password, one at 2 goes on.
        std::uint8_t controllerMajor;
        bool passwordOk;
        std::int32_t readCode;
        // The missing program has its own message and is not reported. Any other code, here 12,
        // goes to ReportError and puts up no box.
        QStringList shown;
        std::vector<int> reported;
        // "?" means that no read was tried. After a failed read the signal byte is 0, which shows
        // as -113 + 2 x 0 = -113 dBm.
        QString signal;
    };
    const Case cases[] = {
        // The version check tells the user through the program's host: none here.
        {"older controller", 0, true, 0, {}, {}, QStringLiteral("?")},
        {"password", 2, false, 0, {}, {}, QStringLiteral("?")},
        {"no program", 2, true, 17, {SheetText(37055)}, {}, QStringLiteral("-113 dBm")},
        {"other code", 2, true, 12, {}, {12}, QStringLiteral("-113 dBm")},
    };
    controller.Record().VersFW = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        orders.versions[9] = c.controllerMajor;
        orders.passwordOk = c.passwordOk;
        orders.readCode = c.readCode;
        orders.reported.clear();
        // The host still holds the boxes of the earlier cases, so only those added after this
        // point are compared.
        const auto before = host.shown().size();
        Run([&](CIhmDiagnostiqueSheet& sheet) {
            sheet.SetActivePage(1);
            EXPECT_EQ(Value(*sheet.m_PageApplication, CIhmDiagnostiqueApplicationPage::kProject),
                      QStringLiteral("?"));
            // The 10 is still known from the description; only the count is missing. Without a
            // description the whole field is a single "?".
            EXPECT_EQ(Value(*sheet.m_PageApplication, CIhmDiagnostiqueApplicationPage::kCycle),
                      QStringLiteral("? x 10 ") + SheetText(38020));
            sheet.SetActivePage(2);
            EXPECT_EQ(Value(*sheet.m_PageGPRS, CIhmDiagnostiqueGPRSPage::kSignal), c.signal);
        });
        EXPECT_EQ(Shown().mid(static_cast<int>(before)), c.shown);
        EXPECT_EQ(orders.reported, c.reported);
    }
}
