// What pins and links do in simulation and on screen: forcing, value boxes,
// link texts, colours, gaps at crossings, hit bands, junctions and routing.
#include "GfxLinkTestSupport.h"

#include "BlockInstance.h"
#include "controls/GfxPictoMaker.h"
#include "controls/IhmColorManager.h"
#include "doc/IhmProjetDoc.h"
#include "gfx/GfxConnexionValue.h"
#include "gfx/GfxLinkSearch.h"
#include "gfx/GfxMacroConnexion.h"
#include "gfx/GfxRect.h"
#include "gfx/GfxRouteExtents.h"
#include "gfx/IhmMasque.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// A COLORREF keeps red in its low byte and blue in the third, the reverse of a QRgb: 0x0000FF
// becomes qRgb(255, 0, 0).
QRgb Rgb(uint32_t colour)
{
    return qRgb(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

// Clips the area to the image, so a rectangle reaching past an edge reads no pixel outside.
// QRect's right and bottom are inclusive, hence the <= in both loops.
int CountColour(const QImage& image, QRgb colour, const QRect& area)
{
    int n = 0;
    for (int y = std::max(0, area.top()); y <= std::min(image.height() - 1, area.bottom()); ++y)
        for (int x = std::max(0, area.left()); x <= std::min(image.width() - 1, area.right()); ++x)
            n += image.pixel(x, y) == colour;
    return n;
}

// An analogue block whose 16-bit output reports the given range.
class RangeBlock : public PictureBlock<kAnalogTestType> {
public:
    void GetOutputRange(int, std::int32_t& min, std::int32_t& max) const override
    {
        min = low;
        max = high;
    }
    // Wider than 16 bits on both sides, so a test that keeps these defaults exercises the
    // clamping.
    std::int32_t low = -100000;
    std::int32_t high = 100000;
};

// A project document that records the forcing flag while the pending
// monitoring data is processed.
class FlagDocument : public CIhmProjetDoc {
public:
    // Samples the flag at the moment the forced value is processed; after ForceValue returns it
    // could no longer be seen.
    void ProcessMonitorData() override { flagSeen = IsForcingInProgress(); }
    int GetMode() const override { return kFctModeSimulation; }
    bool flagSeen = false;
};

}  // namespace

// --- Forcing -----------------------------------------------------------------------------

TEST_F(GfxLinkTest, ForcingFollowsKindStateModeAndAnswer)
{
    SetFctGraphics(&graphics);
    struct Case {
        const char* name;
        bool analog;
        int output;  // analogue: 0 the 16-bit, 1 the 32-bit output
        int32_t value;
        int32_t state;
        int mode;
        std::optional<int32_t> answer;
        bool dialog;
        int32_t offeredMin;
        int32_t offeredMax;
        int32_t initial;
        bool applied;
        int32_t expected;
    };
    // On a logic pin mode 1 asks nothing: it turns 0 into 1, or keeps the value when the pin is
    // already forced. Mode 2 asks within 0 to 1 and proposes the opposite of the present value, so
    // 1 offers 0. An analogue pin asks in mode 1 too, proposes its present value and offers the
    // range of its kind; already forced, it keeps its 7 without asking.
    const Case cases[] = {
        {"logic transient", false, 0, 0, 0, 1, {}, false, 0, 0, 0, true, 1},
        {"logic transient while forced", false, 0, 0, 2, 1, {}, false, 0, 0, 0, true, 0},
        {"logic held", false, 0, 1, 0, 2, 1, true, 0, 1, 0, true, 1},
        {"logic held, cancel", false, 0, 0, 0, 2, std::nullopt, true, 0, 1, 1, false, 0},
        {"16-bit held", true, 0, 7, 0, 2, 1234, true, -32768, 32767, 7, true, 1234},
        {"16-bit transient, cancel", true, 0, 7, 0, 1, std::nullopt, true, -32768, 32767, 7, false, 7},
        {"16-bit transient while forced", true, 0, 7, 1, 1, {}, false, 0, 0, 0, true, 7},
        {"32-bit held", true, 1, 5, 0, 2, 100000, true, INT32_MIN, INT32_MAX, 5, true, 100000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CGfxFonction* graphic = c.analog ? PlaceAnalog({20, 20}) : Place({20, 20});
        CGfxConnexion* pin = Pin(graphic, kPinGroupOutput, c.output);
        pin->SetValue(c.value);
        pin->SetState(c.state);
        dialogs.offers.clear();
        dialogs.answers.clear();
        if (c.dialog)
            dialogs.answers.push_back(c.answer);
        // These records belong to the fixture and add up over the rows, so each row starts them
        // from zero.
        document.processMonitorCalls = 0;
        document.sliderRebuilds = 0;
        graphics.notified.clear();
        document.mode = kFctModeSimulation;
        pin->ApplyValueChange(c.mode, kFctModeSimulation);
        // An assertion that stops the test, because offers[0] is read next and must exist.
        ASSERT_EQ(dialogs.offers.size(), c.dialog ? 1u : 0u);
        if (c.dialog) {
            EXPECT_EQ(dialogs.offers[0].minimum, c.offeredMin);
            EXPECT_EQ(dialogs.offers[0].maximum, c.offeredMax);
            EXPECT_EQ(dialogs.offers[0].initial, c.initial);
        }
        // An applied forcing shows as one monitoring pass, one notification and one slider
        // rebuild; a cancelled dialog leaves all three at zero and the value as it was.
        EXPECT_EQ(document.processMonitorCalls, c.applied ? 1 : 0);
        EXPECT_EQ(graphics.notified.size(), c.applied ? 1u : 0u);
        EXPECT_EQ(document.sliderRebuilds, c.applied ? 1 : 0);
        EXPECT_EQ(pin->GetValue(), c.expected);
    }
}

// The session ends while the forcing dialog is up (the link to the
// controller was lost): the value chosen is not forced, not drawn.
TEST_F(GfxLinkTest, AValueChosenAfterTheSessionEndedIsNotForced)
{
    CGfxFonction* graphic = Place({20, 20});
    CGfxConnexion* pin = Pin(graphic, kPinGroupOutput);
    document.mode = kFctModeDebug;
    dialogs.answers = {1};
    // Runs while the dialog is up and ends the session before the answer 1 comes back. ForceValue
    // was called with the debug mode, so its argument cannot tell: the document's mode has to be
    // read again after the dialog.
    dialogs.whileShown = [this] { document.mode = kFctModeEdition; };
    pin->ForceValue(2, kFctModeDebug, false);
    dialogs.whileShown = nullptr;
    ASSERT_EQ(dialogs.offers.size(), 1u);
    EXPECT_EQ(document.processMonitorCalls, 0);
    EXPECT_EQ(pin->GetValue(), 0);
}

TEST_F(GfxLinkTest, TheBlockNarrowsTheAnalogueRangeButNeverWidensIt)
{
    // -100000 to 100000 is wider than 16 bits and is cut to -32768 and 32767; -10 to 10 is
    // narrower and is offered as it stands.
    for (const auto& [low, high, offeredLow, offeredHigh] :
         {std::tuple{-100000, 100000, -32768, 32767}, std::tuple{-10, 10, -10, 10}}) {
        auto block = std::make_unique<RangeBlock>();
        block->low = low;
        block->high = high;
        block->FreeModel();
        ASSERT_EQ(block->LoadModel(), 1);
        ASSERT_TRUE(block->TryCreateInstance());
        CGfxFonction* graphic = Show(*block, {20, 20});
        // A cancelled dialog is enough, since the range is recorded when it is offered.
        dialogs.answers = {std::nullopt};
        dialogs.offers.clear();
        Pin(graphic, kPinGroupOutput)->ForceValue(2, kFctModeSimulation, false);
        ASSERT_EQ(dialogs.offers.size(), 1u);
        EXPECT_EQ(dialogs.offers[0].minimum, offeredLow);
        EXPECT_EQ(dialogs.offers[0].maximum, offeredHigh);
        // The graphic leaves the fixture's list and is deleted while its block, owned by this
        // iteration, still exists; otherwise the fixture would keep a dangling pointer.
        placed.erase(std::find(placed.begin(), placed.end(), graphic));
        delete graphic;
    }
}

TEST_F(GfxLinkTest, InputsForwardOnlyWhenConnectedAndInTheEditView)
{
    CGfxFonction* a = Place({20, 20});
    CGfxFonction* b = Place({200, 20});
    CGfxConnexion* output = Pin(a, kPinGroupOutput);
    CGfxConnexion* input = Pin(b, kPinGroupInput);
    CGfxConnexion* free = Pin(a, kPinGroupInput);
    ASSERT_NE(Link(output, input), nullptr);
    document.mode = kFctModeSimulation;
    // No link leads anywhere from this input, so there is no output to pass the click to.
    free->ApplyValueChange(1, kFctModeSimulation);
    EXPECT_EQ(document.processMonitorCalls, 0);
    input->ApplyValueChange(1, kFctModeSimulation);
    EXPECT_EQ(document.processMonitorCalls, 0);  // not an edit view
    // The same click on the same pin, with the view's kind as the one difference from the refusal
    // just above.
    sheet.view.kind = BaseKind::kEditView;
    input->ApplyValueChange(1, kFctModeSimulation);
    EXPECT_EQ(document.processMonitorCalls, 1);
    // The value lands on the output at the far end of the link, turned from 0 to 1 as in a
    // transient click on that output itself.
    EXPECT_EQ(output->GetValue(), 1);
    // Put back before the graphics are torn down: a block graphic deleted in an edit view deletes
    // its block as well.
    sheet.view.kind = 0x10000000;
}

TEST_F(GfxLinkTest, TheForcingFlagIsSetAroundTheForcingOnly)
{
    FlagDocument flagged;
    SetActiveProjetDoc(&flagged);
    CGfxFonction* graphic = Place({20, 20});
    CGfxConnexion* pin = Pin(graphic, kPinGroupOutput);
    pin->ForceValue(1, kFctModeSimulation, false);
    // Up while the monitoring data was processed, down again once ForceValue has returned.
    EXPECT_TRUE(flagged.flagSeen);
    EXPECT_FALSE(flagged.IsForcingInProgress());
    // The flagged document is a local, so the active document goes back to the fixture's before it
    // is destroyed.
    SetActiveProjetDoc(&document);
}

TEST_F(GfxLinkTest, AMacroPinIgnoresForcing)
{
    CGfxMacroConnexion* pin = CreateGfxMacroConnexion(0, 0, {6, 11}, {10, 10});
    document.mode = kFctModeSimulation;
    // Mode 2 opens a dialog on an ordinary output, so an empty list of offers shows that the macro
    // pin stops before asking, through either entry point.
    pin->ApplyValueChange(2, kFctModeSimulation);
    pin->ForceValue(2, kFctModeSimulation, false);
    EXPECT_TRUE(dialogs.offers.empty());
    EXPECT_EQ(document.processMonitorCalls, 0);
    delete pin;
}

TEST_F(GfxLinkTest, AValueClickOnAnInputBlockForcesItsFirstPin)
{
    SetFctGraphics(&graphics);
    CGfxFonction* graphic = Place({20, 20});
    document.mode = kFctModeSimulation;
    graphic->ApplyValueChange(0, kFctModeSimulation);
    EXPECT_EQ(graphics.notified.size(), 2u);  // the pin's, then the block's
    EXPECT_EQ(blocks[0]->GetStateWord(), 4u);
    graphics.notified.clear();
    // The document's own mode is still simulation here; the mode passed in is edition, and that
    // alone stops the click.
    graphic->ApplyValueChange(0, kFctModeEdition);
    EXPECT_TRUE(graphics.notified.empty());
}

// An input block of the controller in debugging: a click on it forces its
// own output's variable, held, to the other way of the value the monitoring
// last gave it; the next click reads the value again, so it undoes the first.
TEST_F(GfxLinkTest, AClickInDebuggingForcesTheBlocksOwnVariableTheOtherWayOfItsValue)
{
    constexpr std::uint16_t kInputType = 243;
    // A block with one output and no input, so the click can concern nothing but that output.
    TestModel inputModel{"ENT"};
    inputModel.Output("O1R_S", kKindBit);
    models.Provide(kInputType, inputModel);
    PictureBlock<kInputType> input;
    input.SetFamily(kFamilyStandard);
    ASSERT_EQ(input.LoadModel(), 1);
    ASSERT_TRUE(input.TryCreateInstance());
    SetFctGraphics(&graphics);
    CGfxFonction* graphic = Show(input, {20, 20});
    ActivateDocument(kFctModeDebug);
    document.blockList = &program;
    S_CNX& output = *input.GetOutputRecord(0);
    // Two different bytes, so the expected record shows their order: 0x01 first, then 0x05.
    output.Dplct = 0x0105;

    // Forced is the inverse of monitored in each row. The third row repeats the first, so an
    // earlier click leaves nothing behind that would change a later one.
    const struct {
        std::int32_t monitored;  // the value the controller's data gave the output
        std::uint8_t forced;
    } clicks[] = {{0, 1}, {1, 0}, {0, 1}};
    for (const auto& click : clicks) {
        SCOPED_TRACE(click.monitored);
        // Stands for the monitoring data that arrived since the last click; the value to force is
        // derived from this field.
        output.Val = click.monitored;
        monitor.forced.clear();
        graphic->ApplyValueChange(0, kFctModeDebug);
        ASSERT_EQ(monitor.forced.size(), 1u);
        const FctForceRecord expected{0, 2, 0x01, 0x05, 0, click.forced, 0, 0};
        EXPECT_EQ(monitor.forced[0], expected) << "held, on the block's own variable";
        // The output shows the forced value at once, without waiting for the next monitoring data.
        EXPECT_EQ(output.Val, click.forced);
    }
    // The block is a local of this test, so its graphic is taken from the fixture and deleted
    // while the block still exists.
    placed.erase(std::remove(placed.begin(), placed.end(), graphic), placed.end());
    delete graphic;
}

// --- Value boxes and link texts -----------------------------------------------------------

TEST_F(GfxLinkTest, ValueTextsByKind)
{
    EXPECT_EQ(CGfxConnexionValue::ValueText(2, 1), QStringLiteral("ON"));
    EXPECT_EQ(CGfxConnexionValue::ValueText(2, 0), QStringLiteral("OFF"));
    // Kind 5 is read as a signed 16-bit value, so 65535, which is 0xFFFF, shows as -1. Kind 6
    // keeps 32 bits and shows the same number unchanged.
    EXPECT_EQ(CGfxConnexionValue::ValueText(5, 65535), QStringLiteral("-1"));
    EXPECT_EQ(CGfxConnexionValue::ValueText(6, 65535), QStringLiteral("65535"));
    EXPECT_EQ(CGfxConnexionValue::ValueText(6, -5), QStringLiteral("-5"));
    // A kind without a value to show gives an empty text, not a number.
    EXPECT_EQ(CGfxConnexionValue::ValueText(3, 1), QString());
}

TEST_F(GfxLinkTest, ValueBoxesShowOnlyInSimulationInTheirColours)
{
    CGfxFonction* analog = PlaceAnalog({60, 40});
    CGfxFonction* logic = Place({60, 140});
    CGfxConnexion* out16 = Pin(analog, kPinGroupOutput, 0);
    CGfxConnexion* out32 = Pin(analog, kPinGroupOutput, 1);
    CGfxConnexion* bit = Pin(logic, kPinGroupOutput);
    const CIhmColorManager& colours = GetColorManager();

    shown.mode = kFctModeEdition;
    GfxCanvas edition(300, 260);
    bit->Draw(edition.surface, &sheet.view);
    const QImage noBox = edition.Finish();
    // The box has a position even in edition, when it is not drawn; its top rows are searched to
    // show that nothing was painted there.
    const BaseRect box = bit->GetValueDisplay()->GetBox();
    EXPECT_EQ(CountColour(noBox, Rgb(colours.GetPinColor()), QRect(box.left, box.top, box.right - box.left, 4)), 0);

    shown.mode = kFctModeSimulation;
    GfxCanvas canvas(300, 260);
    out16->Draw(canvas.surface, &sheet.view);
    out32->Draw(canvas.surface, &sheet.view);
    const BaseRect b16 = out16->GetValueDisplay()->GetBox();
    const BaseRect b32 = out32->GetValueDisplay()->GetBox();
    // The 32-bit box is the wider of the two, and the 16-bit one starts 5 to the right of its pin.
    EXPECT_GT(b32.right - b32.left, b16.right - b16.left);
    EXPECT_EQ(b16.left, out16->Rect().right + 5);
    canvas.Finish();

    struct Row {
        int32_t value;
        int32_t state;
        uint32_t fill;
    };
    // The value chooses the family of colours, the macro pin's for 1 and the pin's for 0; a state
    // of 1 or 2 chooses the linked variant of it.
    for (const Row& row : {Row{1, 0, colours.GetMacroPinColor()}, Row{0, 0, colours.GetPinColor()},
                           Row{1, 2, colours.GetMacroPinColorLinked()}, Row{0, 1, colours.GetPinColorLinked()}}) {
        bit->SetValue(row.value);
        bit->SetState(row.state);
        // A fresh canvas for each row, so the colour counted cannot come from the box drawn
        // before.
        GfxCanvas rows(300, 260);
        bit->Draw(rows.surface, &sheet.view);
        const QImage image = rows.Finish();
        const BaseRect r = bit->GetValueDisplay()->GetBox();
        EXPECT_GT(CountColour(image, Rgb(row.fill), QRect(r.left, r.top, r.right - r.left, r.bottom - r.top)), 10)
            << row.value << " " << row.state;
    }
}

// A timer's outputs, stacked a pin's pitch apart, show their values in boxes
// that the zoom scales with the pins, at every zoom the view offers: each
// box stays within its pin's pitch and clear of the boxes above and below it;
// from half size up its text shows whole inside it, a row of the box's own
// colour above and below it.
TEST_F(GfxLinkTest, StackedValueBoxesKeepApartAtEveryZoom)
{
    CGfxFonction* timer = PlaceOf<kStackedTestType>({60, 40});
    // ON and OFF texts as well as numbers of one and two digits go through the same checks.
    const int32_t values[] = {1, 30, 0, 30, 30};  // Q ON, P1, T1, P2, T2
    std::vector<CGfxConnexion*> outputs;
    for (int index = 0; index < int(std::size(values)); ++index) {
        outputs.push_back(Pin(timer, kPinGroupOutput, index));
        ASSERT_NE(outputs.back(), nullptr) << index;
        outputs.back()->SetValue(values[index]);
    }
    shown.mode = kFctModeSimulation;
    CIhmZoom& zoom = sheet.view.mapping.Zoom();
    for (int level = CIhmZoom::kMinLevel; level <= CIhmZoom::kMaxLevel; ++level) {
        zoom.StepToLevel(level);
        SCOPED_TRACE(testing::Message() << "zoom " << zoom.GetPercent() << " %");
        GfxCanvas canvas(500, 400);
        for (CGfxConnexion* output : outputs)
            output->Draw(canvas.surface, &sheet.view);
        const QImage image = canvas.Finish();
        // The corner rounding of 5 in document units, brought to the zoom. Half of it is kept off
        // both ends of the scan, so a rounded corner is not taken for ink.
        const BasePoint corner = sheet.view.mapping.DocToClientPointNoScroll({5, 5});
        BaseRect above{};
        int aboveAnchor = 0;
        for (std::size_t i = 0; i < outputs.size(); ++i) {
            const BaseRect box = sheet.view.mapping.DocToClientRectNoScroll(outputs[i]->GetValueDisplay()->GetBox());
            const int anchor = sheet.view.mapping.DocToClientPointNoScroll(outputs[i]->GetAnchorPoint()).y;
            if (i > 0) {
                // A bottom edge is exclusive, so equal values mean that the boxes touch without
                // sharing a row.
                EXPECT_LE(above.bottom, box.top) << "box " << i << " covers the one above it";
                // Give or take the pixel the zoom's rounding of both ends takes.
                EXPECT_LE(box.bottom - box.top, anchor - aboveAnchor + 1)
                    << "box " << i << " is taller than its pin's pitch";
            }
            // Stored before the early exit below, so at small zooms too the next box is compared
            // with this one.
            above = box;
            aboveAnchor = anchor;
            if (zoom.GetPercent() < 50)
                continue;
            // The box's own colour, at its middle's left end, and the rows
            // where its text leaves ink, between its rounded corners.
            const QRgb fill = image.pixel(box.left + corner.x / 2 + 1, (box.top + box.bottom) / 2);
            // The bounds start crossed, first at the bottom and last above the top, so a box in
            // which no ink is found fails the first check below.
            int firstInk = box.bottom;
            int lastInk = box.top - 1;
            for (int y = box.top; y < box.bottom; ++y)
                for (int x = box.left + corner.x / 2 + 1; x < box.right - corner.x / 2 - 1; ++x)
                    if (image.pixel(x, y) != fill) {
                        firstInk = std::min(firstInk, y);
                        lastInk = std::max(lastInk, y);
                    }
            EXPECT_LE(firstInk, lastInk) << "box " << i << " shows no text";
            // Strict comparisons: ink on the box's first or last row means that the text reaches
            // the edge and may be cut.
            EXPECT_GT(firstInk, box.top) << "box " << i << " cuts its text at the top";
            EXPECT_LT(lastInk, box.bottom - 1) << "box " << i << " cuts its text at the bottom";
        }
    }
}

// A sheet shows the values of the program it belongs to: another program
// simulating gives it no value boxes and no live link colours, and its own
// program simulating shows them while another program is the active one.
TEST_F(GfxLinkTest, ASheetShowsTheValuesOfItsOwnProgramWhicheverProgramIsActive)
{
    const CIhmColorManager& colours = GetColorManager();
    CGfxFonction* a = Place({60, 40});
    CGfxFonction* b = Place({260, 40});
    CGfxConnexion* output = Pin(a, kPinGroupOutput);
    CGfxLien* link = Link(output, Pin(b, kPinGroupInput));
    ASSERT_NE(link, nullptr);
    // The expected answer follows the shown mode in every row and never the active one; the last
    // row is the usual case in which both agree.
    const struct {
        int active;
        int shown;
        bool values;
    } cases[] = {
        {kFctModeSimulation, kFctModeEdition, false},
        {kFctModeDebug, kFctModeEdition, false},
        {kFctModeEdition, kFctModeSimulation, true},
        {kFctModeEdition, kFctModeDebug, true},
        {kFctModeSimulation, kFctModeSimulation, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "active " << c.active << ", shown " << c.shown);
        document.mode = c.active;
        shown.mode = c.shown;
        GfxCanvas canvas(400, 160);
        output->Draw(canvas.surface, &sheet.view);
        const QImage image = canvas.Finish();
        // Where the box stands: right of the output, across its anchor.
        const BaseRect pin = output->Rect();
        const int anchor = output->GetAnchorPoint().y;
        // An area 80 wide and 16 high, centred on the anchor. More than 10 pixels are asked for,
        // so a few stray ones do not count as a box.
        const int ink = CountColour(image, Rgb(colours.GetPinColor()), QRect(pin.right + 1, anchor - 8, 80, 16));
        EXPECT_EQ(ink > 10, c.values) << "the OFF box beside the output";
        BaseRect bounds;
        output->GetBoundingRect(bounds, 0);
        // The box starts 5 to the right of the pin, so an extent that holds it has to end beyond
        // that.
        EXPECT_EQ(bounds.right > pin.right + 5, c.values) << "the pin's extent holds its value box";
        link->UpdateColour();
        // The output is at 0, so a live link takes the colour of that value; without values it
        // stays in its edition colour.
        EXPECT_EQ(link->GetPenColour(), c.values ? colours.GetPinColor() : colours.GetPinColorEdition());
    }
}

TEST_F(GfxLinkTest, LinkTextsSitBesideTheirPinsWithTheListName)
{
    CGfxFonction* a = Place({20, 20});
    CGfxFonction* b = Place({200, 20});
    CGfxConnexion* output = Pin(a, kPinGroupOutput);
    CGfxConnexion* input = Pin(b, kPinGroupInput);
    CGfxLien* link = Link(output, input);
    link->SetLinkText(QStringLiteral("Pompe"));
    GfxCanvas canvas(400, 200);
    CGfxLienText* start = link->GetStartText();
    CGfxLienText* end = link->GetEndText();
    start->Draw(canvas.surface, &sheet.view);
    end->Draw(canvas.surface, &sheet.view);
    const BaseRect s = start->GetPlaced();
    const BaseRect e = end->GetPlaced();
    // The start text stands 4 to the right of the output, centred on its anchor; the end text is
    // aligned the other way and ends 4 to the left of the input.
    EXPECT_EQ(s.left, output->Rect().right + 4);
    EXPECT_EQ(s.top, output->GetAnchorPoint().y - (s.bottom - s.top) / 2);
    EXPECT_EQ(e.right, input->Rect().left - 4);
    EXPECT_EQ(start->LabelText(), QStringLiteral("Pompe"));
    EXPECT_EQ(end->LabelText(), QStringLiteral("Pompe"));  // the linked pin's list
    // With the list's text emptied the label falls back on the pin's name. It still reads the
    // same, so SetLinkText has reached both places.
    output->GetLinkList()->SetText({});
    EXPECT_EQ(end->LabelText(), QStringLiteral("Pompe"));  // the pin's name
    canvas.Finish();
}

// --- Colours and drawing ------------------------------------------------------------------

TEST_F(GfxLinkTest, LinkColoursFollowModeKindValueAndForcing)
{
    const CIhmColorManager& colours = GetColorManager();
    CGfxFonction* a = Place({20, 20});
    CGfxFonction* b = Place({200, 20});
    CGfxLien* logic = Link(Pin(a, kPinGroupOutput), Pin(b, kPinGroupInput));
    CGfxFonction* c = PlaceAnalog({20, 120});
    CGfxFonction* d = PlaceAnalog({200, 120});
    CGfxLien* analog = Link(Pin(c, kPinGroupOutput), Pin(d, kPinGroupInput));
    ASSERT_NE(analog, nullptr);
    EXPECT_EQ(analog->GetPenWidth(), 1);
    shown.mode = kFctModeEdition;
    // The colour is worked out in UpdateColour and kept, so each change of mode, value or state
    // below is followed by another call.
    logic->UpdateColour();
    EXPECT_EQ(logic->GetPenColour(), colours.GetPinColorEdition());
    shown.mode = kFctModeSimulation;
    logic->UpdateColour();
    EXPECT_EQ(logic->GetPenColour(), colours.GetPinColor());
    // Set on the input end, not on the output, and the link takes the colour of 1 all the same.
    Pin(b, kPinGroupInput)->SetValue(1);
    logic->UpdateColour();
    EXPECT_EQ(logic->GetPenColour(), colours.GetMacroPinColor());
    analog->UpdateColour();
    EXPECT_EQ(analog->GetPenColour(), colours.GetPinColorKind5());
    // For the analogue link the state is set on the output end; a state of 1 gives the linked
    // variant of the kind's colour.
    Pin(c, kPinGroupOutput)->SetState(1);
    analog->UpdateColour();
    EXPECT_EQ(analog->GetPenColour(), colours.GetPinColorKind5Linked());
}

TEST_F(GfxLinkTest, CrossingsCloserThanEightShareOneGap)
{
    // Gives the view the list in which a link looks for the others that it crosses.
    sheet.view.links = &sheet.list;
    for (const auto& [apart, gaps] : {std::pair{5, 1}, std::pair{20, 2}}) {
        auto* first = new CGfxLien;
        first->SetBends({{50, 0, 0}, {50, 100, 0}});
        auto* second = new CGfxLien;
        second->SetBends({{50 + apart, 0, 0}, {50 + apart, 100, 0}});
        auto* run = new CGfxLien;
        // Runs along y = 40 and meets the two vertical links at x = 50 and at x = 50 + apart.
        run->SetBends({{0, 40, 0}, {120, 40, 0}});
        for (CGfxLien* link : {first, second, run})
            sheet.list.Add(link);
        run->UpdateDrawingVertices();
        int starts = 0;
        // A vertex of kind 1 opens a gap, so counting these counts the gaps.
        for (const CGfxJonctionType& vertex : run->GetDrawingVertices())
            starts += vertex.kind == 1;
        // Crossings 5 apart are closer than eight and merge into one gap; at 20 apart each keeps
        // its own.
        EXPECT_EQ(starts, gaps) << apart;
        // The first gap opens 4 before the crossing at x = 50, so at 46, whether or not the second
        // one is merged into it.
        EXPECT_EQ(run->GetDrawingVertices()[1].point, (BasePoint{46, 40}));
        // Each round must start from a sheet without links, or the crossings of the last round
        // would be counted again.
        for (CGfxLien* link : {first, second, run})
            delete link;
    }
}

TEST_F(GfxLinkTest, TheCrossingIndexAnswersAsTheWalk)
{
    // A fixed seed: a failure comes back with the same sheets on the next run.
    std::mt19937 random(52);
    for (int sheetNumber = 0; sheetNumber < 20; ++sheetNumber) {
        std::vector<std::unique_ptr<CGfxLien>> links;
        for (int i = 0; i < 15; ++i) {
            // Five bends that change x and y in turn, so each of the four segments is horizontal
            // or vertical.
            std::vector<CCoude> bends;
            int x = static_cast<int>(random() % 200);
            int y = static_cast<int>(random() % 200);
            bends.push_back({x, y, 0});
            for (int k = 0; k < 4; ++k) {
                if (k % 2 == 0)
                    x = static_cast<int>(random() % 200);
                else
                    y = static_cast<int>(random() % 200);
                bends.push_back({x, y, 0});
            }
            auto link = std::make_unique<CGfxLien>();
            link->SetBends(bends);
            sheet.list.Add(link.get());
            links.push_back(std::move(link));
        }
        CGfxLinkCrossingIndex index;
        // Rebuilt after the last link was added; the index is compared with a walk over the same,
        // now unchanging list.
        index.Rebuild(sheet.list);
        for (int probe = 0; probe < 30; ++probe) {
            // Both ends share y, so the probe is horizontal. The first x can be the larger one, so
            // probes running to the left are covered as well.
            const int y = static_cast<int>(random() % 200);
            const BasePoint a{static_cast<int>(random() % 200), y};
            const BasePoint b{static_cast<int>(random() % 200), y};
            std::vector<BasePoint> walked;
            std::vector<BasePoint> indexed;
            const int w = gfx::CollectLinkCrossings(sheet.list, a, b, walked);
            const int i = index.Collect(a, b, indexed);
            EXPECT_EQ(w, i);
            // Vectors compare element by element, so the index has to give the crossings in the
            // walk's order, not just the same set.
            EXPECT_EQ(walked, indexed);
        }
    }
}

TEST_F(GfxLinkTest, TheHitBandHoldsItsTopAndLeavesTheDestinationPin)
{
    CGfxLien line;
    line.SetBends({{0, 50, 0}, {100, 50, 0}});
    // The band around y = 50 holds its top edge, 46, but not its bottom edge, 54; 45 is already
    // outside.
    EXPECT_TRUE(line.HitTest({50, 46}));
    EXPECT_FALSE(line.HitTest({50, 54}));
    EXPECT_FALSE(line.HitTest({50, 45}));
    std::array<BasePoint, 4> points;
    // GetHitSegment reports on the last HitTest, so a test that succeeds comes first.
    EXPECT_TRUE(line.HitTest({50, 50}));
    EXPECT_EQ(line.GetHitSegment(points), 1);

    CGfxFonction* a = Place({20, 20});
    CGfxFonction* b = Place({200, 20});
    CGfxConnexion* input = Pin(b, kPinGroupInput);
    CGfxLien* link = Link(Pin(a, kPinGroupOutput), input);
    link->Route(0);
    const BasePoint anchor = input->GetAnchorPoint();
    // One pixel before the anchor the point belongs to the pin, so the pin can still be picked
    // where a link ends on it; 3 to the left of the pin's hit rectangle the link answers again.
    EXPECT_FALSE(link->HitTest({anchor.x - 1, anchor.y}));
    EXPECT_TRUE(link->HitTest({input->GetHitRect().left - 3, anchor.y}));
}

TEST_F(GfxLinkTest, JunctionsWhereRoutesPart)
{
    CGfxLien a;
    CGfxLien b;
    a.SetBends({{0, 0, 0}, {50, 0, 0}, {50, 100, 0}});
    b.SetBends({{0, 0, 0}, {50, 0, 0}, {100, 0, 0}});
    // Both routes share the run to (50, 0), then one turns down and the other goes straight on:
    // the point is the last one they have in common.
    EXPECT_EQ(a.DivergencePoint(b), (BasePoint{50, 0}));
    // Parting in the middle of a segment.
    a.SetBends({{0, 0, 0}, {50, 0, 0}, {50, 100, 0}, {100, 100, 0}});
    b.SetBends({{0, 0, 0}, {50, 0, 0}, {50, 60, 0}, {100, 60, 0}});
    // One route turns at y = 60 while the other runs on to 100, so the junction is no bend of the
    // longer run and has to be found inside its segment.
    EXPECT_EQ(a.DivergencePoint(b), (BasePoint{50, 60}));
    b.SetBends({{0, 0, 0}, {50, 0, 0}});
    // A route compared with itself never parts; the answer is (0, 0), which here is also its
    // start.
    EXPECT_EQ(b.DivergencePoint(b), (BasePoint{0, 0}));

    CGfxFonction* s = Place({20, 20});
    CGfxConnexion* output = Pin(s, kPinGroupOutput);
    CGfxLien* one = Link(output, Pin(Place({200, 20}), kPinGroupInput));
    one->SetBends({{0, 0, 0}, {50, 0, 0}, {50, 100, 0}});
    // One link alone has nothing to part from, so the list stays without junctions until the
    // second link is there.
    output->GetLinkList()->UpdateJunctionPoints();
    EXPECT_TRUE(output->GetLinkList()->GetJunctionPoints().empty());
    CGfxLien* two = Link(output, Pin(Place({200, 120}), kPinGroupInput));
    two->SetBends({{0, 0, 0}, {50, 0, 0}, {100, 0, 0}});
    // Bends set by hand do not refresh the junctions, so the update is asked for again.
    output->GetLinkList()->UpdateJunctionPoints();
    EXPECT_EQ(output->GetLinkList()->GetJunctionPoints(), (std::vector<BasePoint>{{50, 0}}));
    EXPECT_TRUE(GfxBlockGraphicsOf().PinHasLinks(blocks[0].get(), kPinGroupOutput, 0));
    // The same block and the same index, with the group as the difference: only the output carries
    // the links.
    EXPECT_FALSE(GfxBlockGraphicsOf().PinHasLinks(blocks[0].get(), kPinGroupInput, 0));

    // A 10-pixel dot in the links' colour; none when shown as texts.
    shown.mode = kFctModeEdition;
    const QRgb colour = Rgb(GetColorManager().GetPinColorEdition());
    for (const bool asLines : {true, false}) {
        output->GetLinkList()->SetDrawAsLines(asLines);
        one->RecomputeRect();
        two->RecomputeRect();
        GfxCanvas canvas(200, 200);
        output->GetLinkList()->Draw(canvas.surface, &sheet.view);
        const QImage image = canvas.Finish();
        // The dot is centred on the junction (50, 0) with a radius of 5. The point (53, 3) is
        // about 4.2 away, so inside it, yet 3 away from both lines, so no link can have coloured
        // it.
        EXPECT_EQ(image.pixel(53, 3) == colour, asLines);
    }
}

TEST_F(GfxLinkTest, OverlapsSkipTheAskingSegmentsAndCrossingsIgnoreOwnLinks)
{
    CGfxLien link;
    link.SetBends({{0, 0, 0}, {50, 0, 0}, {50, 50, 0}, {100, 50, 0}});
    // Shares the stretch from x = 20 to x = 50 with the link's first segment on y = 0.
    EXPECT_TRUE(link.OverlapsSegment({20, 0}, {80, 0}, nullptr, 0));
    // The link itself asks for its segment 0, which is therefore skipped; the next check shows
    // that its segment 2 still counts against it.
    EXPECT_FALSE(link.OverlapsSegment({20, 0}, {80, 0}, &link, 0));
    EXPECT_TRUE(link.OverlapsSegment({60, 50}, {90, 50}, &link, 0));
    // Parallel to the last segment but 10 above it: running side by side is no overlap.
    EXPECT_FALSE(link.OverlapsSegment({60, 40}, {90, 40}, nullptr, 0));

    CGfxFonction* a = Place({20, 20});
    CGfxFonction* b = Place({200, 20});
    CGfxLien* own = Link(Pin(a, kPinGroupOutput), Pin(b, kPinGroupInput));
    own->Route(0);
    const BaseRect r = b->Rect();
    // The link ends on this block's input, so it must enter a rectangle that starts 10 to the left
    // of the block. Naming the block excuses its own links; with null the same rectangle counts as
    // crossed.
    EXPECT_FALSE(own->CrossesRect({r.left - 10, r.top}, {r.right, r.bottom}, b));
    EXPECT_TRUE(own->CrossesRect({r.left - 10, r.top}, {r.right, r.bottom}, nullptr));
}

TEST_F(GfxLinkTest, LinksDrawGapsBandsDoubleLinesAndHandles)
{
    sheet.view.links = &sheet.list;
    shown.mode = kFctModeEdition;
    const QRgb colour = Rgb(GetColorManager().GetPinColorEdition());
    CGfxFonction* a = Place({20, 20});
    CGfxFonction* b = Place({200, 20});
    CGfxLien* link = Link(Pin(a, kPinGroupOutput), Pin(b, kPinGroupInput));
    link->SetBends({{70, 60, 0}, {170, 60, 0}});
    link->RecomputeRect();
    auto* vertical = new CGfxLien;
    vertical->SetBends({{120, 20, 0}, {120, 110, 0}});
    vertical->RecomputeRect();
    sheet.list.Add(vertical);
    // Called after the vertical link has joined the list: the gaps are worked out here, and
    // DrawLink then draws from them.
    link->UpdateDrawingVertices();
    GfxCanvas canvas(260, 200);
    link->DrawLink(canvas.surface, &sheet.view);
    const QImage gap = canvas.Finish();
    EXPECT_EQ(gap.pixel(100, 60), colour);
    // The vertical link itself is not drawn, so white at the crossing is the gap in the horizontal
    // line, while (100, 60) shows that the line is there beside it.
    EXPECT_EQ(gap.pixel(120, 60), qRgb(255, 255, 255));
    // Removed before the next drawing, whose vertices are worked out again without the crossing.
    delete vertical;

    link->SetSelected(true);
    GfxCanvas selected(260, 200);
    link->UpdateDrawingVertices();
    link->DrawLink(selected.surface, &sheet.view);
    const QImage handles = selected.Finish();
    // Red comes from the handles of the selected link; the line's own colour is not what is
    // counted.
    EXPECT_GT(CountColour(handles, qRgb(255, 0, 0), QRect(0, 0, 260, 200)), 20);

    CGfxFonction* c = PlaceAnalog({20, 120});
    CGfxFonction* d = PlaceAnalog({200, 120});
    CGfxLien* analog = Link(Pin(c, kPinGroupOutput), Pin(d, kPinGroupInput));
    analog->SetBends({{70, 150, 0}, {170, 150, 0}});
    analog->RecomputeRect();
    analog->UpdateDrawingVertices();
    GfxCanvas twice(260, 200);
    analog->DrawLink(twice.surface, &sheet.view);
    const QImage doubled = twice.Finish();
    EXPECT_EQ(doubled.pixel(120, 150), colour);
    EXPECT_EQ(doubled.pixel(120, 152), colour);  // width 1 + 1 below
    EXPECT_EQ(doubled.pixel(120, 151), qRgb(255, 255, 255));
}

TEST_F(GfxLinkTest, FlowLinksAreACheckerBandInTheirColour)
{
    // The token pins are added to the model before the blocks are made from it; they follow the
    // logic pins, hence index 1 for both ends.
    model.Output("O1D_T", kKindToken).Input("I1U_T", kKindToken);
    shown.mode = kFctModeEdition;
    const QRgb colour = Rgb(GetColorManager().GetPinColorEdition());
    CGfxFonction* a = Place({20, 20});
    CGfxFonction* b = Place({20, 150});
    CGfxLien* link = Link(Pin(a, kPinGroupOutput, 1), Pin(b, kPinGroupInput, 1));
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->GetPenWidth(), 3);
    link->SetBends({{40, 20, 0}, {40, 120, 0}});
    link->RecomputeRect();
    link->UpdateDrawingVertices();
    GfxCanvas canvas(100, 160);
    link->DrawLink(canvas.surface, &sheet.view);
    const QImage image = canvas.Finish();
    // The link runs down x = 40 with a width of 3, so it covers columns 39 to 41. Of these 120
    // pixels more than 20 must be in each colour, which a solid line or an empty band would fail.
    const QRect band(39, 40, 3, 40);
    EXPECT_GT(CountColour(image, colour, band), 20);
    EXPECT_GT(CountColour(image, qRgb(255, 255, 255), band), 20);
}

// --- Routing ---------------------------------------------------------------------------

TEST_F(GfxLinkTest, FirstRoutesWithoutAView)
{
    model.Output("O1D_T", kKindToken);
    blocks.push_back(NewBlock());
    // The graphic is put in no sheet list, so there is no view and no grid to snap to, and the
    // expected coordinates are exact.
    CGfxFonction* graphic = GraphicOf(*blocks.back());
    placed.push_back(graphic);
    CGfxConnexion* logic = Pin(graphic, kPinGroupOutput);
    CGfxConnexion* flow = Pin(graphic, kPinGroupOutput, 1);
    struct Case {
        CGfxConnexion* source;
        BasePoint s;
        BasePoint e;
        int mode;
        std::vector<CCoude> bends;
    };
    // Row one has its destination to the left: the route leaves 15 to the right (115), crosses at
    // half height, (50 + 80) / 2 = 65, and comes back to 15 before the end (25). The flow link
    // leaves downwards and turns at y = 130, halfway between 100 and 160. In mode 1 ends on the
    // same height give a straight line, others one vertical run at the middle x, 50.
    const Case cases[] = {
        {logic, {100, 50}, {40, 80}, 0,
         {{100, 50}, {115, 50}, {115, 65}, {25, 65}, {25, 80}, {40, 80}}},
        {flow, {50, 100}, {80, 160}, 0, {{50, 100}, {50, 130}, {80, 130}, {80, 160}}},
        {logic, {0, 50}, {100, 50}, 1, {{0, 50}, {100, 50}}},
        {logic, {0, 50}, {100, 90}, 1, {{0, 50}, {50, 50}, {50, 90}, {100, 90}}},
    };
    for (const Case& c : cases) {
        CGfxLien link;
        // The link has no pins of its own; subscribed to the source pin, it can tell whether to
        // leave sideways or downwards.
        SubscribeAbonne(c.source, &link);
        link.BuildInitialRoute(c.s, c.e, c.mode, -1, -1, 0);
        EXPECT_EQ(link.GetBends(), c.bends) << c.s.x << "," << c.s.y;
        UnsubscribeAbonne(c.source, &link);
    }
    CGfxLien rect;
    SubscribeAbonne(logic, &rect);
    rect.BuildInitialRoute({100, 50}, {40, 80}, 0, -1, -1, 0);
    // The bends span 25 to 115 and 50 to 80; the rectangle is one wider on each side.
    EXPECT_EQ(rect.Rect(), (BaseRect{24, 49, 116, 81}));
    UnsubscribeAbonne(logic, &rect);
}

TEST_F(GfxLinkTest, VerticalRunsAreStaggeredByPinPositions)
{
    CGfxFonction* a = Place({22, 110});
    CGfxFonction* b = Place({220, 22});
    CGfxConnexion* output = Pin(a, kPinGroupOutput);
    CGfxLien* link = Link(output, Pin(b, kPinGroupInput));
    const int pitch = 11;
    // The destination higher: (source position + 1) pitches right of the source.
    link->BuildInitialRoute({100, 110}, {220, 33}, 0, 1, 1, pitch);
    EXPECT_EQ(link->GetBends()[1].x, 121);  // 100 + 22, on the sheet grid
    // The destination lower: (destination position + 1) pitches left of it.
    link->BuildInitialRoute({100, 33}, {220, 110}, 0, 1, 2, pitch);
    EXPECT_EQ(link->GetBends()[1].x, 187);  // 220 - 33
}

TEST_F(GfxLinkTest, LoopsAreCutAndEndSegmentsGetTheirStubs)
{
    CGfxLien loop;
    // The run down x = 50 crosses the first segment at (50, 0). That point replaces the three
    // bends of the loop between them, and the rest of the route stays.
    loop.SetBends({{0, 0, 0}, {100, 0, 0}, {100, 50, 0}, {50, 50, 0}, {50, -50, 0}, {150, -50, 0}});
    loop.RemoveLoops();
    EXPECT_EQ(loop.GetBends(), (std::vector<CCoude>{{0, 0, 0}, {50, 0, 0}, {50, -50, 0}, {150, -50, 0}}));

    CGfxFonction* a = Place({22, 22});
    CGfxFonction* b = Place({220, 110});
    CGfxConnexion* output = Pin(a, kPinGroupOutput);
    CGfxConnexion* input = Pin(b, kPinGroupInput);
    CGfxLien* link = Link(output, input);
    link->Route(0);
    const BasePoint s = output->GetAnchorPoint();
    const BasePoint e = input->GetAnchorPoint();
    // Picks the first segment; GetHitSegment then gives its two ends in the middle of four points,
    // with the neighbours around them.
    ASSERT_TRUE(link->HitTest({s.x + 3, s.y}));
    std::array<BasePoint, 4> q;
    link->GetHitSegment(q);
    // The segment moves up by 20, away from the pin's height. The route still has to start on the
    // anchor, so a short horizontal stub is put in between.
    link->MoveSegment(q[0], {q[1].x, s.y - 20}, {q[2].x, s.y - 20}, q[3]);
    EXPECT_EQ(link->GetBends().front().Point(), s);
    // The stub is 15 long before its end is snapped to the grid, so the expected value goes
    // through the same snapping.
    int stub = s.x + 15;
    sheet.view.grille.SnapCoord(stub);
    EXPECT_EQ(link->GetBends()[1].Point(), (BasePoint{stub, s.y}));
    // Starts the second half from an untouched route, without the stub made above.
    link->Route(0);
    ASSERT_TRUE(link->HitTest({e.x - 10, e.y}));
    link->GetHitSegment(q);
    const int last = link->GetHitSegmentIndex();
    EXPECT_EQ(last, link->GetSegmentCount() - 1);
    link->MoveSegment(q[0], {q[1].x, e.y + 20}, {q[2].x, e.y + 20}, q[3]);
    EXPECT_EQ(link->GetBends().back().Point(), e);
    // The stub before the destination is 21 long, longer than the 15 at the source, and is snapped
    // in the same way.
    int entry = e.x - 21;
    sheet.view.grille.SnapCoord(entry);
    EXPECT_EQ(link->GetBends()[link->GetBends().size() - 2].Point(), (BasePoint{entry, e.y}));
}

TEST_F(GfxLinkTest, AnOddRouteThatStopsShrinkingIsBuiltAfresh)
{
    CGfxFonction* a = Place({22, 22});
    CGfxFonction* b = Place({220, 110});
    CGfxConnexion* output = Pin(a, kPinGroupOutput);
    CGfxConnexion* input = Pin(b, kPinGroupInput);
    CGfxLien* link = Link(output, input);
    const BasePoint s = output->GetAnchorPoint();
    const BasePoint e = input->GetAnchorPoint();
    const int m = (s.y + e.y) / 2;
    // Five bends, so the last segment is vertical and comes into the input from above or below.
    // Leaving and arriving horizontally takes an even number of bends.
    link->SetBends({{s.x, s.y, 0}, {s.x + 10, s.y, 0}, {s.x + 10, m, 0}, {e.x, m, 0}, {e.x, e.y, 0}});
    link->UpdateEnds({s.x, s.y, 0}, {e.x, e.y, 0}, 1, -1, -1, 0);
    const std::vector<CCoude>& bends = link->GetBends();
    // Four bends: along the source's height, one vertical run, then along the destination's
    // height.
    ASSERT_EQ(bends.size(), 4u);
    EXPECT_EQ(bends.front().Point(), s);
    EXPECT_EQ(bends[1].y, s.y);
    EXPECT_EQ(bends[2].y, e.y);
}

TEST_F(GfxLinkTest, MovesRouteAfreshOrCarryTheBends)
{
    CIhmProjetDoc project;
    SetActiveProjetDoc(&project);
    // While this guard lives, routes are not simplified, so the bends read below are those that
    // Offset left.
    ConstructionAutoInProgress building(&project);
    CGfxFonction* a = Place({22, 22});
    CGfxFonction* b = Place({220, 110});
    CGfxConnexion* output = Pin(a, kPinGroupOutput);
    CGfxConnexion* input = Pin(b, kPinGroupInput);
    CGfxLien* link = Link(output, input);
    const BasePoint s = output->GetAnchorPoint();
    const BasePoint e = input->GetAnchorPoint();
    const std::vector<CCoude> drawn{{s.x, s.y, 0}, {150, s.y, 0}, {150, e.y, 0}, {e.x, e.y, 0}};
    // Keyboard moves of the selection route afresh.
    project.SetSelectionMoving(true);
    link->SetBends(drawn);
    // An offset of zero is enough to set off the new route, and the run drawn at x = 150 has to be
    // gone afterwards.
    link->Offset({0, 0});
    EXPECT_NE(link->GetBends()[1].x, 150);
    project.SetSelectionMoving(false);
    // Moved with its pins: the first offset is skipped, the next carries the bends.
    link->SetBends(drawn);
    link->SetMoveTogether();
    link->Offset({11, 0});
    EXPECT_EQ(link->GetBends(), drawn);
    link->Offset({11, 0});
    // The second offset is carried: 150 + 11 = 161.
    EXPECT_EQ(link->GetBends()[1].x, 161);
    // The project is a local, so the fixture's document becomes the active one again before it is
    // destroyed.
    SetActiveProjetDoc(&document);
}

TEST_F(GfxLinkTest, NoSimplificationWhileBuildingAutomatically)
{
    CIhmProjetDoc project;
    SetActiveProjetDoc(&project);
    CGfxLien link;
    link.SetBends({{0, 0, 0}, {10, 0, 0}});
    {
        // The guard raises the flag when it is made and lowers it when it is destroyed, so the
        // inner scope decides how long it holds.
        ConstructionAutoInProgress building(&project);
        EXPECT_TRUE(project.IsAutoConstruction());
        link.SimplifyRoute(1);
    }
    EXPECT_FALSE(project.IsAutoConstruction());
    SetActiveProjetDoc(&document);
}

TEST_F(GfxLinkTest, RoutesOnRandomMasksEndOrthogonalOnTheAnchors)
{
    // A fixed seed, so the same placements come back on every run.
    std::mt19937 random(36);
    CGfxFonction* a = Place({22, 220});
    CGfxConnexion* output = Pin(a, kPinGroupOutput);
    for (int round = 0; round < 25; ++round) {
        for (int i = 0; i < 6; ++i) {
            // Multiples of 22, from 22 to 440 in both directions.
            const int x = 22 * static_cast<int>(1 + random() % 20);
            const int y = 22 * static_cast<int>(1 + random() % 20);
            // The blocks stay for the next rounds, so the sheet fills up with six obstacles and
            // one destination per round. They may overlap each other or the ends of the route,
            // which is why avoidance is not checked here.
            Place({x, y});
        }
        // Elements in braces are evaluated from left to right, so x and y draw from the generator
        // in a fixed order.
        CGfxFonction* b = Place({22 * static_cast<int>(1 + random() % 20), 22 * static_cast<int>(1 + random() % 20)});
        CGfxLien* link = Link(output, Pin(b, kPinGroupInput), false);
        link->ResetRoute(1);
        const std::vector<CCoude>& bends = link->GetBends();
        // Stops the test on a shorter route, because front, back and the pairs below need at least
        // two bends.
        ASSERT_GE(bends.size(), 2u);
        EXPECT_EQ(bends.front().Point(), output->GetAnchorPoint());
        EXPECT_EQ(bends.back().Point(), Pin(b, kPinGroupInput)->GetAnchorPoint());
        for (std::size_t i = 0; i + 1 < bends.size(); ++i)
            EXPECT_TRUE(bends[i].x == bends[i + 1].x || bends[i].y == bends[i + 1].y) << round << " " << i;
    }
}

// --- Macro pins -------------------------------------------------------------------------

TEST_F(GfxLinkTest, UnboundMacroPinsInviteAndArePickedByTheirLabel)
{
    CGfxMacroConnexion* output = CreateGfxMacroConnexion(1, 0, {6, 11}, {10, 40});
    // The kind decides the last words of the text: 6 gives the 32-bit analogue wording here, 2 the
    // logic one further down. The group decides between output and input.
    output->SetKindCache(6);
    ASSERT_NE(output->GetText(), nullptr);
    EXPECT_EQ(*output->GetText(),
              QStringLiteral("Connecter un lien à cette connexion pour créer une nouvelle sortie ANA 32 bits"));
    // Not bound to anything yet: no mask, and 255 in place of an external group.
    EXPECT_EQ(output->GetMaskKind(), 0u);
    EXPECT_EQ(output->GetExternalGroup(), 255u);
    EXPECT_NE(output->GetValueDisplay(), nullptr);
    // The label area lies on the inner side: right of a group-1 pin.
    EXPECT_TRUE(output->HitTest({16 + 100, 45}));
    EXPECT_FALSE(output->HitTest({10 - 100, 45}));

    CGfxMacroConnexion* input = CreateGfxMacroConnexion(0, 0, {6, 11}, {300, 40});
    input->SetKindCache(2);
    EXPECT_EQ(*input->GetText(),
              QStringLiteral("Connecter un lien à cette connexion pour créer une nouvelle entrée TOR"));
    // For a group-0 pin the sides are reversed: the label area lies to the left, and the extent
    // below reaches 116 to the left of the pin.
    EXPECT_TRUE(input->HitTest({300 - 100, 45}));
    BaseRect bounds{};
    input->GetBoundingRect(bounds, 0);
    EXPECT_EQ(bounds.left, 300 - 116);
    delete output;
    delete input;
}

TEST_F(GfxLinkTest, AMacroPinTakesItsValuesFromTheLinkedPin)
{
    CGfxFonction* inner = Place({20, 40});
    CGfxConnexion* output = Pin(inner, kPinGroupOutput);
    CGfxMacroConnexion* pin = CreateGfxMacroConnexion(1, 0, {6, 11}, {300, 40});
    sheet.list.Add(pin);
    // Drawn inside the macro, where the macro's output takes in a value: the group-1 pin is
    // therefore the link's destination.
    CGfxLien* link = Link(output, pin, false);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->GetDestination(), pin);
    // Set on the inner output alone, after the link was made; the macro pin's value and state come
    // through the link.
    output->SetValue(1);
    output->SetState(2);
    EXPECT_EQ(pin->GetValue(), 1);
    EXPECT_EQ(pin->GetState(), 2);
    EXPECT_FALSE(pin->IsConnected());  // no pin description yet
    // The link goes first, then the pin on which it ends.
    delete link;
    delete pin;
    gfx::FlushDeferredDeletes();
}

TEST_F(GfxLinkTest, AMacroPinRecord)
{
    CGfxMacroConnexion pin;
    pin.SetKindCache(5);
    const std::vector<uint8_t> bytes = StoredBytes(pin);
    CBaseBufferTaille graphic(kBaseMediumFile);
    // The base class's Serialize is called by name into a counting buffer, so its size tells where
    // the macro pin's own bytes begin.
    pin.CGfxObjet::Serialize(graphic);
    const std::size_t at = graphic.GetCount();
    // Eleven bytes of its own: the group, two bytes, the kind in four bytes starting at offset 3
    // with the low byte first, the external group at offset 7 and three more.
    ASSERT_EQ(bytes.size(), at + 1 + 2 + 4 + 1 + 3);
    EXPECT_EQ(bytes[at], 255);      // group
    EXPECT_EQ(bytes[at + 3], 5);    // kind cache
    EXPECT_EQ(bytes[at + 7], 255);  // external group
    CGfxMacroConnexion read;
    StoredReader reader(bytes, 71, 8);
    read.Serialize(reader.stream);
    // The kind is the one field changed from its default, so reading back 5 shows that it came out
    // of the stream.
    EXPECT_EQ(read.GetKindCache(), 5u);
    EXPECT_EQ(read.GetGroup(), 255);
}

TEST_F(GfxLinkTest, ARouteGoesAroundABlockInItsWay)
{
    CGfxFonction* a = Place({22, 110});
    // On the same height as the two linked blocks and between them, so it stands across the direct
    // way.
    CGfxFonction* wall = Place({176, 110});
    CGfxFonction* b = Place({330, 110});
    CGfxConnexion* output = Pin(a, kPinGroupOutput);
    CGfxConnexion* input = Pin(b, kPinGroupInput);
    CGfxLien* link = Link(output, input);
    link->ResetRoute(1);
    const BaseRect r = wall->Rect();
    const std::vector<CCoude>& bends = link->GetBends();
    ASSERT_GE(bends.size(), 2u);
    // The way straight across is blocked: the route bends.
    EXPECT_GT(bends.size(), 2u);
    EXPECT_EQ(bends.front().Point(), output->GetAnchorPoint());
    EXPECT_EQ(bends.back().Point(), input->GetAnchorPoint());
    for (std::size_t i = 0; i + 1 < bends.size(); ++i) {
        // A segment can run to the left or upwards; the comparison below needs its edges in order.
        const BaseRect segment = gfx::NormalizeRect({bends[i].x, bends[i].y, bends[i + 1].x, bends[i + 1].y});
        // Strict comparisons, so a route that runs along the edge of the block passes and one that
        // enters it does not.
        const bool crosses = segment.left < r.right && segment.right > r.left && segment.top < r.bottom &&
                             segment.bottom > r.top;
        EXPECT_FALSE(crosses) << "segment " << i << " (" << bends[i].x << "," << bends[i].y << ")-("
                              << bends[i + 1].x << "," << bends[i + 1].y << ")";
    }
}

TEST_F(GfxLinkTest, ASegmentPushedLeftThenRightSettlesHalfway)
{
    gfxroute::Extents extents;
    bool bisected = true;
    BasePoint left{40, 7};
    // Nothing has been recorded for the other side yet, so the point is taken as it is.
    ASSERT_TRUE(extents.Record(left, 0, bisected));
    EXPECT_FALSE(bisected);
    EXPECT_EQ(left, (BasePoint{40, 7}));
    BasePoint again{40, 9};
    // The same x as before, with another y: only x counts here, and a push that gets no further is
    // refused.
    EXPECT_FALSE(extents.Record(again, 0, bisected));  // no progress
    BasePoint right{100, 7};
    ASSERT_TRUE(extents.Record(right, 1, bisected));
    EXPECT_TRUE(bisected);
    // Both sides are known now, so the segment goes to the middle: (40 + 100) / 2 = 70.
    EXPECT_EQ(right.x, 70);
    BasePoint further{30, 7};
    ASSERT_TRUE(extents.Record(further, 0, bisected));
    EXPECT_EQ(extents.at[0].x, 30);
    // The new left limit, 30, is averaged with the recorded right limit of 100, not with the 70
    // that was handed back: (30 + 100) / 2 = 65.
    EXPECT_EQ(further.x, 65);
}

TEST_F(GfxLinkTest, BlocksFindTheirGraphicByViewAndLinksTheFarGraphic)
{
    CGfxFonction* a = Place({20, 20});
    CGfxFonction* b = Place({200, 20});
    CGfxConnexion* output = Pin(a, kPinGroupOutput);
    CGfxLien* link = Link(output, Pin(b, kPinGroupInput));
    EXPECT_EQ(blocks[0]->FindGfxInView(0x10000000), a);
    // The block has a graphic on this sheet alone, and the sheet is no edit view, so asking for
    // one finds nothing.
    EXPECT_EQ(blocks[0]->FindGfxInView(BaseKind::kEditView), nullptr);
    EXPECT_EQ(link->GetFarBlockGraphic(output), b);
    // Works from either end: given one pin, the link names the block graphic at the other.
    EXPECT_EQ(link->GetFarBlockGraphic(Pin(b, kPinGroupInput)), a);
    // A block graphic is not an end of the link, even when its pin is one, so there is no far side
    // to name.
    EXPECT_EQ(link->GetFarBlockGraphic(a), nullptr);
}
