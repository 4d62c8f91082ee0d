// The work of the standard type layers that does not depend on the type:
// catalogue text cutting, pictures by index, pins on pictures, the family
// word in streams and the dialogs' common shape.
#include "shell/TextFields.h"
#include "fct/FctBaseFonction.h"

#include "base/BaseGestObjet.h"
#include "fct/FctConnexionPoint.h"
#include "fct/FctGfx.h"
#include "FctBaseDetail.h"

#include <algorithm>
#include <memory>
#include <vector>

using fct_detail::FindConnexion;

namespace {

constexpr std::uint8_t kOldestGeneration = 1;
constexpr int kPictureStateNormal = 0;
constexpr int kPictureStateActive = 1;

// Connection point sizes on pictures: across a side, then along it.
constexpr int kSidePinWidth = 6;
// Heights and widths here are halved with integer division when a pin is centred: 11 / 2 moves it
// by 5.
constexpr int kSidePinHeight = 11;
constexpr int kEndPinWidth = 11;
constexpr int kEndPinHeight = 8;

IFctPageFactory* g_pageFactory = nullptr;

bool IsLetter(char side, char upper)
{
    // The second argument must be a capital letter; its small form matches too.
    return side == upper || side == upper + ('a' - 'A');
}

// Picture index within the type's count; unsigned, so that a negative index
// takes the last picture. A type without pictures is not clamped.
int ClampIndex(int index, std::uint32_t count)
{
    // With 4 pictures, index 7 becomes 3, and -1, which converts to 4294967295, becomes 3 as well.
    if (count > 0 && static_cast<std::uint32_t>(index) > count - 1)
        return static_cast<int>(count - 1);
    return index;
}

}  // namespace

namespace fct_standard {

QString ExtractField(const QString& text, QChar separator, int n)
{
    QString field;
    ::ExtractField(text, separator, n, field, true);
    return field;
}

// Cuts out the line first, then the field between semicolons within it.
QString LineField(const QString& text, int line, int field)
{
    return ExtractField(ExtractField(text, u'\n', line), u';', field);
}

bool ReadFamilyWord(CBaseBuffer& stream, std::uint32_t& word)
{
    // The oldest generation has no such word, so nothing is consumed from the stream.
    if (stream.GetFamily() == kOldestGeneration)
        return false;
    std::uint32_t stored = 0;
    stream.ReadDword(stored);
    // An unknown word has been consumed all the same; only the caller's variable keeps its value.
    if (!IsKnownFamilyWord(stored))
        return false;
    word = stored;
    return true;
}

k52::platform::PictureHandle GetPicture(CFctBase& block, std::uint32_t pictures, int index)
{
    // The custom index must be tested before clamping, which could turn it into an ordinary
    // picture number.
    if (index == kPictureIndexCustom)
        return block.GetCustomPicture();
    return block.GetBitmap(kBitmapMissingPicture, ClampIndex(index, pictures), kPictureStateNormal);
}

k52::platform::PictureHandle GetActivePicture(CFctBase& block, std::uint32_t activePictures, int index)
{
    if (index == kPictureIndexCustom)
        return block.GetCustomActivePicture();
    // A type without active pictures shows its normal one, with the index passed on unclamped.
    if (activePictures == 0)
        return block.GetBitmap(kBitmapMissingPicture, index, kPictureStateNormal);
    return block.GetBitmap(kBitmapMissingPicture, ClampIndex(index, activePictures), kPictureStateActive);
}

bool HasActivePicture(const CFctBase& block, std::uint32_t activePictures, int index)
{
    if (index == kPictureIndexCustom)
        return !block.GetCustomActivePicture().IsNull();
    // No clamping here: a negative index converts to a huge number and gives false, although
    // GetActivePicture would show the last picture for it.
    return static_cast<std::uint32_t>(index) < activePictures;
}

int GetPictureCount(std::uint32_t family, std::uint32_t pictures, std::uint32_t activePictures)
{
    if (family != kFamilyInput && family != kFamilyOutput)
        return 0;
    // The larger of the two counts: 2 normal and 5 active pictures give 5. Index 4 is then valid
    // for the active picture, while GetPicture clamps it to 1.
    return static_cast<int>(std::max(pictures, activePictures));
}

int GetPictureIndex(CFctBase& block)
{
    IFctDocument* document = GetActiveProjetDoc();
    if (!document || !document->GetBlockList())
        return 0;
    // A block inside a macro is looked up through its twin, whose graphic holds the index. Only
    // the first graphic found is asked; any missing step gives 0.
    CFctBase* source = block.IsInMacro() ? block.FindMacroTwin() : &block;
    if (!source)
        return 0;
    CBaseGestObjet graphics;
    CollectAbonnes(source, graphics, 1, kKindGfxFonction);
    CBasePos position = graphics.GetHeadPosition();
    if (!position)
        return 0;
    const auto* graphic = dynamic_cast<const IFctGfxPictureIndex*>(graphics.GetNext(position));
    return graphic ? graphic->GetPictureIndexByte() : 0;
}

// Places a connection point for each input and output around the graphic's picture, reusing points
// that exist and creating the others when a factory is set.
void PlacePinsOnPicture(CFctBase& block, CBaseAbonne* graphic, PinPositionFn position)
{
    const auto* shape = dynamic_cast<const IFctGfxObject*>(graphic);
    IFctGfxFactory* factory = GetFctGfxFactory();
    if (!shape)
        return;
    const k52::platform::SurfaceRect rect = shape->GetRect();

    auto place = [&](int group, int index, const char* name) {
        const FctPinPoint at = position(block, name);
        // Both coordinates at -1 mean that the pin has no place on this picture.
        if (at.x == -1 && at.y == -1)
            return;
        CBaseAbonne* point = FindConnexion(graphic, group, index);
        if (point)
            UnsubscribeAbonne(graphic, point);
        else if (factory)
            point = factory->CreateGfxConnexion(graphic, group, index);
        auto* connexion = dynamic_cast<IFctGfxConnexion*>(point);
        if (!connexion)
            return;
        const char side = ReadPinSide(name, group == kPinGroupInput ? 'I' : 'O');
        int x = at.x;
        int y = at.y;
        // The size must be set before the position is worked out, since the offsets use the
        // rectangle the point reports afterwards.
        auto sized = [&](int width, int height) {
            connexion->SetSize(width, height);
            return connexion->GetRect();
        };
        // Left and upper inputs sit just outside the picture, centred on the pin. For a point 6
        // wide and 11 high at y = 20, x is -7 and y is 20 - 5 = 15. A side that fits no branch
        // keeps the pin's own coordinates and the point's present size.
        if (group == kPinGroupInput && IsLetter(side, 'L')) {
            const auto own = sized(kSidePinWidth, kSidePinHeight);
            x = -own.Width() - 1;
            y = at.y - own.Height() / 2;
        } else if (group == kPinGroupInput && IsLetter(side, 'U')) {
            const auto own = sized(kEndPinWidth, kEndPinHeight);
            x = at.x - own.Width() / 2;
            y = -own.Height() - 1;
        } else if (group == kPinGroupOutput && IsLetter(side, 'D')) {
            const auto own = sized(kEndPinWidth, kEndPinHeight);
            x = at.x - own.Width() / 2;
            y = rect.Height() + 1;
        } else if (group == kPinGroupOutput && IsLetter(side, 'R')) {
            const auto own = sized(kSidePinWidth, kSidePinHeight);
            x = rect.Width();
            y = at.y - own.Height() / 2;
        }
        // Up to here x and y are relative to the picture; its corner makes them absolute.
        connexion->MoveTo(rect.left + x, rect.top + y);
        SubscribeAbonne(graphic, point);
        SubscribeAbonne(&block, point);
    };

    for (int i = 0; i < block.GetInputCount(); ++i)
        place(kPinGroupInput, i, block.GetInputModelName(i));
    for (int i = 0; i < block.GetOutputCount(); ++i)
        place(kPinGroupOutput, i, block.GetOutputModelName(i));
}

void ShowValuesDialog(CFctBase& block, const QString& title)
{
    bool numeric = false;
    for (int i = 0; i < block.GetOutputCount() && !numeric; ++i) {
        const std::int32_t kind = block.GetOutputKind(i);
        // One output of a kind other than 1 and 2 is enough; a block without outputs gets no
        // dialog.
        numeric = kind != 1 && kind != 2;
    }
    IFctPageFactory* factory = GetFctPageFactory();
    if (!numeric || !factory)
        return;
    std::unique_ptr<IFctPage> page = factory->CreatePage(kPageValeurFbd, {});
    if (!page)
        return;
    ParamPageSet set;
    // The set only borrows the page, which has to live until RunValuesDialog returns.
    set.pages[0] = page.get();
    set.count = 1;
    block.RunValuesDialog(set, title);
}

}  // namespace fct_standard

void SetFctPageFactory(IFctPageFactory* factory)
{
    g_pageFactory = factory;
}

IFctPageFactory* GetFctPageFactory()
{
    return g_pageFactory;
}

int RunBlockParamDialog(CFctBase& block, std::initializer_list<FctPageRequest> pages, const QString& title)
{
    // Owns the pages while the set holds bare pointers to them, so it must last until the dialog
    // has returned.
    std::vector<std::unique_ptr<IFctPage>> made;
    ParamPageSet set;
    for (const FctPageRequest& request : pages) {
        if (!g_pageFactory || set.count == ParamPageSet::kMaxPages)
            break;
        std::unique_ptr<IFctPage> page = g_pageFactory->CreatePage(request.className, request.settings);
        // A page that could not be made is skipped without leaving a gap in the set. With no
        // factory at all the dialog still runs, with an empty set.
        if (!page)
            continue;
        if (request.settings.block)
            page->SetFonction(request.settings.block);
        set.pages[set.count++] = page.get();
        made.push_back(std::move(page));
    }
    return block.RunParamDialog(set, title);
}
