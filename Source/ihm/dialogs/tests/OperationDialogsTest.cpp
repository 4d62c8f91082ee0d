// The controller operations' dialogs as the document asks them: compile
// results, write options and the libraries of another version, answered
// through the modal hook and driven as a user would.
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include <QApplication>
#include <QEvent>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>

#include "DialogTestApp.h"
#include "FlushedFrame.h"
#include "app/BaseRessources.h"
#include "controls/IhmCtrlFlexGrid.h"
#include "dialogs/IhmDlgCompilation.h"
#include "dialogs/IhmDlgContructionProg.h"
#include "dialogs/IhmDlgDiffVersion.h"
#include "dialogs/IhmDlgOptionEcriture.h"
#include "dialogs/IhmDocDialogs.h"
#include "platform/ScriptedMessageHost.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/ModalRun.h"

using namespace k52::ui;

namespace operation_dialogs_test {
// The host is declared before its scope, so it is built first and destroyed last, and the scope
// never outlives the host it was given. Messages raised by a dialog land in the host's list, which
// a test compares by count and by last text.
struct OperationDialogsFixture : ::testing::Test {
    OperationDialogsFixture() { DialogTestApp(); }
    k52::platform::ScriptedMessageHost host;
    k52::platform::MessageHostScope scope{host};
    CIhmDocDialogs dialogs;
};

// A compile report of 25 fields.
struct Report {
    // The report travels as raw bytes: 25 fields of 4 bytes make the 100 of Bytes(), with field i
    // at byte 4 * i in the machine's own byte order. Changing one size without the other would
    // make the copy in Bytes() overrun or leave fields out.
    std::array<std::uint32_t, 25> fields{};
    std::array<std::uint8_t, 100> Bytes() const
    {
        std::array<std::uint8_t, 100> bytes{};
        std::memcpy(bytes.data(), fields.data(), bytes.size());
        return bytes;
    }
};

Report TypicalReport()
{
    Report report;
    // The tests pin most positions: fields 1 and 2 are used and available for row 1, fields 4 to 7
    // give row 2 as 10 + 2 used and 256 + 64 available, field 8 is the status of row 3, fields 22
    // and 23 fill row 6, and the last field is multiplied by the caller's factor for row 7.
    report.fields = {0, 120, 4096, 0, 10, 256, 2, 64, 0, 30, 512, 4, 128, 0, 800, 8000, 100, 2000,
                     0, 1, 8, 0, 1500, 9000, 10};
    return report;
}

// Plain values copied out of the dialog while the hook runs, so that a test can check them after
// ShowCompileResults has returned without touching a widget.
struct CompileRun {
    bool ok = false;
    bool hide = false;
    QString verdict;
    QString warnings;
    bool warningsShown = false;
    bool resultNoteShown = false;
    QString resultNote;
    int height = 0;
    // Grid rows whose bottom pixel lies outside the viewport, so a partly cut row counts as well.
    int rowsBehindTheEdge = 0;
    // Text colour of column 1 by grid row, packed as 0x00BBGGRR: red is 0x0000FF and blue is
    // 0xFF0000. Entry 0 stays zero because the header row is not read.
    std::uint32_t usedColours[8]{};
    QString cells[8][3];
    int highlightedCells = 0;
    QImage image;
};

// Runs the dialog through CIhmDocDialogs; `tick` ticks the check box before OK.
CompileRun RunCompile(CIhmDocDialogs& dialogs, const Report& report, std::uint16_t factor, bool timeProg,
                      int resetInit, int result = 0, bool tick = false)
{
    CompileRun run;
    // Held in a local because ShowCompileResults receives only a pointer to it; the array has to
    // last until that call returns.
    const auto bytes = report.Bytes();
    // The hook stands in for the modal loop and its return value is the answer of the run. It
    // fills `run` by reference, and the cast is unchecked, so it must only meet a compile dialog.
    ModalHookScope hook([&](QDialog& shown) {
        auto& dialog = static_cast<CIhmDlgCompilation&>(shown);
        dialog.show();
        run.verdict = ControlText(dialog, CIhmDlgCompilation::kVerdict);
        auto* edit = dialog.Item<QPlainTextEdit>(CIhmDlgCompilation::kWarnings);
        run.warnings = edit->toPlainText();
        // isHidden() reads the control's own hidden state, which does not depend on whether its
        // parent is on screen.
        run.warningsShown = !edit->isHidden();
        run.resultNoteShown = !dialog.GetDlgItem(CIhmDlgCompilation::kResultNote)->isHidden();
        run.resultNote = ControlText(dialog, CIhmDlgCompilation::kResultNote);
        // The preferred height, not the actual one, so two runs can be compared without the window
        // system's influence on the size.
        run.height = dialog.sizeHint().height();
        auto* grid = dialog.Item<CIhmCtrlFlexGrid>(CIhmDlgCompilation::kGridMemory);
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 3; ++c) {
                run.cells[r][c] = grid->GetTextMatrix(r, c);
                run.highlightedCells += grid->IsHighlighted(r, c) ? 1 : 0;
            }
        for (int r = 1; r < 8; ++r) {
            // A cell with no colour of its own gives a default brush, whose colour is black, hence
            // the 0 expected for ordinary rows.
            const QColor colour = grid->item(r, 1)->foreground().color();
            run.usedColours[r] = colour.red() | (colour.green() << 8) | (colour.blue() << 16);
        }
        run.image = ShownFrame(*grid);
        // Pending layout requests are delivered first; otherwise the row rectangles and viewport
        // height below could still be those from before the layout settled.
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QApplication::processEvents();
        for (int r = 0; r < grid->rowCount(); ++r) {
            const QRect row = grid->visualRect(grid->model()->index(r, 0));
            // The bottom of a QRect is its last pixel, not the one after it: in a viewport 100
            // pixels high, a row ending at 99 fits and one ending at 100 is counted.
            if (row.bottom() >= grid->viewport()->height())
                ++run.rowsBehindTheEdge;
        }
        // The tick has to come before the click on OK, since OK is what hands the check box back
        // to the caller.
        if (tick)
            QTest::mouseClick(dialog.Item<QCheckBox>(CIhmDlgCompilation::kDoNotShow), Qt::LeftButton);
        QTest::mouseClick(dialog.Item<QPushButton>(kIdOk), Qt::LeftButton);
        return dialog.result();
    });
    // The hook runs inside this call, so the fields of `run` are filled by the time it returns.
    // `run.hide` goes in as false, which opens the dialog with the box unticked.
    run.ok = dialogs.ShowCompileResults(result, factor, bytes.data(), run.hide, timeProg, resetInit);
    return run;
}

// Looks for one pixel of exactly this colour, ignoring alpha. Blended edges of smoothed text do
// not match, so a hit needs at least one fully coloured pixel; an empty image gives false. The
// colour is a QRgb, with red in the high byte, unlike the packing of usedColours.
bool ImageHasColour(const QImage& image, QRgb colour)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF))
                return true;
    return false;
}
}  // namespace
using namespace operation_dialogs_test;

TEST_F(OperationDialogsFixture, CompileResultsFillTheMemoryGridFromTheReport)
{
    Report report = TypicalReport();
    // Puts the duration above the 9000 of field 23, and gives it five digits so that the thousands
    // separator of row 6 can be checked.
    report.fields[22] = 12345;
    const CompileRun run = RunCompile(dialogs, report, 4, false, 0);
    EXPECT_TRUE(run.ok);
    EXPECT_EQ(run.verdict, QStringLiteral("COMPILATION RÉUSSIE."));
    EXPECT_EQ(run.cells[0][1], QStringLiteral("Utilisé"));
    EXPECT_EQ(run.cells[1][0], QStringLiteral("Zone paramètres (octets)"));
    EXPECT_EQ(run.cells[1][1], QStringLiteral("120"));
    EXPECT_EQ(run.cells[1][2], QStringLiteral("4096"));
    // Paired fields are shown as a total followed by its parts: 10 + 2 gives 12 here, and 256 + 64
    // gives 320 in the next column.
    EXPECT_EQ(run.cells[2][1], QStringLiteral("12 (10 + 2)"));
    EXPECT_EQ(run.cells[2][2], QStringLiteral("320 (256 + 64)"));
    EXPECT_EQ(run.cells[3][1], QStringLiteral("34 (30 + 4)"));
    // Row 4 has a five-digit total without a separator; the grouping with a comma is expected in
    // row 6 only.
    EXPECT_EQ(run.cells[4][2], QStringLiteral("10000 (8000 + 2000)"));
    EXPECT_EQ(run.cells[5][1], QStringLiteral("1"));
    EXPECT_EQ(run.cells[6][1], QStringLiteral("12,345"));
    EXPECT_EQ(run.cells[6][2], QStringLiteral("9,000"));
    EXPECT_EQ(run.cells[7][1], QString());
    // The last field times the factor: 10 x 4 = 40. The used cell beside it stays empty.
    EXPECT_EQ(run.cells[7][2], QStringLiteral("40"));
    EXPECT_EQ(run.usedColours[6], 0xFF0000u) << "the estimated duration in blue";
    EXPECT_FALSE(run.resultNoteShown) << "neither warning nor non-conformity";
    EXPECT_EQ(run.rowsBehindTheEdge, 0) << "every row shows at the opening size, the last one too";
    EXPECT_EQ(run.highlightedCells, 0) << "a cell of the results reads as selected";
}

TEST_F(OperationDialogsFixture, CompileStatusesColourTheUsedCellsAndExplainRed)
{
    struct Case {
        std::uint32_t status;
        std::uint32_t colour;
        bool noteShown;
        const char* note;
    };
    // Statuses 3 and 4 both turn the cell red and bring the explaining sentence. Status 2 turns it
    // blue, with the note control shown but its text empty.
    for (const Case& c : {Case{3, 0x0000FF, true, "Les résultats affichés en rouge sont non conformes. "},
                          Case{4, 0x0000FF, true, "Les résultats affichés en rouge sont non conformes. "},
                          Case{2, 0xFF0000, true, ""}}) {
        SCOPED_TRACE(c.status);
        Report report = TypicalReport();
        report.fields[8] = c.status;  // row 3
        const CompileRun run = RunCompile(dialogs, report, 1, false, 0);
        EXPECT_EQ(run.usedColours[3], c.colour);
        // Row 1 keeps its status of 0 and so its black text, which shows that a status colours its
        // own row and not the whole column.
        EXPECT_EQ(run.usedColours[1], 0u);
        EXPECT_EQ(run.resultNoteShown, c.noteShown);
        EXPECT_EQ(run.resultNote, QString::fromUtf8(c.note));
        // Checks the drawn pixels as well as the item's brush, since a style or delegate could
        // paint the text in another colour. The arguments of qRgb run red, green, blue, the
        // reverse of the packed values above.
        EXPECT_TRUE(ImageHasColour(run.image, c.status == 2 ? qRgb(0, 0, 255) : qRgb(255, 0, 0)));
    }
}

TEST_F(OperationDialogsFixture, CompileWarningsAreNumberedInOrderAndTakeTheSecondGridsPlace)
{
    const CompileRun none = RunCompile(dialogs, TypicalReport(), 4, false, 0);  // 4 x 10 ms
    EXPECT_FALSE(none.warningsShown);

    Report slow = TypicalReport();
    // Together with the run before, this brackets the limit: 40 ms gives no warning and 50 ms
    // gives the front panel one.
    const CompileRun frontPanel = RunCompile(dialogs, slow, 5, false, 0);  // 5 x 10 ms
    EXPECT_TRUE(frontPanel.warningsShown);
    EXPECT_TRUE(frontPanel.warnings.startsWith(QStringLiteral("1 Avertissement(s) :\n\n1. Utilisation de la face avant\n")))
        << frontPanel.warnings.toStdString();
    // The dialog grows by exactly the height of the second grid when the warning text appears, so
    // the text takes that much room and no more.
    EXPECT_EQ(frontPanel.height - none.height, CIhmDlgCompilation::kLadderGridHeight);

    // Same report and factor as the previous run, with only the time program flag added. It brings
    // two warnings, and the front panel one moves from number 1 to number 3, so numbers follow the
    // warnings present rather than being fixed to each text.
    const CompileRun withTimeProg = RunCompile(dialogs, slow, 5, true, 0);
    EXPECT_TRUE(withTimeProg.warnings.startsWith(QStringLiteral("3 Avertissement(s) :\n\n1. Utilisation de la fonction \"TIME PROG\"\n")))
        << withTimeProg.warnings.toStdString();
    EXPECT_TRUE(withTimeProg.warnings.contains(QStringLiteral("\n2. Watchdog\n")));
    EXPECT_TRUE(withTimeProg.warnings.contains(QStringLiteral("\n3. Utilisation de la face avant\n")));

    // A factor of 1 gives 10 ms, well under the front panel limit, so the reset warning takes
    // number 1. The 3 passed in comes back in its text as the number of uses.
    const CompileRun resetInit = RunCompile(dialogs, TypicalReport(), 1, false, 3);
    EXPECT_TRUE(resetInit.warnings.contains(QStringLiteral("1. Utilisation de la fonction \"RESET-INIT\"\nCe programme utilise 3 fois")))
        << resetInit.warnings.toStdString();
}

TEST_F(OperationDialogsFixture, CompileVerdictIsUpperCasedAndTheCheckBoxComesBackOnOk)
{
    const CompileRun failed = RunCompile(dialogs, TypicalReport(), 1, false, 0, 0, true);
    EXPECT_TRUE(failed.hide) << "starting unticked, a tick hides the dialog from now on";
    // Compared with its own upper case, so the check does not depend on the wording of the
    // verdict.
    EXPECT_EQ(failed.verdict, failed.verdict.toUpper());

    bool hide = true;
    const auto bytes = TypicalReport().Bytes();
    // This hook answers Cancel without clicking anything. It first checks that a caller's true
    // opens the dialog with the box already ticked.
    ModalHookScope hook([&](QDialog& shown) {
        EXPECT_TRUE(static_cast<CIhmDlgCompilation&>(shown).Item<QCheckBox>(CIhmDlgCompilation::kDoNotShow)->isChecked());
        return static_cast<int>(kIdCancel);
    });
    EXPECT_FALSE(dialogs.ShowCompileResults(0, 1, bytes.data(), hide, false, 0));
    EXPECT_TRUE(hide) << "closing without OK keeps the option";
}

namespace operation_dialogs_test {
// One attempt at OK. The message decides both expectations: null means the dialog ends and the
// options are returned, any text means the dialog stays open until it is cancelled. `focused` is
// read only in the second case.
struct WriteCase {
    const char* name;
    bool protect;
    const char* password;
    const char* confirm;
    const char* message;  // null: OK ends the dialog
    int focused;          // the field with the focus after the message
};

QString Text(std::uint32_t id)
{
    return LoadShellString(id);
}
}  // namespace

TEST_F(OperationDialogsFixture, WriteOptionsCheckTheProtectionPasswords)
{
    // Without protection nothing is checked, so the unequal "x" and "yz" pass. With it, an unequal
    // pair gets the mismatch message and the focus goes to the confirmation; an equal pair that is
    // too short, such as five characters or two empty fields, gets the length message and the
    // focus goes to the password.
    const WriteCase cases[] = {
        {"no protection", false, "x", "yz", nullptr, 0},
        {"both empty", true, "", "", "Mot de passe incomplet (6 caractères obligatoires).", CIhmDlgOptionEcriture::kPassword},
        {"different", true, "abc123", "abc124", "Mot de passe de confirmation différent.", CIhmDlgOptionEcriture::kConfirm},
        {"one empty", true, "abc123", "", "Mot de passe de confirmation différent.", CIhmDlgOptionEcriture::kConfirm},
        {"five", true, "abc12", "abc12", "Mot de passe incomplet (6 caractères obligatoires).", CIhmDlgOptionEcriture::kPassword},
        {"six", true, "a1b2c3", "a1b2c3", nullptr, 0},
    };
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The host keeps its messages from one case to the next, so new ones are counted from
        // here.
        const std::size_t before = host.shown().size();
        DocWriteOptions options;
        bool stayed = false;
        ModalHookScope hook([&](QDialog& shown) {
            auto& dialog = static_cast<CIhmDlgOptionEcriture&>(shown);
            dialog.show();
            auto* password = dialog.Item<QLineEdit>(CIhmDlgOptionEcriture::kPassword);
            auto* confirm = dialog.Item<QLineEdit>(CIhmDlgOptionEcriture::kConfirm);
            EXPECT_FALSE(password->isEnabled());
            EXPECT_EQ(password->echoMode(), QLineEdit::Password);
            EXPECT_EQ(password->maxLength(), 6);
            if (c.protect) {
                // The click goes near the top left corner, on the box itself. The default is the
                // centre of the widget, which a check box wider than its label may ignore.
                QTest::mouseClick(dialog.Item<QCheckBox>(CIhmDlgOptionEcriture::kProtect), Qt::LeftButton,
                                  {}, QPoint(2, 2));
                EXPECT_TRUE(password->isEnabled());
                EXPECT_TRUE(dialog.GetDlgItem(CIhmDlgOptionEcriture::kHint)->isEnabled());
            }
            // setText also works on disabled fields, which is how the unprotected case gets text
            // into them.
            password->setText(QString::fromLatin1(c.password));
            confirm->setText(QString::fromLatin1(c.confirm));
            QTest::mouseClick(dialog.Item<QPushButton>(kIdOk), Qt::LeftButton);
            // A result of 0 means that OK did not end the dialog. The host answers the message at
            // once, so the focus and selection can be checked here, and Cancel then ends the run.
            if (dialog.result() == 0) {
                stayed = true;
                EXPECT_EQ(dialog.focusWidget(), dialog.GetDlgItem(c.focused));
                auto* focused = dialog.Item<QLineEdit>(c.focused);
                // The whole field is selected, so typing replaces the refused entry. For an empty
                // field both sides are empty.
                EXPECT_EQ(focused->selectedText(), focused->text());
                QTest::mouseClick(dialog.Item<QPushButton>(kIdCancel), Qt::LeftButton);
            }
            return dialog.result();
        });
        const bool ok = dialogs.AskWriteOptions(options);
        EXPECT_EQ(ok, c.message == nullptr);
        EXPECT_EQ(stayed, c.message != nullptr);
        if (c.message) {
            // An assertion rather than an expectation, because back() on an empty list is
            // undefined.
            ASSERT_EQ(host.shown().size(), before + 1);
            EXPECT_EQ(host.shown().back().text, QString::fromUtf8(c.message));
        } else {
            EXPECT_EQ(host.shown().size(), before);
            EXPECT_EQ(options.protect, c.protect);
            // The text left in the disabled field is not given back: the unprotected case typed
            // "x" and must return an empty password.
            EXPECT_EQ(options.password, c.protect ? QString::fromLatin1(c.password) : QString());
        }
    }
}

TEST_F(OperationDialogsFixture, WriteOptionsShowTheCallersStateAndGiveBackTheChoices)
{
    struct Case {
        bool offered;
        bool restricted;
    };
    for (const Case& c : {Case{false, true}, Case{true, false}}) {
        SCOPED_TRACE(c.offered);
        DocWriteOptions options;
        options.dataLogResetOffered = c.offered;
        options.frontPanelRestricted = c.restricted;
        options.resetDataLogs = true;  // never given back when not offered
        ModalHookScope hook([&](QDialog& shown) {
            auto& dialog = static_cast<CIhmDlgOptionEcriture&>(shown);
            EXPECT_EQ(dialog.windowTitle(), Text(36091));
            EXPECT_EQ(dialog.GetDlgItem(CIhmDlgOptionEcriture::kResetDatalogs)->isHidden(), !c.offered);
            EXPECT_EQ(ControlText(dialog, CIhmDlgOptionEcriture::kFrontPanelState),
                      c.restricted ? QStringLiteral("Activé") : QStringLiteral("Désactivé"));
            // The options passed in leave these two at their defaults, so both boxes are expected
            // to open ticked.
            EXPECT_TRUE(dialog.Item<QCheckBox>(CIhmDlgOptionEcriture::kSaveBefore)->isChecked());
            EXPECT_TRUE(dialog.Item<QCheckBox>(CIhmDlgOptionEcriture::kSyncClock)->isChecked());
            // Three boxes are set to differ from their initial state, so that values read back
            // after OK must come from the dialog and not from the options passed in.
            dialog.Item<QCheckBox>(CIhmDlgOptionEcriture::kSyncClock)->setChecked(false);
            dialog.Item<QCheckBox>(CIhmDlgOptionEcriture::kDebugAfter)->setChecked(true);
            dialog.Item<QCheckBox>(CIhmDlgOptionEcriture::kLoadLabel)->setChecked(true);
            QTest::mouseClick(dialog.Item<QPushButton>(kIdOk), Qt::LeftButton);
            return dialog.result();
        });
        ASSERT_TRUE(dialogs.AskWriteOptions(options));
        // The box is not touched here, so the caller's true survives when the reset is offered and
        // comes back false when it is not.
        EXPECT_EQ(options.resetDataLogs, c.offered);
        EXPECT_FALSE(options.syncClock);
        EXPECT_TRUE(options.monitoring);
        EXPECT_TRUE(options.withLabel);
        EXPECT_TRUE(options.saveFirst);
    }
}

namespace operation_dialogs_test {
struct FakeLibrary : IDocPluginLibrary {
    void GetModeleVersion(std::uint8_t& major, std::uint8_t& minor, std::uint8_t& build) override
    {
        // Values different from those of GetVersion, so a list built from the wrong call would not
        // show 2.3.
        major = 3;
        minor = 7;
        build = 1;
    }
    QString GetModeleName() override { return QStringLiteral("CAME"); }
    void GetVersion(std::uint8_t& version, std::uint8_t& index) override
    {
        version = 2;
        index = 3;
    }
};

struct FakeOperationBridges : IDocBridges {
    // Only type 500 has a library. The pointer refers to the member below, so it is valid only as
    // long as this object and must not be deleted by the caller.
    IDocPluginLibrary* FindByType(std::uint16_t type) override { return type == 500 ? &library : nullptr; }
    int GetInterfaceVersion(DllIdentity&) override { return 0; }
    bool IsOldExtensionFirmware(const CDevExtension&, const DocVersionSummary&) override { return false; }
    FakeLibrary library;
};

// Replaces just the bridges and keeps the other services as they were, then restores the whole set
// on leaving. It must be declared after the bridges it installs, so that the services stop
// pointing at them before they are destroyed.
struct BridgesScope {
    explicit BridgesScope(IDocBridges* bridges) : previous(GetDocServices())
    {
        DocServices services = previous;
        services.bridges = bridges;
        SetDocServices(services);
    }
    ~BridgesScope() { SetDocServices(previous); }
    DocServices previous;
};
}  // namespace

TEST_F(OperationDialogsFixture, VersionDifferencesListTheLibrariesAndAskBeforeErasing)
{
    FakeOperationBridges bridges;
    BridgesScope scope(&bridges);
    // The first two bytes hold the type, low byte first: 500 is 0xF4 then 0x01, and 0x58, 0x02 is
    // 600, which has no library and gives the row of empty texts. Bytes 4 and 5 of the first entry
    // become 2.4, listed beside the library's own 2.3.
    const std::vector<DocSlotEntry> entries{{500 & 0xFF, 500 >> 8, 0, 0, 2, 4, 1, 0}, {0x58, 0x02, 0, 0, 1, 0, 1, 0}};
    QStringList rows;
    // One hook serves both calls below; the counter tells the refused run from the accepted one.
    int round = 0;
    ModalHookScope hook([&](QDialog& shown) {
        auto& dialog = static_cast<CIhmDlgDiffVersion&>(shown);
        auto* list = dialog.Item<QTreeWidget>(CIhmDlgDiffVersion::kList);
        // The hook runs once for each call, so without this the second run would append its rows
        // to those of the first.
        rows.clear();
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            auto* item = list->topLevelItem(i);
            rows << item->text(0) + u'|' + item->text(1) + u'|' + item->text(2);
        }
        EXPECT_EQ(ControlText(dialog, kIdOk), QStringLiteral("Oui"));
        if (round++ == 0) {
            // "Oui", then No to the question: the dialog stays; then "Non".
            host.Answer(kIdNo);
            QTest::mouseClick(dialog.Item<QPushButton>(kIdOk), Qt::LeftButton);
            EXPECT_EQ(dialog.result(), 0);
            QTest::mouseClick(dialog.Item<QPushButton>(kIdCancel), Qt::LeftButton);
        } else {
            // The answer is queued before the click because the question is asked and answered
            // while the click is being handled.
            host.Answer(kIdYes);
            QTest::mouseClick(dialog.Item<QPushButton>(kIdOk), Qt::LeftButton);
        }
        return dialog.result();
    });
    EXPECT_FALSE(dialogs.ConfirmVersionDifferences(entries));
    EXPECT_EQ(rows, (QStringList{QStringLiteral("CAME|2.3|2.4"), QStringLiteral("||")}));
    EXPECT_EQ(host.shown().back().text, Text(37209));
    EXPECT_TRUE(dialogs.ConfirmVersionDifferences(entries));
    // Both queued answers were used, so the question was really asked in the accepted run too.
    EXPECT_EQ(host.unused(), 0u);
}

TEST(PathShortening, KeepsTheHeadAndAsManyTrailingDirectoriesAsFit)
{
    const QString longName = QString(70, u'n') + QStringLiteral(".pk7");
    struct Case {
        QString path;
        QString shown;
    };
    // With a limit of 64, the second path (79 characters) keeps its head and three directories for
    // 62; adding "/clients" would make 70. In the last one the head alone takes 57, and with
    // "/..." and the name it would reach 79, so only the file name remains. A file name of 74
    // characters is returned whole, over the limit.
    const Case cases[] = {
        {QStringLiteral("/home/anna/projets/essai/pompe-1.pk7"), QStringLiteral("/home/anna/projets/essai/pompe-1.pk7")},
        {QStringLiteral("/home/anna/projets/clients/usine-nord/station-de-pompage/version-2024/pompe.pk7"),
         QStringLiteral("/home/.../usine-nord/station-de-pompage/version-2024/pompe.pk7")},
        {QStringLiteral("/home/") + QString(60, u'd') + QStringLiteral("/pompe.pk7"), QStringLiteral("/home/.../pompe.pk7")},
        {QStringLiteral("/home/anna/") + longName, longName},
        {QStringLiteral("/") + QString(56, u'h') + QStringLiteral("/d/pompe-station.pk7"), QStringLiteral("pompe-station.pk7")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const QString shown = ShortenPath(c.path, 64);
        EXPECT_EQ(shown, c.shown);
        // The long file name is the one result allowed past 64 characters, so the length check
        // leaves it out.
        if (!c.shown.startsWith(QString(70, u'n'))) {
            EXPECT_LE(shown.size(), 64);
        }
    }
}

TEST_F(OperationDialogsFixture, ConstructionFromAMissingFileNamesItAndStays)
{
    const QString missing = QStringLiteral("/tmp/i54-absent/programme.pk7");
    // Built directly rather than through CIhmDocDialogs, so the hook can ignore its argument and
    // use this object, and the choice can be read after DoModal.
    CIhmDlgContructionProg dialog;
    dialog.m_strFile = missing;
    ModalHookScope hook([&](QDialog&) {
        EXPECT_EQ(ControlText(dialog, CIhmDlgContructionProg::kExplanation),
                  QStringLiteral("Le fichier %1 différent du programme lu dans le contrôleur.").arg(missing));
        auto* file = dialog.GetDlgItem(CIhmDlgContructionProg::kFile);
        // The file field follows the radio buttons: disabled at opening, enabled by the file
        // choice and disabled again by the automatic one.
        EXPECT_FALSE(file->isEnabled());
        QTest::mouseClick(dialog.Item<QRadioButton>(CIhmDlgContructionProg::kFromFile), Qt::LeftButton);
        EXPECT_TRUE(file->isEnabled());
        QTest::mouseClick(dialog.Item<QPushButton>(kIdOk), Qt::LeftButton);
        EXPECT_EQ(dialog.result(), 0) << "the dialog stays";
        QTest::mouseClick(dialog.Item<QRadioButton>(CIhmDlgContructionProg::kAutomatic), Qt::LeftButton);
        EXPECT_FALSE(file->isEnabled());
        // The same missing path no longer matters once the automatic choice is made: OK ends the
        // dialog and adds no second message, as the count of 1 below confirms.
        QTest::mouseClick(dialog.Item<QPushButton>(kIdOk), Qt::LeftButton);
        return dialog.result();
    });
    EXPECT_EQ(dialog.DoModal(), kIdOk);
    EXPECT_EQ(dialog.m_nChoice, 0);
    ASSERT_EQ(host.shown().size(), 1u);
    EXPECT_EQ(host.shown()[0].text, QStringLiteral("Le fichier %1 n'existe pas.").arg(missing));
}
