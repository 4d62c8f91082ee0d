// CFctMacroDef in streams: its record (key, counters, name, identifier, the
// exposed pins' model descriptors, custom picture, pins, macro view,
// subscribers, blocks) and what follows loading.
#include "fct/FctMacroDef.h"
#include "fct/FctMacroView.h"

#include "FctStreamNames.h"
#include "base/BaseAbonne.h"
#include "base/BaseBuffer.h"
#include "base/BaseLoader.h"
#include "base/BaseTypes.h"
#include "fct/FctBase.h"
#include "fct/FctBaseFonction.h"
#include "fct/FctGraphe.h"
#include "fct/FctLien.h"
#include "fct/FctMacro.h"

#include <memory>

namespace {

// A pin record is at least a word, three bytes and a string's length.
constexpr std::uint32_t kMinPinRecordSize = 9;
constexpr std::uint32_t kMaxPins = 3 * kMaxMacroPinsPerGroup;

IFctPictureStore* StreamPictureStore(const CBaseBuffer& stream)
{
    auto* document = dynamic_cast<IFctDocument*>(stream.GetDocument());
    if (!document)
        document = GetActiveProjetDoc();
    return document ? document->GetPictureStore() : nullptr;
}

}  // namespace

void CFctMacroDef::SerializeExternalLinks(CBaseBuffer& stream)
{
    if (stream.IsStoring()) {
        const std::vector<CFctLienExterne*> pins = Pins();
        stream.WriteDword(static_cast<std::uint32_t>(pins.size()));
        for (CFctLienExterne* pin : pins)
            pin->Serialize(stream);
        return;
    }
    std::uint32_t count = 0;
    stream.ReadDword(count);
    if (count > kMaxPins)
        throw CFctInvalidArgument();
    stream.RequireBytes(static_cast<std::uint64_t>(count) * kMinPinRecordSize);
    m_pins.DeleteAll();
    for (std::uint32_t i = 0; i < count; ++i) {
        auto pin = std::make_unique<CFctLienExterne>(this);
        pin->Serialize(stream);
        if (pin->m_pinGroup > kPinGroupPs || CountPins(pin->m_pinGroup) >= kMaxMacroPinsPerGroup)
            throw CFctInvalidArgument();
        m_pins.Add(pin.release());
    }
}

void CFctMacroDef::SerializePicture(CBaseBuffer& stream)
{
    const bool file = fct_stream::IsFileStream(stream);
    if (stream.IsStoring()) {
        if (m_pictureEntry && m_pictureIndex != 0) {
            stream.WriteDword(m_pictureEntry->GetPictureId());
            stream.WriteString(m_pictureEntry->GetPictureName());
            stream.WriteDword(static_cast<std::uint32_t>(m_pictureIndex));
            if (file)
                m_pictureEntry->CheckFileExists();
            else
                m_pictureEntry->Serialize(stream);
        } else {
            stream.WriteDword(0);
            stream.WriteString(QString());
            stream.WriteDword(static_cast<std::uint32_t>(m_pictureIndex));
        }
        return;
    }
    std::uint32_t id = 0;
    QString name;
    std::uint32_t index = 0;
    stream.ReadDword(id);
    stream.ReadString(name);
    stream.ReadDword(index);
    m_pictureIndex = static_cast<int>(index);
    if (name.isEmpty())
        return;
    IFctPictureStore* store = StreamPictureStore(stream);
    if (file) {
        SetPictureEntry(store ? store->FindByNameAndId(name, id) : nullptr);
        return;
    }
    // The holder's record cannot be skipped without reading it.
    std::unique_ptr<IFctPictureEntry> fresh = store ? store->CreateEntry() : nullptr;
    if (!fresh)
        ThrowBaseException(CBaseException::kUnexpectedData);
    fresh->Serialize(stream);
    IFctPictureEntry* existing = store->FindByNameAndId(name, id);
    SetPictureEntry(existing ? existing : store->AddEntry(std::move(fresh)));
}

bool CFctMacroDef::Serialize(CBaseBuffer& stream)
{
    const bool file = fct_stream::IsFileStream(stream);
    if (stream.IsStoring()) {
        CBaseObjet::Serialize(stream);
        stream.WriteWord(m_key);
        stream.WriteWord(GetNextBlockNumber());
        stream.WriteWord(GetLabelCounter());
        stream.WriteString(m_name);
        stream.WriteString(m_identifier);
        const std::uint8_t inputs = m_model ? m_model->inputCount : 0;
        const std::uint8_t outputs = m_model ? m_model->outputCount : 0;
        const std::uint8_t ps = m_model ? m_model->psCount : 0;
        stream.WriteByte(inputs);
        stream.WriteByte(outputs);
        stream.WriteByte(ps);
        stream.WriteWord(kMacroInputDescriptorSize);
        stream.WriteWord(kMacroOutputDescriptorSize);
        stream.WriteWord(kMacroPsDescriptorSize);
        if (m_model) {
            stream.WriteRaw(m_model->inputs, inputs * sizeof(BlockPinDescriptor));
            stream.WriteRaw(m_model->outputs, outputs * sizeof(BlockOutputDescriptor));
            stream.WriteRaw(m_model->ps, ps * sizeof(BlockPinDescriptor));
        }
        SerializePicture(stream);
        SerializeExternalLinks(stream);
        WriteLinksInPlaceOfView(stream);
        SerializeListAbonne(stream, this, 1);
        if (file)
            SerializeElements(stream, 0);
        return true;
    }

    std::uint16_t word = 0;
    stream.ReadWord(word);
    SetNextBlockNumber(static_cast<std::uint8_t>(word));
    std::uint16_t labels = GetLabelCounter();
    stream.ReadWord(labels);
    SetLabelCounter(labels);
    stream.ReadString(m_name);
    QString identifier;
    stream.ReadString(identifier);
    SetIdentifier(identifier);

    std::uint8_t counts[3] = {};
    for (std::uint8_t& count : counts)
        stream.ReadByte(count);
    std::uint16_t sizes[3] = {};
    for (std::uint16_t& size : sizes)
        stream.ReadWord(size);
    if (sizes[0] != kMacroInputDescriptorSize || sizes[1] != kMacroOutputDescriptorSize ||
        sizes[2] != kMacroPsDescriptorSize)
        throw CFctInvalidArgument();
    for (std::uint8_t count : counts) {
        if (count > kMaxMacroPinsPerGroup)
            throw CFctInvalidArgument();
    }
    stream.RequireBytes(static_cast<std::uint64_t>(counts[0]) * sizes[0] +
                        static_cast<std::uint64_t>(counts[1]) * sizes[1] +
                        static_cast<std::uint64_t>(counts[2]) * sizes[2]);
    FreeModelRecord();
    m_model = AllocateModelRecord();
    if (!m_model)
        ThrowBaseException(CBaseException::kBlockTooSmall);
    m_model->inputCount = counts[0];
    m_model->outputCount = counts[1];
    m_model->psCount = counts[2];
    stream.ReadRaw(m_model->inputs, counts[0] * sizes[0]);
    stream.ReadRaw(m_model->outputs, counts[1] * sizes[1]);
    stream.ReadRaw(m_model->ps, counts[2] * sizes[2]);
    SanitizeModelRecord(*m_model);
    m_model->typeCode = m_key;
    m_model->targetCode[0] = 0;
    m_model->option1 = m_model->option2 = m_model->option3 = 0;
    m_model->instanceFlag = 1;

    SerializePicture(stream);
    SerializeExternalLinks(stream);
    stream.ReadDword(m_storedViewId);
    return true;
}

// The editor's macro view keeps the links among the definition's blocks as
// link graphics and writes them as its object part, with its graphics: the
// layout of the macro. Files and undo snapshots carry it, and so do
// transfers and library bodies, whose block graphics bring the definition's
// blocks along. A definition without a view writes in that place the id of
// its link list, the list and its links, and on a file, where its blocks
// follow, the member list that gives them back to it.
void CFctMacroDef::WriteLinksInPlaceOfView(CBaseBuffer& stream)
{
    CBaseObjet* view = m_view ? m_view->GetStorablePart() : nullptr;
    if (view) {
        stream.WriteDword(view->GetId());
        view->Serialize(stream);
        return;
    }
    CBaseGestObjet& links = GetLinkList();
    links.DeleteAll();
    BuildAllLinks(nullptr, &links, false);
    stream.WriteDword(links.GetId());
    WriteLinkList(stream);
    if (fct_stream::IsFileStream(stream)) {
        CBaseSerialiseList members(*this, GetId());
        members.Serialize(stream);
    }
}

// A transfer carries the definition's blocks in its macro only: a loaded
// definition without blocks takes copies of its first macro's (same types,
// same low bytes); the links come from its own record.
void CFctMacroDef::TakeBlocksFromMacro(CFctMacro* from)
{
    const std::vector<CFctMacro*> macros = from ? std::vector<CFctMacro*>{from} : CollectMacroInstances();
    if (GetCount() != 0 || macros.empty())
        return;
    for (CBaseObjet* element : macros.front()->GetInnerList().Elements()) {
        auto* block = dynamic_cast<CFctBase*>(element);
        CFctBase* copy = block ? CloneFonction(block) : nullptr;
        if (!copy)
            continue;
        copy->SetNumber(block->GetNumber() & kNumberMaskBlock);
        AddFonction(copy);
    }
}

void CFctMacroDef::ApplyStoredLinks()
{
    CBaseGestObjet& links = GetLinkList();
    const std::vector<CBaseObjet*> stored = fct_stream::TakeLoadedList(m_storedViewId, &links);
    const auto* first = dynamic_cast<CFctBase*>(GetHead());
    if (!first) {
        // The links wait in the own list until the definition has blocks.
        for (CBaseObjet* element : stored) {
            if (dynamic_cast<CFctLien*>(element))
                links.Add(element);
        }
        return;
    }
    // The blocks share one high byte, whatever the writer's blocks had. The
    // links read now go once their ends are taken, with those that waited.
    std::vector<FctLinkEnds> ends;
    const auto take = [&](CBaseObjet* element) {
        auto* link = dynamic_cast<CFctLien*>(element);
        if (!link || link->GetKind() != kKindLien)
            return;
        link->MoveUnder(first->GetNumber());
        ends.push_back(link->Ends());
    };
    for (CBaseObjet* element : links.Elements())
        take(element);
    std::vector<std::unique_ptr<CFctLien>> read;
    for (CBaseObjet* element : stored) {
        if (auto* link = dynamic_cast<CFctLien*>(element)) {
            read.emplace_back(link);
            take(link);
        }
    }
    if (!ends.empty())
        ConnectLinkEnds(ends, true);
    links.DeleteAll();
}

IFctMacroView* CFctMacroDef::FindStoredView() const
{
    CBaseObjet* stored = m_storedViewId ? FindLoadedObject(m_storedViewId) : nullptr;
    // A damaged record may name the view another definition took already.
    if (!stored || stored->GetKind() != BaseKind::kMacroView || IsLoadedObjectClaimed(stored))
        return nullptr;
    return dynamic_cast<IFctMacroView*>(stored);
}

void CFctMacroDef::TakeLoadedBlocks(CFctMacro* from)
{
    if (IFctMacroView* view = FindStoredView())
        TakeBlocksFromView(*view);
    TakeBlocksFromMacro(from);
    ApplyStoredLinks();
}

void CFctMacroDef::TakeBlocksFromView(IFctMacroView& view)
{
    if (GetCount() != 0)
        return;
    for (CFctBase* block : view.CollectShownBlocks()) {
        // A damaged file's view names no more blocks than a list holds.
        if (GetCount() >= kMaxBlocksPerList)
            break;
        if (block && !block->GetGestFonction() && block->GetFamily() != kFamilyMacro &&
            block->GetKind() == kKindBlock)
            AddFonction(block);
    }
    // The macros, post-loaded after the definition, follow its links.
    if (GetCount() != 0)
        view.BindBlockLinks();
}

void CFctMacroDef::PostLoad(CBaseBuffer& stream)
{
    // Only blocks that no other list holds are the definition's, whatever a
    // damaged member list names.
    for (CBaseObjet* element : std::vector<CBaseObjet*>(Elements().begin(), Elements().end())) {
        auto* block = dynamic_cast<CFctBase*>(element);
        if (!block || (block->GetGestFonction() && block->GetGestFonction() != this))
            Remove(element);
    }
    // The record names either the definition's view or its own link list.
    // The view's graphics show the very blocks the file stored: they are the
    // definition's, not copies of its macro's (the graph's macros may have
    // asked for them already).
    IFctMacroView* view = FindStoredView();
    if (view) {
        ClaimLoadedObject(FindLoadedObject(m_storedViewId));
        TakeBlocksFromView(*view);
    }
    CFctGestFonction::PostLoad(stream);
    BuildPicture();
    if (m_pictureEntry) {
        BuildCustomPictureBitmap();
        BuildCustomPicture();
    }
    TakeBlocksFromMacro();
    if (view) {
        m_storedViewId = 0;
        SetMacroView(view);
        const std::vector<CFctMacro*> macros = CollectMacroInstances();
        view->SetShownMacro(*this, macros.empty() ? nullptr : macros.front());
    } else {
        ApplyStoredLinks();
    }
    if (m_pictureIndex == 0 || (m_pictureIndex == kPictureIndexCustom && !m_pictureEntry)) {
        m_pictureIndex = 0;
        for (CFctMacro* macro : CollectMacroInstances())
            macro->SetPictureIndex(0);
    }
    if (m_key == kNoMacroKey)
        Destroy();  // nothing may touch this afterwards
}
