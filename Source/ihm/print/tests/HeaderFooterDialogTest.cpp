// The header and footer dialog offscreen, in both modes.
#include "print/IhmDlgPrintEnTete.h"

#include <QApplication>
#include <QFocusEvent>

#include "PrintTestApp.h"
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "FakeAppState.h"
#include "app/ShellUserInteraction.h"
#include "doc/IhmPrintInfo.h"
#include "platform/ScriptedMessageHost.h"
#include "platform/ui/ModalRun.h"

#include <gtest/gtest.h>

namespace {

// Runs the dialog with real interface texts and scripted answers to message boxes, so that no test
// waits for a user.
class HeaderFooterDialogTest : public ::testing::Test {
protected:
    HeaderFooterDialogTest()
    {
        // The application has to exist before any widget is made.
        PrintTestApp();
        SetBaseUserInteraction(&texts);
    }
    // The texts are a member and go away with the fixture, so the global pointer is cleared first.
    ~HeaderFooterDialogTest() override { SetBaseUserInteraction(nullptr); }

    std::unique_ptr<CIhmDlgPrintEnTete> Open(int mode, const PrintCells& cells)
    {
        auto dialog = std::make_unique<CIhmDlgPrintEnTete>(mode);
        // Cells are set before Initialise, which fills the editors from them. The window is then
        // shown and activated because Qt gives keyboard focus only within an active window.
        dialog->m_cells = cells;
        dialog->Initialise();
        dialog->show();
        QApplication::setActiveWindow(dialog.get());
        return dialog;
    }
    static QPlainTextEdit* Cell(CIhmDlgPrintEnTete& dialog, int i)
    {
        return dialog.Item<QPlainTextEdit>(CIhmDlgPrintEnTete::kFirstCell + i);
    }
    static void Focus(CIhmDlgPrintEnTete& dialog, int i)
    {
        Cell(dialog, i)->setFocus();
        // Lets pending events run, so that the dialog has taken note of the new current cell
        // before a test looks at it.
        QApplication::processEvents();
    }

    CShellUserInteraction texts;
    k52::platform::ScriptedMessageHost host;
    // Declared after the host, and so destroyed before it.
    k52::platform::MessageHostScope scope{host};
};

TEST_F(HeaderFooterDialogTest, APictureCellIsReadOnlyUntilTextIsChosen)
{
    // Cell 0 holds a field and cell 1 a picture, so the two kinds can be compared side by side.
    auto dialog = Open(1, {QStringLiteral("{titre}"), QStringLiteral("{image:/x/logo.bmp}"), {}, {}, {}, {}});
    EXPECT_FALSE(Cell(*dialog, 0)->isReadOnly());
    EXPECT_TRUE(Cell(*dialog, 1)->isReadOnly());
    Focus(*dialog, 1);
    EXPECT_EQ(dialog->CurrentCell(), 1);
    EXPECT_EQ(dialog->Kind(), 1);
    EXPECT_FALSE(dialog->GetDlgItem(1110)->isEnabled()) << "no field in a picture cell";
    EXPECT_TRUE(dialog->GetDlgItem(CIhmDlgPrintEnTete::kChoosePicture)->isEnabled());
    // Choosing text empties the picture cell, makes it editable and enables the field buttons
    // again.
    dialog->Item<QRadioButton>(CIhmDlgPrintEnTete::kKindText)->click();
    EXPECT_TRUE(Cell(*dialog, 1)->toPlainText().isEmpty());
    EXPECT_FALSE(Cell(*dialog, 1)->isReadOnly());
    EXPECT_EQ(dialog->Kind(), 0);
    EXPECT_TRUE(dialog->GetDlgItem(1110)->isEnabled());
}

TEST_F(HeaderFooterDialogTest, FieldButtonsReplaceTheSelectionOrAppendAtTheCaret)
{
    auto dialog = Open(1, {QStringLiteral("old text"), QStringLiteral("Page "), {}, {}, {}, {}});
    Focus(*dialog, 0);
    // With everything selected, the inserted field takes the place of the old text. Cell 1 below
    // has only a caret, so its text is kept and the field is added at the end.
    Cell(*dialog, 0)->selectAll();
    dialog->Item<QPushButton>(1110)->click();  // the title field
    EXPECT_EQ(Cell(*dialog, 0)->toPlainText(), QStringLiteral("{titre}"));
    Focus(*dialog, 1);
    Cell(*dialog, 1)->moveCursor(QTextCursor::End);
    dialog->Item<QPushButton>(1096)->click();
    EXPECT_EQ(Cell(*dialog, 1)->toPlainText(), QString::fromUtf8("Page {numéro de page}"));
    // The edited texts reach m_cells through OK.
    dialog->Item<QPushButton>(k52::ui::kIdOk)->click();
    EXPECT_EQ(dialog->m_cells[1], QString::fromUtf8("Page {numéro de page}"));
}

TEST_F(HeaderFooterDialogTest, LogoOnATextCellAsksFirst)
{
    auto dialog = Open(1, {QStringLiteral("texte"), {}, {}, {}, {}, {}});
    Focus(*dialog, 0);
    // The answer is given before the click because the question is put, and answered, while the
    // click is being handled.
    host.Answer(kBaseIdNo);
    dialog->Item<QRadioButton>(CIhmDlgPrintEnTete::kKindLogo)->click();
    ASSERT_EQ(host.shown().size(), 1u);
    EXPECT_TRUE(host.shown()[0].text.startsWith(QStringLiteral("Une cellule ne peut pas contenir")));
    // After "no" the text stays, and the radio button has to go back to text although the user
    // clicked on logo.
    EXPECT_EQ(Cell(*dialog, 0)->toPlainText(), QStringLiteral("texte"));
    EXPECT_EQ(dialog->Kind(), 0);
    EXPECT_TRUE(dialog->Item<QRadioButton>(CIhmDlgPrintEnTete::kKindText)->isChecked());

    // "Yes" empties the cell and changes its kind before any picture is chosen, which is why there
    // is nothing to remove yet.
    host.Answer(kBaseIdYes);
    dialog->Item<QRadioButton>(CIhmDlgPrintEnTete::kKindLogo)->click();
    EXPECT_TRUE(Cell(*dialog, 0)->toPlainText().isEmpty());
    EXPECT_EQ(dialog->Kind(), 1);
    EXPECT_FALSE(dialog->GetDlgItem(CIhmDlgPrintEnTete::kRemovePicture)->isEnabled()) << "nothing to remove";
    // The focus the closed question gives back to the cell leaves its kind.
    QFocusEvent back(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
    // An empty cell could pass for a text cell, so a focus event that judged the kind by content
    // alone would undo the choice just made.
    QApplication::sendEvent(Cell(*dialog, 0), &back);
    EXPECT_EQ(dialog->Kind(), 1);
    EXPECT_TRUE(dialog->Item<QRadioButton>(CIhmDlgPrintEnTete::kKindLogo)->isChecked());
    EXPECT_TRUE(dialog->GetDlgItem(CIhmDlgPrintEnTete::kChoosePicture)->isEnabled());

    // Replaces the file dialog with a fixed path. It is taken away right after the click so that
    // later tests do not inherit it.
    k52::ui::SetFileChooser([](k52::ui::FileChoice& choice) {
        choice.fileName = QStringLiteral("/img/logo.bmp");
        return true;
    });
    dialog->Item<QPushButton>(CIhmDlgPrintEnTete::kChoosePicture)->click();
    k52::ui::SetFileChooser(nullptr);
    EXPECT_EQ(Cell(*dialog, 0)->toPlainText(), QStringLiteral("{image:/img/logo.bmp}"));
    EXPECT_TRUE(Cell(*dialog, 0)->isReadOnly());
}

TEST_F(HeaderFooterDialogTest, CaptionsAndTooltipsByMode)
{
    // Mode 1 edits a document's cells and mode 2 the defaults. The caption of the OK button tells
    // them apart.
    auto document = Open(1, {});
    EXPECT_EQ(document->windowTitle(), QString::fromUtf8("Sélection des en-têtes et pieds de page..."));
    EXPECT_EQ(document->Item<QPushButton>(k52::ui::kIdOk)->text(), QStringLiteral("Appliquer au document"));
    EXPECT_EQ(document->Item<QPushButton>(CIhmDlgPrintEnTete::kRestore)->text(),
              QString::fromUtf8("Rétablir les en-têtes et pieds de page par défaut"));
    auto defaults = Open(2, {});
    EXPECT_EQ(defaults->Item<QPushButton>(k52::ui::kIdOk)->text(),
              QString::fromUtf8("Définir comme en-têtes et pieds de page par défaut"));
    EXPECT_EQ(defaults->TooltipOf(1109), QStringLiteral("Insérer version du programme"));
    EXPECT_EQ(defaults->GetDlgItem(1107)->toolTip(), QStringLiteral("Retirer image"));
    EXPECT_EQ(defaults->TooltipOf(CIhmDlgPrintEnTete::kFirstCell), QString());
    // Holds the tooltip of each field button to the dialog's length limit.
    for (const auto& button : CIhmDlgPrintEnTete::kFieldButtons)
        EXPECT_LE(defaults->TooltipOf(button.id).size(), CIhmDlgPrintEnTete::kMaxTooltip);
}

// Restore changes only what the dialog shows. The print info keeps its own cells until OK, so a
// cancel after a restore must leave "mine" in place.
TEST_F(HeaderFooterDialogTest, RestoreThenCancelKeepsTheDocumentsCells)
{
    CIhmPrintInfo info;
    info.m_strHeaderFooter = {QStringLiteral("{36401}"), QStringLiteral("mine"), {}, {}, {}, {}};
    const PrintCells application{QStringLiteral("{36078}"), QStringLiteral("app"), {}, {}, {}, {}};
    QString shownAfterRestore;
    {
        // The hook acts on the dialog in place of a user and returns its result. The inner block
        // ends its scope before the second hook is installed.
        k52::ui::ModalHookScope hook([&shownAfterRestore](QDialog& modal) {
            auto& dialog = static_cast<CIhmDlgPrintEnTete&>(modal);
            dialog.Item<QPushButton>(CIhmDlgPrintEnTete::kRestore)->click();
            shownAfterRestore = dialog.Item<QPlainTextEdit>(CIhmDlgPrintEnTete::kFirstCell)->toPlainText();
            dialog.Item<QPushButton>(k52::ui::kIdCancel)->click();
            return dialog.result();
        });
        EXPECT_FALSE(EditDocumentHeaderFooter(info, nullptr, application));
    }
    // The token {36078} is shown under its readable name, which also proves that the application's
    // cells were loaded.
    EXPECT_EQ(shownAfterRestore, QString::fromUtf8("{numéro de page}"));
    EXPECT_EQ(info.m_strHeaderFooter[1], QStringLiteral("mine"));

    // OK stores the shown names back as tokens.
    k52::ui::ModalHookScope hook([](QDialog& modal) {
        auto& dialog = static_cast<CIhmDlgPrintEnTete&>(modal);
        dialog.Item<QPlainTextEdit>(CIhmDlgPrintEnTete::kFirstCell + 1)->setPlainText(QStringLiteral("v {version}"));
        dialog.Item<QPushButton>(k52::ui::kIdOk)->click();
        return dialog.result();
    });
    EXPECT_TRUE(EditDocumentHeaderFooter(info, nullptr, application));
    // This cell was not edited: its token was turned into a name for display and back into the
    // same token by OK.
    EXPECT_EQ(info.m_strHeaderFooter[0], QStringLiteral("{36401}"));
    // A name typed by hand is converted as well, and the plain text around it is kept.
    EXPECT_EQ(info.m_strHeaderFooter[1], QStringLiteral("v {36402}"));
}

TEST_F(HeaderFooterDialogTest, DefaultsModeRestoresTheFactoryCellsAndStoresThem)
{
    FakeAppState state;
    // Six distinct texts, none of them a factory value, so a cell that was not overwritten would
    // show.
    state.printTexts = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"),
                        QStringLiteral("e"), QStringLiteral("f")};
    // The first cell is a picture in token form. After Restore it must be recognised as one, which
    // its read-only state shows.
    const PrintCells factory{QStringLiteral("{36082:/p/Logo.bmp}"), QStringLiteral("{36401}"), {}, {}, {}, {}};
    bool pictureReadOnly = false;
    k52::ui::ModalHookScope hook([&pictureReadOnly](QDialog& modal) {
        auto& dialog = static_cast<CIhmDlgPrintEnTete&>(modal);
        dialog.Item<QPushButton>(CIhmDlgPrintEnTete::kRestore)->click();
        pictureReadOnly = dialog.Item<QPlainTextEdit>(CIhmDlgPrintEnTete::kFirstCell)->isReadOnly();
        dialog.Item<QPushButton>(k52::ui::kIdOk)->click();
        return dialog.result();
    });
    EXPECT_TRUE(EditDefaultHeaderFooter(state, nullptr, factory));
    EXPECT_TRUE(pictureReadOnly);
    // All six entries are replaced, and the empty factory cells clear the old texts instead of
    // leaving them.
    EXPECT_EQ(state.printTexts, (QStringList{QStringLiteral("{36082:/p/Logo.bmp}"), QStringLiteral("{36401}"),
                                             QString(), QString(), QString(), QString()}));
}

}  // namespace

namespace {

// Every button of the dialog shows what it does, with the icons the program
// has or without any: a picture, else a caption.
TEST_F(HeaderFooterDialogTest, EveryButtonShowsACaptionOrAPicture)
{
    // The first pass has no icon source at all. The second has one that knows a single number, so
    // the remaining buttons must fall back on a caption or another picture.
    for (const bool icons : {false, true}) {
        auto dialog = std::make_unique<CIhmDlgPrintEnTete>(1);
        if (icons)
            dialog->SetIconSource([](std::uint32_t number) {
                QPixmap drawn(16, 16);
                drawn.fill(Qt::blue);
                // A null icon stands for a number the source does not have.
                return number == 300 ? QIcon(drawn) : QIcon();
            });
        dialog->m_cells = {};
        // The dialog is not shown here, since Initialise is enough to set up the buttons.
        dialog->Initialise();
        for (QPushButton* button : dialog->findChildren<QPushButton*>())
            EXPECT_TRUE(!button->text().isEmpty() || !button->icon().isNull())
                << (icons ? "with icons: " : "without icons: ") << "button " << button->toolTip().toStdString();
    }
}

}  // namespace
