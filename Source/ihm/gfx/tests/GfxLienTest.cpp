// Pins and links: anchors, hit rectangles, styles, binding in the program,
// names, the stored forms and the lifetimes of link lists.
#include "GfxLinkTestSupport.h"

#include "BlockInstance.h"
#include "base/BaseException.h"
#include "base/BaseLoader.h"
#include "doc/DocFctGraph.h"
#include "fct/FctGraphe.h"
#include "fct/FctMacroDef.h"
#include "gfx/GfxConnexionValue.h"
#include "gfx/GfxLoader.h"
#include "gfx/GfxRect.h"
#include "gfx/IhmMasque.h"

#include <gtest/gtest.h>

namespace {

// The scratch buffer holds 64 KiB, so the object's record must fit in it. The result is cut to the
// stream's position and holds only the bytes Serialize wrote.
std::vector<uint8_t> StoredOn(CBaseObjet& object, uint32_t medium)
{
    std::vector<uint8_t> bytes(65536);
    CBaseBuffer stream(true, medium);
    stream.Attach(bytes.data(), static_cast<uint32_t>(bytes.size()));
    object.Serialize(stream);
    bytes.resize(stream.GetPosition());
    return bytes;
}

// Looks at every offset, not only aligned ones, for the value in little-endian order: 0x01020304
// is found as 04 03 02 01. Writing the bound as i + 4 <= size keeps the unsigned arithmetic right
// for buffers shorter than four bytes, where size - 4 would wrap.
bool Contains(const std::vector<uint8_t>& bytes, uint32_t value)
{
    for (std::size_t i = 0; i + 4 <= bytes.size(); ++i)
        if (bytes[i] == (value & 0xFF) && bytes[i + 1] == ((value >> 8) & 0xFF) && bytes[i + 2] == ((value >> 16) & 0xFF) &&
            bytes[i + 3] == (value >> 24))
            return true;
    return false;
}

}  // namespace

// --- Pins -----------------------------------------------------------------------------

TEST_F(GfxLinkTest, APinWithoutBlockIsInert)
{
    // A pin 6 wide and 11 high at (10, 20), so its rectangle is (10, 20, 16, 31).
    CGfxConnexion* pin = CreateGfxConnexion(1, 0, -1, {6, 11}, {10, 20});
    EXPECT_EQ(pin->GetPinKind(), 0);
    EXPECT_EQ(pin->GetSide(), 'L');
    // x is the right edge less one, 16 - 1 = 15; y is the middle plus one, (20 + 31) / 2 + 1 = 26,
    // with the half dropped by integer division.
    EXPECT_EQ(pin->GetAnchorPoint(), (BasePoint{15, 26}));
    // The hit rectangle is the bare rectangle here; a pin of a block gets one more unit at each
    // end, as the next test shows.
    EXPECT_EQ(pin->GetHitRect(), (BaseRect{10, 20, 16, 31}));
    EXPECT_FALSE(pin->IsConnected());
    EXPECT_EQ(pin->GetText(), nullptr);
    EXPECT_EQ(pin->GetShape(), 1);
    EXPECT_EQ(pin->GetPenWidth(), 2);
    EXPECT_TRUE(pin->IsHollow());
    EXPECT_FALSE(pin->IsPenVisible());
    EXPECT_EQ(pin->GetPosition(), -1);
    // With no block to receive the value, both calls must come to nothing: no dialog is offered
    // and the document's monitor is not run.
    pin->ApplyValueChange(1, kFctModeSimulation);
    pin->ForceValue(2, kFctModeSimulation, false);
    EXPECT_TRUE(dialogs.offers.empty());
    EXPECT_EQ(document.processMonitorCalls, 0);
    delete pin;
}

TEST_F(GfxLinkTest, BlockPinsTakeSideKindStyleAndMaskFromTheBlock)
{
    CGfxFonction* graphic = Place({100, 100});
    CGfxConnexion* input = Pin(graphic, kPinGroupInput);
    CGfxConnexion* output = Pin(graphic, kPinGroupOutput);
    ASSERT_NE(input, nullptr);
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(input->GetSide(), 'L');
    EXPECT_EQ(output->GetSide(), 'R');
    EXPECT_EQ(output->GetPinKind(), gfxpin::kKindLogic);
    const BaseRect r = output->Rect();
    EXPECT_EQ(r.right - r.left, 6);
    EXPECT_EQ(r.bottom - r.top, 11);
    // The same rule as for the pin without a block: one unit inside the right edge, one below the
    // integer middle.
    EXPECT_EQ(output->GetAnchorPoint(), (BasePoint{r.right - 1, (r.top + r.bottom) / 2 + 1}));
    // The hit rectangle grows by one unit along the pin's direction, left and right, while its top
    // and bottom stay put. Flow pins grow vertically instead.
    EXPECT_EQ(output->GetHitRect(), (BaseRect{r.left - 1, r.top, r.right + 1, r.bottom}));
    EXPECT_EQ(output->GetMaskKind(), gfxmask::kPin);
    // Every pin draws 2 wide; the filled kinds clear the hollow flag.
    struct Style {
        int kind;
        bool filled;
        uint32_t fill;
    };
    // Colours keep red in the lowest byte, so 0x00FFC000 is blue 0xFF, green 0xC0 and no red. The
    // zero fills of kinds 2 and 7 are placeholders that the loop does not compare.
    for (const Style& s : {Style{2, false, 0}, Style{3, true, 0x00FFC000}, Style{5, true, 0x0000CE00},
                           Style{6, true, 0x0000F2FF}, Style{7, false, 0}}) {
        const gfxpin::PinStyle style = gfxpin::StyleOfKind(s.kind);
        EXPECT_EQ(style.penWidth, 2);
        EXPECT_EQ(style.filled, s.filled);
        if (s.filled) {
            EXPECT_EQ(style.fill, s.fill);
        }
    }
}

// A token output sits on the bottom side, so the horizontal rules turn by a quarter: the anchor is
// centred in x and one unit inside the bottom edge, and the hit rectangle grows up and down only.
TEST_F(GfxLinkTest, FlowPinsAnchorAtTheBottomCentre)
{
    model.Output("O1D_T", kKindToken);
    CGfxFonction* graphic = Place({100, 100});
    // Index 1, because the fixture's model already has an output at index 0 and the new one is
    // added after it.
    CGfxConnexion* flow = Pin(graphic, kPinGroupOutput, 1);
    ASSERT_NE(flow, nullptr);
    EXPECT_EQ(flow->GetSide(), 'D');
    const BaseRect r = flow->Rect();
    EXPECT_EQ(r.right - r.left, 11);
    EXPECT_EQ(r.bottom - r.top, 8);
    EXPECT_EQ(flow->GetAnchorPoint(), (BasePoint{(r.left + r.right) / 2, r.bottom - 1}));
    EXPECT_EQ(flow->GetHitRect(), (BaseRect{r.left, r.top - 1, r.right, r.bottom + 1}));
    // The style is applied explicitly before it is read; the colour expected is the fill of kind 3
    // in the style table tested above.
    flow->ApplyKindStyle();
    EXPECT_FALSE(flow->IsHollow());
    EXPECT_EQ(flow->GetFillColour(), 0x00FFC000u);
}

TEST_F(GfxLinkTest, LabelsComeFromTheBlockAndKeepClearOfTheSheetEdge)
{
    CGfxFonction* graphic = Place({100, 100});
    CGfxConnexion* input = Pin(graphic, kPinGroupInput);
    CGfxConnexion* output = Pin(graphic, kPinGroupOutput);
    GfxCanvas canvas(400, 300);
    output->SetLabelText(QStringLiteral("Sortie"));
    // The first layout only measures: its width and height feed the positions expected from the
    // second layout, so the test doesn't depend on the font's metrics.
    output->LayoutLabel(&canvas.surface, &sheet.view, false);
    const BaseRect measured = output->GetLabelRect();
    const int w = measured.right - measured.left;
    const int h = measured.bottom - measured.top;
    // An empty label would satisfy the position checks without proving anything, so the test stops
    // here if nothing was measured.
    ASSERT_GT(w, 0);
    output->LayoutLabel(&canvas.surface, &sheet.view, true);
    // Labels lie inside the block, five units from their pin: an output's label ends at the pin's
    // left edge less five, and an input's starts at its right edge plus five.
    EXPECT_EQ(output->GetLabelRect().left, output->Rect().left - w - 5);
    EXPECT_EQ(output->GetLabelRect().top, output->GetAnchorPoint().y - h / 2);
    input->SetLabelText(QStringLiteral("Sortie"));
    input->LayoutLabel(&canvas.surface, &sheet.view, true);
    EXPECT_EQ(input->GetLabelRect().left, input->Rect().right + 5);
    // Near the left edge of the sheet the label keeps 110 units.
    graphic->MoveTo({-40, 100});
    output->LayoutLabel(&canvas.surface, &sheet.view, true);
    // Checks the width, not the place: the left edge is derived from the right one, so the label
    // is 110 units wide wherever it ends up.
    EXPECT_EQ(output->GetLabelRect().left, output->GetLabelRect().right - 110);
    canvas.Finish();
}

// A label above or below the block runs from its pin towards the next pin
// of its side, an input's to the right and an output's to the left, up to
// that pin or the block's edge; it is drawn there when it fits, else not at
// all. (A plug-in block labels its pins with their model names.)
TEST_F(GfxLinkTest, ALabelAboveOrBelowTheBlockKeepsToItsStretchOfTheBlock)
{
    // Five outputs below make the block 65 units wide.
    model.Input("I1U_B", kKindToken).Input("I2U_C", kKindToken);
    // These take output indexes 1 to 5, behind the fixture's own output at index 0; the two inputs
    // above likewise become 1 and 2.
    for (const char* name : {"O1D_Q", "O2D_R", "O3D_S", "O4D_T", "O5D_U"})
        model.Output(name, kKindToken);
    blocks.push_back(NewBlock(kFamilyPlugin));
    CGfxFonction* graphic = Show(*blocks.back(), {100, 100});
    const BaseRect block = graphic->Rect();
    // The stretches checked below depend on how the pins are spread over this width, so a
    // different width ends the test here.
    ASSERT_EQ(block.right - block.left, 65);
    CGfxConnexion* first = Pin(graphic, kPinGroupInput, 1);
    CGfxConnexion* second = Pin(graphic, kPinGroupInput, 2);
    ASSERT_TRUE(first && second);
    ASSERT_EQ(first->GetSide(), 'U');
    GfxCanvas canvas(400, 300);
    // LabelRoom is read only after the label has its text and its layout. GetText is dereferenced
    // unchecked, so this works only for pins that have a text, as those of this plug-in block do.
    const auto room = [&](CGfxConnexion* pin) {
        pin->SetLabelText(*pin->GetText());
        pin->LayoutLabel(&canvas.surface, &sheet.view, true);
        return pin->LabelRoom();
    };
    const BaseRect firstRoom = room(first);
    EXPECT_EQ(firstRoom.left, first->Rect().right + 5);
    // The first input's stretch ends one unit before the next pin. The last input has no such
    // neighbour, so its stretch runs to the block's right edge.
    EXPECT_EQ(firstRoom.right, second->Rect().left - 1);
    const BaseRect lastRoom = room(second);
    EXPECT_EQ(lastRoom.left, second->Rect().right + 5);
    EXPECT_EQ(lastRoom.right, block.right);
    // An output's label stops short of the output on its left.
    for (int index = 2; index <= 5; ++index) {
        // The loop starts at 2 so that index - 1 is also one of the outputs on the bottom side;
        // output 0 belongs to the right side and bounds nothing here.
        CGfxConnexion* output = Pin(graphic, kPinGroupOutput, index);
        ASSERT_NE(output, nullptr);
        ASSERT_EQ(output->GetSide(), 'D');
        EXPECT_GE(room(output).left, Pin(graphic, kPinGroupOutput, index - 1)->Rect().right + 1) << index;
        // The mirror of the input rule: the stretch ends five units left of the pin and extends
        // leftwards from there.
        EXPECT_EQ(room(output).right, output->Rect().left - 5) << index;
    }

    // Drawn: the last input's short label shows in its stretch; the first's,
    // longer than its five units, not at all.
    const auto inked = [](const QImage& image, const BaseRect& area) {
        int dark = 0;
        for (int y = std::max(area.top, 0); y < std::min(area.bottom, image.height()); ++y)
            for (int x = std::max(area.left, 0); x < std::min(area.right, image.width()); ++x)
                dark += qGray(image.pixel(x, y)) < 128;
        return dark;
    };
    first->Draw(canvas.surface, &sheet.view);
    second->Draw(canvas.surface, &sheet.view);
    // Both pins are drawn before the image is taken, so a label spilling over from either pin
    // would show up in the other's stretch too.
    const QImage image = canvas.Finish();
    EXPECT_GT(inked(image, lastRoom), 0) << "the last input's label";
    EXPECT_EQ(inked(image, firstRoom), 0) << "the first input's label";
}

TEST_F(GfxLinkTest, APlugInPinShowsItsModelNameAfterTheFirstUnderscore)
{
    // Only the part up to the first underscore is dropped; the later underscore turns into a
    // space, so "O2R_Sortie_moteur" reads "Sortie moteur".
    model.Output("O2R_Sortie_moteur");
    blocks.push_back(NewBlock(kFamilyPlugin));
    CGfxFonction* graphic = Show(*blocks.back(), {50, 50});
    const QString* text = Pin(graphic, kPinGroupOutput, 1)->GetText();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(*text, QStringLiteral("Sortie moteur"));
}

TEST_F(GfxLinkTest, PinsAreDrawnByTheirSideAndKind)
{
    model.Output("O1D_T", kKindToken);
    CGfxFonction* graphic = Place({40, 40});
    CGfxFonction* analog = PlaceAnalog({40, 120});
    GfxCanvas canvas(300, 300);
    CGfxConnexion* right = Pin(graphic, kPinGroupOutput);
    // The drawing colour has red in the low byte while qRgb has it in the high one, so 0x0000FF is
    // expected as qRgb(255, 0, 0).
    right->SetPenColour(0x0000FF);
    right->Draw(canvas.surface, &sheet.view);
    CGfxConnexion* down = Pin(graphic, kPinGroupOutput, 1);
    down->SetPenColour(0x0000FF);
    down->Draw(canvas.surface, &sheet.view);
    // No pen colour is set on this pin: the pixel tested lies in its interior, which takes the
    // fill of its kind, 0x0000CE00.
    CGfxConnexion* green = Pin(analog, kPinGroupOutput);
    green->Draw(canvas.surface, &sheet.view);
    const QImage image = canvas.Finish();
    const BaseRect r = right->Rect();
    // The arrow's tip at the middle of the right edge, none at its corners.
    EXPECT_EQ(image.pixel(r.right - 2, (r.top + r.bottom) / 2), qRgb(255, 0, 0));
    // Same column as the tip but near the top: a filled rectangle would pass the check before this
    // one and fail here.
    EXPECT_NE(image.pixel(r.right - 2, r.top + 1), qRgb(255, 0, 0));
    const BaseRect d = down->Rect();
    // The downward arrow has its tip at the bottom centre, where a flow pin is anchored.
    EXPECT_EQ(image.pixel((d.left + d.right) / 2, d.bottom - 2), qRgb(255, 0, 0));
    const BaseRect g = green->Rect();
    EXPECT_EQ(image.pixel(g.left + 1, (g.top + g.bottom) / 2), qRgb(0, 0xCE, 0));
}

// --- Links in the program -----------------------------------------------------------------

TEST_F(GfxLinkTest, ALinkBindsTheOutputAsSourceWhateverTheOrder)
{
    CGfxFonction* a = Place({20, 20});
    CGfxFonction* b = Place({200, 80});
    CGfxConnexion* output = Pin(a, kPinGroupOutput);
    CGfxConnexion* input = Pin(b, kPinGroupInput);
    // The input is deliberately passed first; the roles must come from the pins and not from the
    // order of the arguments.
    CGfxLien* link = Link(input, output);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->GetSource(), output);
    EXPECT_EQ(link->GetDestination(), input);
    // Blocks are stored in the order they are placed, so blocks[0] belongs to a and blocks[1] to
    // b. The binding has two sides: the input cell points at the output's record, and that record
    // counts the inputs it feeds in Nb_e.
    const E_CNX* cell = blocks[1]->GetInputCell(0);
    EXPECT_EQ(cell->SourceS, blocks[0]->GetOutputRecord(0));
    EXPECT_EQ(blocks[0]->GetOutputRecord(0)->Nb_e, 1);
    EXPECT_TRUE(output->IsConnected());
    EXPECT_TRUE(input->IsConnected());
    EXPECT_EQ(link->GetPenWidth(), 2);
    EXPECT_EQ(output->GetLinkList()->GetCount(), 1);
    // Subscribing again moves a link of the view list to its end.
    Place({200, 160});
    // The third block was placed to push the link away from the end of the list; without it the
    // check after subscribing again would pass even if nothing moved.
    EXPECT_NE(sheet.list.Elements().back(), link);
    SubscribeAbonne(output, link);
    EXPECT_EQ(sheet.list.Elements().back(), link);
    // The start text is the first pin's, whatever its role.
    EXPECT_EQ(link->GetStartText()->GetPin(), input);
}

TEST_F(GfxLinkTest, RefusedBindingShowsAMessageAndLeavesNoLink)
{
    CGfxFonction* a = Place({20, 20});
    CGfxFonction* b = Place({200, 80});
    CGfxConnexion* output = Pin(a, kPinGroupOutput);
    CGfxConnexion* input = Pin(b, kPinGroupInput);
    // An output record the block cannot give: the binding fails.
    BlockInstance* record = blocks[0]->GetInstance();
    // The output's record array is taken away for one attempt only. The pointer is kept so that
    // the block is whole again afterwards.
    S_CNX* saved = record->S_FCT[0].Cnx;
    record->S_FCT[0].Cnx = nullptr;
    // Compared after the refusal, to show that the failed link does not stay behind in the view's
    // list.
    const int before = sheet.list.GetCount();
    EXPECT_EQ(Link(output, input), nullptr);
    // Put back before the ASSERT below, which may leave the test early and would otherwise hand
    // the fixture a block without its outputs.
    record->S_FCT[0].Cnx = saved;
    ASSERT_EQ(linkTexts.messages.size(), 1u);
    EXPECT_EQ(linkTexts.messages[0], QStringLiteral("Impossible de modifier le graphe pour prendre en compte le lien !"));
    EXPECT_EQ(sheet.list.GetCount(), before);
    EXPECT_EQ(output->GetFirstLink(), nullptr);
    EXPECT_EQ(input->GetFirstLink(), nullptr);
    EXPECT_FALSE(input->IsConnected());
}

TEST_F(GfxLinkTest, TwoLinksFromAnUnnamedOutputShareOneDefaultName)
{
    CGfxFonction* a = Place({20, 20});
    CGfxFonction* b = Place({200, 20});
    CGfxFonction* c = Place({200, 120});
    CGfxConnexion* output = Pin(a, kPinGroupOutput);
    CGfxLien* first = Link(output, Pin(b, kPinGroupInput));
    CGfxLien* second = Link(output, Pin(c, kPinGroupInput));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // The first link took L01 and moved the counter on to 2. The second found the output already
    // named and used that name, so the counter stayed there.
    EXPECT_EQ(program.GetLabelCounter(), 2);
    EXPECT_EQ(output->GetName(), QStringLiteral("L01"));
    EXPECT_EQ(Pin(b, kPinGroupInput)->GetName(), QStringLiteral("L01"));
    EXPECT_EQ(Pin(c, kPinGroupInput)->GetName(), QStringLiteral("L01"));
    EXPECT_EQ(first->GetLinkText(), QStringLiteral("L01"));
    EXPECT_EQ(blocks[0]->GetOutputRecord(0)->Nb_e, 2);
    // Deleting one link disconnects only its input.
    delete first;
    // Nb_e falls from 2 to 1 and the output keeps its list with the remaining link, so the other
    // input stays bound.
    EXPECT_FALSE(Pin(b, kPinGroupInput)->IsConnected());
    EXPECT_TRUE(Pin(c, kPinGroupInput)->IsConnected());
    EXPECT_EQ(blocks[0]->GetOutputRecord(0)->Nb_e, 1);
    EXPECT_EQ(output->GetLinkList()->GetCount(), 1);
    // Renaming the output reaches every input it feeds.
    EXPECT_EQ(output->Rename(QStringLiteral("Moteur")), 1);
    // Only c is still fed by the output at this point, so it is the input that must follow the new
    // name.
    EXPECT_EQ(Pin(c, kPinGroupInput)->GetName(), QStringLiteral("Moteur"));
}

TEST_F(GfxLinkTest, UnsubscribingTheSourceDisconnectsTheDestination)
{
    CGfxFonction* a = Place({20, 20});
    CGfxFonction* b = Place({200, 20});
    CGfxConnexion* output = Pin(a, kPinGroupOutput);
    CGfxConnexion* input = Pin(b, kPinGroupInput);
    CGfxLien* link = Link(output, input);
    ASSERT_NE(link, nullptr);
    // Taking away the source undoes the whole binding: the destination is disconnected too, and
    // Nb_e returns to 0, although the input itself was not unsubscribed.
    UnsubscribeAbonne(output, link);
    EXPECT_EQ(link->GetSource(), nullptr);
    EXPECT_FALSE(input->IsConnected());
    EXPECT_EQ(blocks[0]->GetOutputRecord(0)->Nb_e, 0);
    // Unsubscribing doesn't destroy the link, so the test deletes it.
    delete link;
}

TEST_F(GfxLinkTest, PostLoadBindsAgainOnceAndRestoresAMissingText)
{
    CGfxFonction* a = Place({20, 20});
    CGfxFonction* b = Place({200, 20});
    CGfxConnexion* output = Pin(a, kPinGroupOutput);
    CGfxLien* link = Link(output, Pin(b, kPinGroupInput));
    ASSERT_NE(link, nullptr);
    // Blanks the list's text to imitate a list that was loaded without one.
    output->GetLinkList()->SetText({});
    CBaseBuffer stream(false, kBaseMediumFile);
    link->PostLoad(stream);
    // The link was already bound, so a second binding would count the same input twice and give 2.
    EXPECT_EQ(blocks[0]->GetOutputRecord(0)->Nb_e, 1);
    // The text comes back as L01, the name already in use, rather than as a new default such as
    // L02.
    EXPECT_EQ(link->GetLinkText(), QStringLiteral("L01"));
}

TEST_F(GfxLinkTest, FindByTextOnlyForLinksShownAsTexts)
{
    CGfxFonction* a = Place({20, 20});
    CGfxFonction* b = Place({200, 20});
    CGfxConnexion* output = Pin(a, kPinGroupOutput);
    CGfxConnexion* input = Pin(b, kPinGroupInput);
    CGfxLien* link = Link(output, input);
    link->SetLinkText(QStringLiteral("Pompe avant"));
    // An exact match, yet nothing is found: the link is still drawn as a line, and its text is not
    // on show.
    EXPECT_EQ(link->FindByText(QStringLiteral("Pompe avant"), false, 2, true), nullptr);
    link->SetDrawAsLine(false);
    struct Case {
        const char* text;
        bool matchCase;
        int mode;
        bool found;
    };
    // Mode 2 compares the whole text, mode 1 whole words and mode 0 any part: "pompe" fails in
    // mode 2 but passes in mode 1, and "pom" needs mode 0. Case counts only when matchCase is set.
    for (const Case& c : {Case{"pompe avant", false, 2, true}, Case{"pompe avant", true, 2, false},
                          Case{"pompe", false, 2, false}, Case{"pompe", false, 1, true}, Case{"pom", false, 1, false},
                          Case{"pom", false, 0, true}, Case{"vant", false, 0, true}}) {
        EXPECT_EQ(link->FindByText(QString::fromUtf8(c.text), c.matchCase, c.mode, true) != nullptr, c.found)
            << c.text << " " << c.mode;
    }
    // With false as the last argument the search returns the destination pin; the calls with true
    // above only check whether anything is found.
    EXPECT_EQ(link->FindByText(QStringLiteral("Pompe avant"), true, 2, false), input);
}

// --- Stored forms -------------------------------------------------------------------------

TEST_F(GfxLinkTest, ALinkRecordByteForByteAndItsOlderForms)
{
    CGfxLien link;
    link.SetBends({{10, 20, 0}, {40, 20, 0}, {40, 60, 0}, {70, 60, 0}});
    link.RecomputeRect();
    const std::vector<uint8_t> bytes = StoredBytes(link);
    CBaseBufferTaille forme(kBaseMediumFile);
    // Running just the base part into a counting buffer gives the offset at which the link's own
    // fields begin, so the test needs no fixed size for that part.
    link.CGfxForme::Serialize(forme);
    const std::size_t tail = forme.GetCount();
    // After the base part come one byte for the direction, two for the number of bends and nine
    // per bend: four for x, four for y and one flag. Four bends make 1 + 2 + 36 = 39 bytes.
    ASSERT_EQ(bytes.size(), tail + 1 + 2 + 4 * 9);
    EXPECT_EQ(bytes[tail], 0);                       // not reversed
    EXPECT_EQ(bytes[tail + 1], 4);                   // four bends
    // Each number is stored low byte first, so looking at its first byte is enough for these small
    // values.
    EXPECT_EQ(bytes[tail + 3], 10);                  // first x
    EXPECT_EQ(bytes[tail + 7], 20);                  // first y
    EXPECT_EQ(bytes[tail + 11], 0);                  // its flag

    CGfxLien read;
    // Read as format version 71. Serialize starts behind the first eight bytes of the stored
    // record, which the reader is told to pass over.
    StoredReader reader(bytes, 71, 8);
    read.Serialize(reader.stream);
    EXPECT_EQ(read.GetBends(), link.GetBends());
    // The bends span 10 to 70 in x and 20 to 60 in y; the rectangle adds one unit on each side.
    EXPECT_EQ(read.Rect(), (BaseRect{9, 19, 71, 61}));

    // Version 58: an old point list first, and no flag bytes.
    std::vector<uint8_t> v58(bytes.begin(), bytes.begin() + static_cast<long>(tail) + 1);
    // One old point: a two-byte count of 1, then 1 and 2 as four-byte numbers. The loader must
    // step over these ten bytes to reach the bends, and none of them may show in the result.
    const uint8_t oldPoints[] = {1, 0, 1, 0, 0, 0, 2, 0, 0, 0};
    v58.insert(v58.end(), std::begin(oldPoints), std::end(oldPoints));
    v58.push_back(2);
    v58.push_back(0);
    // Writes each coordinate as four bytes, low byte first, with no flag byte behind the pair.
    // That makes eight bytes per bend instead of nine, and the flags must read back as 0.
    for (int v : {5, 7, 25, 7})
        for (int b = 0; b < 4; ++b)
            v58.push_back(static_cast<uint8_t>(b == 0 ? v : 0));
    CGfxLien legacy;
    StoredReader legacyReader(v58, 58, 8);
    legacy.Serialize(legacyReader.stream);
    EXPECT_EQ(legacy.GetBends(), (std::vector<CCoude>{{5, 7, 0}, {25, 7, 0}}));
    // Version 49: the same form, bends 41 to the right.
    CGfxLien moved;
    StoredReader old(v58, 49, 8);
    moved.Serialize(old.stream);
    // Only x is shifted: 5 + 41 = 46 and 25 + 41 = 66, while y stays at 7. The bytes are those of
    // version 58; the version alone makes the difference.
    EXPECT_EQ(moved.GetBends(), (std::vector<CCoude>{{46, 7, 0}, {66, 7, 0}}));
}

TEST_F(GfxLinkTest, BrokenLinkRecordsAreRefused)
{
    CGfxLien link;
    link.SetBends({{10, 20, 0}, {40, 20, 0}});
    std::vector<uint8_t> bytes = StoredBytes(link);
    CBaseBufferTaille forme(kBaseMediumFile);
    link.CGfxForme::Serialize(forme);
    // The offset of the bend count: the base part plus the one direction byte. Both damaged
    // records are made by changing the two bytes found here.
    const std::size_t count = forme.GetCount() + 1;
    // No bend at all: the invalid-argument error.
    std::vector<uint8_t> none(bytes.begin(), bytes.begin() + static_cast<long>(count));
    none.push_back(0);
    none.push_back(0);
    CGfxLien empty;
    StoredReader emptyReader(none, 71, 8);
    EXPECT_THROW(empty.Serialize(emptyReader.stream), CFctInvalidArgument);
    // A count beyond the bytes left: unexpected data, nothing allocated.
    bytes[count] = 0xFF;
    // The count now claims 65535 bends, which would need 589815 bytes, while only the 18 bytes of
    // the two real bends follow.
    bytes[count + 1] = 0xFF;
    CGfxLien big;
    StoredReader bigReader(bytes, 71, 8);
    // Caught by hand rather than with EXPECT_THROW, because the error's type has to be checked as
    // well as its class.
    try {
        big.Serialize(bigReader.stream);
        ADD_FAILURE() << "no error";
    } catch (const CBaseException& error) {
        EXPECT_EQ(error.GetType(), CBaseException::kUnexpectedData);
    }
    // The refused record must not leave the link with part of its bends.
    EXPECT_TRUE(big.GetBends().empty());
}

TEST_F(GfxLinkTest, APinWritesItsLinksOnlyOutsideProjectFiles)
{
    CGfxFonction* a = Place({20, 20});
    CGfxFonction* b = Place({200, 20});
    CGfxConnexion* output = Pin(a, kPinGroupOutput);
    CGfxLien* link = Link(output, Pin(b, kPinGroupInput));
    ASSERT_NE(link, nullptr);
    const std::vector<uint8_t> file = StoredOn(*output, kBaseMediumFile);
    const std::vector<uint8_t> transfer = StoredOn(*output, kBaseMediumTransfer);
    CBaseBufferTaille graphicPart(kBaseMediumFile);
    output->CGfxObjet::Serialize(graphicPart);
    CBaseBufferTaille listPart(kBaseMediumFile);
    output->GetLinkList()->Serialize(listPart);
    // In a project file the pin's record is its graphic part, three bytes of its own, the first
    // being the group, and its list. The sum leaves no room for a link record.
    EXPECT_EQ(file.size(), graphicPart.GetCount() + 3 + listPart.GetCount());
    EXPECT_GT(transfer.size(), file.size());
    // The kind number of a link shows up in the bytes only where a link record was written along
    // with the pin.
    EXPECT_TRUE(Contains(transfer, BaseKind::kGfxLien));
    EXPECT_FALSE(Contains(file, BaseKind::kGfxLien));
    EXPECT_EQ(file[graphicPart.GetCount()], 0);  // group
}

TEST_F(GfxLinkTest, AListRecordWithAnEmptyTextIsOneZeroByte)
{
    CGfxGestLien list;
    const std::vector<uint8_t> empty = StoredBytes(list);
    list.SetText(QStringLiteral("AB"));
    const std::vector<uint8_t> named = StoredBytes(list);
    CBaseBufferTaille header(kBaseMediumFile);
    list.CBaseObjet::Serialize(header);
    // The text starts three bytes behind the base part of the list's record.
    const std::size_t at = header.GetCount() + 3;
    EXPECT_EQ(empty[at], 0);
    // The single zero byte of the empty text gives way to seven bytes for "AB", so the record
    // grows by six.
    EXPECT_EQ(named.size(), empty.size() - 1 + 1 + 2 * 3);
    CGfxGestLien read;
    StoredReader reader(named, 71, 8);
    read.Serialize(reader.stream);
    EXPECT_EQ(read.GetText(), QStringLiteral("AB"));
    EXPECT_TRUE(read.IsDrawnAsLines());
}

TEST_F(GfxLinkTest, TransferLinksMovesOnlyHalfBoundLinksWithFlagZero)
{
    CGfxFonction* a = Place({20, 20});
    CGfxFonction* b = Place({200, 20});
    CGfxFonction* c = Place({200, 120});
    CGfxConnexion* output = Pin(a, kPinGroupOutput);
    CGfxLien* bound = Link(output, Pin(b, kPinGroupInput));
    CGfxLien* half = Link(output, Pin(c, kPinGroupInput));
    // Leaves the second link with a source but no destination, which is what makes it the one to
    // be transferred.
    UnsubscribeAbonne(Pin(c, kPinGroupInput), half);
    CGfxGestLien* list = output->GetLinkList();
    CBaseGestObjet moved;
    list->TransferLinks(false, moved);
    EXPECT_EQ(moved.GetCount(), 1);
    EXPECT_TRUE(moved.Find(half));
    EXPECT_TRUE(list->Find(bound));
    delete half;
}

// --- Lifetimes --------------------------------------------------------------------------

TEST_F(GfxLinkTest, TheLastLinkLeavingClearsTheListAtOnceAndFreesItLater)
{
    CGfxFonction* a = Place({20, 20});
    CGfxFonction* b = Place({200, 20});
    CGfxConnexion* output = Pin(a, kPinGroupOutput);
    CGfxLien* link = Link(output, Pin(b, kPinGroupInput));
    // Kept because the pin forgets its list as soon as the last link goes. The list object itself
    // is only queued, so this pointer may be used until the flush below and not after it.
    CGfxGestLien* list = output->GetLinkList();
    ASSERT_NE(list, nullptr);
    delete link;
    EXPECT_EQ(output->GetLinkList(), nullptr);
    EXPECT_TRUE(gfx::IsDeletePending(list));
    gfx::FlushDeferredDeletes();
    // The pin gives up L01 before it is linked again. The counter has moved on meanwhile, so the
    // next default name is L02.
    output->FreeName();
    CGfxLien* again = Link(output, Pin(b, kPinGroupInput));
    ASSERT_NE(again, nullptr);
    ASSERT_NE(output->GetLinkList(), nullptr);
    EXPECT_EQ(again->GetLinkText(), QStringLiteral("L02"));
}

TEST_F(GfxLinkTest, DestroyingAnOutputWithThreeLinksRunsClean)
{
    CGfxFonction* a = Place({20, 20});
    CGfxConnexion* output = Pin(a, kPinGroupOutput);
    std::vector<CGfxConnexion*> inputs;
    for (int i = 0; i < 3; ++i) {
        CGfxFonction* b = Place({200, 20 + 60 * i});
        inputs.push_back(Pin(b, kPinGroupInput));
        ASSERT_NE(Link(output, inputs.back()), nullptr);
    }
    // Deletes the pin by itself, while its block's graphic and all three links still exist; each
    // link has to let go of its input on the way.
    delete output;
    for (CGfxConnexion* input : inputs) {
        EXPECT_EQ(input->GetFirstLink(), nullptr);
        EXPECT_FALSE(input->IsConnected());
    }
    // Runs the queued deletions inside the test, so that a fault in them shows up here and not in
    // a later test.
    gfx::FlushDeferredDeletes();
}

TEST_F(GfxLinkTest, TheLoaderCreatesPinsLinksListsAndMacroPins)
{
    RegisterGfxObjectCreators();
    RegisterGfxListCreators();
    // Only the registration is checked; no object is created.
    for (uint32_t kind : {BaseKind::kGfxConnexion, BaseKind::kGfxLien, BaseKind::kGfxMacroConnexion, BaseKind::kGestLien})
        EXPECT_TRUE(HasObjectCreator(kind)) << std::hex << kind;
}

namespace {

// The active window's edit view, for the list's name check.
class ActiveViewHost : public RecordingAppHost {
public:
    IGfxDiagramView* GetActiveEditView() override { return view; }
    // Borrowed, and null until the test sets it.
    IGfxDiagramView* view = nullptr;
};

}  // namespace

TEST_F(GfxLinkTest, APastedListDropsANameInUseButAFileKeepsIt)
{
    // The name check looks at the active edit view, so the sheet's view has to report that kind
    // and offer the links it shows.
    sheet.view.kind = BaseKind::kEditView;
    sheet.view.links = &sheet.list;
    ActiveViewHost host;
    host.view = &sheet.view;
    CGfxFonction* a = Place({20, 20});
    CGfxFonction* b = Place({200, 20});
    CGfxLien* link = Link(Pin(a, kPinGroupOutput), Pin(b, kPinGroupInput));
    link->SetLinkText(QStringLiteral("Pompe"));
    link->SetDrawAsLine(false);
    CGfxGestLien list;
    // Differs from the link's "Pompe" in case only, so the pasted name is dropped only if the
    // comparison ignores case.
    list.SetText(QStringLiteral("POMPE"));
    const std::vector<uint8_t> bytes = StoredBytes(list);
    // The same bytes are read twice and only the medium differs: the file keeps "POMPE", while the
    // transfer stream finds the name taken and ends up with an empty text.
    for (const auto& [medium, kept] : {std::pair{kBaseMediumFile, true}, std::pair{kBaseMediumTransfer, false}}) {
        std::vector<uint8_t> copy = bytes;
        CBaseBuffer stream(false, medium);
        stream.SetFormatVersion(71);
        stream.Attach(copy.data(), static_cast<uint32_t>(copy.size()));
        // Passes over the same eight leading bytes that the StoredReader tests skip.
        stream.Skip(8);
        CGfxGestLien read;
        read.Serialize(stream);
        EXPECT_EQ(read.GetText().isEmpty(), !kept) << medium;
    }
    sheet.view.kind = 0x10000000;
    // A pin's connection display redraws on the block's reset, for its own pin only.
    CGfxConnexion* input = Pin(b, kPinGroupInput);
    GfxCanvas canvas(300, 200);
    input->Draw(canvas.surface, &sheet.view);
    canvas.Finish();
    // Cleared after drawing, so that whatever is recorded next can only come from the two resets.
    sheet.view.invalidated.clear();
    // The pin drawn has index 0, so a reset of index 5 in the same group must leave the view
    // alone.
    blocks[1]->ResetConnexion(kPinGroupInput, 5);
    EXPECT_TRUE(sheet.view.invalidated.empty());
    blocks[1]->ResetConnexion(kPinGroupInput, 0);
    EXPECT_FALSE(sheet.view.invalidated.empty());
}

// A clipboard stream carries the links with their pins; a project file
// writes them as a view writes its objects, each with its subscriber list.
// Either way the output reads back its own list: its links, its name and
// whether they show as lines or as texts.
TEST_F(GfxLinkTest, PinsBringTheirLinksBackFromAClipboardStreamAndAFile)
{
    RegisterGfxObjectCreators();
    RegisterGfxListCreators();
    for (const auto& [medium, asLines] : {std::pair{kBaseMediumTransfer, true}, std::pair{kBaseMediumTransfer, false},
                                          std::pair{kBaseMediumFile, true}, std::pair{kBaseMediumFile, false}}) {
        SCOPED_TRACE(testing::Message() << "medium " << medium << " as lines " << asLines);
        // Pins without a block: group 0 is the output and group 1 the input. What is read back
        // therefore depends on the stream alone and not on a program.
        CGfxConnexion* output = CreateGfxConnexion(0, 0, -1, {6, 11}, {50, 20});
        CGfxConnexion* input = CreateGfxConnexion(1, 0, -1, {6, 11}, {150, 60});
        sheet.list.Add(output);
        sheet.list.Add(input);
        CGfxLien* link = Link(output, input, false);
        ASSERT_NE(link, nullptr);
        // Gives the link its bends, which are compared with those read back.
        link->Route(0);
        output->GetLinkList()->SetText(QStringLiteral("L07"));
        output->GetLinkList()->SetDrawAsLines(asLines);
        std::vector<uint8_t> bytes(8192);
        CBaseBuffer out(true, medium);
        out.Attach(bytes.data(), static_cast<uint32_t>(bytes.size()));
        if (medium == kBaseMediumFile) {
            CBaseGestObjet objects;
            for (CBaseObjet* object : {static_cast<CBaseObjet*>(output), static_cast<CBaseObjet*>(input),
                                       static_cast<CBaseObjet*>(link)})
                objects.Add(object);
            objects.SerializeElements(out, 0);
            // The list only borrowed the objects for writing, and they are still needed below, so
            // it is emptied before it goes out of scope.
            objects.RemoveAll();
        } else {
            // The link is not written by itself here: on this medium the output's record brings it
            // along.
            output->Serialize(out);
            input->Serialize(out);
        }
        bytes.resize(out.GetPosition());

        CBaseBuffer in(false, medium);
        in.SetFormatVersion(71);
        in.Attach(bytes.data(), static_cast<uint32_t>(bytes.size()));
        ASSERT_EQ(LoadObjects(in, 0, nullptr), 1);
        // The loaded objects are found by the ids of the originals, which are still alive; each
        // comparison below is between two separate sets of objects.
        auto* readOutput = AsConnexion(FindLoadedObject(output->GetId()));
        auto* readInput = AsConnexion(FindLoadedObject(input->GetId()));
        auto* readLink = AsLien(FindLoadedObject(link->GetId()));
        ASSERT_NE(readOutput, nullptr);
        ASSERT_NE(readInput, nullptr);
        ASSERT_NE(readLink, nullptr);
        EXPECT_EQ(readLink->GetSource(), readOutput);
        EXPECT_EQ(readLink->GetDestination(), readInput);
        EXPECT_EQ(readLink->GetBends(), link->GetBends());
        CGfxGestLien* list = readOutput->GetLinkList();
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->GetText(), QStringLiteral("L07"));
        EXPECT_EQ(list->IsDrawnAsLines(), asLines);
        EXPECT_EQ(readLink->IsDrawnAsLine(), asLines);
        EXPECT_EQ(list->GetCount(), 1);
        EXPECT_EQ(list->FirstLink(), readLink);
        // The loaded copies and the load context go before the originals, so the next pass, which
        // loads into the same context, does not find objects of this one.
        CleanupLoadedObjects();
        ResetLoadContextForTests();
        gfx::FlushDeferredDeletes();
        delete output;
        delete input;
        gfx::FlushDeferredDeletes();
    }
}

TEST_F(GfxLinkTest, AMonitoredPinRedrawsItsConnectionAndPin255None)
{
    SetFctGraphics(&graphics);
    CGfxFonction* graphic = Place({100, 40});
    CGfxConnexion* input = Pin(graphic, kPinGroupInput);
    GfxCanvas canvas(300, 200);
    input->Draw(canvas.surface, &sheet.view);
    canvas.Finish();
    auto monitored = std::make_unique<CDocFctGraph>();
    // Ownership moves from the fixture to the monitored graph: the pointer is released first, and
    // then the empty entry it leaves in blocks is removed.
    CFctBase* block = blocks.back().release();
    blocks.pop_back();
    monitored->Graph().InsertFonction(block, false, 0);
    // Cleared after the block has moved, so only the two monitor updates can add entries.
    sheet.view.invalidated.clear();
    monitored->UpdateBlockFromMonitor(*block->GetInstance(), kPinGroupInput, 255);
    EXPECT_TRUE(sheet.view.invalidated.empty());
    // Pin number 255 names no single pin: the graphics are still notified once, but no connection
    // is redrawn.
    EXPECT_EQ(graphics.notified.size(), 1u);
    monitored->UpdateBlockFromMonitor(*block->GetInstance(), kPinGroupInput, 0);
    EXPECT_FALSE(sheet.view.invalidated.empty());
    // The block now goes with the monitored graph at the end of the test, so its graphic is
    // deleted here, while the block still exists. It leaves placed first, so that the fixture
    // keeps no pointer to a deleted graphic.
    placed.erase(std::find(placed.begin(), placed.end(), graphic));
    delete graphic;
}
