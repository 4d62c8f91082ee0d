// The time switch's pages: cams written into the block's cells and read
// back, their numbers, the summary list, and the date page's form.
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>

#include <functional>
#include <map>
#include <utility>

#include "PageTestSupport.h"
#include "ScreenMessageBoxes.h"
#include "base/BaseUserInteraction.h"
#include "controls/IhmCtrlList.h"
#include "fct/blocks/FctFbdTimeSw.h"
#include "param/IhmDlgParam.h"
#include "param/IhmParamPropSheet.h"
#include "param/IhmParamFbdTimeSwitch.h"

using Summary = CIhmParamFbdTimeSwitch;
using DatePage = CIhmParamFbdTimeSwJour;

namespace time_switch_pages_test {

constexpr std::uint16_t kTimeSwitchType = 29;

TestModel TimeSwitchModel()
{
    return TestModel("TIMESW", kTimeSwitchType).Output("O1R_S").Param("P1_LOCKIHM").Param("P2").Param("P3");
}

std::vector<int> Cells(const CFctBase& block)
{
    std::vector<int> cells;
    for (int i = 1; i < block.GetInstanceParamCount(); ++i)
        cells.push_back(block.GetParamValue(i));
    return cells;
}

// A left click delivered to the widget itself, as the application does
// (the dialog is never laid out on a screen here).
void Press(QWidget& widget)
{
    const QPointF at(2, 2);
    QMouseEvent press(QEvent::MouseButtonPress, at, widget.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, widget.mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(&widget, &release);
}

class TimeSwitchPagesTest : public DialogPageTest {
protected:
    std::unique_ptr<CFctBase> MakeTimeSwitch() { return MakeBlock(kTimeSwitchType, TimeSwitchModel()); }
    // A windowless summary page loaded from the block.
    std::unique_ptr<Summary> Load(CFctBase& block)
    {
        auto page = std::make_unique<Summary>();
        page->SetFonction(&block);
        page->LoadParams(*ParamsOf(block));
        return page;
    }
    static CIhmParamFbdTimeSwTaquet Dated(int number, int type, int year, int month, int day)
    {
        CIhmParamFbdTimeSwTaquet cam{};
        cam.channel = static_cast<std::uint8_t>(number);
        cam.kind = 0;
        cam.subtype = static_cast<std::uint8_t>(type);
        cam.year = static_cast<std::uint8_t>(year);
        cam.month = static_cast<std::uint8_t>(month);
        cam.day = static_cast<std::uint8_t>(day);
        cam.values[2] = 8;
        cam.values[3] = 30;
        cam.flag = 1;
        return cam;
    }
    static CIhmParamFbdTimeSwTaquet Weekly(int number, int weeks, int days, int hour, int minute)
    {
        CIhmParamFbdTimeSwTaquet cam{};
        cam.channel = static_cast<std::uint8_t>(number);
        cam.kind = 1;
        cam.subtype = 3;
        cam.values[0] = static_cast<std::uint8_t>(weeks);
        cam.values[1] = static_cast<std::uint8_t>(days);
        cam.values[2] = static_cast<std::uint8_t>(hour);
        cam.values[3] = static_cast<std::uint8_t>(minute);
        return cam;
    }
    // The block with these cams, written through a summary page.
    void Program(CFctBase& block, std::initializer_list<CIhmParamFbdTimeSwTaquet> cams)
    {
        auto page = Load(block);
        while (!page->Cams().empty())
            page->DeleteCamByNumber(page->Cams().front()->channel);
        for (const CIhmParamFbdTimeSwTaquet& cam : cams)
            *page->NewCam(cam.channel) = cam;
        auto params = ParamsOf(block);
        page->StoreParams(*params);
    }
    // The dialog on the screen, as the person sees it.
    static void Show(CIhmDlgParam& host)
    {
        host.show();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&host));
    }
    // A click on a tab of the dialog.
    static void ClickTab(CIhmDlgParam& host, int index)
    {
        QTabBar* tabs = host.Sheet().Tabs();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(index).center());
    }
    // A row of the summary list clicked, "Numéro" pressed, the text typed
    // over the number and Return.
    static void Renumber(Summary& page, int row, const QString& typed)
    {
        CIhmCtrlList& list = *page.List();
        const QRect at = list.visualItemRect(list.topLevelItem(row));
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, at.center());
        auto* button = page.Item<QPushButton>(Summary::kRenumberButton);
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr) << "no editor on the row";
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, typed);
        QTest::keyClick(editor, Qt::Key_Return);
        // The list takes the edit once the key is through: a queued call.
        QCoreApplication::processEvents();
    }
    static bool Same(const CIhmParamFbdTimeSwTaquet& a, const CIhmParamFbdTimeSwTaquet& b)
    {
        // Weeks and days belong to weekly cams, the date to dated ones.
        const bool weekly = a.kind == 1;
        return a.channel == b.channel && a.kind == b.kind && a.subtype == b.subtype && a.flag == b.flag &&
               a.values[2] == b.values[2] && a.values[3] == b.values[3] &&
               (weekly ? a.values[0] == b.values[0] && a.values[1] == b.values[1]
                       : a.year == b.year && a.month == b.month && a.day == b.day);
    }
};

}  // namespace
using namespace time_switch_pages_test;

TEST_F(TimeSwitchPagesTest, CamsAreWrittenIntoTheCellsAndReadBack)
{
    auto block = MakeTimeSwitch();
    const CIhmParamFbdTimeSwTaquet dated = Dated(3, 2, 26, 5, 17);
    const CIhmParamFbdTimeSwTaquet weekly = Weekly(12, 0x05, 0x15, 18, 5);
    Program(*block, {weekly, dated});
    EXPECT_EQ(Cells(*block), (std::vector<int>{1, 3 + 0x40, 26, 5, 17, 8, 30, 1, 0x80 + 12, 0x05, 0x15, 18, 5}));
    auto again = Load(*block);
    ASSERT_EQ(again->Cams().size(), 2u);
    EXPECT_TRUE(Same(*again->Cams()[0], dated));
    EXPECT_TRUE(Same(*again->Cams()[1], weekly));

    // A single date in 2000 is written with year 0, which reads as annual
    // with the clock's year; a monthly cam writes no month.
    Program(*block, {Dated(1, 2, 0, 7, 4), Dated(2, 1, 26, 9, 9)});
    EXPECT_EQ(Cells(*block), (std::vector<int>{2, 1 + 0x40, 0, 7, 4, 8, 30, 2 + 0x40, 0, 0, 9, 8, 30, 0}));
    again = Load(*block);
    ASSERT_EQ(again->Cams().size(), 2u);
    EXPECT_EQ(again->Cams()[0]->subtype, 0);
    EXPECT_EQ(again->Cams()[0]->year, 26);
    EXPECT_EQ(again->Cams()[1]->subtype, 1);
    EXPECT_EQ(again->Cams()[1]->month, 3) << "the clock's month";
}

// Cams listed out of number order, as new and renumbered cams are (a new
// cam takes the lowest free number and goes to the end of the list), are
// written in number order, the order the cells are read back in: read and
// written again with nothing changed, the cells stay as they were.
TEST_F(TimeSwitchPagesTest, CamsAreWrittenInNumberOrderSoAnUnchangedStoreKeepsTheCells)
{
    auto block = MakeTimeSwitch();
    Program(*block, {Weekly(7, 1, 1, 6, 0), Dated(4, 2, 26, 5, 17), Weekly(2, 0x1F, 0x7F, 7, 0), Dated(1, 0, 26, 3, 1)});
    const std::vector<int> written = Cells(*block);
    EXPECT_EQ(written, (std::vector<int>{2, 1 + 0x40, 0, 3, 1, 8, 30, 4 + 0x40, 26, 5, 17, 8, 30,
                                         2, 0x80 + 2, 0x1F, 0x7F, 7, 0, 0x80 + 7, 1, 1, 6, 0}));
    auto page = Load(*block);
    auto params = ParamsOf(*block);
    page->StoreParams(*params);
    EXPECT_EQ(Cells(*block), written);
}

TEST_F(TimeSwitchPagesTest, ACamBeyondTheDocumentsLimitIsLostAtTheNextStore)
{
    auto block = MakeTimeSwitch();
    Program(*block, {Weekly(5, 1, 1, 0, 0), Weekly(6, 1, 1, 0, 0)});
    block->SetParamValue(3, 0x80 + 55);
    auto page = Load(*block);
    ASSERT_EQ(page->Cams().size(), 1u);
    auto params = ParamsOf(*block);
    page->StoreParams(*params);
    EXPECT_EQ(Cells(*block), (std::vector<int>{0, 1, 0x80 + 6, 1, 1, 0, 0}));
    EXPECT_EQ(params->Entries[0].Nom, nullptr) << "the table is left empty";
}

TEST_F(TimeSwitchPagesTest, CamNumbersAreParsedWithinTheDocumentsLimit)
{
    auto block = MakeTimeSwitch();
    auto page = Load(*block);
    const std::pair<const char*, int> cases[] = {{"t7", 7}, {"", 0},   {"51", -1}, {"5a", -1}, {"T50", 50},
                                                 {"07", 7}, {"8", 8}, {"60", -1}, {"123", -1}};
    for (const auto& [text, number] : cases) {
        const std::size_t boxes = messages.shown().size();
        EXPECT_EQ(page->ParseCamNumber(QString::fromLatin1(text)), number) << text;
        EXPECT_EQ(messages.shown().size(), boxes + (number < 0 ? 1 : 0)) << text;
    }
    EXPECT_EQ(Shown().back(), QStringLiteral("Tapez un nombre compris entre 0 et 50"));
    // Outside a function-block program the cams run 0..7.
    netDoc.programType = 1;
    EXPECT_EQ(page->SelectCamByText(QStringLiteral("9"), nullptr), nullptr);
    EXPECT_EQ(Shown().back(), QStringLiteral("Tapez un nombre compris entre 0 et 7"));
    for (int number = 0; number < 8; ++number)
        ASSERT_NE(page->NewCam(number), nullptr);
    EXPECT_EQ(page->NextFreeCamNumber(), -1);
    netDoc.programType = kFctProgramFbd;
    EXPECT_EQ(page->NextFreeCamNumber(), 8);
}

TEST_F(TimeSwitchPagesTest, TheSummaryListDeletesRenumbersAndSorts)
{
    auto block = MakeTimeSwitch();
    Program(*block, {Weekly(3, 1, 1, 18, 0), Weekly(4, 1, 1, 7, 15), Dated(9, 2, 26, 1, 2)});
    auto page = Load(*block);
    page->EnsureInitialised();
    CIhmCtrlList& list = *page->List();
    ASSERT_EQ(list.topLevelItemCount(), 3);
    EXPECT_EQ(list.topLevelItem(0)->text(0), QStringLiteral("03"));

    page->Item<QPushButton>(Summary::kDeleteButton)->click();
    page->Item<QPushButton>(Summary::kRenumberButton)->click();
    EXPECT_EQ(Shown(), (std::vector<QString>(2, QStringLiteral("Veuillez sélectionner un événement."))));

    // A used number, the cam's own included, is refused; "t7" renumbers.
    for (const char* text : {"04", "3"}) {
        page->OnEndLabelEdit(list.topLevelItem(0), QString::fromLatin1(text));
        EXPECT_EQ(page->FindCam(3)->channel, 3);
    }
    EXPECT_EQ(Shown().back(), QStringLiteral("Le numéro 03 est déjà utilisé."));
    page->OnEndLabelEdit(list.topLevelItem(0), QStringLiteral("t7"));
    EXPECT_NE(page->FindCam(7), nullptr);
    EXPECT_EQ(list.topLevelItem(0)->text(0), QStringLiteral("07"));

    // "Horaire": descending, then ascending.
    const auto times = [&list] {
        QStringList texts;
        for (int i = 0; i < list.topLevelItemCount(); ++i)
            texts << list.topLevelItem(i)->text(2);
        return texts;
    };
    page->OnColumnClick(2);
    EXPECT_EQ(times(), (QStringList{"18:00", "08:30", "07:15"}));
    page->OnColumnClick(2);
    EXPECT_EQ(times(), (QStringList{"07:15", "08:30", "18:00"}));

    list.setCurrentItem(list.topLevelItem(0));
    page->Item<QPushButton>(Summary::kDeleteButton)->click();
    EXPECT_EQ(page->FindCam(4), nullptr);
    EXPECT_EQ(list.topLevelItemCount(), 2);
}

// Every text of the summary list shows whole on the screen, where a yearly
// cam read "Chaque année le 28 Févr" cut by the next column's "-": its column
// is at least as wide as the list draws the text, in the font it draws with.
TEST_F(TimeSwitchPagesTest, TheSummaryListShowsEveryTextWhole)
{
    auto block = MakeTimeSwitch();
    Program(*block, {Dated(1, 0, 0, 2, 28), Weekly(2, 0x1F, 0x7F, 6, 0), Dated(3, 0, 0, 9, 30)});
    // A dated cam's text needs the program's document, and the program's
    // texts of the dates and days.
    IFctDocument* const before = GetActiveProjetDoc();
    SetActiveProjetDoc(&netDoc);
    class DateTexts : public IBaseUserInteraction {
    public:
        explicit DateTexts(IBaseUserInteraction* other) : m_other(other) {}
        QString LoadResString(uint32_t number) override
        {
            static const std::map<uint32_t, QString> kTexts = {
                {36207, QStringLiteral("Chaque année le %d %s")}, {38063, QStringLiteral("Février")},
                {38070, QStringLiteral("Septembre")},  {38111, QStringLiteral("LUN")},
                {38112, QStringLiteral("MAR")},        {38113, QStringLiteral("MER")},
                {38114, QStringLiteral("JEU")},        {38115, QStringLiteral("VEN")},
                {38116, QStringLiteral("SAM")},        {38117, QStringLiteral("DIM")},
                {38119, QStringLiteral("ON")},         {38120, QStringLiteral("OFF")}};
            const auto found = kTexts.find(number);
            return found != kTexts.end() ? found->second : m_other ? m_other->LoadResString(number) : QString();
        }
        int MessageBoxText(const QString& text, uint32_t boxType) override
        {
            return m_other ? m_other->MessageBoxText(text, boxType) : 0;
        }
        void ShowDeletedFunctions(const QStringList& texts, bool withBlockNumber) override
        {
            if (m_other)
                m_other->ShowDeletedFunctions(texts, withBlockNumber);
        }

    private:
        IBaseUserInteraction* m_other;
    };
    IBaseUserInteraction* const interaction = GetBaseUserInteraction();
    DateTexts texts(interaction);
    SetBaseUserInteraction(&texts);
    constexpr int kSummaryPage = 2;
    RunDialog<Summary>(
        *block,
        [&](CIhmDlgParam& host, Summary& page) {
            Show(host);
            CIhmCtrlList& list = *page.List();
            EXPECT_EQ(list.topLevelItem(0)->text(3), QStringLiteral("Chaque année le 28 Février"));
            const QFontMetrics drawn(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
            for (int row = 0; row < list.topLevelItemCount(); ++row) {
                for (int column = 0; column < list.columnCount(); ++column) {
                    const QString text = list.topLevelItem(row)->text(column);
                    const QRect cell = list.visualRect(list.model()->index(row, column));
                    // The list draws a cell's text one pixel in.
                    EXPECT_GE(cell.width(), drawn.horizontalAdvance(text) + 1) << text.toStdString();
                }
            }
            return k52::ui::kIdOk;
        },
        kSummaryPage);
    SetBaseUserInteraction(interaction);
    SetActiveProjetDoc(before);
}

// Renumbering typed in the summary list: every end of the edit is judged,
// the cam's own number typed again included.
TEST_F(TimeSwitchPagesTest, EveryNumberTypedInTheListIsJudged)
{
    auto block = MakeTimeSwitch();
    Program(*block, {Weekly(3, 1, 1, 18, 0), Weekly(4, 1, 1, 7, 15)});
    constexpr int kSummaryPage = 2;
    RunDialog<Summary>(
        *block,
        [&](CIhmDlgParam& host, Summary& page) {
            Show(host);
            struct Case {
                const char* typed;
                const char* message;  // none when the cam takes the number
                const char* shown;    // the row's number after the edit
            };
            for (const Case& c : {Case{"03", "Le numéro 03 est déjà utilisé.", "03"},
                                  Case{"3", "Le numéro 03 est déjà utilisé.", "03"},
                                  Case{"04", "Le numéro 04 est déjà utilisé.", "03"},
                                  Case{"t7", nullptr, "07"}, Case{"07", "Le numéro 07 est déjà utilisé.", "07"}}) {
                SCOPED_TRACE(c.typed);
                const std::size_t before = messages.shown().size();
                Renumber(page, 0, QString::fromLatin1(c.typed));
                const std::vector<QString> all = Shown();
                const std::vector<QString> told(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
                EXPECT_EQ(told, c.message ? std::vector<QString>{QString::fromUtf8(c.message)} : std::vector<QString>{});
                EXPECT_EQ(page.List()->topLevelItem(0)->text(0), QString::fromLatin1(c.shown));
            }
            return k52::ui::kIdOk;
        },
        kSummaryPage);
    // Cam 7, first in the list, is written in its number's place.
    EXPECT_EQ(Cells(*block), (std::vector<int>{0, 2, 0x80 + 4, 1, 1, 7, 15, 0x80 + 7, 1, 1, 18, 0}));
}

// A number refused while its message, on the screen, takes the keyboard
// from the list's editor: the editor goes once the message is answered,
// the cam keeps its number and the dialog carries on.
TEST_F(TimeSwitchPagesTest, ANumberRefusedOnTheScreenLeavesTheListAsItWas)
{
    auto block = MakeTimeSwitch();
    Program(*block, {Weekly(0, 0x1F, 0x7F, 6, 0), Weekly(1, 0x1F, 0x7F, 7, 0)});
    const std::vector<int> before = Cells(*block);
    ScreenMessageBoxes boxes;
    constexpr int kSummaryPage = 2;
    RunDialog<Summary>(
        *block,
        [&](CIhmDlgParam& host, Summary& page) {
            Show(host);
            const QString range = QStringLiteral("Tapez un nombre compris entre 0 et 50");
            for (const auto& [typed, message] : {std::pair{"51", range}, std::pair{"5a", range},
                                                 std::pair{"00", QStringLiteral("Le numéro 00 est déjà utilisé.")}}) {
                SCOPED_TRACE(typed);
                const qsizetype told = boxes.Shown().size();
                Renumber(page, 1, QString::fromLatin1(typed));
                EXPECT_EQ(boxes.Shown().mid(told), QStringList{message});
                EXPECT_EQ(page.List()->topLevelItem(1)->text(0), QStringLiteral("01"));
                EXPECT_TRUE(QTest::qWaitForWindowActive(&host)) << "the keyboard is back in the dialog";
                EXPECT_EQ(qobject_cast<QLineEdit*>(QApplication::focusWidget()), nullptr) << "the editor stayed open";
            }
            return k52::ui::kIdOk;
        },
        kSummaryPage);
    EXPECT_EQ(Cells(*block), before);
}

// A cam renumbered on the summary page stays the one the date page edits,
// with the whole form open to change.
TEST_F(TimeSwitchPagesTest, ARenumberedCamStaysTheOneTheDatePageEdits)
{
    auto block = MakeTimeSwitch();
    Program(*block, {Weekly(0, 0x1F, 0x7F, 6, 0)});
    RunDialog<DatePage>(*block, [&](CIhmDlgParam& host, DatePage& page) {
        Show(host);
        auto* summary = dynamic_cast<Summary*>(host.Sheet().GetPage(2));
        if (!summary)
            return k52::ui::kIdCancel;
        ClickTab(host, 2);
        Renumber(*summary, 0, QStringLiteral("7"));
        ClickTab(host, 1);
        EXPECT_EQ(page.Item<QComboBox>(DatePage::kCamList)->currentText(), QStringLiteral("07"));
        for (const int id : {DatePage::kOn, DatePage::kOff, DatePage::kHour, DatePage::kMinute, DatePage::kTypes[0],
                             DatePage::kTypes[3], DatePage::kDays[0], DatePage::kWeeks[0], DatePage::kAllDays})
            EXPECT_TRUE(page.GetDlgItem(id)->isEnabled()) << id;
        for (const int id : {DatePage::kYear, DatePage::kMonth, DatePage::kDay})
            EXPECT_FALSE(page.GetDlgItem(id)->isEnabled()) << id << " belongs to dated cams";
        // The hour typed goes into cam 07.
        auto* hour = page.Item<QLineEdit>(DatePage::kHour);
        QTest::mouseClick(hour, Qt::LeftButton, {}, hour->rect().center());
        QTest::keyClick(hour, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(hour, QStringLiteral("9"));
        QTest::keyClick(hour, Qt::Key_Tab);
        return k52::ui::kIdOk;
    });
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_EQ(Cells(*block), (std::vector<int>{0, 1, 0x80 + 7, 0x1F, 0x7F, 9, 0}));
}

// The cam the date page shows, deleted on the summary page: the date page
// lets it go and shows no cam; the cam chosen next is edited whole.
TEST_F(TimeSwitchPagesTest, ACamDeletedOnTheSummaryPageLeavesTheDatePage)
{
    auto block = MakeTimeSwitch();
    Program(*block, {Weekly(0, 0x1F, 0x7F, 6, 0), Weekly(1, 0x1F, 0x01, 7, 30)});
    RunDialog<DatePage>(*block, [&](CIhmDlgParam& host, DatePage& page) {
        Show(host);
        auto* summary = dynamic_cast<Summary*>(host.Sheet().GetPage(2));
        if (!summary || !page.CurrentCam())
            return k52::ui::kIdCancel;
        EXPECT_EQ(page.CurrentCam()->channel, 0);
        ClickTab(host, 2);
        CIhmCtrlList& list = *summary->List();
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(list.topLevelItem(0)).center());
        auto* remove = summary->Item<QPushButton>(Summary::kDeleteButton);
        QTest::mouseClick(remove, Qt::LeftButton, {}, remove->rect().center());
        ClickTab(host, 1);
        EXPECT_EQ(page.CurrentCam(), nullptr) << "the freed cam is still shown";
        auto* cams = page.Item<QComboBox>(DatePage::kCamList);
        EXPECT_EQ(cams->currentIndex(), -1);
        EXPECT_FALSE(page.GetDlgItem(DatePage::kHour)->isEnabled());
        cams->setFocus();
        QTest::keyClick(cams, Qt::Key_Down);
        EXPECT_EQ(cams->currentText(), QStringLiteral("01"));
        for (const int id : {DatePage::kOn, DatePage::kOff, DatePage::kHour, DatePage::kMinute, DatePage::kTypes[0],
                             DatePage::kTypes[3], DatePage::kDays[0], DatePage::kWeeks[0]})
            EXPECT_TRUE(page.GetDlgItem(id)->isEnabled()) << id;
        EXPECT_EQ(page.Item<QLineEdit>(DatePage::kHour)->text(), QStringLiteral("7"));
        return k52::ui::kIdOk;
    });
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_EQ(Cells(*block), (std::vector<int>{0, 1, 0x80 + 1, 0x1F, 0x01, 7, 30}));
}

// An hour typed, then the Summary tab clicked at once: the hour leaves its
// field before the page is left, so the summary lists the cam at the hour
// typed. An hour the field refuses keeps the date page open, with the focus.
TEST_F(TimeSwitchPagesTest, ClickingTheSummaryTabTakesTheHourBeingTyped)
{
    auto block = MakeTimeSwitch();
    Program(*block, {Weekly(1, 0x1F, 0x7F, 0, 0)});
    RunDialog<DatePage>(*block, [&](CIhmDlgParam& host, DatePage& page) {
        Show(host);
        auto* summary = dynamic_cast<Summary*>(host.Sheet().GetPage(2));
        if (!summary)
            return k52::ui::kIdCancel;
        auto* hour = page.Item<QLineEdit>(DatePage::kHour);
        const auto typeHour = [hour](const QString& typed) {
            QTest::mouseClick(hour, Qt::LeftButton, {}, hour->rect().center());
            QTest::keyClick(hour, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(hour, typed);
        };

        typeHour(QStringLiteral("25"));
        ClickTab(host, 2);
        EXPECT_EQ(messages.shown().size(), 1u) << "the hour's range";
        EXPECT_EQ(host.Sheet().GetActiveIndex(), 1);
        EXPECT_EQ(host.Sheet().Tabs()->currentIndex(), 1);
        EXPECT_EQ(QApplication::focusWidget(), hour);

        typeHour(QStringLiteral("12"));
        ClickTab(host, 2);
        EXPECT_EQ(host.Sheet().GetActiveIndex(), 2);
        const QTreeWidgetItem* row = summary->List()->topLevelItem(0);
        EXPECT_EQ(row->text(0), QStringLiteral("01"));
        EXPECT_EQ(row->text(2), QStringLiteral("12:00"));
        return k52::ui::kIdOk;
    });
    EXPECT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(Cells(*block), (std::vector<int>{0, 1, 0x80 + 1, 0x1F, 0x7F, 12, 0}));
}

TEST_F(TimeSwitchPagesTest, OutsideEditionTheCellsAndTheLockStay)
{
    auto block = MakeTimeSwitch();
    Program(*block, {Weekly(1, 1, 1, 1, 1)});
    const std::vector<int> before = Cells(*block);
    const std::uint32_t lock = block->GetInstance()->TypeDirective;
    auto page = Load(*block);
    page->SetDocMode(kFctModeSimulation);
    page->NewCam(2);
    page->SetModificationAllowed(0);
    auto params = ParamsOf(*block);
    page->StoreParams(*params);
    EXPECT_EQ(Cells(*block), before);
    EXPECT_EQ(block->GetInstance()->TypeDirective, lock);
    // In edition the same store writes the cam and the lock.
    page->SetDocMode(kFctModeEdition);
    page->StoreParams(*params);
    EXPECT_EQ(Cells(*block).size(), before.size() + 5);
    EXPECT_EQ(block->GetInstance()->TypeDirective, 1u);
}

TEST_F(TimeSwitchPagesTest, ACopiedTimeSwitchTakesTheCamsThroughAWindowlessPage)
{
    auto source = MakeTimeSwitch();
    Program(*source, {Weekly(2, 3, 0x7F, 6, 0), Dated(8, 0, 26, 12, 25)});
    source->GetInstance()->TypeDirective = 1;
    auto target = MakeTimeSwitch();
    target->CopyFrom(*source);
    EXPECT_EQ(Cells(*target), Cells(*source));
    EXPECT_EQ(target->GetInstance()->TypeDirective, 1u);
}

TEST_F(TimeSwitchPagesTest, TheDatePageEditsOneCamAtATime)
{
    auto block = MakeTimeSwitch();
    Program(*block, {Dated(1, 2, 26, 1, 31), Weekly(2, 0x1F, 0x01, 6, 0)});
    RunDialog<DatePage>(*block, [&](CIhmDlgParam&, DatePage& page) {
        auto* cams = page.Item<QComboBox>(DatePage::kCamList);
        EXPECT_EQ(cams->count(), 2);
        if (!page.CurrentCam())
            return k52::ui::kIdCancel;
        EXPECT_EQ(page.CurrentCam()->channel, 1);
        // 31.02 does not exist: refused, the cam keeps its date.
        auto* month = page.Item<QLineEdit>(DatePage::kMonth);
        month->setText(QStringLiteral("2"));
        emit month->editingFinished();
        EXPECT_EQ(Shown().back(), QStringLiteral("Veuillez saisir une date valide."));
        EXPECT_EQ(page.CurrentCam()->month, 1);
        month->setText(QStringLiteral("3"));
        emit month->editingFinished();
        EXPECT_EQ(page.CurrentCam()->month, 3);
        // "Mensuel" leaves year and month to the clock.
        page.Item<QRadioButton>(DatePage::kTypes[1])->click();
        EXPECT_FALSE(page.Item<QLineEdit>(DatePage::kYear)->isEnabled());
        EXPECT_FALSE(month->isEnabled());
        EXPECT_TRUE(page.Item<QLineEdit>(DatePage::kDay)->isEnabled());

        // The weekly cam: its days one by one make "Journalier".
        QTest::keyClick(cams, Qt::Key_Down);
        if (page.CurrentCam()->channel != 2)
            return k52::ui::kIdCancel;
        auto* allDays = page.Item<QCheckBox>(DatePage::kAllDays);
        EXPECT_FALSE(allDays->isChecked());
        for (int day = 1; day < 7; ++day)
            page.Item<QCheckBox>(DatePage::kDays[day])->click();
        EXPECT_TRUE(allDays->isChecked());
        EXPECT_EQ(page.CurrentCam()->values[1], 0x7F);
        page.Item<QCheckBox>(DatePage::kDays[3])->click();
        EXPECT_FALSE(allDays->isChecked());
        page.Item<QRadioButton>(DatePage::kOn)->click();
        return k52::ui::kIdOk;
    });
    EXPECT_EQ(Cells(*block), (std::vector<int>{1, 1 + 0x40, 0, 0, 31, 8, 30, 1, 0x80 + 2 + 0x40, 0x1F, 0x77, 6, 0}));
}

// The refused hour's message takes the focus, and the field reports it was
// left once more while the message shows: one message all the same.
TEST_F(TimeSwitchPagesTest, AFieldLeftAgainWhileItsMessageShowsGivesOneMessage)
{
    struct LeftAgainHost : k52::platform::ScriptedMessageHost {
        std::function<void()> onFirstBox;
        int ShowMessageBox(const QString& text, unsigned type) override
        {
            if (auto leftAgain = std::exchange(onFirstBox, {}))
                leftAgain();
            return ScriptedMessageHost::ShowMessageBox(text, type);
        }
    } host;
    k52::platform::MessageHostScope scope(host);
    auto block = MakeTimeSwitch();
    Program(*block, {Weekly(1, 0x1F, 0x7F, 6, 0)});
    RunDialog<DatePage>(*block, [&](CIhmDlgParam&, DatePage& page) {
        auto* hour = page.Item<QLineEdit>(DatePage::kHour);
        hour->setText(QStringLiteral("25"));
        host.onFirstBox = [hour] { emit hour->editingFinished(); };
        emit hour->editingFinished();
        hour->setText(QStringLiteral("6"));
        return k52::ui::kIdCancel;
    });
    ASSERT_FALSE(host.shown().empty());
    EXPECT_EQ(host.shown().size(), 1u) << "the range message showed again";
}

TEST_F(TimeSwitchPagesTest, NewCamsAndTheCalendar)
{
    auto block = MakeTimeSwitch();
    RunDialog<DatePage>(*block, [&](CIhmDlgParam&, DatePage& page) {
        // No cam: a disabled form showing the clock's date.
        EXPECT_EQ(page.Item<QComboBox>(DatePage::kCamList)->count(), 0);
        EXPECT_FALSE(page.Item<QLineEdit>(DatePage::kHour)->isEnabled());
        EXPECT_EQ(page.Item<QLineEdit>(DatePage::kYear)->text(), QStringLiteral("26"));
        EXPECT_EQ(page.Item<QLineEdit>(DatePage::kMonth)->text(), QStringLiteral("3"));
        EXPECT_EQ(page.Item<QLineEdit>(DatePage::kDay)->text(), QStringLiteral("14"));

        page.Item<QPushButton>(DatePage::kNewButton)->click();
        if (!page.CurrentCam())
            return k52::ui::kIdCancel;
        EXPECT_TRUE(page.Item<QLineEdit>(DatePage::kHour)->isEnabled());
        // A single date picked in the calendar.
        page.Item<QRadioButton>(DatePage::kTypes[2])->click();
        page.Item<QPushButton>(DatePage::kCalendarButton)->click();
        QCalendarWidget* calendar = page.Calendar();
        EXPECT_FALSE(calendar->isHidden());
        // Whole, inside the page, beside its button rather than over it.
        const QRect placed = calendar->geometry();
        EXPECT_GE(placed.width(), calendar->minimumSizeHint().width());
        EXPECT_GE(placed.height(), calendar->minimumSizeHint().height());
        EXPECT_TRUE(page.rect().contains(placed)) << placed.x() << "," << placed.y();
        auto* button = page.Item<QPushButton>(DatePage::kCalendarButton);
        EXPECT_FALSE(placed.intersects(QRect(button->mapTo(&page, QPoint()), button->size())));
        calendar->setSelectedDate(QDate(2027, 6, 1));
        auto* bar = calendar->findChild<QWidget*>(QStringLiteral("qt_calendar_navigationbar"));
        EXPECT_NE(bar, nullptr);
        if (bar)
            Press(*bar);
        EXPECT_FALSE(calendar->isHidden()) << "a press inside keeps it";
        Press(*page.Item<QLineEdit>(DatePage::kHour));
        EXPECT_TRUE(calendar->isHidden());
        EXPECT_EQ(page.CurrentCam()->year, 27);
        EXPECT_EQ(page.CurrentCam()->month, 6);
        EXPECT_EQ(page.CurrentCam()->day, 1);
        return k52::ui::kIdOk;
    });
    EXPECT_EQ(Cells(*block), (std::vector<int>{1, 0x40, 27, 6, 1, 0, 0, 0}));

    // Every number used (0..7 outside a function-block program): 37207.
    netDoc.programType = 1;
    auto full = MakeTimeSwitch();
    RunDialog<DatePage>(*full, [&](CIhmDlgParam&, DatePage& page) {
        for (int i = 0; i < 8; ++i)
            page.Item<QPushButton>(DatePage::kNewButton)->click();
        EXPECT_TRUE(messages.shown().empty());
        page.Item<QPushButton>(DatePage::kNewButton)->click();
        EXPECT_EQ(Shown().back(), QStringLiteral("Le nombre maximum de cycle est atteint."));
        return k52::ui::kIdCancel;
    });
    netDoc.programType = kFctProgramFbd;
}
