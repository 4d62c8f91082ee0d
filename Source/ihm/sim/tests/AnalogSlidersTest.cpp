// The analogue-input sliders: the values a position shows, the panels of a
// program's inputs, their scrolling, and the writes of moved sliders only.
#include <gtest/gtest.h>

#include <QLabel>

#include "SimTestSupport.h"
#include <QScrollBar>
#include <QSlider>

#include "base/BaseUserInteraction.h"
#include "fct/blocks/FctFbdInAna.h"
#include "sim/IhmSimuAiWnd.h"

namespace {

// An analogue input as the sliders see it: its scale, its simulated value.
class FakeInput : public CFctBaseInAna {
public:
    FakeInput(AnalogScale scale, int position) : CFctBaseInAna(4095), scale(std::move(scale)), position(position) {}
    int ReadSliderPosition(int input) override
    {
        reads.push_back(input);
        return position;
    }
    // A forced value is only recorded and `position` stays, so the tests can tell what was written
    // from what is read.
    void ForceSliderPosition(int value, int option) override { writes.push_back({value, option}); }
    void GetPhysicalScale(int& scaleMin, int& scaleMax, int& liveZero, std::int32_t& rangeMin, std::int32_t& rangeMax,
                          QString& label) override
    {
        scaleMin = scale.physicalMin;
        scaleMax = scale.physicalMax;
        liveZero = scale.trigger;
        rangeMin = scale.numericMin;
        rangeMax = scale.numericMax;
        label = scale.unit;
    }
    void SetPositionRange(int minimum, int maximum) override
    {
        // The pair is for the tests to check; the two members give the base class its bounds.
        range = {minimum, maximum};
        m_positionMin = minimum;
        m_positionMax = maximum;
    }
    // The converter's value itself, as an input without scaling reads it.
    std::int64_t ProgramValue(std::int32_t raw) override { return raw; }

    AnalogScale scale;
    int position;
    std::vector<int> reads;
    std::vector<std::pair<int, int>> writes;
    std::pair<int, int> range;
};

// The trigger of 4 is where the numeric range starts, so the values run from 4 to 20 mA and not
// from 0.
const AnalogScale kCurrent{0, 20, 4, 0, 1000, "Courant (mA)"};
const AnalogScale kVoltage{0, 10, 0, 0, 4095, "Tension (V)"};

TEST(AnalogValues, PhysicalAndNumericValues)
{
    struct Case {
        AnalogScale scale;
        int position;
        const char* physical;
        const char* numeric;
        bool red;
    };
    // For the current scale, position 600 of 1000 is 12 mA, and (12 - 4) / (20 - 4) of 1000 is
    // 500. Below the trigger the number stays at 0 and turns red. For the voltage scale, position
    // 500 would be 2047.5 and shows as 2047, cut and not rounded.
    const Case cases[] = {
        {kCurrent, 0, "0.00", "0", true},
        {kCurrent, 200, "4.00", "0", false},
        {kCurrent, 1000, "20.00", "1000", false},
        {kCurrent, 600, "12.00", "500", false},
        {kVoltage, 0, "0.00", "0", false},
        {kVoltage, 500, "5.00", "2047", false},
        {kVoltage, 1000, "10.00", "4095", false},
        {{5, 5, 0, 0, 100, ""}, 500, "5.00", "0", false},  // equal bounds: no line
    };
    // Qt needs the application object before the first widget is built.
    SimTestApp();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        CIhmSimuAiSlider panel;
        panel.SetScale(c.scale);
        panel.SetPosition(c.position);
        EXPECT_EQ(panel.PhysicalText().toStdString(), c.physical);
        EXPECT_EQ(panel.NumericText().toStdString(), c.numeric);
        EXPECT_EQ(panel.NumericColour(), c.red ? QColor(255, 0, 0) : QColor(0, 0x57, 0xA6));
        EXPECT_EQ(panel.IsTriggerShown(), c.scale.trigger > 0);
    }
}

// Every text of a panel stands clear of the others: the scale's bounds under
// the slider's ends, the unit and "Output" before their values.
TEST(AnalogValues, APanelsTextsDoNotOverlap)
{
    SimTestApp();
    for (const AnalogScale& scale : {kVoltage, kCurrent}) {
        SCOPED_TRACE(scale.unit.toStdString());
        CIhmSimuAiSlider panel;
        panel.SetScale(scale);
        panel.SetPosition(600);
        // Until the panel is shown its labels are not visible, and the loop below would skip them
        // all.
        panel.show();
        struct Shown {
            QString text;
            QRect inked;
        };
        std::vector<Shown> shown;
        for (const QLabel* label : panel.findChildren<QLabel*>()) {
            if (!label->isVisible() || label->text().isEmpty())
                continue;
            const int advance = label->fontMetrics().horizontalAdvance(label->text());
            EXPECT_LE(advance, label->width()) << label->text().toStdString() << " is cut";
            // A coloured value field shows its whole ground; a plain text only its letters.
            const bool filled = label->autoFillBackground() || label->inherits("CIhmEdit");
            QRect inked = label->geometry();
            if (!filled)
                inked.setWidth(std::min(advance, label->width()));
            EXPECT_TRUE(panel.rect().contains(inked)) << label->text().toStdString();
            // Each label is compared with those before it, so every pair is tested once.
            for (const Shown& other : shown)
                EXPECT_FALSE(other.inked.intersects(inked))
                    << other.text.toStdString() << " over " << label->text().toStdString();
            shown.push_back({label->text(), inked});
        }
        // Guards against a loop that passes because it found hardly any text.
        EXPECT_GE(shown.size(), 7u);
    }
}

struct SlidersTest : ::testing::Test {
    // Members are built in the order of their declaration, so the application must stand before
    // the window.
    QApplication& app = SimTestApp();
    CIhmSimuAiWnd window;
};

TEST_F(SlidersTest, NoInputShowsTheMessage)
{
    window.Fill({});
    ASSERT_TRUE(window.Message());
    EXPECT_EQ(window.PanelCount(), 0);
    EXPECT_EQ(window.VisibleHeight(), 40);
    // It reads on the window's black ground: light letters, not a black strip.
    EXPECT_GT(window.Message()->palette().color(QPalette::WindowText).lightness(), 200);
}

TEST_F(SlidersTest, FourInputsShowThreePanelsAndScroll)
{
    // The window gets raw pointers. The vector owns the inputs on the heap, so its growth does not
    // move them.
    std::vector<std::unique_ptr<FakeInput>> inputs;
    std::vector<CIhmSimuAiWnd::Input> list;
    for (int i = 0; i < 4; ++i) {
        inputs.push_back(std::make_unique<FakeInput>(i % 2 ? kVoltage : kCurrent, 100 * i));
        list.push_back({inputs.back().get(), QStringLiteral("IA%1").arg(i + 1), i});
    }
    window.Fill(list);
    window.show();
    ASSERT_EQ(window.PanelCount(), 4);
    // Three panels with a line of one pixel between them. The range is what the four panels and
    // their three lines have beyond that, one panel and one line.
    EXPECT_EQ(window.height(), 3 * CIhmSimuAiSlider::kHeight + 2);
    EXPECT_EQ(window.ScrollRange(), 4 * (CIhmSimuAiSlider::kHeight + 1) - 1 - window.height());
    EXPECT_TRUE(window.ScrollBar()->isVisibleTo(&window));
    EXPECT_EQ(inputs[2]->range, (std::pair<int, int>{0, 1000}));
    EXPECT_EQ(window.Panel(2)->GetPosition(), 200);

    // Far more than the range, to show that the offset stops at the end. Scrolling down makes the
    // offset negative.
    window.ScrollBy(-CIhmSimuAiWnd::kPageStep * 100);
    EXPECT_EQ(window.Offset(), -window.ScrollRange());
    // The last panel's bottom at the window's bottom edge.
    const QWidget* last = window.Panel(3);
    EXPECT_EQ(last->mapTo(&window, QPoint(0, last->height())).y(), window.height());
    // A positive step goes back towards the top, here by 3 pixels.
    window.ScrollBy(CIhmSimuAiWnd::kLineStep);
    EXPECT_EQ(window.Offset(), -window.ScrollRange() + 3);
    // 7 is brought down to 6, the multiple of three below it.
    window.ScrollToThumb(7);
    EXPECT_EQ(window.Offset(), -6) << "the thumb moves by threes";

    // Only the moved slider is written; refreshing follows the blocks.
    window.Panel(1)->Slider()->setValue(750);
    EXPECT_EQ(inputs[1]->writes, (std::vector<std::pair<int, int>>{{750, 1}}));
    for (int i : {0, 2, 3})
        EXPECT_TRUE(inputs[i]->writes.empty()) << i;
    // The simulated value changes behind the window's back: RefreshSliders must show it, and the
    // poll after it must not take it for a move of the user.
    inputs[3]->position = 900;
    window.RefreshSliders();
    EXPECT_EQ(window.Panel(3)->GetPosition(), 900);
    window.PollSliders();
    EXPECT_TRUE(inputs[3]->writes.empty()) << "a position read is not written back";
}

// The user sizes the window only in height, between the panels it shows at
// first and all of them; the message keeps its own size.
TEST_F(SlidersTest, TheWindowsHeightGoesFromTheFirstPanelsToAll)
{
    constexpr int kWidth = CIhmSimuAiSlider::kWidth + 16;
    constexpr int kPanel = CIhmSimuAiSlider::kHeight;
    // n panels need n - 1 lines between them. With two inputs the smallest and largest heights are
    // equal, so the window is fixed; with four it goes from three panels to all.
    const struct {
        int inputs;
        QSize minimum, maximum;
    } cases[] = {
        {0, {310, 40}, {310, 40}},
        {2, {kWidth, 2 * kPanel + 1}, {kWidth, 2 * kPanel + 1}},
        {4, {kWidth, 3 * kPanel + 2}, {kWidth, 4 * kPanel + 3}},
    };
    // Declared outside the loop, so the inputs of the case before still exist when Fill replaces
    // them.
    std::vector<std::unique_ptr<FakeInput>> inputs;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.inputs);
        std::vector<CIhmSimuAiWnd::Input> list;
        for (int i = 0; i < c.inputs; ++i) {
            inputs.push_back(std::make_unique<FakeInput>(kVoltage, 0));
            list.push_back({inputs.back().get(), QStringLiteral("IA%1").arg(i + 1), i});
        }
        window.Fill(list);
        window.show();
        EXPECT_EQ(window.minimumSize(), c.minimum);
        EXPECT_EQ(window.maximumSize(), c.maximum);
        EXPECT_EQ(window.size(), c.minimum) << "it opens at its smallest";
        // Qt holds the asked size within the window's minimum and maximum, so this gives the
        // largest size.
        window.resize(1000, 1000);
        EXPECT_EQ(window.size(), c.maximum);
        EXPECT_EQ(window.ScrollRange(), 0) << "all panels shown";
    }
}

TEST_F(SlidersTest, ItOpensOverTheMiddleOfTheFrame)
{
    QWidget frame;
    frame.setGeometry(100, 80, 900, 700);
    frame.show();
    window.Fill({});
    window.show();
    window.CentreOn(frame);
    // Both centres are taken in screen coordinates, the window's with its frame. One pixel of
    // difference is allowed because the centre of an even size falls between two pixels.
    const QPoint middle = QRect(frame.mapToGlobal(QPoint(0, 0)), frame.size()).center();
    EXPECT_LE((window.frameGeometry().center() - middle).manhattanLength(), 1);
}

}  // namespace
