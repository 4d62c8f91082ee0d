// The print configuration dialog offscreen, on a document's print choices.
#include "print/IhmDlgPrintConfig.h"

#include <QApplication>

#include "InterfaceLanguage.h"
#include "PrintTestApp.h"
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "doc/IhmPrintInfo.h"
#include "platform/ui/ModalRun.h"

#include <gtest/gtest.h>

namespace {

// Each test fills `info`, opens the dialog on it, works the controls, usually presses OK, then
// reads `info` back. The framework makes a new fixture for each test, so every test starts from
// the default print choices.
class PrintConfigDialogTest : public ::testing::Test {
protected:
    // No widget can be made before the application exists, so this runs ahead of every test body.
    // Later calls return the same application.
    PrintConfigDialogTest() { PrintTestApp(); }

    // The dialog on `info`, shown and initialised as its modal run would.
    std::unique_ptr<CIhmDlgPrintConfig> Open(bool macrosLocked = false)
    {
        auto dialog = std::make_unique<CIhmDlgPrintConfig>();
        // The dialog gets the address of the fixture's `info` and writes to it later, on OK and
        // already during page setup. `info` must therefore outlive the dialog.
        dialog->LoadFromPrintInfo(&info);
        dialog->SetMacrosLocked(macrosLocked);
        dialog->Initialise();
        dialog->show();
        return dialog;
    }
    static void Click(CIhmDlgPrintConfig& dialog, int id)
    {
        // The click lands 4 pixels from the left edge at mid-height, on the box or circle of a
        // check box or radio button. A click at the centre of a wide one could fall beside its
        // text, where Qt ignores it.
        auto* button = dialog.Item<QAbstractButton>(id);
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(4, button->height() / 2));
    }
    static void Ok(CIhmDlgPrintConfig& dialog) { dialog.Item<QPushButton>(k52::ui::kIdOk)->click(); }

    CIhmPrintInfo info;
};

TEST_F(PrintConfigDialogTest, ZonesShowAndStoreByTheirCoding)
{
    // 1 and 2 come back as they were. 5 shows the "visible" button like 0 and is stored back as 0,
    // so the loaded number is not simply kept.
    struct Case {
        int stored, radio, storedBack;
    } cases[] = {{1, CIhmDlgPrintConfig::kZoneEditAll, 1},
                 {2, CIhmDlgPrintConfig::kZoneEditSelection, 2},
                 {5, CIhmDlgPrintConfig::kZoneEditVisible, 0},
                 {0, CIhmDlgPrintConfig::kZoneEditVisible, 0}};
    for (const Case& c : cases) {
        // All passes share one `info`. Each sets the zone again, because the OK of the pass before
        // has already written to it.
        info.m_nZoneEdit = c.stored;
        auto dialog = Open();
        EXPECT_TRUE(dialog->Item<QRadioButton>(c.radio)->isChecked()) << c.stored;
        Ok(*dialog);
        EXPECT_EQ(info.m_nZoneEdit, c.storedBack) << c.stored;
    }
}

TEST_F(PrintConfigDialogTest, StoredChoicesComeBackAsLoadedExceptTheForcedOnes)
{
    // The values stay clear of what OK forces: the supervision window starts true and its sheets
    // at 4, so the later false and 0 can only come from the dialog.
    info.m_bSupervisionWindow = true;
    info.m_nSheetsSupervision = 4;
    info.m_nZoneSupervision = 2;
    info.m_bBackgroundSupervision = false;
    info.m_bBackgroundEdit = false;
    info.m_bStoredFlag = true;
    info.m_byStoredOptions = {7, 0, 9};
    info.m_nZoneMacros = 2;
    info.m_nSheetsEdit = 4;
    auto dialog = Open();
    EXPECT_EQ(dialog->Item<QComboBox>(CIhmDlgPrintConfig::kSheetsEdit)->currentText(), QString::fromUtf8("4 feuilles"));
    EXPECT_FALSE(dialog->Item<QCheckBox>(CIhmDlgPrintConfig::kSupervisionWindow)->isVisible());
    Ok(*dialog);
    // OK forces the supervision window off and its sheets to 0, but leaves the supervision zone
    // and background as loaded.
    EXPECT_FALSE(info.m_bSupervisionWindow);
    EXPECT_EQ(info.m_nSheetsSupervision, 0);
    EXPECT_EQ(info.m_nZoneSupervision, 2);
    EXPECT_FALSE(info.m_bBackgroundSupervision);
    EXPECT_FALSE(info.m_bBackgroundEdit);
    EXPECT_TRUE(info.m_bStoredFlag) << "inverted in and out";
    EXPECT_EQ(info.m_byStoredOptions, (std::array<std::uint8_t, 3>{7, 0, 9}));
    EXPECT_EQ(info.m_nZoneMacros, 2);
    EXPECT_EQ(info.m_nSheetsEdit, 4);

    // The second run uses the other value, since a dialog that stored true whatever it loaded
    // would pass the first run.
    info.m_bStoredFlag = false;
    auto again = Open();
    Ok(*again);
    EXPECT_FALSE(info.m_bStoredFlag);
}

TEST_F(PrintConfigDialogTest, ChoicesFollowTheClicks)
{
    // The default choices have the edit window, macros, cover page and summary table on, so the
    // first click on each turns it off.
    auto dialog = Open();
    Click(*dialog, CIhmDlgPrintConfig::kEditWindow);  // off: the zone goes, the sheets stay for the macros
    EXPECT_FALSE(dialog->GetDlgItem(CIhmDlgPrintConfig::kZoneEditAll)->isEnabled());
    EXPECT_FALSE(dialog->GetDlgItem(CIhmDlgPrintConfig::kZoneEditGroup)->isEnabled());
    EXPECT_TRUE(dialog->GetDlgItem(CIhmDlgPrintConfig::kSheetsEdit)->isEnabled());
    EXPECT_TRUE(dialog->GetDlgItem(CIhmDlgPrintConfig::kBackgroundEdit)->isEnabled());
    Click(*dialog, CIhmDlgPrintConfig::kMacros);  // off too: nothing of the diagram left
    EXPECT_FALSE(dialog->GetDlgItem(CIhmDlgPrintConfig::kSheetsEdit)->isEnabled());
    EXPECT_FALSE(dialog->GetDlgItem(CIhmDlgPrintConfig::kBackgroundEdit)->isEnabled());
    // The edit window comes back on while the macros stay off, which is the state stored below.
    // The diagram's own controls come back with it, but the supervision sheets stay grey.
    Click(*dialog, CIhmDlgPrintConfig::kEditWindow);
    EXPECT_TRUE(dialog->GetDlgItem(CIhmDlgPrintConfig::kZoneEditSelection)->isEnabled());
    EXPECT_FALSE(dialog->GetDlgItem(CIhmDlgPrintConfig::kSheetsSupervision)->isEnabled());
    Click(*dialog, CIhmDlgPrintConfig::kCoverPage);
    Click(*dialog, CIhmDlgPrintConfig::kSummaryTable);
    auto* sheets = dialog->Item<QComboBox>(CIhmDlgPrintConfig::kSheetsEdit);
    // The entry is looked up by the number it stores, 0, so the test does not depend on the order
    // of the list.
    sheets->setCurrentIndex(sheets->findData(0));
    Ok(*dialog);
    EXPECT_TRUE(info.m_bEditWindow);
    EXPECT_FALSE(info.m_bMacros);
    EXPECT_FALSE(info.m_bCoverPage);
    EXPECT_FALSE(info.m_bSummaryTable);
    EXPECT_EQ(info.m_nSheetsEdit, 0) << "Libre";
}

// Beside the sheets choice, its label in the workshop's language; it goes
// grey with the choice.
TEST_F(PrintConfigDialogTest, TheSheetsChoiceHasItsLabel)
{
    for (const auto& [language, text] : {std::pair{0, "Imprimer sur :"}, {1, "Print on:"}}) {
        SCOPED_TRACE(language);
        // Declared before the dialog, so the language is loaded when the dialog builds its texts
        // and is released only after the dialog is gone.
        const InterfaceLanguage texts(language);
        ASSERT_TRUE(texts.Loaded());
        auto dialog = Open();
        auto* label = dialog->Item<QLabel>(CIhmDlgPrintConfig::kSheetsEditLabel);
        auto* sheets = dialog->GetDlgItem(CIhmDlgPrintConfig::kSheetsEdit);
        EXPECT_EQ(label->text(), QString::fromUtf8(text));
        EXPECT_TRUE(label->isVisible());
        // geometry() is relative to the parent widget, so this comparison needs the label and the
        // choice to have the same parent.
        EXPECT_LE(label->geometry().right(), sheets->geometry().left()) << "on the choice's left";
        // The rectangle covers the full width of the dialog at the height of the choice. Any
        // vertical overlap passes, so the label need not line up to the pixel.
        EXPECT_TRUE(label->geometry().intersects(QRect(0, sheets->y(), dialog->width(), sheets->height())))
            << "on its row";
        // Both must go off: the sheets serve the diagram and the macros, and stay enabled while
        // either one is printed.
        Click(*dialog, CIhmDlgPrintConfig::kEditWindow);
        Click(*dialog, CIhmDlgPrintConfig::kMacros);
        EXPECT_FALSE(label->isEnabled());
    }
}

TEST_F(PrintConfigDialogTest, LockedMacrosAndAnUnknownSheetsValue)
{
    info.m_nSheetsEdit = 3;  // none of the choices
    // With the macros locked their box is hidden and OK stores false, although the default has
    // them on.
    auto dialog = Open(true);
    EXPECT_FALSE(dialog->GetDlgItem(CIhmDlgPrintConfig::kMacros)->isVisible());
    // No entry carries 3, so the combo box has no selection. OK must then leave the stored number
    // alone instead of reading one from index -1.
    EXPECT_EQ(dialog->Item<QComboBox>(CIhmDlgPrintConfig::kSheetsEdit)->currentIndex(), -1);
    Ok(*dialog);
    EXPECT_FALSE(info.m_bMacros);
    EXPECT_EQ(info.m_nSheetsEdit, 3) << "kept, never -1";
}

TEST_F(PrintConfigDialogTest, PageSetupMarginsInHundredthsOfAMillimetre)
{
    // Margins are stored in inches: 1 / 2.54 is one centimetre, which the page setup gets as 1000
    // hundredths of a millimetre.
    info.m_dMargins = {1.0, 0.5, 1 / 2.54, 2.0};
    auto dialog = Open();
    std::array<double, 4> shown{};
    // This function stands in for the platform's page setup. It gets the margins in hundredths of
    // a millimetre, edits them in place and returns true to accept.
    dialog->SetPageSetupRun([&shown](std::array<double, 4>& margins) {
        shown = margins;
        margins = {2540, 1270, 500, 0};
        return true;
    });
    Click(*dialog, CIhmDlgPrintConfig::kPageSetup);
    EXPECT_DOUBLE_EQ(shown[0], 2540);
    EXPECT_DOUBLE_EQ(shown[1], 1270);
    EXPECT_NEAR(shown[2], 1000, 1e-9);
    EXPECT_DOUBLE_EQ(shown[3], 5080);
    // Accepted margins reach `info` at once, without OK, divided by 2540: 1270 gives 0.5. The
    // comparison is exact, so the conversion has to be that single division.
    EXPECT_EQ(info.m_dMargins, (std::array<double, 4>{1.0, 0.5, 500 / 2540.0, 0.0}));

    // Declined: nothing changes.
    dialog->SetPageSetupRun([](std::array<double, 4>& margins) {
        // The margins are overwritten before the refusal, so the dialog may convert them back only
        // after a true result. Otherwise the first margin would become 1 / 2540.
        margins = {1, 1, 1, 1};
        return false;
    });
    Click(*dialog, CIhmDlgPrintConfig::kPageSetup);
    EXPECT_DOUBLE_EQ(info.m_dMargins[0], 1.0);
}

TEST_F(PrintConfigDialogTest, ThePlatformPageSetupRunsThroughTheModalHook)
{
    info.m_dMargins = {1.0, 1.0, 1.0, 1.0};
    auto dialog = Open();
    QMarginsF offered;
    // While the scope lives, the hook gets each modal dialog instead of a user and its return
    // value is the dialog's result, so nothing waits for input.
    k52::ui::ModalHookScope hook([&offered](QDialog& modal) {
        auto* setup = qobject_cast<QPageSetupDialog*>(&modal);
        // Any other dialog is refused, which leaves the margins at 1.0 and makes the checks below
        // fail.
        if (!setup)
            return int(QDialog::Rejected);
        offered = setup->printer()->pageLayout().margins(QPageLayout::Millimeter);
        // The order is left, top, right, bottom. 10 mm is 1000 hundredths, or about 0.394 in, and
        // 20 mm about 0.787 in, so a swap of left and top would show.
        setup->printer()->setPageMargins(QMarginsF(10, 20, 10, 20), QPageLayout::Millimeter);
        return int(QDialog::Accepted);
    });
    Click(*dialog, CIhmDlgPrintConfig::kPageSetup);
    EXPECT_NEAR(offered.left(), 25.4, 0.01);
    EXPECT_NEAR(info.m_dMargins[0], 1000 / 2540.0, 1e-6);
    EXPECT_NEAR(info.m_dMargins[1], 2000 / 2540.0, 1e-6);
}

TEST_F(PrintConfigDialogTest, HeaderFooterButtonReachesTheInfo)
{
    auto dialog = Open();
    CIhmPrintInfo* edited = nullptr;
    dialog->SetHeaderFooterRun([&edited](CIhmPrintInfo& target) { edited = &target; });
    Click(*dialog, CIhmDlgPrintConfig::kHeaderFooter);
    // The addresses are compared, because the header and footer editor must work on the document's
    // own `info` and not on a copy. The null start also catches a run that never happens.
    EXPECT_EQ(edited, &info);
}

}  // namespace
