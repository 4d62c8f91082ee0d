// CFctMacro: a macro block, its inner blocks and the pins that alias them.
#include "fct/FctMacro.h"

#include "FctListIndex.h"
#include "FctStreamNames.h"
#include "base/BaseAbonne.h"
#include "base/BaseBuffer.h"
#include "base/BaseLoader.h"
#include "base/BaseUserInteraction.h"
#include "fct/FctBlocksOf.h"
#include "fct/FctLien.h"
#include "fct/FctMacroDef.h"
#include "fct/FctPictures.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

// Files from this version on store where connection points are.
constexpr std::uint8_t kFirstStoredConnexionsVersion = 50;

// The pin cells of a macro's record are the inner blocks': forget them
// without freeing.
void DetachCells(BlockInstance& record)
{
    for (InputEntry& entry : record.E_FCT)
        entry.Cnx = nullptr;
    for (OutputEntry& entry : record.S_FCT)
        entry.Cnx = nullptr;
    for (PsEntry& entry : record.PS_FCT)
        entry.Cnx = nullptr;
}

// Frees the cells that the base initialisation made for the macro itself.
void FreeOwnCells(BlockInstance& record)
{
    for (InputEntry& entry : record.E_FCT) {
        std::free(entry.Cnx);
        entry.Cnx = nullptr;
    }
    for (OutputEntry& entry : record.S_FCT) {
        std::free(entry.Cnx);
        entry.Cnx = nullptr;
    }
    for (PsEntry& entry : record.PS_FCT) {
        std::free(entry.Cnx);
        entry.Cnx = nullptr;
    }
}

// Links whose destination input has a stored name beginning with "INV"
// (inverted inputs) are the blocks' own business.
bool IsInvertedInput(const CFctListIndex& list, std::uint16_t destinationNumber, std::uint8_t input)
{
    CFctBase* destination = list.BlockNumbered(destinationNumber);
    const char* name = destination ? destination->GetPinName(input, kPinGroupInput) : nullptr;
    return name && std::strncmp(name, "INV", 3) == 0;
}

// The connections among the blocks of a list, inverted inputs left out, in
// the order the blocks list them.
std::vector<FctLinkEnds> ListLinks(CFctGestFonction& list)
{
    const CFctPreparedInputLookup prepared(list);
    // The visit captures one pointer: small enough for the function object
    // to hold without an allocation per block.
    struct Collected {
        std::vector<FctLinkEnds> links;
        const CFctListIndex& index;
        std::uint16_t source = 0;
    } collected{{}, prepared.Index()};
    for (CFctBase* block : BlocksOf(list)) {
        collected.source = block->GetNumber();
        block->VisitOutputLinks(&list, [&collected](std::uint8_t pin, std::uint8_t group, CFctBase& destination,
                                                    std::uint8_t input) {
            const std::uint16_t destinationNumber = destination.GetNumber();
            if (!IsInvertedInput(collected.index, destinationNumber, input))
                collected.links.push_back({collected.source, pin, group, destinationNumber, input});
        });
    }
    return std::move(collected.links);
}

}  // namespace

CFctMacro::CFctMacro()
{
    SetKind(kKindBlock);
}

CFctMacro::~CFctMacro()
{
    // A macro deleted with its graphic leaves the program as any block does.
    if (IFctBlockList* list = GetGestFonction())
        list->RemoveFonction(this);
    UnsubscribeAllAbonnes(this);
    FreeInstance();
    m_definition = nullptr;
    // The inner list then deletes the inner blocks, which own the cells.
}

// --- Definition -------------------------------------------------------------------------

void CFctMacro::SetMacroDef(CFctMacroDef* definition)
{
    m_definition = definition;
    if (definition)
        m_inner.SetDocument(definition->GetDocument());
    if (BlockInstance* record = GetInstance(); record && definition)
        record->NumGene = definition->GetKey();
}

void CFctMacro::SetDefinition(CBaseObjet* definition)
{
    SetMacroDef(dynamic_cast<CFctMacroDef*>(definition));
}

IFctBlockList* CFctMacro::GetDefinitionBlockList()
{
    return m_definition;
}

std::uint16_t CFctMacro::GetType() const
{
    return m_definition ? m_definition->GetKey() : 0;
}

BlockModelRecord* CFctMacro::GetModel() const
{
    return m_definition ? m_definition->GetModelRecord() : nullptr;
}

int CFctMacro::LoadModel()
{
    return m_definition ? m_definition->BuildModel(false, 0, 0) : 0;
}

void CFctMacro::FreeModel()
{
    if (m_definition)
        m_definition->FreeModelRecord();
}

QString CFctMacro::GetName()
{
    if (!m_definition)
        return {};
    return m_definition->GetMacroName().isEmpty() ? m_definition->GetIdentifier() : m_definition->GetMacroName();
}

void CFctMacro::SetPictureIndex(int index)
{
    m_pictureIndex = index;
    CFctBase::SetPictureIndex(index);
}

int CFctMacro::GetPictureIndex()
{
    return m_definition ? m_definition->GetPictureIndex() : m_pictureIndex;
}

k52::platform::PictureHandle CFctMacro::GetTypeBitmap(std::uint32_t resource)
{
    return CFctPictureCache::Instance().GetTypeBitmap(resource, GetType());
}

k52::platform::PictureHandle CFctMacro::GetIconBitmap()
{
    if (m_definition && !m_definition->GetPictureBitmap().IsNull())
        return m_definition->GetPictureBitmap();
    return GetTypeBitmap(kBitmapMacro);
}

k52::platform::PictureHandle CFctMacro::GetPicture(int index)
{
    if (m_definition && index == kPictureIndexCustom && !m_definition->GetCustomPictureBitmap().IsNull())
        return m_definition->GetCustomPictureBitmap();
    return GetIconBitmap();
}

void CFctMacro::ShowParamDialog(std::uint8_t pictureIndex)
{
    QString title = GetChoiceTitle(pictureIndex);
    title.remove(u'\r');
    title.remove(u'\n');
    ParamPageSet pages;
    RunParamDialog(pages, title);
}

QString CFctMacro::GetParamSummary()
{
    QString text = LoadResString(kTextMacroParamSummary);
    text.replace(QStringLiteral("%02d"), QString::asprintf("%02d", GetNumber() >> 8));
    return text;
}

QString CFctMacro::GetInputLabel(int i)
{
    return m_definition ? m_definition->GetInputLabel(i) : QString();
}

QString CFctMacro::GetOutputLabel(int i)
{
    return m_definition ? m_definition->GetOutputLabel(i) : QString();
}

QString CFctMacro::GetPsLabel(int i)
{
    return m_definition ? m_definition->GetPsLabel(i) : QString();
}

// --- Instance record and pins ---------------------------------------------------------------

void CFctMacro::InitInstance()
{
    BlockInstance* record = GetInstance();
    if (!record)
        return;
    DetachCells(*record);
    CFctBase::InitInstance();
    FreeOwnCells(*record);
    BindPinsToInner();
}

void CFctMacro::FreeInstance()
{
    if (BlockInstance* record = GetInstance())
        DetachCells(*record);
    CFctBase::FreeInstance();
}

CFctBase* CFctMacro::FindExposedBlock(int group, int macroPin, const CFctLienExterne** pin) const
{
    const CFctLienExterne* description = m_definition ? m_definition->FindPinDescription(group, macroPin) : nullptr;
    if (pin)
        *pin = description;
    if (!description)
        return nullptr;
    auto& inner = const_cast<CFctGestFonction&>(m_inner);
    return inner.CFctGestFonction::FindFonction(description->m_innerNumber & kNumberMaskBlock, kNumberMaskBlock);
}

void CFctMacro::BindPinsToInner()
{
    BlockInstance* record = GetInstance();
    if (!record)
        return;
    const CFctLienExterne* pin = nullptr;
    for (int i = 0; i < std::min<int>(record->Nb_e, kInstanceMaxInputs); ++i) {
        CFctBase* block = FindExposedBlock(kPinGroupInput, i, &pin);
        record->E_FCT[i].Cnx = block ? block->GetInputCell(pin->m_innerPin) : nullptr;
    }
    for (int i = 0; i < std::min<int>(record->Nb_s, kInstanceMaxOutputs); ++i) {
        CFctBase* block = FindExposedBlock(kPinGroupOutput, i, &pin);
        record->S_FCT[i].Cnx = block ? block->GetOutputRecord(pin->m_innerPin) : nullptr;
    }
    for (int i = 0; i < std::min<int>(record->Nb_ps, kInstanceMaxPs); ++i) {
        CFctBase* block = FindExposedBlock(kPinGroupPs, i, &pin);
        record->PS_FCT[i].Cnx = block ? block->GetPsRecord(pin->m_innerPin) : nullptr;
    }
}

void CFctMacro::GetOutputRange(int i, std::int32_t& min, std::int32_t& max) const
{
    const CFctLienExterne* pin = nullptr;
    if (CFctBase* block = FindExposedBlock(kPinGroupOutput, i, &pin))
        block->GetOutputRange(pin->m_innerPin, min, max);
    else
        min = max = 0;
}

void CFctMacro::GetPsRange(int i, std::int32_t& min, std::int32_t& max) const
{
    const CFctLienExterne* pin = nullptr;
    if (CFctBase* block = FindExposedBlock(kPinGroupPs, i, &pin))
        block->GetPsRange(pin->m_innerPin, min, max);
    else
        min = max = 0;
}

E_CNX* CFctMacro::SetInputSourceOutput(S_CNX* record, int i)
{
    const CFctLienExterne* pin = nullptr;
    CFctBase* block = FindExposedBlock(kPinGroupInput, i, &pin);
    if (!block)
        return nullptr;
    E_CNX* cell = block->SetInputSourceOutput(record, pin->m_innerPin);
    if (BlockInstance* own = GetInstance(); own && i >= 0 && i < kInstanceMaxInputs)
        own->E_FCT[i].Cnx = cell;
    if (IsShownInMacroView())
        CopyInnerInputSources();
    return cell;
}

E_CNX* CFctMacro::SetInputSourcePs(PS_CNX* record, int i)
{
    const CFctLienExterne* pin = nullptr;
    CFctBase* block = FindExposedBlock(kPinGroupInput, i, &pin);
    if (!block)
        return nullptr;
    E_CNX* cell = block->SetInputSourcePs(record, pin->m_innerPin);
    if (BlockInstance* own = GetInstance(); own && i >= 0 && i < kInstanceMaxInputs)
        own->E_FCT[i].Cnx = cell;
    if (IsShownInMacroView())
        CopyInnerInputSources();
    return cell;
}

S_CNX* CFctMacro::AddOutputDestination(E_CNX* cell, int i)
{
    BlockInstance* own = GetInstance();
    if (own && i >= 0 && i < kInstanceMaxOutputs && !own->S_FCT[i].Cnx) {
        const CFctLienExterne* pin = nullptr;
        if (CFctBase* block = FindExposedBlock(kPinGroupOutput, i, &pin))
            own->S_FCT[i].Cnx = block->GetOutputRecord(pin->m_innerPin);
    }
    return CFctBase::AddOutputDestination(cell, i);
}

PS_CNX* CFctMacro::AddPsDestination(E_CNX* cell, int i)
{
    BlockInstance* own = GetInstance();
    if (own && i >= 0 && i < kInstanceMaxPs && !own->PS_FCT[i].Cnx) {
        const CFctLienExterne* pin = nullptr;
        if (CFctBase* block = FindExposedBlock(kPinGroupPs, i, &pin))
            own->PS_FCT[i].Cnx = block->GetPsRecord(pin->m_innerPin);
    }
    return CFctBase::AddPsDestination(cell, i);
}

IFctDocument* CFctMacro::Disconnect(int index, int group, const E_CNX* key)
{
    const CFctLienExterne* pin = nullptr;
    CFctBase* block = FindExposedBlock(group, index, &pin);
    IFctDocument* document =
        block ? block->Disconnect(pin->m_innerPin, group, key) : CFctBase::Disconnect(index, group, key);
    if (IsShownInMacroView())
        CopyInnerInputSources();
    return document;
}

// --- Inner blocks -------------------------------------------------------------------------

void CFctMacro::RenumberInnerBlocks()
{
    const std::uint16_t high = GetNumber() & kNumberMaskMacro;
    for (CFctBase* block : BlocksOf(m_inner))
        block->SetNumber(static_cast<std::uint16_t>(high | (block->GetNumber() & kNumberMaskBlock)));
}

bool CFctMacro::RenumberInnerByIndex(std::uint8_t lowByte, std::uint16_t offset, std::vector<CFctBase*>& done)
{
    bool found = false;
    for (CFctBase* block : BlocksOf(m_inner)) {
        if ((block->GetNumber() & kNumberMaskBlock) == lowByte && std::ranges::find(done, block) == done.end()) {
            block->SetNumber(static_cast<std::uint16_t>(offset + GetNumber()));
            done.push_back(block);
            found = true;
        }
    }
    return found;
}

void CFctMacro::SyncFromDefinition()
{
    if (!m_definition)
        return;
    IFctDocument* document = GetActiveProjetDoc();
    const bool wasBusy = document && document->IsBusy();
    if (document)
        document->SetBusy(true);
    const CFctListIndex inner(m_inner);
    for (CBaseObjet* element : m_definition->Elements()) {
        CFctBase* source = AsBlock(element);
        CFctBase* twin = source ? inner.BlockWithLowByte(source->GetNumber()) : nullptr;
        if (twin)
            twin->CopyFrom(*source);
    }
    if (document)
        document->SetBusy(wasBusy);
}

void CFctMacro::CopyExecutionOrder()
{
    if (!m_definition)
        return;
    const CFctListIndex inner(m_inner);
    for (CBaseObjet* element : m_definition->Elements()) {
        CFctBase* source = AsBlock(element);
        CFctBase* twin = source ? inner.BlockWithLowByte(source->GetNumber()) : nullptr;
        if (twin && twin->GetInstance() && source->GetInstance())
            twin->GetInstance()->Rang_gene = source->GetInstance()->Rang_gene;
    }
}

void CFctMacro::BuildInnerLinks()
{
    if (!m_definition)
        return;
    // Both ends under this macro's number, as its inner blocks are numbered.
    const std::uint16_t high = GetNumber();
    const auto underMacro = [high](const FctLinkEnds& link) { return link.Under(high); };
    const auto sortedUnderMacro = [&](const std::vector<FctLinkEnds>& links) {
        std::vector<FctLinkEnds> keys;
        keys.reserve(links.size());
        for (const FctLinkEnds& link : links)
            keys.push_back(underMacro(link));
        std::sort(keys.begin(), keys.end());
        return keys;
    };
    // Only the links that differ are undone or made: a macro that matches
    // its definition changes nothing.
    const std::vector<FctLinkEnds> inner = ListLinks(m_inner);
    const std::vector<FctLinkEnds> wanted = ListLinks(*m_definition);
    const std::vector<FctLinkEnds> innerKeys = sortedUnderMacro(inner);
    const std::vector<FctLinkEnds> wantedKeys = sortedUnderMacro(wanted);

    std::vector<FctLinkEnds> drop;
    for (const FctLinkEnds& link : inner) {
        if (!std::binary_search(wantedKeys.begin(), wantedKeys.end(), underMacro(link)))
            drop.push_back(link);
    }
    if (!drop.empty())
        m_inner.ConnectLinkEnds(drop, false);

    std::vector<FctLinkEnds> add;
    for (const FctLinkEnds& link : wanted) {
        const FctLinkEnds made = underMacro(link);
        if (!std::binary_search(innerKeys.begin(), innerKeys.end(), made))
            add.push_back(made);
    }
    if (!add.empty())
        m_inner.ConnectLinkEnds(add, true);
}

// --- Names kept while the model is rebuilt -----------------------------------------------------

void CFctMacro::SavePinNames()
{
    m_savedNames.clear();
    BlockInstance* record = GetInstance();
    if (!record)
        return;
    for (int i = 0; i < std::min<int>(record->Nb_s, kInstanceMaxOutputs); ++i)
        m_savedNames.push_back({i, kPinGroupOutput, QString::fromLatin1(record->S_FCT[i].Nom)});
    for (int i = 0; i < std::min<int>(record->Nb_ps, kInstanceMaxPs); ++i)
        m_savedNames.push_back({i, kPinGroupPs, QString::fromLatin1(record->PS_FCT[i].Nom)});
}

void CFctMacro::RestorePinNames(bool shift, int group, int removedIndex)
{
    BlockInstance* record = GetInstance();
    if (!record)
        return;
    for (const int pinGroup : {kPinGroupOutput, kPinGroupPs}) {
        std::vector<QString> names;
        for (const SDescESMac& saved : m_savedNames) {
            if (saved.pinGroup != pinGroup)
                continue;
            if (shift && group == pinGroup && saved.pinIndex == removedIndex)
                continue;  // the removed pin's name goes with it
            names.push_back(saved.name);
        }
        const int count = pinGroup == kPinGroupOutput ? std::min<int>(record->Nb_s, kInstanceMaxOutputs)
                                                      : std::min<int>(record->Nb_ps, kInstanceMaxPs);
        for (int i = 0; i < count && i < static_cast<int>(names.size()); ++i) {
            if (names[i].isEmpty())
                continue;
            SetPinName(i, pinGroup, names[i].toLatin1().constData());
        }
    }
}

// --- Stream form -------------------------------------------------------------------------------

bool CFctMacro::Serialize(CBaseBuffer& stream)
{
    if (stream.IsStoring()) {
        if (m_definition && !fct_stream::WasWritten(stream, *m_definition))
            m_definition->Serialize(stream);
        CFctBase::Serialize(stream);
        fct_stream::StoreInnerBlocks(stream, m_definition ? m_definition->GetId() : 0, &m_inner);
        if (!fct_stream::IsFileStream(stream))
            SerializeListAbonne(stream, this, 1);
        return true;
    }
    CFctBase::Serialize(stream);
    stream.ReadDword(m_storedDefinitionId);
    stream.ReadDword(m_storedInnerListId);
    BindStoredDefinition(stream);
    const int inputsBad = TakeStoredInputs(std::exchange(m_readInputs, {}));
    const int outputsBad = TakeStoredOutputs(std::exchange(m_readOutputs, {}));
    if (inputsBad || outputsBad)
        SetLoadError(LoadResString(kTextPinMismatch));
    m_postLoadDue = true;
    return true;
}

int CFctMacro::SerializeInputs(CBaseBuffer& stream)
{
    if (stream.IsStoring())
        return CFctBase::SerializeInputs(stream);
    m_readInputs = fct_stream::ReadStoredPins(stream, kInstanceMaxInputs);
    return 0;
}

int CFctMacro::SerializeOutputs(CBaseBuffer& stream)
{
    if (stream.IsStoring())
        return CFctBase::SerializeOutputs(stream);
    m_readOutputs = fct_stream::ReadStoredPins(stream, kInstanceMaxOutputs);
    return 0;
}

// Older workshops wrote files in which two definitions share a key. The
// loader binds a macro by its type, that is to the last of them read so far,
// while the record names its own: a macro of the first one written after the
// second would take the second one's pins, name and view.
void CFctMacro::BindStoredDefinition(CBaseBuffer& stream)
{
    // Transfers give each definition a key of its own as they read it.
    if (!m_definition || !fct_stream::IsFileStream(stream))
        return;
    auto* named = dynamic_cast<CFctMacroDef*>(FindLoadedObject(m_storedDefinitionId));
    if (!named || named == m_definition || named->GetKey() != m_definition->GetKey())
        return;
    const std::uint16_t number = GetNumber();
    const std::uint32_t directive = GetInstance() ? GetInstance()->TypeDirective : 0;
    // The names of the parameter outputs were read, with their values, into
    // the record that goes: the new one takes them at their places.
    std::array<char*, kInstanceMaxPs> psNames{};
    if (BlockInstance* record = GetInstance())
        for (int i = 0; i < kInstanceMaxPs; ++i)
            psNames[static_cast<std::size_t>(i)] = std::exchange(record->PS_FCT[i].Nom, nullptr);
    SetMacroDef(named);
    // The instance takes the pins of its own definition.
    if (GetInstance()) {
        TryCreateInstance();
        SetNumber(number);
        if (BlockInstance* record = GetInstance())
            record->TypeDirective = directive;
    }
    BlockInstance* record = GetInstance();
    for (int i = 0; i < kInstanceMaxPs; ++i) {
        char*& name = psNames[static_cast<std::size_t>(i)];
        if (record && !record->PS_FCT[i].Nom)
            record->PS_FCT[i].Nom = std::exchange(name, nullptr);
        std::free(name);
    }
}

// The values of the parameter outputs are the inner blocks': their own
// records, which follow this one, bring them back. Until the post-load binds
// the pins the macro has no record to put them in, and none is lost.
void CFctMacro::SerializeParams(CBaseBuffer& stream, bool quiet)
{
    CFctBase::SerializeParams(stream, quiet || !stream.IsStoring());
}

void CFctMacro::PostLoad(CBaseBuffer& stream)
{
    // The graph post-loads its macros before its links, the loader then
    // every block: the second call finds the macro done.
    if (!std::exchange(m_postLoadDue, false))
        return;
    // Connection points of files below this version are placed anew in the
    // views that show the macro.
    if (stream.GetFormatVersion() < kFirstStoredConnexionsVersion)
        LayoutConnexionsInViews(false);
    IFctDocument* document = GetActiveProjetDoc();
    const bool building = document && document->IsBuildingMacro();
    const bool insertFlag = !building;

    for (CBaseObjet* element : fct_stream::TakeLoadedList(m_storedInnerListId)) {
        CFctBase* block = AsBlock(element);
        // A block that another list took (a damaged file naming a
        // definition's block here) stays there: no list frees it twice.
        if (!block || m_inner.Find(block) || (block->GetGestFonction() && block->GetGestFonction() != &m_inner))
            continue;
        if (!m_inner.InsertFonction(block, false, insertFlag ? 1 : 0) && !m_inner.Find(block))
            m_inner.AddFonction(block);
        m_innerTypes.push_back(block->GetType());
        if (block->HasPendingError())
            SetLoadError(block->GetPendingError());
    }
    m_storedInnerListId = 0;
    RenumberInnerBlocks();
    if (m_definition) {
        // The definition takes its blocks now (a transfer carries them in
        // the macro only), then its links, which the inner blocks follow.
        m_definition->TakeLoadedBlocks(this);
        BuildInnerLinks();
        BindPinsToInner();
        SetPictureIndex(m_definition->GetPictureIndex());
    }
}

void RegisterMacroClasses()
{
    CFctGestFonction::SetMacroCreator([]() -> CFctBase* { return new (std::nothrow) CFctMacro; });
    RegisterObjectCreator(kKindMacroDef, [](const BaseCreateArgs& args) -> CBaseObjet* {
        auto* definition = new (std::nothrow) CFctMacroDef(args.word);
        if (definition) {
            auto* document = dynamic_cast<IFctDocument*>(args.document);
            definition->SetDocument(document ? document : GetActiveProjetDoc());
        }
        return definition;
    });
}
