// The macro configuration dialog on macros of a project in the workshop's
// window, driven offscreen as a user would: the checks of OK, the name and
// identifier edits, the picture choice, the pin grids, the Cancel that is
// not allowed, and the dialog that macro creation runs. Also the macro
// password asked again, in the window, when a protected project is opened.
#include "FlushedFrame.h"
#include "ConfigMacroAnswers.h"
#include "MacroWorkshop.h"

#include "controls/IhmCtrlBitmap.h"
#include "controls/IhmCtrlGrid.h"
#include "dialogs/IhmDlgPasswordMacro.h"
#include "doc/DocProgramConfig.h"
#include "fct/FctLien.h"
#include "instru/InstruSession.h"
#include "project/AppFileCommands.h"
#include "project/WorkshopConfigMacro.h"
#include "views/IhmEditFrame.h"
#include "platform/ui/ModalRun.h"
#include "shell/ProgramFolders.h"
#include "app/BaseRessources.h"
#include "app/PlatformServices.h"
#include "platform/ProgramFolder.h"

#include <QHeaderView>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QTemporaryDir>
#include <QTextCursor>

#include <functional>
#include <memory>

namespace {

using Dialog = CIhmDlgConfigMacro;

struct ConfigMacroTest : MacroWorkshop {
    // The macro library lies in a data folder of the test's own.
    ConfigMacroTest() { SetUserDataFolderOverride(data.path() + u'/'); }
    ~ConfigMacroTest() override { SetUserDataFolderOverride({}); }
    // Macro 1 over two linked blocks fed from outside and feeding outside:
    // one input and one output. Made without the dialog.
    CFctMacroDef* MakeMacro(int y = 200)
    {
        CGfxObjet* a = Place(kNot, 300, y);
        CGfxObjet* b = Place(kNot, 400, y);
        Link(a, b);
        Link(Place(kNot, 150, y), a);
        Link(b, Place(kNot, 600, y));
        Select({a, b});
        if (!CreateMacroFromSelection(*view, true, 0))
            return nullptr;
        return Definition(LastMacroNumber());
    }
    std::uint16_t LastMacroNumber()
    {
        std::uint16_t last = 0;
        for (CFctMacroDef* definition : static_cast<CFctGraphe&>(Program()).MacroDefs())
            last = std::max<std::uint16_t>(last, definition->GetKey() & 0xFF);
        return last;
    }
    // Runs the dialog on the definition; `user` acts in it as it is shown.
    int RunDialog(CFctMacroDef& definition, const std::function<void(Dialog&)>& user,
                  const std::function<void(Dialog&)>& prepare = {})
    {
        Dialog dialog(project, &Frame());
        dialog.SetMacroDef(definition);
        if (prepare)
            prepare(dialog);
        k52::ui::ModalHookScope hook([&](QDialog& shown) {
            auto& config = static_cast<Dialog&>(shown);
            config.show();
            user(config);
            const int result = config.result();
            config.hide();
            return result;
        });
        return dialog.DoModal();
    }
    static QPlainTextEdit& Identifier(Dialog& dialog) { return *dialog.Item<QPlainTextEdit>(Dialog::kIdentifier); }
    static QLineEdit& Name(Dialog& dialog) { return *dialog.Item<QLineEdit>(Dialog::kName); }
    static void Click(Dialog& dialog, int id)
    {
        QTest::mouseClick(dialog.Item<QAbstractButton>(id), Qt::LeftButton);
    }
    // The identifier replaced as a paste would.
    static void PasteIdentifier(Dialog& dialog, const QString& text)
    {
        QPlainTextEdit& edit = Identifier(dialog);
        edit.selectAll();
        edit.insertPlainText(text);
    }
    // A bitmap file of 60 x 40 pixels.
    QString PictureFile()
    {
        const QString path = pictures.filePath(QStringLiteral("pump.bmp"));
        QImage image(60, 40, QImage::Format_RGB32);
        image.fill(qRgb(10, 120, 200));
        EXPECT_TRUE(image.save(path, "BMP"));
        return path;
    }
    QTemporaryDir pictures;
    QTemporaryDir data;
};

// Every refusal of OK shows its text, keeps the dialog open and gives the
// identifier the focus with all of it selected; a duplicate passes when the
// macro goes into the library.
TEST_F(ConfigMacroTest, OkRefusesBadIdentifiersAndSelectsThem)
{
    ASSERT_TRUE(libraries);
    CFctMacroDef* other = MakeMacro(200);
    CFctMacroDef* definition = MakeMacro(400);
    ASSERT_TRUE(other && definition && other != definition);
    other->SetIdentifier(QStringLiteral("POMPE"));
    struct Case {
        QString text;
        bool skipUniqueness;
        std::uint32_t refusal;  // 0: accepted
    };
    std::vector<Case> cases = {
        {QString(), false, kTextIdentifierRequired},
        {QStringLiteral("   "), false, kTextIdentifierRequired},
        {QStringLiteral("ABCDEFGHIJK"), false, kTextIdentifierTooLong},  // eleven characters
        {QStringLiteral("AB\tC"), false, kTextIdentifierCharacters},     // no path holds a tab
        {QStringLiteral("POMPE"), false, kTextIdentifierUsed},
        {QStringLiteral("POMPE"), true, 0},
        {QStringLiteral("CUVE"), false, 0},
    };
    for (const QChar forbidden : QStringLiteral("\\/:*?\"<>|.&"))
        cases.push_back({QStringLiteral("AB") + forbidden, false, kTextIdentifierCharacters});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString() + (c.skipUniqueness ? " (library)" : ""));
        definition->SetIdentifier(QStringLiteral("M02"));
        const std::size_t boxes = host.shown().size();
        bool open = false;
        bool focused = false;
        bool selected = false;
        const int result = RunDialog(
            *definition,
            [&](Dialog& dialog) {
                PasteIdentifier(dialog, c.text);
                Click(dialog, Dialog::kOk);
                open = dialog.isVisible();
                QPlainTextEdit& edit = Identifier(dialog);
                focused = dialog.focusWidget() == &edit;
                const QTextCursor cursor = edit.textCursor();
                selected = cursor.selectionStart() == 0 &&
                           cursor.selectionEnd() == edit.document()->characterCount() - 1;
                if (open)
                    dialog.EndDialog(k52::ui::kIdCancel);
            },
            [&](Dialog& dialog) { dialog.SetSkipUniqueness(c.skipUniqueness); });
        if (c.refusal == 0) {
            EXPECT_EQ(result, k52::ui::kIdOk);
            EXPECT_EQ(host.shown().size(), boxes);
            EXPECT_EQ(definition->GetIdentifier(), c.text);
            continue;
        }
        EXPECT_TRUE(open) << "the dialog stays";
        ASSERT_EQ(host.shown().size(), boxes + 1);
        EXPECT_EQ(host.shown().back().text, LoadResString(c.refusal));
        EXPECT_TRUE(focused) << "the identifier has the focus";
        EXPECT_TRUE(selected) << "all of it selected";
        EXPECT_EQ(definition->GetIdentifier(), QStringLiteral("M02")) << "unchanged";
    }
}

// The name edit cuts 30 characters, typed or pasted, to their first 25,
// the caret after them; OK gives the definition those 25.
TEST_F(ConfigMacroTest, ANameOfThirtyCharactersKeepsTwentyFive)
{
    ASSERT_TRUE(libraries);
    CFctMacroDef* definition = MakeMacro();
    ASSERT_NE(definition, nullptr);
    const QString thirty = QStringLiteral("Pompe de relevage principale");
    const QString typed = thirty + QStringLiteral("XY");
    ASSERT_EQ(typed.size(), 30);
    for (const bool paste : {false, true}) {
        SCOPED_TRACE(paste ? "pasted" : "typed");
        QString shown;
        int caret = -1;
        const int result = RunDialog(*definition, [&](Dialog& dialog) {
            QTest::keyClicks(&Identifier(dialog), QStringLiteral("P1"));
            QLineEdit& name = Name(dialog);
            name.clear();
            if (paste)
                name.insert(typed);
            else
                QTest::keyClicks(&name, typed);
            shown = name.text();
            caret = name.cursorPosition();
            Click(dialog, Dialog::kOk);
        });
        EXPECT_EQ(shown, typed.left(25));
        EXPECT_EQ(caret, 25);
        EXPECT_EQ(result, k52::ui::kIdOk);
        EXPECT_EQ(definition->GetMacroName(), typed.left(25));
    }
}

// Typing a sixth character puts the identifier on two lines, the caret at
// the end; the definition keeps it without the break.
TEST_F(ConfigMacroTest, ASixthIdentifierCharacterGivesTwoLines)
{
    ASSERT_TRUE(libraries);
    CFctMacroDef* definition = MakeMacro();
    ASSERT_NE(definition, nullptr);
    QStringList steps;
    int caret = -1;
    const int result = RunDialog(*definition, [&](Dialog& dialog) {
        QPlainTextEdit& edit = Identifier(dialog);
        edit.clear();
        for (const QChar c : QStringLiteral("ABCDEF")) {
            QTest::keyClicks(&edit, QString(c));
            steps << edit.toPlainText();
        }
        caret = edit.textCursor().position();
        Click(dialog, Dialog::kOk);
    });
    EXPECT_EQ(steps.mid(4), (QStringList{QStringLiteral("ABCDE"), QStringLiteral("ABCDE\nF")}));
    EXPECT_EQ(caret, 7);
    EXPECT_EQ(result, k52::ui::kIdOk);
    EXPECT_EQ(definition->GetIdentifier(), QStringLiteral("ABCDEF"));
    EXPECT_EQ(definition->GetIdentifierLines(), QStringLiteral("ABCDE\r\nF"));
}

// Enter in the identifier presses OK, as in any field of a dialog: it
// never breaks the line itself.
TEST_F(ConfigMacroTest, EnterInTheIdentifierPressesOk)
{
    ASSERT_TRUE(libraries);
    CFctMacroDef* definition = MakeMacro();
    ASSERT_NE(definition, nullptr);
    const int result = RunDialog(*definition, [&](Dialog& dialog) {
        QPlainTextEdit& edit = Identifier(dialog);
        edit.clear();
        QTest::keyClicks(&edit, QStringLiteral("ABCDEF"));
        QTest::keyClick(&edit, Qt::Key_Return);
    });
    EXPECT_EQ(result, k52::ui::kIdOk);
    EXPECT_EQ(definition->GetIdentifier(), QStringLiteral("ABCDEF"));
}

// The split as a table: the caret follows the break; a key that took the
// break away takes its neighbour too.
TEST(ConfigMacroIdentifier, ResplitKeepsTheCaretAndTheBreak)
{
    using Key = MacroIdentifierKey;
    struct Case {
        const char* what;
        QString text;
        int caret;
        Key key;
        MacroIdentifierEdit expected;
    };
    const Case cases[] = {
        {"five stay on one line", QStringLiteral("ABCDE"), 5, Key::kNone, {QStringLiteral("ABCDE"), 5}},
        {"a sixth breaks", QStringLiteral("ABCDEF"), 6, Key::kNone, {QStringLiteral("ABCDE\nF"), 7}},
        {"typed in the first line", QStringLiteral("ABXCDE\nF"), 3, Key::kNone, {QStringLiteral("ABXCD\nEF"), 3}},
        {"typed in the second line", QStringLiteral("ABCDE\nFGX"), 9, Key::kNone, {QStringLiteral("ABCDE\nFGX"), 9}},
        {"backspace over the break", QStringLiteral("ABCDEF"), 5, Key::kBackspace, {QStringLiteral("ABCDF"), 4}},
        {"delete over the break", QStringLiteral("ABCDEF"), 5, Key::kDelete, {QStringLiteral("ABCDE"), 5}},
        {"after a space", QStringLiteral("AB CDEF"), 7, Key::kNone, {QStringLiteral("AB \nCDEF"), 8}},
        {"a caret past the end", QStringLiteral("ABC"), 9, Key::kNone, {QStringLiteral("ABC"), 3}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResplitMacroIdentifier(c.text, c.caret, c.key), c.expected) << c.what;
}

// A custom picture chosen then the standard one: the custom bitmap goes and
// the preview hides; OK gives the macro blocks the standard picture. Chosen
// and kept, it is the macro's picture 255.
TEST_F(ConfigMacroTest, TheStandardPictureAfterACustomOneDeletesTheCustomBitmap)
{
    ASSERT_TRUE(libraries);
    CFctMacroDef* definition = MakeMacro();
    ASSERT_NE(definition, nullptr);
    const QString file = PictureFile();
    int choosers = 0;
    k52::ui::SetFileChooser([&](k52::ui::FileChoice& choice) {
        ++choosers;
        EXPECT_EQ(choice.defaultSuffix, QStringLiteral("bmp"));
        choice.fileName = file;
        return true;
    });
    CFctMacro* macro = static_cast<CFctGraphe&>(Program()).Macros().front();
    for (const bool keepCustom : {false, true}) {
        SCOPED_TRACE(keepCustom ? "custom kept" : "standard after custom");
        bool previewAfterCustom = false;
        bool bitmapAfterCustom = false;
        bool previewAfterStandard = true;
        const int result = RunDialog(*definition, [&](Dialog& dialog) {
            QTest::keyClicks(&Identifier(dialog), QStringLiteral("P"));
            Click(dialog, Dialog::kPictureCustom);
            previewAfterCustom = dialog.Preview().isVisible() && !dialog.Preview().GetShownPicture().IsNull();
            bitmapAfterCustom = !definition->GetCustomPictureBitmap().IsNull();
            if (!keepCustom) {
                Click(dialog, Dialog::kPictureStandard);
                previewAfterStandard = dialog.Preview().isVisible() || !dialog.Preview().GetShownPicture().IsNull();
            }
            Click(dialog, Dialog::kOk);
        });
        ASSERT_EQ(result, k52::ui::kIdOk);
        EXPECT_TRUE(previewAfterCustom);
        EXPECT_TRUE(bitmapAfterCustom);
        if (keepCustom) {
            EXPECT_NE(definition->GetPictureEntry(), nullptr);
            EXPECT_EQ(definition->GetCustomPictureBitmap().Width(), 43);
            EXPECT_EQ(definition->GetPictureIndex(), kPictureIndexCustom);
            EXPECT_EQ(macro->GetPictureIndex(), kPictureIndexCustom);
        } else {
            EXPECT_FALSE(previewAfterStandard) << "no preview";
            EXPECT_TRUE(definition->GetCustomPictureBitmap().IsNull());
            EXPECT_EQ(definition->GetPictureEntry(), nullptr);
            EXPECT_EQ(definition->GetPictureIndex(), 0);
            EXPECT_EQ(macro->GetPictureIndex(), 0);
        }
    }
    EXPECT_EQ(choosers, 2);
}

// A file that holds no picture says so and leaves the standard picture.
TEST_F(ConfigMacroTest, AFileWithoutAPictureSaysSoAndKeepsTheStandardPicture)
{
    CFctMacroDef* definition = MakeMacro();
    ASSERT_NE(definition, nullptr);
    const QString junk = pictures.filePath(QStringLiteral("junk.bmp"));
    QFile file(junk);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(500, '\x33'));
    file.close();
    k52::ui::SetFileChooser([&](k52::ui::FileChoice& choice) {
        choice.fileName = junk;
        return true;
    });
    const std::size_t boxes = host.shown().size();
    bool standardChecked = false;
    RunDialog(*definition, [&](Dialog& dialog) {
        Click(dialog, Dialog::kPictureCustom);
        standardChecked = dialog.Item<QRadioButton>(Dialog::kPictureStandard)->isChecked();
        dialog.EndDialog(k52::ui::kIdCancel);
    });
    ASSERT_EQ(host.shown().size(), boxes + 1);
    EXPECT_EQ(host.shown().back().text, FormatText(LoadResString(37095), {junk}));
    EXPECT_TRUE(standardChecked);
    EXPECT_EQ(definition->GetPictureEntry(), nullptr);
}

// The pin grids as they open: the hidden "#" column, the columns' share of
// the group's width, the inner block and pin beside the macro pin's name;
// a name typed into column 3 is the pin's after OK. Column 2 is not edited.
TEST_F(ConfigMacroTest, ColumnThreeNamesThePins)
{
    ASSERT_TRUE(libraries);
    CFctMacroDef* definition = MakeMacro();
    ASSERT_NE(definition, nullptr);
    CFctLienExterne* input = definition->FindPinDescription(kPinGroupInput, 0);
    CFctLienExterne* output = definition->FindPinDescription(kPinGroupOutput, 0);
    ASSERT_TRUE(input && output);
    output->m_label = QStringLiteral("Sortie");
    std::array<int, 4> widths{};
    std::array<int, 4> expected{};
    int headerHeight = 0;
    QStringList rows;
    bool blockEditable = true;
    const int result = RunDialog(*definition, [&](Dialog& dialog) {
        QTest::keyClicks(&Identifier(dialog), QStringLiteral("P"));
        CIhmCtrlGrid& grid = dialog.InputsGrid();
        for (int column = 0; column < 4; ++column)
            widths[static_cast<std::size_t>(column)] = grid.isColumnHidden(column) ? 0 : grid.columnWidth(column);
        expected = MacroConfigColumnWidths(grid.width(), grid.style()->pixelMetric(QStyle::PM_ScrollBarExtent));
        headerHeight = grid.horizontalHeader()->height();
        for (CIhmCtrlGrid* table : {&dialog.InputsGrid(), &dialog.OutputsGrid()})
            for (int row = 0; row < table->rowCount(); ++row)
                rows << table->CellText(row, 1) + u'|' + table->CellText(row, 2) + u'|' + table->CellText(row, 3);
        blockEditable = grid.item(0, 2)->flags() & Qt::ItemIsEditable;
        // The name typed in place.
        const QRect cell = grid.visualItemRect(grid.item(0, Dialog::kNameColumn));
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
        auto* editor = grid.viewport()->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr) << "the cell is edited in place";
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("Marche"));
        QTest::keyClick(editor, Qt::Key_Return);
        // The outputs' name is still in its editor when OK is pressed.
        CIhmCtrlGrid& outputs = dialog.OutputsGrid();
        outputs.setCurrentCell(0, Dialog::kNameColumn);
        outputs.editItem(outputs.item(0, Dialog::kNameColumn));
        if (auto* open = outputs.viewport()->findChild<QLineEdit*>()) {
            open->selectAll();
            QTest::keyClicks(open, QStringLiteral("Pompe"));
        }
        Click(dialog, Dialog::kOk);
    });
    EXPECT_EQ(widths[0], 0);
    EXPECT_EQ(widths[1], expected[1]);
    EXPECT_EQ(widths[2], expected[2]);
    EXPECT_EQ(widths[3], expected[3]);
    EXPECT_EQ(headerHeight, 18);
    // Each inner block by its own number, without the macro's high byte.
    const int first = definition->FindPinBlock(*input)->GetNumber() & 0xFF;
    const int second = definition->FindPinBlock(*output)->GetNumber() & 0xFF;
    ASSERT_GT(definition->FindPinBlock(*input)->GetNumber(), 0xFF);
    // The gates show no labels on their pins.
    EXPECT_EQ(rows, (QStringList{QString::asprintf("1|B%02d |", first), QString::asprintf("1|B%02d |Sortie", second)}));
    EXPECT_FALSE(blockEditable);
    ASSERT_EQ(result, k52::ui::kIdOk);
    EXPECT_EQ(input->m_label, QStringLiteral("Marche"));
    EXPECT_EQ(output->m_label, QStringLiteral("Pompe"));
    EXPECT_EQ(definition->GetInputLabel(0), QStringLiteral("Marche"));
}

// The texts of the English workshop, from its language module in the
// program folder, for the scope's life.
class EnglishTexts {
public:
    EnglishTexts()
    {
        QString error;
        m_module = PlatformLangModuleLoader()(
            QString::fromStdString((k52::platform::ProgramFolder() / "Lang_1.so").string()), error);
        m_ressources.SetLanguage(1);
        m_ressources.SetModule(m_module ? m_module->Entry() : nullptr);
        SetBaseRessources(&m_ressources);
    }
    ~EnglishTexts() { SetBaseRessources(m_previous); }
    bool Loaded() const { return m_module && m_module->Entry(); }

private:
    CBaseRessources* m_previous = GetBaseRessources();
    CBaseRessources m_ressources{QString::fromStdString(k52::platform::ProgramFolder().string()) + u'/', {}};
    std::unique_ptr<ILangModule> m_module;
};

// The columns of a picture that hold dark ink, as the first and the last
// (-1, -1 without any).
std::pair<int, int> InkColumns(const QImage& picture)
{
    std::pair<int, int> ink{-1, -1};
    for (int x = 0; x < picture.width(); ++x)
        for (int y = 0; y < picture.height(); ++y)
            if (qGray(picture.pixel(x, y)) < 96) {
                if (ink.first < 0)
                    ink.first = x;
                ink.second = x;
                break;
            }
    return ink;
}

// In the English workshop each header of the pin grids shows its whole text
// inside its column, "Block and name" too, which is wider than the column
// the French text fits in; the columns still fill the grid, without a
// scroll bar across it.
TEST_F(ConfigMacroTest, TheEnglishHeadersOfThePinGridsShowWhole)
{
    ASSERT_TRUE(libraries);
    CFctMacroDef* definition = MakeMacro();
    ASSERT_NE(definition, nullptr);
    EnglishTexts english;
    ASSERT_TRUE(english.Loaded());
    bool looked = false;
    RunDialog(*definition, [&](Dialog& dialog) {
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        QCoreApplication::processEvents();
        for (CIhmCtrlGrid* grid : {&dialog.InputsGrid(), &dialog.OutputsGrid()}) {
            QHeaderView& header = *grid->horizontalHeader();
            int filled = 0;
            for (int column = 1; column < 4; ++column) {
                const QString text = grid->horizontalHeaderItem(column)->text();
                SCOPED_TRACE(text.toStdString());
                const QRect section(header.sectionViewportPosition(column), 0, header.sectionSize(column),
                                    header.height());
                const QImage shown = FlushedFrame(*header.viewport(), section);
                ASSERT_EQ(shown.size(), section.size());
                const auto [first, last] = InkColumns(shown);
                EXPECT_GT(first, 0) << "cut on the left";
                EXPECT_LT(last, section.width() - 2) << "cut on the right";
                // The ink of the whole text, within the side bearings of its
                // first and last letters.
                EXPECT_GE(last - first + 1, header.fontMetrics().horizontalAdvance(text) - 3) << "not all of it";
                filled += header.sectionSize(column);
            }
            const std::array<int, 4> part =
                MacroConfigColumnWidths(grid->width(), grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
            EXPECT_EQ(filled, part[1] + part[2] + part[3]);
            EXPECT_FALSE(grid->horizontalScrollBar()->isVisible());
        }
        EXPECT_EQ(dialog.InputsGrid().horizontalHeaderItem(2)->text(), QStringLiteral("Block and name"));
        looked = true;
        dialog.EndDialog(k52::ui::kIdCancel);
    });
    EXPECT_TRUE(looked);
}

// Without the right to cancel: Cancel is disabled, and Escape and the close
// box leave the dialog open. With it, Escape cancels.
TEST_F(ConfigMacroTest, WithoutAllowCancelOnlyOkEndsTheDialog)
{
    ASSERT_TRUE(libraries);
    CFctMacroDef* definition = MakeMacro();
    ASSERT_NE(definition, nullptr);
    for (const bool allow : {false, true}) {
        SCOPED_TRACE(allow ? "cancel allowed" : "cancel not allowed");
        bool cancelEnabled = !allow;
        bool openAfterEscape = allow;
        bool openAfterClose = allow;
        const int result = RunDialog(
            *definition,
            [&](Dialog& dialog) {
                QTest::keyClicks(&Identifier(dialog), QStringLiteral("P"));
                cancelEnabled = dialog.GetDlgItem(Dialog::kCancel)->isEnabled();
                QTest::keyClick(&dialog, Qt::Key_Escape);
                openAfterEscape = dialog.isVisible();
                if (!openAfterEscape)
                    return;
                dialog.close();
                openAfterClose = dialog.isVisible();
                Click(dialog, Dialog::kCancel);
                if (dialog.isVisible())
                    Click(dialog, Dialog::kOk);
            },
            [&](Dialog& dialog) { dialog.SetAllowCancel(allow); });
        EXPECT_EQ(cancelEnabled, allow);
        EXPECT_EQ(openAfterEscape, !allow);
        if (!allow) {
            EXPECT_TRUE(openAfterClose);
            EXPECT_EQ(result, k52::ui::kIdOk) << "only OK ended it";
        } else {
            EXPECT_EQ(result, k52::ui::kIdCancel);
        }
    }
}

// Macro creation from the selection in the window runs the dialog, whose
// name and identifier, typed, land in the new definition.
TEST_F(ConfigMacroTest, MacroCreationRunsTheDialogAndKeepsWhatWasTyped)
{
    ASSERT_TRUE(libraries);
    ASSERT_NE(view, nullptr);
    Frame().resize(800, 600);
    Frame().show();
    CGfxObjet* a = Place(kNot, 300, 200);
    CGfxObjet* b = Place(kNot, 400, 200);
    ASSERT_TRUE(Link(a, b) && Link(Place(kNot, 150, 200), a));
    Select({a, b});
    Frame().MdiArea()->setActiveSubWindow(project->FindEditFrame());
    QStringList shown;
    k52::ui::ModalHookScope hook([&](QDialog& dialog) {
        auto* config = dynamic_cast<Dialog*>(&dialog);
        if (!config)
            return int(k52::ui::kIdCancel);
        shown << config->windowTitle() << QString::number(config->InputsGrid().rowCount());
        QTest::keyClicks(&Identifier(*config), QStringLiteral("POMPE"));
        QTest::keyClicks(&Name(*config), QStringLiteral("Pompe de puits"));
        QTest::mouseClick(config->Item<QPushButton>(Dialog::kOk), Qt::LeftButton);
        return config->result();
    });
    ASSERT_TRUE(Run(42000));
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Configuration de la MACRO"), QStringLiteral("1")}));
    CFctMacroDef* definition = Definition(1);
    ASSERT_NE(definition, nullptr);
    EXPECT_EQ(definition->GetMacroName(), QStringLiteral("Pompe de puits"));
    EXPECT_EQ(definition->GetIdentifier(), QStringLiteral("POMPE"));
}

// The macro view's properties run the dialog over the window; a library
// macro's silent reconfiguration only checks, showing nothing, and lets an
// identifier of the program pass.
TEST_F(ConfigMacroTest, ThePropertiesAndTheSilentReconfigurationGoThroughTheDialog)
{
    ASSERT_TRUE(libraries);
    CFctMacroDef* other = MakeMacro(200);
    CFctMacroDef* definition = MakeMacro(400);
    ASSERT_TRUE(other && definition);
    other->SetIdentifier(QStringLiteral("POMPE"));
    definition->SetIdentifier(QStringLiteral("POMPE"));
    int shown = 0;
    k52::ui::ModalHookScope hook([&](QDialog& dialog) {
        ++shown;
        auto* config = dynamic_cast<Dialog*>(&dialog);
        if (!config)
            return int(k52::ui::kIdCancel);
        PasteIdentifier(*config, QStringLiteral("CUVE"));
        QTest::keyClicks(&Name(*config), QStringLiteral("Cuve"));
        QTest::mouseClick(config->Item<QPushButton>(Dialog::kOk), Qt::LeftButton);
        return config->result();
    });
    EXPECT_TRUE(RunConfigMacroDialog(project, *definition, true, true));
    EXPECT_EQ(shown, 0) << "nothing shown";
    EXPECT_EQ(definition->GetIdentifier(), QStringLiteral("POMPE"));

    const MacroPropertiesEntry& properties = GetMacroPropertiesEntry();
    ASSERT_TRUE(properties) << "installed with the window";
    EXPECT_TRUE(properties(*definition));
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(definition->GetIdentifier(), QStringLiteral("CUVE"));
    EXPECT_EQ(definition->GetMacroName(), QStringLiteral("Cuve"));
}

// The dialog ended by Cancel in the window undoes the creation.
TEST_F(ConfigMacroTest, ACancelledCreationLeavesNoMacro)
{
    ASSERT_TRUE(libraries);
    CGfxObjet* a = Place(kNot, 300, 200);
    Select({a});
    Frame().MdiArea()->setActiveSubWindow(project->FindEditFrame());
    const int blocks = Program().GetCount();
    k52::ui::ModalHookScope hook([](QDialog& dialog) {
        if (auto* config = dynamic_cast<Dialog*>(&dialog))
            QTest::mouseClick(config->Item<QPushButton>(Dialog::kCancel), Qt::LeftButton);
        return dialog.result() == 0 ? int(k52::ui::kIdCancel) : dialog.result();
    });
    Run(42000);
    EXPECT_EQ(Definition(1), nullptr);
    EXPECT_EQ(Program().GetCount(), blocks);
}

// Ctrl+M on a saved program, then Cancel in the dialog: nothing is left to
// undo, and the program is not marked modified either.
TEST_F(ConfigMacroTest, CtrlMThenCancelLeavesASavedProgramUnmodified)
{
    ASSERT_TRUE(libraries);
    ASSERT_NE(view, nullptr);
    Frame().resize(800, 600);
    Frame().show();
    CGfxObjet* a = Place(kNot, 300, 200);
    CGfxObjet* b = Place(kNot, 400, 200);
    ASSERT_TRUE(Link(a, b) && Link(Place(kNot, 150, 200), a));
    QTemporaryDir folder;
    ASSERT_TRUE(SaveAs(folder.filePath(QStringLiteral("Saved.pk7"))));
    CIhmEditFrame* edit = project->FindEditFrame();
    ASSERT_NE(edit, nullptr);
    ASSERT_FALSE(project->IsModified());
    ASSERT_FALSE(edit->windowTitle().endsWith(u'*')) << edit->windowTitle().toStdString();
    const int blocks = Program().GetCount();

    Select({a, b});
    // The key is a shortcut of the window: it reaches its command only while
    // the window is active, and the window system reports that after the fact.
    Frame().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Frame()));
    Frame().MdiArea()->setActiveSubWindow(edit);
    view->setFocus();
    int shown = 0;
    k52::ui::ModalHookScope hook([&](QDialog& dialog) {
        auto* config = dynamic_cast<Dialog*>(&dialog);
        if (!config)
            return int(k52::ui::kIdCancel);
        ++shown;
        config->show();
        QTest::mouseClick(config->Item<QPushButton>(Dialog::kCancel), Qt::LeftButton);
        return config->result() == 0 ? int(k52::ui::kIdCancel) : config->result();
    });
    QTest::keyClick(view, Qt::Key_M, Qt::ControlModifier);
    QCoreApplication::processEvents();

    EXPECT_EQ(shown, 1) << "the MACRO configuration dialog";
    EXPECT_EQ(Definition(1), nullptr);
    EXPECT_EQ(Program().GetCount(), blocks);
    EXPECT_FALSE(State(57643).enabled) << "Undo";
    EXPECT_FALSE(project->IsModified());
    EXPECT_FALSE(edit->windowTitle().endsWith(u'*')) << edit->windowTitle().toStdString();
}

// A protected project opened in the window: a wrong entry, then the right
// one. The second dialog shows the first entry for correction; neither
// value is in a box, the log or the trace.
TEST_F(ConfigMacroTest, APasswordRetryShowsTheWrongEntryAndNothingShowsTheValues)
{
    ASSERT_TRUE(libraries);
    constexpr std::uint32_t kPassword = 7391;
    const QString wrong = QStringLiteral("2846");
    ASSERT_NE(MakeMacro(), nullptr);
    project->SetMacroPassword(ScrambleProgramPassword(kPassword));
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Protected.pk7"));
    ASSERT_TRUE(SaveAs(path));

    CInstruSession trace;
    CInstruSession::Install(&trace);
    const QString tracePath = folder.filePath(QStringLiteral("open.Log"));
    ASSERT_EQ(trace.StartRecording(tracePath), 0);
    static QStringList logged;
    logged.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& message) { logged << message; });
    QStringList shownEntries;
    const std::size_t boxes = host.shown().size();
    {
        k52::ui::ModalHookScope hook([&](QDialog& dialog) {
            auto* password = dynamic_cast<CIhmDlgPasswordMacro*>(&dialog);
            if (!password)
                return int(k52::ui::kIdCancel);
            auto* edit = password->Item<QLineEdit>(CIhmDlgPasswordMacro::kEdit);
            shownEntries << edit->text();
            edit->selectAll();
            QTest::keyClicks(edit, shownEntries.size() == 1 ? wrong : QString::number(kPassword));
            QTest::mouseClick(password->Item<QPushButton>(k52::ui::kIdOk), Qt::LeftButton);
            return password->result();
        });
        ASSERT_TRUE(Run(CAppFileCommands::kCmdFileOpen));
    }
    qInstallMessageHandler(previous);
    trace.StopRecording();
    CInstruSession::Install(nullptr);

    EXPECT_EQ(shownEntries, (QStringList{QString(), wrong}));
    CIhmFrameProjetDoc* opened = Only();
    ASSERT_NE(opened, nullptr);
    EXPECT_FALSE(opened->AreMacrosLocked());
    ASSERT_EQ(host.shown().size(), boxes + 1) << "the wrong entry's box";
    EXPECT_EQ(host.shown().back().text, LoadResString(37664));
    QFile traced(tracePath);
    const QString traceText = traced.open(QIODevice::ReadOnly) ? QString::fromLatin1(traced.readAll()) : QString();
    for (const QString& value : {wrong, QString::number(kPassword)}) {
        for (std::size_t i = boxes; i < host.shown().size(); ++i)
            EXPECT_FALSE(host.shown()[i].text.contains(value)) << value.toStdString();
        for (const QString& line : logged)
            EXPECT_FALSE(line.contains(value)) << line.toStdString();
        EXPECT_FALSE(traceText.contains(value)) << value.toStdString();
    }
}

}  // namespace
