// CFctMacroDef: pins, the model record built from them, blocks inserted and
// removed in step with every macro, identifiers, comparison and keys.
#include "fct/FctMacroDef.h"
#include "fct/FctMacroView.h"

#include "FctListIndex.h"

#include "base/BaseLoader.h"
#include "base/BaseUserInteraction.h"
#include "fct/FctBase.h"
#include "fct/FctBaseFonction.h"
#include "fct/FctBlocksOf.h"
#include "fct/FctGraphe.h"
#include "fct/FctLien.h"
#include "fct/FctMacro.h"
#include "fct/FctPictures.h"

#include <algorithm>
#include <utility>
#include <cstdio>
#include <cstring>
#include <optional>
#include <set>

namespace {

// WritePinName takes its array by reference at exactly this size, so a name field of another
// length fails to compile instead of being overrun.
constexpr std::size_t kPinNameSize = 48;

// Formats into a zeroed buffer and copies all of it, so the bytes after the terminator are zero
// and nothing remains of a longer name that was there before. The format must hold one integer
// conversion.
void WritePinName(char (&name)[kPinNameSize], const char* format, int number)
{
    char buffer[kPinNameSize] = {};
    std::snprintf(buffer, sizeof(buffer), format, number);
    std::memcpy(name, buffer, sizeof(buffer));
}

// Two pins match when they expose the same pin of the same inner block. Only the low byte of the
// block number counts, as the high byte differs from one macro to the next; the label and the slot
// in the macro are left out.
bool SamePin(const CFctLienExterne& a, const CFctLienExterne& b)
{
    return a.m_pinGroup == b.m_pinGroup && a.m_innerPin == b.m_innerPin &&
           (a.m_innerNumber & kNumberMaskBlock) == (b.m_innerNumber & kNumberMaskBlock);
}

QString WithoutLineBreaks(QString text)
{
    text.remove(u'\r');
    text.remove(u'\n');
    return text;
}

}  // namespace

// Returning false tells the caller that there is no message to show; the text is left untouched.
bool CFctInvalidArgument::GetErrorMessage(QString& /*text*/) const
{
    return false;
}

// Splits a text longer than position in two with CR LF. The break goes after the first space when
// what follows it fits in position characters, otherwise at position itself. With position 5, "ABC
// DEFG" has 4 characters after the space and is cut before "DEFG", while "ABCDEFGH" becomes
// "ABCDE" and "FGH".
QString InsertLineBreak(const QString& text, int position)
{
    const auto length = static_cast<int>(text.size());
    if (length <= position)
        return text;
    const auto space = static_cast<int>(text.indexOf(u' '));
    // The -1 leaves the space itself out of the second line's length; the space stays at the end
    // of the first line.
    const int at = space >= 0 && position >= length - space - 1 ? space + 1 : position;
    QString result = text;
    result.insert(at, QStringLiteral("\r\n"));
    return result;
}

namespace {

// The keys a new macro cannot take, or none at all (nullopt) when the graph
// holds as many macro blocks as it may.
std::optional<std::set<std::uint16_t>> UsedMacroKeys(CFctGraphe* graph, const std::vector<std::uint16_t>& reserved)
{
    // The reserved keys count as used even without a graph, so a caller can hold back keys that no
    // definition carries yet.
    std::set<std::uint16_t> used(reserved.begin(), reserved.end());
    if (graph) {
        const std::vector<CFctMacro*> macros = graph->Macros();
        if (static_cast<int>(macros.size()) >= kMaxMacroBlocks)
            return std::nullopt;
        for (CFctMacroDef* definition : graph->MacroDefs())
            used.insert(definition->GetKey());
        // Macros placed from the palette share one definition yet each has a
        // number of its own; the new key is also the new macro's number.
        for (const CFctMacro* macro : macros)
            used.insert(static_cast<std::uint16_t>(kMacroKeyBase | (macro->GetNumber() >> 8)));
    }
    return used;
}

}  // namespace

// Returns the lowest free key of the range, so the key of a deleted macro is given out again.
// kNoMacroKey means either that the graph is full of macro blocks or that every key is taken.
std::uint16_t AllocateMacroKey(CFctGraphe* graph, const std::vector<std::uint16_t>& reserved)
{
    const std::optional<std::set<std::uint16_t>> used = UsedMacroKeys(graph, reserved);
    if (!used)
        return kNoMacroKey;
    for (std::uint16_t key = kFirstMacroKey; key <= kLastMacroKey; ++key) {
        if (!used->count(key))
            return key;
    }
    return kNoMacroKey;
}

// Follows the same rules as AllocateMacroKey for one wanted key. It also answers false when the
// graph has reached its limit of macro blocks, even if no one uses the key.
bool IsMacroKeyFree(CFctGraphe* graph, std::uint16_t key, const std::vector<std::uint16_t>& reserved)
{
    if (key < kFirstMacroKey || key > kLastMacroKey)
        return false;
    const std::optional<std::set<std::uint16_t>> used = UsedMacroKeys(graph, reserved);
    return used && !used->count(key);
}

// Only the low byte of the number enters the key, so 0x0105 and 0x0005 give the same one; the
// caller has to see that it is unique.
CFctMacroDef::CFctMacroDef(std::uint16_t number)
    : m_key(static_cast<std::uint16_t>(kMacroKeyBase | (number & 0xFF)))
{
    SetKind(kKindMacroDef);
    m_pins.SetOwnsChildren(true);
}

CFctMacroDef::~CFctMacroDef()
{
    // The macro blocks of the graph are gone or unbound by now; the blocks
    // of the definition go with the list. The view stays, without it.
    if (IFctMacroView* view = std::exchange(m_view, nullptr))
        view->ForgetDefinition();
    FreeModelRecord();
    m_pins.DeleteAll();
    SetPictureEntry(nullptr);
}

// Ends the definition's life; the caller must not touch it afterwards. The macros are unbound
// first, because the destructor relies on no macro block pointing here any more.
void CFctMacroDef::Destroy()
{
    DetachFromLoadMap(this);
    // The member is cleared before the call, so the destructor that follows finds no view and does
    // not notify it a second time.
    if (IFctMacroView* view = std::exchange(m_view, nullptr))
        view->ForgetDefinition();
    CFctGraphe* graph = GetGraphe();
    for (CFctMacro* macro : CollectMacroInstances())
        macro->SetMacroDef(nullptr);
    const std::vector<CFctMacroDef*> definitions = graph ? graph->MacroDefs() : std::vector<CFctMacroDef*>{};
    // A definition listed by the graph must be destroyed through the graph, which holds it in its
    // list; one that was never added there deletes itself.
    if (std::ranges::find(definitions, this) != definitions.end()) {
        graph->DestroyMacroDef(this);
        return;
    }
    delete this;
}

// Keeps the entry's list of users in step with the pointer: the definition signs off from the
// former entry and on to the new one. Null only signs off, which is how the destructor uses it.
void CFctMacroDef::SetPictureEntry(IFctPictureEntry* entry)
{
    if (entry == m_pictureEntry)
        return;
    if (m_pictureEntry)
        m_pictureEntry->RemoveUser(this);
    m_pictureEntry = entry;
    if (m_pictureEntry)
        m_pictureEntry->AddUser(this);
}

// Null when the definition has no document or the document's block list is not a CFctGraphe;
// callers have to allow for both.
CFctGraphe* CFctMacroDef::GetGraphe()
{
    IFctDocument* document = GetDocument();
    return document ? dynamic_cast<CFctGraphe*>(document->GetBlockList()) : nullptr;
}

std::vector<CFctMacro*> CFctMacroDef::CollectMacroInstances()
{
    CFctGraphe* graph = GetGraphe();
    return graph ? graph->CollectMacroInstances(this) : std::vector<CFctMacro*>{};
}

namespace {

// The macro blocks of a list that use the definition, those among the inner
// blocks of its macros too.
void CollectUsers(CFctGestFonction& list, const CFctMacroDef& definition, std::vector<CFctMacro*>& users)
{
    for (CBaseObjet* element : list.Elements()) {
        auto* macro = dynamic_cast<CFctMacro*>(element);
        if (!macro)
            continue;
        if (macro->GetMacroDef() == &definition)
            users.push_back(macro);
        CollectUsers(macro->GetInnerList(), definition, users);
    }
}

}  // namespace

// Gives the definition another key and carries it to everything that names the old one: the
// records of its macros, the model record and the model source. The macros in outside are those
// the graph does not hold yet; one found in both places is merely written twice with the same
// value.
void CFctMacroDef::ChangeKey(std::uint16_t key, const std::vector<CFctMacro*>& outside)
{
    const std::uint16_t former = m_key;
    m_key = static_cast<std::uint16_t>(kMacroKeyBase | (key & 0xFF));
    CFctGraphe* graph = GetGraphe();
    // The compiler finds a macro's model by the type its record names.
    std::vector<CFctMacro*> users = outside;
    if (graph)
        CollectUsers(*graph, *this, users);
    for (CFctMacro* macro : users)
        if (BlockInstance* record = macro->GetInstance())
            record->NumGene = m_key;
    // Before the first BuildModel there is no record to register, and RegisterModel would
    // dereference null.
    if (m_model) {
        m_model->typeCode = m_key;
        RegisterModel();
    }
    // Two definitions may have shared the former key. The one that still has it registers its own
    // record again, so that the key leads to its model and not to this one's.
    CFctMacroDef* holder = graph && former != m_key ? graph->FindMacroDef(former) : nullptr;
    if (holder && holder != this && holder->m_model)
        holder->RegisterModel();
}

// --- Pictures -----------------------------------------------------------------------

namespace {

// The picture with the identifier lines drawn on it in white: one line in
// the lower part, or two lines cut at the CR. Without painter the picture
// stays as it is.
k52::platform::PictureHandle DrawIdentifier(const k52::platform::PictureHandle& picture, QString lines,
                                            bool standard)
{
    IFctPicturePainter* painter = GetFctPicturePainter();
    if (!painter || picture.IsNull())
        return picture;
    // Dropping the spaces of a long identifier removes the one InsertLineBreak leaves at the end
    // of the first line, so "ABC " is drawn as "ABC". The line break characters count in this
    // size, so a text already split in two always passes the test.
    if (standard && lines.size() > 5)
        lines.remove(u' ');
    std::vector<FctPictureText> texts;
    // The lines arrive separated by CR LF: the text is cut at the CR, and the LF is taken out of
    // the second part below.
    const qsizetype cr = lines.indexOf(u'\r');
    if (cr < 0) {
        texts.push_back({{1, 22, 42, 42}, lines});
    } else {
        QString rest = lines.mid(cr + 1);
        rest.remove(u'\n');
        texts.push_back({{1, 2, 42, 42}, lines.left(cr)});
        texts.push_back({{1, 26, 42, 42}, rest});
    }
    const FctPictureFont font{QStringLiteral("Courier New"), 88, true, k52::platform::SurfaceRgb(255, 255, 255),
                              !standard};
    return painter->DrawTexts(picture, texts, font);
}

}  // namespace

// The former bitmap goes first, so when the resources or the picture file are missing the handle
// stays null rather than showing an outdated identifier.
void CFctMacroDef::BuildPicture()
{
    m_pictureBitmap.Reset();
    IFctResources* resources = GetFctResources();
    const k52::platform::PictureHandle picture =
        resources ? resources->LoadPictureFile(LoadResString(kTextMacroPicture)) : k52::platform::PictureHandle();
    if (!picture.IsNull())
        m_pictureBitmap = DrawIdentifier(picture, GetIdentifierLines(), true);
}

// Makes a fresh bitmap from the picture entry, without text. It has to run before
// BuildCustomPicture, which draws on the result.
void CFctMacroDef::BuildCustomPictureBitmap()
{
    m_customPictureBitmap.Reset();
    if (m_pictureEntry)
        m_customPictureBitmap = m_pictureEntry->MakeBlockBitmap();
}

// Draws on the bitmap in place and keeps the result. A second call without
// BuildCustomPictureBitmap in between would draw the identifier over the one already there.
void CFctMacroDef::BuildCustomPicture()
{
    if (!m_customPictureBitmap.IsNull())
        m_customPictureBitmap = DrawIdentifier(m_customPictureBitmap, GetIdentifierLines(), false);
}

// The graph is taken from the active project, not from the definition's own document. Without one,
// nothing changes, not even the stored index.
void CFctMacroDef::SetPictureIndex(int index)
{
    IFctDocument* document = GetActiveProjetDoc();
    auto* graph = document ? dynamic_cast<CFctGraphe*>(document->GetBlockList()) : nullptr;
    if (!graph)
        return;
    m_pictureIndex = index;
    for (CFctMacro* macro : graph->CollectMacroInstances(this))
        macro->SetPictureIndex(index);
}

// The identifier is stored as a single line, because Compare tests it character by character;
// GetIdentifierLines adds the break for display only.
void CFctMacroDef::SetIdentifier(const QString& text)
{
    m_identifier = WithoutLineBreaks(text);
}

QString CFctMacroDef::GetIdentifierLines() const
{
    return InsertLineBreak(WithoutLineBreaks(m_identifier), 5);
}

// --- Pins -----------------------------------------------------------------------------

std::vector<CFctLienExterne*> CFctMacroDef::Pins() const
{
    std::vector<CFctLienExterne*> pins;
    for (CBaseObjet* element : m_pins.Elements()) {
        if (auto* pin = dynamic_cast<CFctLienExterne*>(element))
            pins.push_back(pin);
    }
    return pins;
}

// Counts one group only, as the limit of pins applies to inputs, outputs and Ps pins separately.
int CFctMacroDef::CountPins(int group) const
{
    const std::vector<CFctLienExterne*> pins = Pins();
    return static_cast<int>(std::count_if(pins.begin(), pins.end(),
                                          [group](CFctLienExterne* pin) { return pin->m_pinGroup == group; }));
}

// Looks a pin up by its slot in the macro. The slots are assigned by BuildModel, so the answer is
// only meaningful once the model has been built for the current pins.
CFctLienExterne* CFctMacroDef::FindPinDescription(int group, int macroPin) const
{
    for (CFctLienExterne* pin : Pins()) {
        if (pin->m_pinGroup == group && pin->m_macroPin == macroPin)
            return pin;
    }
    return nullptr;
}

// Looks a pin up from the inside, by the inner block's low byte and its pin, and therefore does
// not depend on BuildModel having run.
CFctLienExterne* CFctMacroDef::FindPin(int group, int innerPin, std::uint8_t innerLowByte) const
{
    for (CFctLienExterne* pin : Pins()) {
        if (pin->m_pinGroup == group && pin->m_innerPin == innerPin &&
            (pin->m_innerNumber & kNumberMaskBlock) == innerLowByte)
            return pin;
    }
    return nullptr;
}

// The mask limits the search to the low byte, so the block is found whatever macro number its high
// byte carries. The qualified call goes straight to the base class lookup.
CFctBase* CFctMacroDef::FindPinBlock(const CFctLienExterne& pin)
{
    return CFctGestFonction::FindFonction(pin.m_innerNumber & kNumberMaskBlock, kNumberMaskBlock);
}

// Takes ownership of the pin in every case: it joins the list, or it is deleted when its group is
// full, so the caller must not use it after a result of 0. The pin gets its slot from BuildModel,
// which has to run before the view reads the connection points.
int CFctMacroDef::AddPin(CFctLienExterne* pin)
{
    if (!pin)
        return 0;
    if (CountPins(pin->m_pinGroup) >= kMaxMacroPinsPerGroup) {
        MessageBoxText(LoadResString(pin->m_pinGroup == kPinGroupInput ? kTextMacroTooManyInputs
                                                                       : kTextMacroTooManyOutputs),
                       kBaseMbOk | kBaseMbIconError);
        delete pin;
        return 0;
    }
    m_pins.Add(pin);
    BuildModel(false, 0, 0);
    if (m_view)
        m_view->RefreshConnexionPoints();
    return 1;
}

// The pin leaves the list before the model is rebuilt, so the others close up, yet it is deleted
// last because its group and slot are still needed. Removing input 1 of 0, 1 and 2 moves input 2
// to slot 1, and the macros are told that index 1 went.
void CFctMacroDef::RemovePin(CFctLienExterne* pin)
{
    if (!pin || !m_pins.Find(pin))
        return;
    m_pins.Remove(pin);
    BuildModel(true, pin->m_pinGroup, pin->m_macroPin);
    if (m_view)
        m_view->RefreshConnexionPoints();
    delete pin;
}

// Only the pointer is stored; the view is not owned. The result is the number of blocks in the
// definition.
int CFctMacroDef::SetMacroView(IFctMacroView* view)
{
    m_view = view;
    return static_cast<int>(GetCount());
}

// Replaces all pins by those of the cut connections. Slots stay 0 and no model is built here, so
// BuildModel must follow before pins are looked up by slot. A result of 0 means that some pins
// were refused; those that fitted are kept.
int CFctMacroDef::BuildExternalLinks(const std::vector<CutConnexion>& connexions)
{
    m_pins.DeleteAll();
    int refused = 0;
    for (const CutConnexion& connexion : connexions) {
        auto* pin = new CFctLienExterne(this);
        pin->m_innerNumber = connexion.block & kNumberMaskBlock;
        pin->m_innerPin = connexion.pin;
        pin->m_pinGroup = connexion.group;
        pin->m_macroPin = 0;
        // Several cut connections may end at the same inner pin, for instance one output that fed
        // two blocks outside. The macro shows that pin once, so the repeats are dropped without
        // counting as refused.
        if (FindPin(pin->m_pinGroup, pin->m_innerPin, static_cast<std::uint8_t>(pin->m_innerNumber))) {
            delete pin;
            continue;
        }
        // The loop goes on after a refusal because another group may still have room, but only the
        // first refusal shows a message.
        if (CountPins(pin->m_pinGroup) >= kMaxMacroPinsPerGroup) {
            ++refused;
            if (refused == 1)
                MessageBoxText(LoadResString(pin->m_pinGroup == kPinGroupInput ? kTextMacroTooManyInputs
                                                                               : kTextMacroTooManyOutputs),
                               kBaseMbOk | kBaseMbIconError);
            delete pin;
            continue;
        }
        m_pins.Add(pin);
    }
    return refused == 0 ? 1 : 0;
}

// The caller passes the same done list through a whole series of renumberings. With 3 to 5
// followed by 5 to 7, a pin moved to 5 by the first step would otherwise be caught by the second
// and end at 7.
void CFctMacroDef::RenumberPinBlocks(std::uint8_t oldLow, std::uint8_t newLow, std::vector<CFctLienExterne*>& done)
{
    for (CFctLienExterne* pin : Pins()) {
        if ((pin->m_innerNumber & kNumberMaskBlock) == oldLow && std::ranges::find(done, pin) == done.end()) {
            pin->m_innerNumber = newLow;
            done.push_back(pin);
        }
    }
}

QString CFctMacroDef::GetInnerPinLabel(const CFctLienExterne& pin)
{
    CFctBase* block = FindPinBlock(pin);
    if (!block)
        return {};
    // The block's own label of the pin, in the workshop's language; the
    // model's names are the controller's internal ones.
    QString label;
    switch (pin.m_pinGroup) {
    case kPinGroupInput:
        block->GetInputLabel(pin.m_innerPin, label);
        break;
    case kPinGroupOutput:
        block->GetOutputLabel(pin.m_innerPin, label);
        break;
    case kPinGroupPs:
        block->GetPsLabel(pin.m_innerPin, label);
        break;
    default:
        break;
    }
    return label;
}

// A label given to the macro pin itself wins; without one, the label of the inner block's pin
// shows through. An unknown slot gives an empty text.
QString CFctMacroDef::GetInputLabel(int i)
{
    CFctLienExterne* pin = FindPinDescription(kPinGroupInput, i);
    if (!pin)
        return {};
    if (!pin->m_label.isEmpty())
        return pin->m_label;
    return GetInnerPinLabel(*pin);
}

QString CFctMacroDef::GetOutputLabel(int i)
{
    CFctLienExterne* pin = FindPinDescription(kPinGroupOutput, i);
    if (!pin)
        return {};
    if (!pin->m_label.isEmpty())
        return pin->m_label;
    return GetInnerPinLabel(*pin);
}

QString CFctMacroDef::GetPsLabel(int i)
{
    CFctLienExterne* pin = FindPinDescription(kPinGroupPs, i);
    if (!pin)
        return {};
    if (!pin->m_label.isEmpty())
        return pin->m_label;
    return GetInnerPinLabel(*pin);
}

// --- The model record --------------------------------------------------------------------

void CFctMacroDef::FreeModelRecord()
{
    ::FreeModelRecord(m_model);
}

// Copies the inner pin's descriptor into the slot and then overwrites its name, in that order
// because the copy brings the inner name along. When the inner block or a usable model is missing,
// the slot still gets its name and otherwise keeps what the allocation left there.
void CFctMacroDef::FillDescriptor(const CFctLienExterne& pin, int slot, int number)
{
    CFctBase* block = FindPinBlock(pin);
    const BlockModelRecord* inner = block ? block->GetModel() : nullptr;
    if (inner && !IsModelRecordUsable(*inner))
        inner = nullptr;
    const int index = pin.m_innerPin;
    switch (pin.m_pinGroup) {
    case kPinGroupInput:
        if (inner && index < inner->inputCount)
            m_model->inputs[slot] = inner->inputs[index];
        WritePinName(m_model->inputs[slot].name, "I%dL_", number);
        break;
    case kPinGroupOutput:
        if (inner && index < inner->outputCount)
            m_model->outputs[slot] = inner->outputs[index];
        WritePinName(m_model->outputs[slot].name, "O%dR_", number);
        break;
    case kPinGroupPs:
        if (inner && index < inner->psCount)
            m_model->ps[slot] = inner->ps[index];
        WritePinName(m_model->ps[slot].name, "O%dR_", number);
        break;
    default:
        break;
    }
}

// Needs an existing m_model; BuildModel and ChangeKey check for it beforehand. The result is 1
// only when a model source is present and accepts the record.
int CFctMacroDef::RegisterModel()
{
    m_model->targetCode[0] = 0;
    m_model->option1 = m_model->option2 = m_model->option3 = 0;
    m_model->instanceFlag = 1;
    IFctModelSource* source = GetFctModelSource();
    if (!source)
        return 0;
    // The first registration of a key finds nothing to remove.
    source->RemoveModele(m_key);
    return source->AddModele(m_model) == 1 ? 1 : 0;
}

// Rebuilds the record from the pins in list order and brings every macro block in line. Slots
// count per group from 0, while outputs and Ps pins share one run of name numbers: input, output,
// Ps, output become I1L_, O1R_, O2R_ and O3R_, with slots 0, 0, 0 and 1. With shift set, group and
// removedIndex name the pin that has just gone.
int CFctMacroDef::BuildModel(bool shift, int group, int removedIndex)
{
    FreeModelRecord();
    m_model = AllocateModelRecord();
    if (!m_model)
        return 0;
    m_model->typeCode = m_key;
    int outputNumber = 0;
    for (CFctLienExterne* pin : Pins()) {
        std::uint8_t* count = nullptr;
        int limit = 0;
        switch (pin->m_pinGroup) {
        case kPinGroupInput:
            count = &m_model->inputCount;
            limit = kBlockModelMaxInputs;
            break;
        case kPinGroupOutput:
            count = &m_model->outputCount;
            limit = kBlockModelMaxOutputs;
            break;
        case kPinGroupPs:
            count = &m_model->psCount;
            limit = kBlockModelMaxPs;
            break;
        default:
            continue;
        }
        // The smaller of the two limits applies, so a slot never runs past the record's array nor
        // past what a macro may show.
        if (*count >= std::min(limit, kMaxMacroPinsPerGroup))
            continue;  // a stream or an old editor gave more than a macro holds
        const int slot = (*count)++;
        const int number = pin->m_pinGroup == kPinGroupInput ? slot + 1 : ++outputNumber;
        FillDescriptor(*pin, slot, number);
        pin->m_macroPin = static_cast<std::uint8_t>(slot);
    }
    // The whole record is registered once, every pin in it; the macros
    // follow it even when the library refuses it (the compile then says so).
    const int registered = RegisterModel();

    // The connections of a removed pin are cut while the macro still has its old instance. The pin
    // names are saved before the new instance is made and put back after it, shifted past the gap,
    // and the number read at the start is set again so that the macro keeps it.
    for (CFctMacro* macro : CollectMacroInstances()) {
        const std::uint16_t number = macro->GetNumber();
        if (shift)
            macro->DeletePinConnexions(group, removedIndex);
        macro->SavePinNames();
        macro->TryCreateInstance();
        macro->RestorePinNames(shift, group, removedIndex);
        macro->SetNumber(number);
    }
    return registered;
}

// --- Macro blocks ------------------------------------------------------------------------

CFctMacro* CFctMacroDef::CreateMacro(std::uint8_t number)
{
    auto* macro = new CFctMacro;
    macro->SetMacroDef(this);
    if (!CopyInto(macro->GetInnerList())) {
        delete macro;
        return nullptr;
    }
    macro->BuildInnerLinks();
    macro->SyncFromDefinition();
    macro->TryCreateInstance();
    if (number != 0) {
        macro->SetNumber(static_cast<std::uint16_t>(number << 8));
        macro->RenumberInnerBlocks();
    }
    return macro;
}

// Adds the block to the definition and a copy of it to every macro using the definition. An empty
// position means that nothing was added. Trouble with an added block is reported through its load
// error, which the caller has to check as well.
CBasePos CFctMacroDef::InsertFonction(CBaseObjet* object, bool assignNumber, int context)
{
    IFctDocument* document = GetDocument();
    CFctGraphe* graph = GetGraphe();
    CFctBase* block = AsBlock(object);
    if (!document || !graph || !block)
        return {};
    const std::vector<CFctMacro*> macros = CollectMacroInstances();
    // Each macro receives a copy of the new block, so the number of macros is added to the blocks
    // the graph already has.
    const int total = static_cast<int>(macros.size()) + graph->TotalBlockCount();

    // The new block takes the high byte of the blocks already present, read before it joins the
    // list. With a head numbered 0x0200 and a low byte of 5 it becomes 0x0205. In an empty
    // definition the block keeps its own number unless one is to be assigned.
    std::uint16_t high = 0;
    if (CFctBase* first = AsBlock(GetHead()))
        high = first->GetNumber() & kNumberMaskMacro;
    std::uint16_t low = block->GetNumber() & kNumberMaskBlock;
    if (assignNumber)
        low = NextFreeBlockNumber();
    if (GetCount() > 0 || assignNumber)
        block->SetNumber(static_cast<std::uint16_t>(high | low));

    // Past the limit the block still joins the definition, carrying the error, but no macro gets a
    // copy.
    if (total > static_cast<int>(kProgramBlockLimit)) {
        block->SetLoadError(LoadResString(kTextMaxProgramBlocks));
        return AddFonction(block);
    }
    const CBasePos position = AddFonction(block);
    if (!position)
        return position;

    if (auto* macro = dynamic_cast<CFctMacro*>(block)) {
        // Macros do not nest: the dropped macro is reported and removed by
        // the caller; its definition goes unless another macro uses it.
        block->SetLoadError(LoadResString(kTextMacroInMacro));
        if (CFctMacroDef* definition = macro->GetMacroDef()) {
            // The macro is unbound before the graph is searched, so that it does not count as a
            // user of its own definition.
            macro->SetMacroDef(nullptr);
            if (definition != this && graph->CollectMacroInstances(definition).empty())
                definition->Destroy();
        }
        return position;
    }
    for (CFctMacro* macro : macros) {
        CFctBase* copy = CreateFonction(block->GetType());
        if (!copy)
            continue;
        copy->TryCreateInstance();
        copy->CopyFrom(*block);
        // The copy keeps the block's low byte under the macro's high byte: block 4 in macro 0x0300
        // becomes 0x0304. RemoveFonction later finds the copy by this number.
        copy->SetNumber(static_cast<std::uint16_t>((macro->GetNumber() & kNumberMaskMacro) |
                                                   (block->GetNumber() & kNumberMaskBlock)));
        const int flag = document->IsBuildingMacro() ? 0 : context;
        const bool inserted = static_cast<bool>(macro->GetInnerList().InsertFonction(copy, false, flag));
        // The caller only sees the definition's block, so an error met by a copy is passed on to
        // it.
        if (copy->HasPendingError())
            block->SetLoadError(copy->GetPendingError());
        // A copy that its macro's list did not take has no owner and must be deleted here.
        if (!inserted)
            delete copy;
    }
    return position;
}

// Removes the block from the definition and its counterpart from every macro, undoing the
// connections on both sides. The counterparts are deleted, while the block itself is left to the
// caller.
void CFctMacroDef::RemoveFonction(CBaseObjet* object)
{
    CFctBase* block = AsBlock(object);
    if (!block || !Find(block))
        return;
    CFctGestFonction::RemoveFonction(object);

    CBaseGestObjet links;
    links.SetOwnsChildren(true);
    block->BuildLinks(links, this, nullptr, true);
    // Runs over a copy of the elements, since links are removed from the list inside the loop.
    for (CBaseObjet* element : std::vector<CBaseObjet*>(links.Elements().begin(), links.Elements().end())) {
        auto* link = dynamic_cast<CFctLien*>(element);
        CFctBase* destination = link ? CFctGestFonction::FindFonction(link->m_destinationNumber, 0xFFFF) : nullptr;
        // The block has already left the list, so a link from the block to itself does not find
        // its destination there.
        if (!destination && link && link->m_destinationNumber == block->GetNumber())
            destination = block;
        const char* name = destination ? destination->GetPinName(link->m_destinationPin, kPinGroupInput) : nullptr;
        // Links ending at an input whose name begins with INV are taken out and so are not
        // disconnected below.
        if (name && std::strncmp(name, "INV", 3) == 0) {
            links.Remove(element);
            delete element;
        }
    }
    // The removed block is out of the list: disconnect it by hand.
    auto disconnect = [&](CFctGestFonction& list, CFctBase& removed, std::uint16_t high) {
        for (CBaseObjet* element : links.Elements()) {
            const auto* link = dynamic_cast<const CFctLien*>(element);
            if (!link)
                continue;
            const auto mapped = [high](std::uint16_t n) {
                return static_cast<std::uint16_t>(high | (n & kNumberMaskBlock));
            };
            const bool fromRemoved = (link->m_sourceNumber & kNumberMaskBlock) == (removed.GetNumber() & kNumberMaskBlock);
            CFctBase* source = fromRemoved ? &removed : list.FindFonction(mapped(link->m_sourceNumber), 0xFFFF);
            CFctBase* destination = fromRemoved ? list.FindFonction(mapped(link->m_destinationNumber), 0xFFFF)
                                                : &removed;
            if (!source || !destination)
                continue;
            // The destination's input cell identifies the connection for both ends, so it is
            // fetched before either end lets go of it.
            E_CNX* cell = destination->GetInputCell(link->m_destinationPin);
            if (!cell)
                continue;
            source->Disconnect(link->m_sourcePin, link->m_sourceGroup, cell);
            destination->Disconnect(link->m_destinationPin, kPinGroupInput, cell);
        }
    };
    disconnect(*this, *block, block->GetNumber() & kNumberMaskMacro);

    for (CFctMacro* macro : CollectMacroInstances()) {
        const std::uint16_t high = macro->GetNumber() & kNumberMaskMacro;
        CFctBase* twin = macro->GetInnerList().CFctGestFonction::FindFonction(
            static_cast<std::uint16_t>(high | (block->GetNumber() & kNumberMaskBlock)), 0xFFFF);
        if (!twin)
            continue;
        // The counterpart is disconnected while it still exists, then taken out of the list and
        // deleted. Binding the pins comes last, so that it works on the blocks that remain.
        disconnect(macro->GetInnerList(), *twin, high);
        macro->GetInnerList().RemoveFonction(twin);
        twin->DeleteAndNotify();
        macro->BindPinsToInner();
    }
}

// --- Comparison ---------------------------------------------------------------------------

namespace {

// A link reduced to what two definitions can have in common: numbers are cut to their low byte, so
// differing high bytes do not matter. The defaulted comparison supplies the order the multiset
// needs and the equality Compare relies on.
struct LinkShape {
    std::uint16_t sourceType, sourceLow;
    std::uint8_t sourcePin, sourceGroup;
    std::uint16_t destinationType, destinationLow;
    std::uint8_t destinationPin;
    auto operator<=>(const LinkShape&) const = default;
};

// The links among a definition's blocks, by block type and low byte.
std::multiset<LinkShape> LinkShapes(CFctGestFonction& list)
{
    std::multiset<LinkShape> shapes;
    CBaseGestObjet links;
    links.SetOwnsChildren(true);
    links.SetAllowDuplicates(true); // freshly made links only
    const CFctPreparedInputLookup prepared(list);
    for (CFctBase* block : BlocksOf(list))
        block->BuildLinks(links, &list, nullptr, false);
    // The list holds nothing but the links just made.
    for (CBaseObjet* element : links.Elements()) {
        const auto* link = static_cast<const CFctLien*>(element);
        CFctBase* source = prepared.Index().BlockNumbered(link->m_sourceNumber);
        CFctBase* destination = prepared.Index().BlockNumbered(link->m_destinationNumber);
        if (!source || !destination)
            continue;
        shapes.insert({source->GetType(), static_cast<std::uint16_t>(link->m_sourceNumber & kNumberMaskBlock),
                       link->m_sourcePin, link->m_sourceGroup, destination->GetType(),
                       static_cast<std::uint16_t>(link->m_destinationNumber & kNumberMaskBlock),
                       link->m_destinationPin});
    }
    return shapes;
}

}  // namespace

// Definitions are equal when identifier, blocks, pins and links agree; blocks are paired by low
// byte and type, whatever their order in the list. Pin labels are not looked at, that is the task
// of SamePinLabels.
bool CFctMacroDef::Compare(CFctMacroDef& other, bool clearOnDifference)
{
    if (m_identifier != other.m_identifier)
        return false;

    // The cheap count comes first and ends the search early; the links are only built when all
    // blocks have a match.
    bool blocks = GetCount() == other.GetCount();
    const CFctListIndex otherBlocks(other);
    for (CFctBase* block : BlocksOf(*this)) {
        if (!blocks)
            break;
        CFctBase* match = otherBlocks.BlockWithLowByte(block->GetNumber());
        blocks = match && match->GetType() == block->GetType();
    }
    const std::vector<CFctLienExterne*> pins = Pins();
    const std::vector<CFctLienExterne*> otherPins = other.Pins();
    bool samePins = pins.size() == otherPins.size();
    for (CFctLienExterne* pin : pins) {
        if (!samePins)
            break;
        samePins = std::any_of(otherPins.begin(), otherPins.end(),
                               [pin](CFctLienExterne* candidate) { return SamePin(*pin, *candidate); });
    }
    bool links = blocks && LinkShapes(*this) == LinkShapes(other);
    // Both views' drawn links must have twins as well.
    if (links && m_view && other.m_view) {
        // The two views may list their links in different orders, so both lists are sorted before
        // they are compared.
        std::vector<MacroViewLink> mine = m_view->CollectBlockLinks();
        std::vector<MacroViewLink> theirs = other.m_view->CollectBlockLinks();
        std::sort(mine.begin(), mine.end());
        std::sort(theirs.begin(), theirs.end());
        links = mine == theirs;
    }

    if (blocks && samePins && links)
        return true;
    // At this point both identifiers are the same text, so clearing this one stops two different
    // definitions from going by one identifier. When the identifiers differed from the start, the
    // early return has left this one alone.
    if (clearOnDifference && !other.m_identifier.isEmpty())
        m_identifier.clear();
    return false;
}

// Looks for each pin of this definition in the other one, with the same label. The search goes one
// way only, so pins that only the other definition has do not affect the result.
bool CFctMacroDef::SamePinLabels(const CFctMacroDef& other) const
{
    const std::vector<CFctLienExterne*> otherPins = other.Pins();
    for (CFctLienExterne* pin : Pins()) {
        const bool found = std::any_of(otherPins.begin(), otherPins.end(), [pin](CFctLienExterne* candidate) {
            return SamePin(*pin, *candidate) && candidate->m_label == pin->m_label;
        });
        if (!found)
            return false;
    }
    return true;
}

bool CFctMacroDef::IsMacroInputPin(std::uint8_t lowByte, int inputIndex) const
{
    return FindPin(kPinGroupInput, inputIndex, lowByte) != nullptr;
}

// Sets the outputs and Ps pins of all blocks to zero and cuts the sources of those inputs that are
// pins of the macro. Inputs fed from inside the definition keep their sources.
void CFctMacroDef::ResetMacroPinCells()
{
    for (CFctBase* block : BlocksOf(*this)) {
        // Records are filled from index 0, so the first missing one ends the loop; the constant
        // bounds it for a block that uses them all.
        for (int i = 0; i < kInstanceMaxOutputs && block->GetOutputRecord(i); ++i) {
            block->StorePinValue(i, kPinGroupOutput, 0, false);
            block->SetPinState(i, kPinGroupOutput, 0);
        }
        for (int i = 0; i < kInstanceMaxPs && block->GetPsRecord(i); ++i) {
            block->StorePinValue(i, kPinGroupPs, 0, false);
            block->SetPinState(i, kPinGroupPs, 0);
        }
        const auto low = static_cast<std::uint8_t>(block->GetNumber() & kNumberMaskBlock);
        for (int i = 0; i < kInstanceMaxInputs && block->GetInputCell(i); ++i) {
            if (IsMacroInputPin(low, i)) {
                block->GetInputCell(i)->SourceS = nullptr;
                block->GetInputCell(i)->SourcePs = nullptr;
            }
        }
    }
}
