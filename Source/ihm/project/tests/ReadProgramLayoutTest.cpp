// The layout of a program rebuilt from a controller read, as the person
// reads it: a three-step sequence whose transitions come from three inputs,
// written to the controller emulator and built again from the read. No link
// may run through a block or a pin it does not join, nor through a number
// label, nor leave the sheet, nor run on one line with a link of another
// output; each number label stands clear of the other blocks and nearest
// its own.
#include "BlockLook.h"
#include "LinkRuns.h"
#include "ReadFromControllerFixture.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "app/BlockLibraryRegistration.h"
#include "base/BaseAbonne.h"
#include "fct/FctBase.h"
#include "fct/FctGestFonction.h"
#include "gfx/GfxConnexion.h"
#include "gfx/GfxFonction.h"
#include "gfx/GfxKinds.h"
#include "gfx/GfxLien.h"
#include "gfx/GfxNumBlock.h"
#include "gfx/GfxSelection.h"
#include "gfx/IhmGrille.h"
#include "views/IhmEditView.h"

namespace read_program_layout_test {

constexpr std::uint16_t kInitialStep = 43;
constexpr std::uint16_t kStep = 44;
// Pin indexes of a step: transition on the left, step entries on top, the
// step's state on the right and its exit at the bottom.
constexpr int kTransition = 0;
constexpr int kEntry1 = 1;
constexpr int kEntry2 = 2;
constexpr int kExit = 1;

std::string Text(const BaseRect& r)
{
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + ")";
}

// Whether the segment a-b meets the rectangle, edges included.
bool Meets(BasePoint a, BasePoint b, const BaseRect& r)
{
    return std::max(a.x, b.x) >= r.left && std::min(a.x, b.x) <= r.right && std::max(a.y, b.y) >= r.top &&
           std::min(a.y, b.y) <= r.bottom;
}

bool Meets(const BaseRect& a, const BaseRect& b)
{
    return a.right >= b.left && a.left <= b.right && a.bottom >= b.top && a.top <= b.bottom;
}

// The gap between two rectangles along the axis where it is widest.
int Distance(const BaseRect& a, const BaseRect& b)
{
    const int dx = std::max({0, a.left - b.right, b.left - a.right});
    const int dy = std::max({0, a.top - b.bottom, b.top - a.bottom});
    return std::max(dx, dy);
}

// What the sheet shows: the block graphics with their pins, the number
// labels and the links.
struct Sheet {
    explicit Sheet(CIhmEditView& view)
    {
        for (CBaseObjet* element : view.Objects().Elements()) {
            if (element->GetKind() == BaseKind::kGfxFonction)
                pins[AsGfx(element)];
            else if (auto* link = AsLien(element))
                links.push_back(link);
            else if (auto* label = dynamic_cast<CGfxNumBlock*>(element))
                labels.push_back(label);
        }
        for (CBaseObjet* element : view.Objects().Elements())
            if (CGfxConnexion* pin = AsConnexion(element); pin && pins.count(pin->GetBlockGraphic()))
                pins[pin->GetBlockGraphic()].push_back(pin);
    }
    std::map<CGfxObjet*, std::vector<CGfxConnexion*>> pins;  // by block graphic
    std::vector<CGfxLien*> links;
    std::vector<CGfxNumBlock*> labels;
};

// No link runs through a block, a pin it does not join or a number label,
// nor leaves the sheet.
void ExpectLinksClear(const Sheet& sheet, const BaseRect& area)
{
    for (CGfxLien* link : sheet.links) {
        for (int i = 0; i < link->GetSegmentCount(); ++i) {
            BasePoint a, b;
            ASSERT_TRUE(link->GetSegment(i, a, b));
            const std::string segment = "link " + std::to_string(link->GetId()) + " segment " + std::to_string(i) +
                                        " " + Text({a.x, a.y, b.x, b.y});
            for (const auto& [block, pins] : sheet.pins) {
                EXPECT_FALSE(Meets(a, b, block->Rect())) << segment << " runs through block " << Text(block->Rect());
                for (CGfxConnexion* pin : pins) {
                    if (pin != link->GetSource() && pin != link->GetDestination()) {
                        EXPECT_FALSE(Meets(a, b, pin->Rect())) << segment << " runs past pin " << Text(pin->Rect());
                    }
                }
            }
            for (CGfxNumBlock* label : sheet.labels) {
                EXPECT_FALSE(Meets(a, b, label->Rect()))
                    << segment << " crosses " << label->GetNoteText().toStdString();
            }
            for (const BasePoint p : {a, b}) {
                EXPECT_TRUE(p.x >= area.left && p.x <= area.right && p.y >= area.top && p.y <= area.bottom)
                    << segment << " leaves the sheet " << Text(area);
            }
        }
    }
}

// Each number label stands over no other block nor its pins, and nearer its
// own block than any other.
void ExpectLabelsBesideTheirBlocks(const Sheet& sheet)
{
    for (CGfxNumBlock* label : sheet.labels) {
        const std::string name = label->GetNoteText().toStdString();
        CGfxObjet* own = label->GetFollowedGraphic();
        ASSERT_TRUE(own) << name;
        const int ownDistance = Distance(label->Rect(), own->Rect());
        for (const auto& [block, pins] : sheet.pins) {
            if (block == own)
                continue;
            EXPECT_FALSE(Meets(label->Rect(), block->Rect())) << name << " stands over " << Text(block->Rect());
            for (CGfxConnexion* pin : pins)
                EXPECT_FALSE(Meets(label->Rect(), pin->Rect())) << name << " stands over a pin " << Text(pin->Rect());
            EXPECT_LT(ownDistance, Distance(label->Rect(), block->Rect()))
                << name << " " << Text(label->Rect()) << " reads as the number of " << Text(block->Rect());
        }
    }
}

struct ReadProgramLayout : ReadDrawnProgram {
    BlockLook look;  // the steps' pictures give them their size
};

// An initial step and two steps in a loop, each left by the transition an
// input of the controller gives: the steps come in a row, one column each.
TEST_F(ReadProgramLayout, ASequenceReadBackKeepsItsLinksOffTheStepsAndEachNumberBesideItsStep)
{
    const QString path = folder.filePath(QStringLiteral("Sequence.pk7"));
    ASSERT_TRUE(NewSheet());
    CGfxObjet* initial = Place(kInitialStep, {400, 100});
    CGfxObjet* first = Place(kStep, {400, 250});
    CGfxObjet* second = Place(kStep, {400, 400});
    // On the terminals I1, I2 and I3, from the top.
    CGfxObjet* i1 = PlaceOnTerminal({86, 70});
    CGfxObjet* i2 = PlaceOnTerminal({86, 158});
    CGfxObjet* i3 = PlaceOnTerminal({86, 246});
    Link(initial, kExit, first, kEntry1);
    Link(first, kExit, second, kEntry1);
    Link(second, kExit, initial, kEntry2);
    Link(i1, 0, initial, kTransition);
    Link(i2, 0, first, kTransition);
    Link(i3, 0, second, kTransition);
    ASSERT_TRUE(WrittenForReading(path, false)) << Shown().join(u'|').toStdString();

    k52::ui::ModalHookScope hook(BuildAutomatically);
    Read().ReadFromControllerCommand();
    CIhmFrameProjetDoc* rebuilt = Only();
    ASSERT_TRUE(rebuilt) << Shown().join(u'|').toStdString();
    auto* shown = dynamic_cast<CIhmEditView*>(rebuilt->GetWindowObjectPart(kViewEdit));
    ASSERT_TRUE(shown);
    const Sheet sheet(*shown);
    ASSERT_EQ(sheet.pins.size(), 6u);
    ASSERT_EQ(sheet.links.size(), 6u);
    ASSERT_EQ(sheet.labels.size(), 6u);
    ExpectLinksClear(sheet, shown->GetGrille()->GetRect());
    EXPECT_EQ(SharedRuns(sheet.links).toStdString(), "");
    ExpectLabelsBesideTheirBlocks(sheet);
    rebuilt->SetModifiedFlag(false);
}

}  // namespace read_program_layout_test
