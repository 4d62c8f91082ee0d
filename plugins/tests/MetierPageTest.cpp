// The libraries' pages offscreen, driven through their controls and the
// dialog's hooks, and their print-outs on a surface of fixed metrics; the
// state is read back with command 6.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPixmap>
#include <QRadioButton>
#include <QSpinBox>
#include <QWidget>

#include <memory>
#include <vector>

#include "FlushedFrame.h"
#include "PluginTestSupport.h"
#include "platform/DrawSurface.h"

namespace {

using plugintest::MetierModule;

using plugintest::FixedSurface;

// Keeps at most one library open through Open and closes it in TearDown. The page belongs to the
// library: the fixture only borrows the pointer, and each Open replaces it.
class MetierPageTest : public ::testing::Test {
protected:
    // Brings a library to the state of a visible page: closed, initialised in the language, given
    // its parameters, asked for its page, then activated. The parameters go in before the page is
    // requested, so the controls show them once OnSetActive has run.
    void Open(const char* name, const ParamBlock& block, std::uint32_t language = 0)
    {
        plugintest::EnsureApplication();
        // The library of an earlier page of the case is closed too: the
        // next case finds every library as the process loaded it.
        if (m_library)
            m_library->Call(kMetierClose);
        m_library = &MetierModule::Get(name);
        // Get hands out one module per name for the whole process, so the library may still be
        // open from elsewhere; closing it first makes the initialisation start afresh.
        m_library->Call(kMetierClose);
        ASSERT_EQ(m_library->Initialise(language), kMetierOk);
        MetierArgs args{};
        args.command = kMetierSetParams;
        // The same field receives the block when parameters are read back, so it is not const and
        // the cast is needed here.
        args.params = const_cast<ParamBlock*>(&block);
        ASSERT_EQ(m_library->Call(args), kMetierOk);
        MetierPageRecord record{};
        args = {};
        args.command = kMetierPage;
        args.page = &record;
        ASSERT_EQ(m_library->Call(args), kMetierOk);
        EXPECT_EQ(record.ready & 0xFF, 1u);
        m_page = static_cast<QWidget*>(record.page);
        ASSERT_NE(m_page, nullptr);
        Hook("OnSetActive");
    }
    void TearDown() override
    {
        if (m_library)
            m_library->Call(kMetierClose);
    }
    // The page is known only as a QWidget, so its hooks are called by name through Qt's
    // meta-object system; an unknown name makes the call return false and fails the test.
    void Hook(const char* name)
    {
        ASSERT_TRUE(QMetaObject::invokeMethod(m_page, name));
    }
    // Controls carry their numeric id in decimal as object name. A wrong id or a wrong widget type
    // gives a null pointer, which is reported with the id and still returned.
    template <typename T>
    T* Control(int id) const
    {
        T* control = m_page->findChild<T*>(QString::number(id));
        EXPECT_NE(control, nullptr) << id;
        return control;
    }
    // Asks the library anew at each call, so a test sees what is stored at that moment and not
    // what the controls show.
    ParamBlock Params() const
    {
        ParamBlock block{};
        MetierArgs args{};
        args.command = kMetierGetParams;
        args.params = &block;
        m_library->Call(args);
        return block;
    }
    // The library fills the rectangle; the text buffer of the record stays null because only the
    // text print needs it.
    k52::platform::SurfaceRect Measure(FixedSurface& dc) const
    {
        k52::platform::SurfaceRect rect{};
        MetierPrintRecord print{&dc, &rect, nullptr};
        MetierArgs args{};
        args.command = kMetierMeasurePrint;
        args.print = &print;
        EXPECT_EQ(m_library->Call(args), kMetierOk);
        return rect;
    }
    void Draw(FixedSurface& dc, k52::platform::SurfaceRect rect) const
    {
        MetierPrintRecord print{&dc, &rect, nullptr};
        MetierArgs args{};
        args.command = kMetierDrawPrint;
        args.print = &print;
        EXPECT_EQ(m_library->Call(args), kMetierOk);
    }

    const MetierModule* m_library = nullptr;
    QWidget* m_page = nullptr;
};

// Packs a step into one value: minute in the low byte, hour from bit 8, state from bit 14, where 1
// is ON and 2 is NA. Step(9, 0, 1) is 0 + 2304 + 16384 = 18688, and shifting right by 14 gives the
// state back.
std::int32_t Step(int hour, int minute, int state)
{
    return minute | (hour << 8) | (state << 14);
}

// Seven days of six steps fill entries 0 to 41, so step s of day d is entry d x 6 + s. Everything
// is NA except the first two steps of day 0, at 8:00 and 18:00; entry 43 holds the chosen day.
ParamBlock CamWeek()
{
    ParamBlock block{};
    for (int e = 0; e < 42; ++e)
        block.Entries[e].Val = Step(0, 0, 2);
    block.Entries[0].Val = Step(8, 0, 1);
    block.Entries[1].Val = Step(18, 0, 0);
    block.Entries[43].Val = 9;  // out of range: day 0 is shown
    return block;
}

// Compares the number of widgets in the process before and after each command, which shows when
// the page is built without looking inside the library.
TEST_F(MetierPageTest, APageIsMadeOnItsFirstRequestNotWhenTheLibraryStarts)
{
    plugintest::EnsureApplication();
    for (const char* name : {"K7DC1A40415", "K7DC1A40421", "K7DC1A40422"}) {
        SCOPED_TRACE(name);
        MetierModule& library = MetierModule::Get(name);
        library.Call(kMetierClose);
        const qsizetype widgets = QApplication::allWidgets().size();
        ASSERT_EQ(library.Initialise(0), kMetierOk);
        EXPECT_EQ(QApplication::allWidgets().size(), widgets) << "no widget made by the start";
        MetierPageRecord first{};
        // A second, zeroed record makes sure the pointer compared later was written by the second
        // request and not left over from the first.
        MetierPageRecord again{};
        MetierArgs args{};
        args.command = kMetierPage;
        args.page = &first;
        ASSERT_EQ(library.Call(args), kMetierOk);
        ASSERT_NE(first.page, nullptr);
        EXPECT_GT(QApplication::allWidgets().size(), widgets);
        args.page = &again;
        ASSERT_EQ(library.Call(args), kMetierOk);
        EXPECT_EQ(again.page, first.page) << "one page while the library is open";
        // This case does not go through Open, so m_library stays null and TearDown would not close
        // the library.
        library.Call(kMetierClose);
    }
}

TEST_F(MetierPageTest, CamDayValidationAndSteps)
{
    Open("K7DC1A40422", CamWeek());
    auto* days = Control<QComboBox>(7054);
    EXPECT_EQ(days->count(), 7);
    EXPECT_EQ(days->currentIndex(), 0);
    EXPECT_EQ(days->itemText(0), QStringLiteral("Dimanche"));
    EXPECT_EQ(Control<QGroupBox>(7070)->title(), QStringLiteral("Pas 1"));
    EXPECT_EQ(Control<QSpinBox>(7055)->value(), 8);
    EXPECT_FALSE(Control<QSpinBox>(7061)->isEnabled()) << "an NA step has no time";

    // Step 1 before step 0: the day is refused and shown again.
    Control<QSpinBox>(7056)->setValue(5);
    // Step 0 is at 8:00 and step 1 now at 5:00, so the order is broken and the move to day 3 must
    // not happen.
    emit days->activated(3);
    EXPECT_EQ(days->currentIndex(), 0);
    // The page leaves its last message in a property, where the test can read the wording.
    EXPECT_EQ(m_page->property("lastMessage").toString(),
              QStringLiteral("Les pas ne sont pas dans l'ordre pour le jour : Dimanche."));
    EXPECT_EQ(Control<QSpinBox>(7056)->value(), 18) << "the values of the day come back";
    EXPECT_EQ(Params().Entries[1].Val, Step(18, 0, 0));

    // A valid day: its times are stored and the chosen day shown.
    Control<QSpinBox>(7055)->setValue(9);
    emit days->activated(3);
    // Emitting activated by hand does not move the combo box, so an index of 3 can only have been
    // set by the page's own handler.
    EXPECT_EQ(days->currentIndex(), 3);
    EXPECT_EQ(Params().Entries[0].Val, Step(9, 0, 1));
    EXPECT_EQ(Params().Entries[43].Val, 3);
    // Group titles count through the whole week: day 3 begins at entry 3 x 6 = 18.
    EXPECT_EQ(Control<QGroupBox>(7069)->title(), QStringLiteral("Pas 18"));

    // NA at once in the block, and the time disabled.
    Control<QRadioButton>(7014)->click();  // step 18 ON
    EXPECT_EQ(Params().Entries[18].Val >> 14, 1);
    Control<QRadioButton>(7085)->click();
    EXPECT_EQ(Params().Entries[18].Val >> 14, 2);
    EXPECT_FALSE(Control<QSpinBox>(7055)->isEnabled());

    // Spins go round.
    Control<QRadioButton>(7014)->click();
    // The hour runs 0 to 23 and the minute 0 to 59; a step past either end comes out at the other.
    auto* hour = Control<QSpinBox>(7055);
    hour->setValue(23);
    hour->stepBy(1);
    EXPECT_EQ(hour->value(), 0);
    auto* minute = Control<QSpinBox>(7057);
    minute->setValue(0);
    minute->stepBy(-1);
    EXPECT_EQ(minute->value(), 59);

    // OK stores the day; an invalid OK keeps what was last validated.
    hour->setValue(6);
    Hook("OnOK");
    // The hour was set to 6 after the minute had wrapped to 59, so both edits reach the block
    // together: 59 + 1536 + 16384 = 17979.
    EXPECT_EQ(Params().Entries[18].Val, Step(6, 59, 1));
    // OK ended the editing, so the page is activated again before the next change.
    Hook("OnSetActive");
    Control<QRadioButton>(7087)->click();  // step 19 ON at 00:00, before step 18
    Control<QSpinBox>(7055)->setValue(7);
    Hook("OnOK");
    // Hour 7 was refused along with the bad order, so the step still holds 6:59 from the OK
    // before.
    EXPECT_EQ(Params().Entries[18].Val, Step(6, 59, 1));
}

TEST_F(MetierPageTest, LevelTypesPicturesAndRanges)
{
    // Entry 0 is the type, entry 1 is P1 and entry 2 is P2. The type here allows P1 to be 0, while
    // type A starts at 1.
    ParamBlock block{};
    block.Entries[0].Val = 2;
    block.Entries[1].Val = 0;
    block.Entries[2].Val = 150;
    Open("K7DC1A40415", block);
    EXPECT_TRUE(Control<QRadioButton>(7071)->isChecked());
    EXPECT_EQ(Control<QSpinBox>(7055)->minimum(), 0);
    EXPECT_EQ(Control<QSpinBox>(7055)->value(), 0);
    EXPECT_EQ(Control<QSpinBox>(7054)->value(), 150);
    EXPECT_EQ(Control<QGroupBox>(7066)->title(), QStringLiteral("Longueur de référence"));
    // Taken as an image now, because the label gets another pixmap when the type changes.
    const QImage typeC = Control<QLabel>(7090)->pixmap().toImage();

    Control<QRadioButton>(7013)->click();  // A with P1 0: P1 becomes 1
    // The click alone writes to the block: both the new type and the P1 raised to its minimum are
    // there without OK.
    EXPECT_EQ(Params().Entries[0].Val, 0);
    EXPECT_EQ(Params().Entries[1].Val, 1);
    EXPECT_EQ(Control<QSpinBox>(7055)->minimum(), 1);
    EXPECT_EQ(Control<QGroupBox>(7066)->title(), QStringLiteral("Masse volumique du liquide"));
    EXPECT_NE(Control<QLabel>(7090)->pixmap().toImage(), typeC) << "the type's own pictures";
    // The page has not been shown, so isVisible would be false for every control; isVisibleTo
    // tells whether the control would appear along with the page.
    EXPECT_TRUE(Control<QLabel>(7093)->isVisibleTo(m_page));
    EXPECT_FALSE(Control<QLabel>(7091)->isVisibleTo(m_page));

    auto* p2 = Control<QSpinBox>(7054);
    p2->setValue(32767);
    p2->stepBy(1);
    EXPECT_EQ(p2->value(), 0);
    p2->setValue(300);
    // setValue does not emit editingFinished, so the test sends the signal that leaving the edit
    // would send.
    emit p2->editingFinished();
    EXPECT_EQ(Params().Entries[2].Val, 300);

    // The installation picture follows the language.
    const QColor french = Control<QLabel>(7076)->pixmap().toImage().pixelColor(5, 3);
    Open("K7DC1A40415", block, 1);
    EXPECT_NE(Control<QLabel>(7076)->pixmap().toImage().pixelColor(5, 3), french);
}

// The page as drawn shows the pictures of the chosen type where its picture
// controls are.
TEST_F(MetierPageTest, LevelPageDrawsTheTypesPictures)
{
    ParamBlock block{};
    block.Entries[0].Val = 3;
    block.Entries[1].Val = 10;
    Open("K7DC1A40415", block);
    // The page takes its natural size before it is shown, so the labels have their final places
    // when the frame is taken.
    m_page->adjustSize();
    m_page->show();
    const QImage page = ShownFrame(*m_page);
    ASSERT_FALSE(page.isNull());
    for (const int id : {7090, 7086, 7076}) {
        SCOPED_TRACE(id);
        auto* label = Control<QLabel>(id);
        // Brought to a format without alpha, so the values can be compared directly with the drawn
        // frame.
        const QImage picture = label->pixmap().toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(picture.isNull());
        const QRect contents = label->contentsRect();
        // The picture sits at the left of the label and is centred vertically. In contents 40
        // high, a picture 30 high starts 5 below the top.
        const QPoint origin = label->mapTo(m_page, QPoint(contents.left(), contents.top() + (contents.height() - picture.height()) / 2));
        int differing = 0;
        // Every third pixel in both directions is enough to notice a wrong or shifted picture.
        // Differences are counted, so a mismatch gives one failure per label and not one per
        // pixel.
        for (int y = 0; y < picture.height(); y += 3) {
            for (int x = 0; x < picture.width(); x += 3) {
                if (page.pixel(origin + QPoint(x, y)) != picture.pixel(x, y))
                    ++differing;
            }
        }
        EXPECT_EQ(differing, 0);
    }
}

TEST_F(MetierPageTest, PoolRangesAndStoreOnFocusLoss)
{
    ParamBlock block{};
    block.Entries[0].Val = 28;
    block.Entries[1].Val = 6;
    Open("K7DC1A40421", block);
    auto* reference = Control<QSpinBox>(7054);
    EXPECT_EQ(reference->value(), 28);
    EXPECT_EQ(reference->maximum(), 48);
    EXPECT_EQ(Control<QSpinBox>(7055)->maximum(), 23);
    EXPECT_EQ(Control<QSpinBox>(7056)->maximum(), 59);
    EXPECT_FALSE(Control<QLabel>(7083)->pixmap().isNull());
    // Only the control changes here; the block keeps 28 until editingFinished arrives.
    reference->setValue(30);
    EXPECT_EQ(Params().Entries[0].Val, 28) << "stored when the edit is left";
    emit reference->editingFinished();
    EXPECT_EQ(Params().Entries[0].Val, 30);
    // After OnCancel the same signal that stored 30 must have no effect, so 31 stays in the
    // control only.
    Hook("OnCancel");
    reference->setValue(31);
    emit reference->editingFinished();
    EXPECT_EQ(Params().Entries[0].Val, 30) << "a closed page stores nothing";
}

TEST_F(MetierPageTest, PrintOuts)
{
    FixedSurface dc;
    Open("K7DC1A40422", CamWeek());
    k52::platform::SurfaceRect cam = Measure(dc);
    EXPECT_EQ(cam.top, 0);
    // 42 rows of 12 and 43 grid lines of 1 make 504 + 43 = 547.
    EXPECT_EQ(cam.bottom, 42 * 12 + 43) << "42 lines";
    Draw(dc, cam);
    ASSERT_EQ(dc.texts.size(), 42u * 6u) << "6 columns";
    // Cells are recorded row by row, so the first six texts are the first step of Sunday: the day
    // at 0, the hour at 2 and the state at 4.
    EXPECT_EQ(dc.texts[0].text, u"Dimanche");
    EXPECT_EQ(dc.texts[2].text, u"Heure : 8");
    EXPECT_EQ(dc.texts[4].text, u"ON");

    ParamBlock level{};
    level.Entries[0].Val = 5;
    level.Entries[1].Val = 1000;
    level.Entries[2].Val = 150;
    Open("K7DC1A40415", level);
    // The page showed type A and stored it; the print reads the block as sent.
    MetierArgs set{};
    // Sending the block again after Open brings back type 5, which the page had replaced while it
    // was being activated.
    set.command = kMetierSetParams;
    set.params = &level;
    ASSERT_EQ(m_library->Call(set), kMetierOk);
    // The surface still holds the 252 texts of the previous print-out.
    dc.texts.clear();
    const k52::platform::SurfaceRect extent = Measure(dc);
    EXPECT_EQ(extent.top, -1) << "grown by 1";
    // Three rows of 12, four grid lines and the extra 1 give 41. The drawing below uses the
    // rectangle without that extra, 0 to 40.
    EXPECT_EQ(extent.bottom, 3 * 12 + 4 + 1);
    Draw(dc, {0, 0, extent.right, 3 * 12 + 4});
    ASSERT_EQ(dc.texts.size(), 3u);
    EXPECT_EQ(dc.texts[0].text, u"Type de calcul : Type de calcul") << "a type above 3 shows text 10000";
    EXPECT_EQ(dc.texts[1].text, u"Masse volumique du liquide : 1000");

    Open("K7DC1A40421", ParamBlock{});
    // An empty text measures 0 by 12 on this surface, and 1 more on each side gives -1, -1, 1, 13.
    EXPECT_EQ(Measure(dc), (k52::platform::SurfaceRect{-1, -1, 1, 13})) << "an empty text grown by 1";
    std::array<char, kMetierPrintBufferSize> text{};
    // The text print writes characters into the buffer only, so it gets neither surface nor
    // rectangle.
    MetierPrintRecord print{nullptr, nullptr, text.data()};
    MetierArgs args{};
    args.command = kMetierPrintText;
    args.print = &print;
    ASSERT_EQ(m_library->Call(args), kMetierOk);
    EXPECT_EQ(std::string(text.data()).substr(0, 19), "Filtration piscine ");
}

}  // namespace
