// The instrumentation bar: its eight items and how it looks in the window.
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTest>

#include "FlushedFrame.h"
#include "InstruWorkshop.h"
#include "ihminstru/IhmBarInstru.h"

namespace {

struct ExpectedItem {
    std::uint32_t command;
    const char* picture;
    const char* caption;
    const char* tooltip;
};

// Written out apart from the bar's own table, so a changed number, picture, text or order there
// shows up as a failure. Texts are compared exactly, down to the apostrophes, which differ between
// rows.
const ExpectedItem kExpected[] = {
    {42013, "InstrAcqRecord", "Enregistrement", "Enregistrement"},
    {42014, "InstrAcqPause", "Pause enregistrement", "Pause enregistrement"},
    {42015, "InstrAcqStop", "Arrêt enregistrement", "Arrêt enregistrement"},
    {42016, "InstrAcqSetup", "Paramétrage de l’enregistrement", "Paramétrage enregistrement"},
    {42012, "InstrPlayPlay", "Exécution d'un scénario", "Lance un scénario"},
    {42018, "InstrPlayPause", "Pause de l’exécution de scénario", "Pause scénario"},
    {42019, "InstrPlayStop", "Arrêt de l’exécution de scénario", "Arrêt scénario"},
    {42020, "InstrPlaySetup", "Paramétrage de l’exécution de scénario", "Paramétrage scénario"},
};

// Null in two cases: the frame has no such bar, or the bar's widget is not yet a CIhmBarInstru.
// The test of the hidden bar relies on the second.
CIhmBarInstru* InstruBar(CIhmMainFrame& frame)
{
    k52::ui::ControlBar* bar = frame.Bar(BarKind::Instrumentation);
    return bar ? dynamic_cast<CIhmBarInstru*>(bar->widget()) : nullptr;
}

// The folder is a macro that expands to a string literal, joined to the file name at compile time.
QString ReferencePath()
{
    return QStringLiteral(K52_INSTRU_TEST_DATA "/instrumentation_bar.png");
}

}  // namespace

TEST_F(InstruWorkshop, ItemDefinitionsGiveTheEightRecordsInOrder)
{
    CIhmBarInstru bar;
    ToolBarItemMap items;
    items[12] = std::make_unique<CIhmToolBarItem>();  // a left-over is cleared
    ASSERT_TRUE(bar.GetItemDefinitions(items));
    // Eight entries, with keys 0 to 7 each found below, leave no room for the key 12 put in before
    // the call.
    ASSERT_EQ(items.size(), 8u);
    unsigned index = 0;
    for (const ExpectedItem& expected : kExpected) {
        SCOPED_TRACE(expected.command);
        ASSERT_EQ(items.count(index), 1u);
        const CIhmToolBarItem& item = *items.at(index++);
        EXPECT_EQ(item.window, nullptr);
        EXPECT_EQ(item.resource, 0u);
        // Compares the end of the path alone, since its beginning depends on where the program is
        // installed.
        EXPECT_TRUE(item.file.endsWith(QStringLiteral("K7Images/Toolbars/%1.bmp").arg(QLatin1String(expected.picture))))
            << item.file.toStdString();
        EXPECT_TRUE(QFileInfo::exists(item.file)) << "the picture is installed";
        EXPECT_EQ(item.command, expected.command);
        EXPECT_EQ(item.reserved, 0u);
        EXPECT_EQ(item.height, 33);
        EXPECT_EQ(item.width, 33);
        EXPECT_EQ(item.extraResource, 0u);
        EXPECT_EQ(item.shown, 1);
        EXPECT_EQ(item.caption, QString::fromUtf8(expected.caption));
        EXPECT_EQ(item.tooltip, QString::fromUtf8(expected.tooltip));
        EXPECT_EQ(item.button, nullptr);
        EXPECT_EQ(item.besidePrevious, 0);
        EXPECT_EQ(item.sharesRow, 0);
    }
}

// The rule by which SetCommandText splits a command's text into caption and tooltip. The same item
// is used twice, so the second call also has to replace what the first one left.
TEST(InstruBarTexts, APromptWithoutLineBreakIsTheSecondTextAlone)
{
    CIhmToolBarItem item;
    item.SetCommandText(QStringLiteral("Enregistrement"));
    EXPECT_EQ(item.caption, QString());
    EXPECT_EQ(item.tooltip, QStringLiteral("Enregistrement"));
    item.SetCommandText(QStringLiteral("a\nb\nc"));
    EXPECT_EQ(item.caption, QStringLiteral("a"));
    EXPECT_EQ(item.tooltip, QStringLiteral("b\nc")) << "cut at the first line break only";
}

TEST_F(InstruWorkshop, TheBarShowsEightBlackFramedButtonsInOneColumn)
{
    ASSERT_TRUE(CreateAutomationWindow());
    Frame().show();
    CIhmBarInstru* bar = InstruBar(Frame());
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(Frame().Bar(BarKind::Instrumentation)->isVisibleTo(&Frame()));
    ASSERT_EQ(bar->GetItemCount(), 8u);
    for (unsigned i = 0; i < 8; ++i) {
        const CIhmToolBarItem* item = bar->Item(i);
        ASSERT_NE(item->window, nullptr) << i;
        EXPECT_EQ(item->window->size(), QSize(33, 33)) << i;
        // An equal x for all and a y that grows from item to item are together what makes a single
        // column.
        EXPECT_EQ(item->window->x(), bar->Item(0)->window->x()) << i;
        if (i > 0) {
            EXPECT_GT(item->window->y(), bar->Item(i - 1)->window->y()) << i;
        }
    }
    // The window has to be on screen and its pending events handled before the picture is taken,
    // or the buttons might not be painted yet.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(bar->window()));
    QCoreApplication::processEvents();
    // The reference is converted to the same format below, so the comparison is about pixels and
    // not about how each image is stored.
    const QImage picture = FlushedFrame(*bar).convertToFormat(QImage::Format_RGB32);
    // Black around the buttons: the corners and the gap below the last one.
    const QRect last = bar->Item(7)->window->geometry();
    EXPECT_EQ(QColor(picture.pixel(0, 0)), QColor(Qt::black));
    EXPECT_EQ(QColor(picture.pixel(picture.width() - 1, 0)), QColor(Qt::black));
    // The gap exists only if the bar is taller than its buttons; otherwise this pixel would lie
    // outside the picture.
    if (last.bottom() + 1 < picture.height()) {
        EXPECT_EQ(QColor(picture.pixel(last.center().x(), last.bottom() + 1)), QColor(Qt::black));
    }

    const QImage reference(ReferencePath());
    // A missing reference, or the variable being set, saves the drawn picture and fails on
    // purpose: a new picture has to be looked at before it can serve as reference.
    if (reference.isNull() || qEnvironmentVariableIsSet("K52_WRITE_REFERENCE")) {
        picture.save(QDir::temp().filePath(QStringLiteral("i60-instrumentation_bar.png")));
        FAIL() << "no reviewed reference; the picture drawn is in the temporary folder";
    }
    // An exact match with no tolerance: one differing pixel fails the test.
    EXPECT_EQ(picture, reference.convertToFormat(QImage::Format_RGB32));
}

TEST_F(InstruWorkshop, TheBarIsHiddenOutsideAutomationMode)
{
    ASSERT_TRUE(CreateAutomationWindow(false));
    ASSERT_NE(Frame().Bar(BarKind::Instrumentation), nullptr);
    // The bar itself exists, as checked above, so the null here means that its widget has not been
    // made.
    EXPECT_EQ(InstruBar(Frame()), nullptr) << "its buttons are made when it first shows";
    EXPECT_FALSE(Frame().Bar(BarKind::Instrumentation)->isVisibleTo(&Frame()));
    // Nor does the View command show it.
    Run(42017);
    EXPECT_FALSE(Frame().Bar(BarKind::Instrumentation)->isVisibleTo(&Frame()));
}
