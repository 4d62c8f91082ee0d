// The graphics of a block: creating them and placing the connection points of
// its pins around its block graphic.
#include "fct/FctBase.h"
#include "fct/FctConnexionPoint.h"
#include "fct/FctGfx.h"
#include "FctBaseDetail.h"

#include "base/BaseAbonne.h"
#include "base/BaseGestObjet.h"

#include <vector>

using fct_detail::FindConnexion;

namespace {

// Creates the graphics that show a block and places the connection points of its pins around the
// block graphic. WalkPins turns the numbers and sides in the pins' model names into an ordered
// list; layout computes positions from it and numbering follows the same list, so both agree on
// the order. Connection points are subscribed to the block graphic and to the block itself, and
// are found again by collecting subscribers instead of through stored pointers. Graphics are made
// by one shared factory, which must be set first: without it the creating and layout methods do
// nothing.
IFctGfxFactory* g_gfxFactory = nullptr;

constexpr int kLastInputIndex = 19;

bool IsSide(char side, char upper)
{
    // Lower and upper case letters count as the same side, so 'l' is accepted for 'L'. The side in
    // a model name is returned as written, which makes this necessary.
    return side == upper || side == upper + ('a' - 'A');
}

// One pin in the order in which its connection point is placed and numbered.
struct PinPlace {
    int group;
    int index;
    char side;     // 'L', 'U', 'R' or 'D'
    // Ranks start at 1. Together with sideCount they give the fraction of the side at which the
    // pin sits.
    int number;    // its rank on its side
    int sideCount;
};

// The pin of a group whose model name has that number and side, or -1.
int FindPin(const CFctBase& block, int group, int number, char side)
{
    // A group that is neither input nor output is treated as parameter outputs, here and in
    // CountSide.
    const int count = group == kPinGroupInput ? block.GetInputCount()
                      : group == kPinGroupOutput ? block.GetOutputCount()
                                                 : block.GetPsCount();
    for (int i = 0; i < count; ++i) {
        const char* name = group == kPinGroupInput ? block.GetInputModelName(i)
                           : group == kPinGroupOutput ? block.GetOutputModelName(i)
                                                      : block.GetPsModelName(i);
        // Number and side must both agree, because each side has its own numbering: "I1L" and
        // "I1U" are both number 1. If two pins carry the same number and side, the one with the
        // lower index is returned.
        if (ReadPinNumber(name) == number && IsSide(block.GetPinSide(i, group), side))
            return i;
    }
    return -1;
}

int CountSide(const CFctBase& block, int group, char side)
{
    const int count = group == kPinGroupInput ? block.GetInputCount()
                      : group == kPinGroupOutput ? block.GetOutputCount()
                                                 : block.GetPsCount();
    int n = 0;
    for (int i = 0; i < count; ++i)
        n += IsSide(block.GetPinSide(i, group), side);
    return n;
}

// Inputs: left by number, then top; outputs and parameter outputs: right by
// number, then bottom.
std::vector<PinPlace> WalkPins(const CFctBase& block, bool inputs)
{
    std::vector<PinPlace> places;
    if (inputs) {
        const int left = CountSide(block, kPinGroupInput, 'L');
        const int up = CountSide(block, kPinGroupInput, 'U');
        for (int k = 1; k <= block.GetInputCount(); ++k) {
            // Left pins use k directly and top pins use k minus the left count, as their numbers
            // start again at 1. With "I1L", "I2L" and "I1U", left is 2: k = 1 and 2 find the left
            // pins, and k = 3 finds no left pin but looks for number 1 on top. A pin whose number
            // is not reached by k gets no place.
            if (const int i = FindPin(block, kPinGroupInput, k, 'L'); i >= 0)
                places.push_back({kPinGroupInput, i, 'L', k, left});
            else if (const int j = FindPin(block, kPinGroupInput, k - left, 'U'); j >= 0)
                places.push_back({kPinGroupInput, j, 'U', k - left, up});
        }
        return places;
    }
    // Outputs and parameter outputs share one numbering on each side, so both groups are counted
    // together. With output "O1R" and parameter output "O2R", right is 2 and the two pins take
    // ranks 1 and 2.
    const int right = CountSide(block, kPinGroupOutput, 'R') + CountSide(block, kPinGroupPs, 'R');
    const int down = CountSide(block, kPinGroupOutput, 'D') + CountSide(block, kPinGroupPs, 'D');
    const int total = block.GetOutputCount() + block.GetPsCount();
    for (int k = 1; k <= total; ++k) {
        if (const int i = FindPin(block, kPinGroupOutput, k, 'R'); i >= 0)
            places.push_back({kPinGroupOutput, i, 'R', k, right});
        else if (const int j = FindPin(block, kPinGroupOutput, k - right, 'D'); j >= 0)
            places.push_back({kPinGroupOutput, j, 'D', k - right, down});
        else if (const int p = FindPin(block, kPinGroupPs, k, 'R'); p >= 0)
            places.push_back({kPinGroupPs, p, 'R', k, right});
        else if (const int q = FindPin(block, kPinGroupPs, k - right, 'D'); q >= 0)
            places.push_back({kPinGroupPs, q, 'D', k - right, down});
    }
    return places;
}

}  // namespace

// Returns the existing point of a pin on this graphic, or null, which tells LayoutConnexions to
// create one. The point stays with its subscribers.
CBaseAbonne* fct_detail::FindConnexion(CBaseAbonne* graphic, int group, int index)
{
    CBaseGestObjet subscribers;
    CollectAbonnes(graphic, subscribers, 1, kKindGfxConnexion);
    CBasePos position = subscribers.GetHeadPosition();
    while (position) {
        auto* object = static_cast<CBaseAbonne*>(subscribers.GetNext(position));
        const auto* point = dynamic_cast<const IFctGfxConnexion*>(object);
        if (point && point->GetPinGroup() == group && point->GetPinIndex() == index)
            return object;
    }
    return nullptr;
}


// Only the pointer is kept and nothing here deletes the factory, so it must outlive its use.
// Passing null turns off the creation of graphics.
void SetFctGfxFactory(IFctGfxFactory* factory)
{
    g_gfxFactory = factory;
}

IFctGfxFactory* GetFctGfxFactory()
{
    return g_gfxFactory;
}

CBaseAbonne* CFctBase::CreateGfxFonction()
{
    if (!g_gfxFactory)
        return nullptr;
    CBaseAbonne* graphic = g_gfxFactory->CreateGfxFonction(this);
    if (!graphic)
        return nullptr;
    // The graphic is subscribed only after its creation has succeeded. The result of
    // CreateNumberAndComment is not checked, so a graphic is returned even if its number or
    // comment could not be made.
    SubscribeAbonne(this, graphic);
    LayoutConnexions(graphic);
    CreateNumberAndComment(graphic);
    return graphic;
}

int CFctBase::CreateNumberAndComment(CBaseAbonne* graphic)
{
    if (!g_gfxFactory)
        return 0;
    CBaseAbonne* number = g_gfxFactory->CreateGfxNumBlock();
    CBaseAbonne* comment = g_gfxFactory->CreateGfxComment();
    // The cast of a null pointer gives null, so an object the factory failed to make is skipped
    // without a separate test.
    if (auto* object = dynamic_cast<IFctGfxObject*>(number)) {
        object->MoveTo(0, 0);
        object->SetVisible(GetShowBlockNumbers());
    }
    if (auto* object = dynamic_cast<IFctGfxObject*>(comment)) {
        object->MoveTo(0, 0);
        object->SetSize(0, 0);
        object->SetVisible(false);
    }
    for (CBaseAbonne* made : {number, comment}) {
        if (made) {
            SubscribeAbonne(graphic, made);
            SubscribeAbonne(this, made);
        }
    }
    // Returns 1 only if both objects exist. If just one was made, it is still subscribed and used,
    // and the result is 0.
    return number && comment ? 1 : 0;
}

void CFctBase::LayoutConnexions(CBaseAbonne* graphic)
{
    const auto* shape = dynamic_cast<const IFctGfxObject*>(graphic);
    if (!shape || !g_gfxFactory)
        return;
    // Blocks of the picture family have their own placement and do not use the even spacing below.
    if (GetFamily() == kFamilyPicture) {
        PlacePinsOnPicture(graphic);
        return;
    }
    const k52::platform::SurfaceRect rect = shape->GetRect();
    const int width = rect.Width();
    const int height = rect.Height();

    auto place = [&](const PinPlace& pin) {
        // A point that already exists is reused. It is taken off the graphic here and subscribed
        // again once it has been moved.
        CBaseAbonne* point = FindConnexion(graphic, pin.group, pin.index);
        if (point)
            UnsubscribeAbonne(graphic, point);
        else
            point = g_gfxFactory->CreateGfxConnexion(graphic, pin.group, pin.index);
        auto* connexion = dynamic_cast<IFctGfxConnexion*>(point);
        if (!connexion)
            return;
        // The orientation is set before the rectangle is read, so that the width and height used
        // below are those of the point as it will be shown.
        if (pin.side == 'U' || pin.side == 'D')
            connexion->SetVertical();
        const k52::platform::SurfaceRect own = connexion->GetRect();
        const int pinWidth = own.Width();
        const int pinHeight = own.Height();
        int x = 0;
        int y = 0;
        switch (pin.side) {
        case 'L':
            x = -pinWidth - 1;
            // Pins divide the side into sideCount + 1 equal parts and are centred on the
            // divisions. With height 60, two pins and a pin height of 6, the results are 60 * 1 /
            // 3 - 3 = 17 and 60 * 2 / 3 - 3 = 37. Multiplying before dividing keeps the integer
            // rounding small.
            y = height * pin.number / (pin.sideCount + 1) - pinHeight / 2;
            break;
        case 'U':
            x = width * pin.number / (pin.sideCount + 1) - pinWidth / 2;
            y = -pinHeight - 1;
            break;
        case 'D':
            x = width * pin.number / (pin.sideCount + 1) - pinWidth / 2;
            y = height - 1;
            break;
        default:   // 'R'
            x = width;
            y = height * pin.number / (pin.sideCount + 1) - pinHeight / 2;
            break;
        }
        // x and y are offsets from the block graphic's top left corner, so its own position is
        // added here.
        connexion->MoveTo(rect.left + x, rect.top + y);
        connexion->SetVisible(true);
        SubscribeAbonne(graphic, point);
        SubscribeAbonne(this, point);
    };

    for (const PinPlace& pin : WalkPins(*this, true))
        place(pin);
    // After the input count drops from 5 to 3, the points of inputs 3 and 4 are still attached;
    // this loop finds and deletes them. It looks up to index 19 because the earlier count is not
    // known here.
    for (int index = GetInputCount(); index <= kLastInputIndex; ++index) {
        if (CBaseAbonne* extra = FindConnexion(graphic, kPinGroupInput, index)) {
            // Both subscriptions have to go before the deletion, or a list would keep a pointer to
            // a deleted object.
            UnsubscribeAbonne(graphic, extra);
            UnsubscribeAbonne(this, extra);
            g_gfxFactory->DeleteGfx(extra);
        }
    }
    for (const PinPlace& pin : WalkPins(*this, false))
        place(pin);
}

void CFctBase::NumberConnexions(CBaseAbonne* graphic)
{
    for (const bool inputs : {true, false}) {
        int sequence = 0;
        for (const PinPlace& pin : WalkPins(*this, inputs)) {
            // The count restarts at 1 for the output side. It also advances for a pin without a
            // connection point, so the numbers of the others do not depend on missing points.
            ++sequence;
            if (auto* point = dynamic_cast<IFctGfxConnexion*>(FindConnexion(graphic, pin.group, pin.index)))
                point->SetSequenceNumber(sequence);
        }
    }
}

CBaseAbonne* CFctBase::FindGfxInView(std::uint32_t viewKind)
{
    if (!g_gfxFactory)
        return nullptr;
    CBaseGestObjet graphics;
    CollectAbonnes(this, graphics, 1, kKindGfxFonction);
    for (CBaseObjet* object : graphics.Elements()) {
        auto* graphic = static_cast<CBaseAbonne*>(object);
        if (g_gfxFactory->GetViewKind(graphic) == viewKind)
            return graphic;
    }
    return nullptr;
}

void CFctBase::ResetConnexion(int group, int index)
{
    CBaseGestObjet points;
    CollectAbonnes(this, points, 1, kKindGfxConnexion);
    for (CBaseObjet* object : points.Elements()) {
        auto* point = dynamic_cast<IFctGfxConnexion*>(object);
        // The loop does not stop at the first match, because each graphic of the block has its own
        // point for the same pin.
        if (point && point->GetPinGroup() == group && point->GetPinIndex() == index)
            point->RedrawConnexion(0xFFFF, 1);
    }
}

void CFctBase::RelayoutAllConnexions()
{
    LayoutConnexionsInViews(true);
}

void CFctBase::LayoutConnexionsInViews(bool resize)
{
    if (!g_gfxFactory)
        return;
    CBaseGestObjet graphics;
    CollectAbonnes(this, graphics, 1, kKindGfxFonction);
    CBasePos position = graphics.GetHeadPosition();
    while (position) {
        auto* graphic = static_cast<CBaseAbonne*>(graphics.GetNext(position));
        auto* shape = dynamic_cast<IFctGfxObject*>(graphic);
        // A graphic that is not in a view is passed over and keeps its old layout.
        if (!shape || !g_gfxFactory->IsInView(graphic))
            continue;
        // The new size must be set first, as LayoutConnexions spaces the pins from the graphic's
        // current rectangle.
        if (resize) {
            const k52::platform::SurfaceSize size = GetSize();
            shape->SetSize(size.cx, size.cy);
        }
        LayoutConnexions(graphic);
        // Layout may have created new points, so they are handed to the view only afterwards.
        g_gfxFactory->AddConnexionsToView(graphic);
    }
}
