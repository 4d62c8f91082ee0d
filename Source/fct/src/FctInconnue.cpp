/*
 * Stands in for a block whose type number has no definition at hand, keeping what the stream holds
 * so that it can be written back. Reading fills a private model record, the instance record and
 * the kept name lists; InitInstance then brings the two records into agreement and makes the
 * missing cells. Pin kinds, parameter values and names must be read before InitInstance can name
 * the pins and give new cells their values. When the stored number marks a macro without
 * definition, the tail's two ids are kept and PostLoad takes over its inner blocks.
 */
#include "fct/FctInconnue.h"

#include "FctBaseDetail.h"
#include "FctStreamNames.h"
#include "base/BaseDocument.h"
#include "fct/FctGestFonction.h"
#include "fct/FctModeFonc.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

using namespace fct_detail;
using namespace fct_stream;

namespace {

constexpr std::uint8_t kFamilyOldest = 1;
// Streams from this format version on carry one more word after the family word of a plug-in
// number.
constexpr std::uint8_t kFirstPluginWordVersion = 54;
constexpr std::int32_t kKindPsRead = kKindWord;
constexpr int kNamedDescriptors = 10;

// Both bounds are exclusive: 0x8001 and 0xFAFF pass, 0x8000 and 0xFB00 do not.
bool IsPluginNumber(std::uint16_t type)
{
    return type > 0x8000 && type < 0xFB00;
}

// Clearing the whole field and copying at most size - 1 characters leaves a terminating zero even
// when the text is cut.
void SetModelName(char* field, std::size_t size, const char* text)
{
    std::memset(field, 0, size);
    std::strncpy(field, text, size - 1);
}

}  // namespace

CFctInconnue::CFctInconnue(std::uint16_t storedType) : m_storedType(storedType)
{
    // The pin counts come from the stored record, not from the type.
    SetVariablePins(true);
    SetFamily(kFamilyUnknown);
}

CFctInconnue::~CFctInconnue()
{
    // The record goes before the model: its parameter entries point at names inside the model
    // record, which would otherwise dangle.
    FreeInstance();
    FreeModelRecord(m_model);
    // The inner-block list then deletes the kept blocks.
}

bool CFctInconnue::StandsForMacro() const
{
    return m_storedType == kBaseNoMacroKey;
}

// Returns 1 even when the allocation fails, so callers must test m_model before using it.
int CFctInconnue::LoadModel()
{
    // ReadPins and SerializeParams both call this while one block is read; building the model
    // again would lose the kinds already stored in it.
    if (m_model)
        return 1;
    m_model = AllocateModelRecord();
    if (!m_model)
        return 1;
    SetModelName(m_model->name, sizeof(m_model->name), kFctUnknownModelName);
    // The placeholder is the text "NULL", not a null pointer, and only the first ten descriptors
    // of each group get it.
    for (int i = 0; i < kNamedDescriptors; ++i) {
        SetModelName(m_model->inputs[i].name, kModelNameSize, "NULL");
        SetModelName(m_model->outputs[i].name, kModelNameSize, "NULL");
        SetModelName(m_model->ps[i].name, kModelNameSize, "NULL");
        SetModelName(m_model->parameters[i].name, kModelNameSize, "NULL");
    }
    return 1;
}

// Works from record to model: the counts and versions in the record are copied to the model, then
// the model's kinds and defaults go to the pin entries. It can run again, since existing cells are
// kept.
void CFctInconnue::InitInstance()
{
    BlockInstance* record = GetInstance();
    if (!record)
        return;
    if (!IsOwnInstance())
        record->Id_IHM = 0;
    record->NumGene = m_storedType;
    BlockModelRecord* model = m_model;
    // Without a model there are no kinds or names to give the pins, so the block shows none.
    if (!model) {
        record->Nb_e = record->Nb_s = record->Nb_ps = 0;
        return;
    }
    // The counts index fixed arrays in both records, so they are cut to the array sizes before any
    // loop uses them.
    record->Nb_e = std::min<std::uint8_t>(record->Nb_e, kInstanceMaxInputs);
    record->Nb_s = std::min<std::uint8_t>(record->Nb_s, kInstanceMaxOutputs);
    record->Nb_ps = std::min<std::uint8_t>(record->Nb_ps, kInstanceMaxPs);
    record->Nb_p = std::min<std::uint16_t>(record->Nb_p, kInstanceMaxParameters);
    model->inputCount = record->Nb_e;
    model->outputCount = record->Nb_s;
    model->psCount = record->Nb_ps;
    model->parameterCount = record->Nb_p;
    model->versionMajor = record->Vers;
    model->versionMinor = record->Rel;
    model->instanceFlag = record->TypeDirective;
    // Allocated once and reused on later calls; the id itself is refreshed each time.
    if (!record->ObjectId)
        record->ObjectId = static_cast<std::int32_t*>(std::calloc(1, sizeof(std::int32_t)));
    if (record->ObjectId)
        *record->ObjectId = static_cast<std::int32_t>(GetId());

    char name[16];
    for (int i = 0; i < record->Nb_e; ++i) {
        // A cell already there may be linked, so only an empty entry gets a new one.
        InputEntry& entry = record->E_FCT[i];
        if (!entry.Cnx)
            entry.Cnx = Allocate<E_CNX>();
        const std::int32_t kind = model->inputs[i].kind;
        // The second input is named "I2U" when it is a token and "I2L" otherwise.
        std::snprintf(name, sizeof(name), kind == kKindToken ? "I%dU" : "I%dL", i + 1);
        SetModelName(model->inputs[i].name, kModelNameSize, name);
        entry.Type = kind;
    }
    for (int i = 0; i < record->Nb_s; ++i) {
        OutputEntry& entry = record->S_FCT[i];
        if (!entry.Cnx) {
            entry.Cnx = Allocate<S_CNX>();
            if (entry.Cnx)
                entry.Cnx->Etat = kCellStateCreated;
        }
        const std::int32_t kind = model->outputs[i].kind;
        std::snprintf(name, sizeof(name), kind == kKindToken ? "O%dD" : "O%dR", i + 1);
        SetModelName(model->outputs[i].name, kModelNameSize, name);
        entry.Type = kind;
    }
    for (int i = 0; i < record->Nb_ps; ++i) {
        PsEntry& entry = record->PS_FCT[i];
        if (!entry.Cnx) {
            entry.Cnx = Allocate<PS_CNX>();
            if (entry.Cnx) {
                entry.Cnx->Etat = kCellStateCreated;
                // A value read before the cell existed was left in the model by SerializeParams;
                // this brings it into the new cell.
                entry.Cnx->ValInit = model->ps[i].defaultValue;
            }
        }
        // Token outputs count from 1 within their own group, while the others continue after the
        // plain outputs: with Nb_s = 3, the first is "O1D" as a token and "O4R" otherwise.
        const std::int32_t kind = model->ps[i].kind;
        if (kind == kKindToken)
            std::snprintf(name, sizeof(name), "O%dD", i + 1);
        else
            std::snprintf(name, sizeof(name), "O%dR", record->Nb_s + i + 1);
        SetModelName(model->ps[i].name, kModelNameSize, name);
        entry.Type = kind;
    }
    for (int i = 0; i < record->Nb_p; ++i) {
        ParamEntry& entry = record->P_FCT[i];
        if (!entry.Cnx) {
            entry.Cnx = Allocate<P_CNX>();
            if (entry.Cnx) {
                entry.Cnx->Etat = kCellStateCreated;
                entry.Cnx->ValInit = model->parameters[i].defaultValue;
            }
        }
        // Borrowed, not copied: the name lives in the model record and must not outlive it.
        entry.Nom = model->parameters[i].name;
        entry.Type = model->parameters[i].kind;
        entry.Precis = model->parameters[i].precision;
    }
}

// --- Stream form -----------------------------------------------------------------

int CFctInconnue::ReadPins(CBaseBuffer& stream, int group)
{
    // Inputs and outputs share one layout, a count and then a kind per pin, so one routine reads
    // both and picks the target by group.
    LoadModel();
    const bool inputs = group == kPinGroupInput;
    const auto count = static_cast<int>(ReadCount(stream, inputs ? kInstanceMaxInputs : kInstanceMaxOutputs));
    BlockInstance* record = GetInstance();
    for (int i = 0; i < count; ++i) {
        std::uint32_t kind = 0;
        // Read even when there is no model to hold it, so that the stream stays in step with the
        // next pin.
        stream.ReadDword(kind);
        if (m_model)
            (inputs ? m_model->inputs[i].kind : m_model->outputs[i].kind) = static_cast<std::int32_t>(kind);
        // Only file streams carry a pin name after the kind.
        if (!IsFileStream(stream))
            continue;
        const std::string name = ReadPinName(stream);
        // An empty name leaves the record's present name alone. Otherwise the old text is freed
        // first, as the record owns it.
        if (!name.empty() && record) {
            char*& field = inputs ? record->E_FCT[i].Nom : record->S_FCT[i].Nom;
            FreeText(field);
            field = CopyText(name.c_str(), kPinNameMax);
        }
    }
    if (record)
        (inputs ? record->Nb_e : record->Nb_s) = static_cast<std::uint8_t>(count);
    return 0;
}

int CFctInconnue::SerializeInputs(CBaseBuffer& stream)
{
    return stream.IsStoring() ? CFctBase::SerializeInputs(stream) : ReadPins(stream, kPinGroupInput);
}

int CFctInconnue::SerializeOutputs(CBaseBuffer& stream)
{
    return stream.IsStoring() ? CFctBase::SerializeOutputs(stream) : ReadPins(stream, kPinGroupOutput);
}

// Every parameter and parameter output read is kept, name and value, and
// written back as it was read.
void CFctInconnue::SerializeParams(CBaseBuffer& stream, bool)
{
    BlockInstance* record = GetInstance();
    const bool file = IsFileStream(stream);
    if (stream.IsStoring()) {
        const int count = record ? record->Nb_p : 0;
        stream.WriteDword(static_cast<std::uint32_t>(count));
        for (int p = 0; p < count; ++p) {
            const std::size_t at = static_cast<std::size_t>(p);
            // The names as read come first because the model's copies may have been cut to the
            // descriptor size. The record's name serves for positions beyond the kept list.
            const char* name = at < m_paramNames.size() ? m_paramNames[at].c_str() : record->P_FCT[p].Nom;
            WriteName(stream, name, kPinNameMax);
            const P_CNX* cell = record->P_FCT[p].Cnx;
            // The cell holds the current value; the model's default stands in when no cell was
            // made.
            stream.WriteDword(static_cast<std::uint32_t>(cell ? cell->ValInit : GetParamDefault(p)));
        }
        const int ps = record ? record->Nb_ps : 0;
        stream.WriteDword(static_cast<std::uint32_t>(ps));
        for (int i = 0; i < ps; ++i) {
            const std::size_t at = static_cast<std::size_t>(i);
            WriteName(stream, at < m_psNames.size() ? m_psNames[at].c_str() : GetPsModelName(i), kPinNameMax);
            const PS_CNX* cell = record->PS_FCT[i].Cnx;
            stream.WriteDword(static_cast<std::uint32_t>(cell ? cell->ValInit : GetPsDefault(i)));
            if (file)
                WritePinName(stream, record->PS_FCT[i].Nom, kPinNameMax);
        }
        return;
    }

    // The reading order mirrors the writing above: parameters with name and value, then parameter
    // outputs with name, value and, in files, a pin name.
    LoadModel();
    const auto count = static_cast<int>(ReadCount(stream, kInstanceMaxParameters));
    m_paramNames.assign(static_cast<std::size_t>(count), {});
    for (int p = 0; p < count; ++p) {
        m_paramNames[static_cast<std::size_t>(p)] = ReadName(stream);
        std::uint32_t value = 0;
        stream.ReadDword(value);
        // The value goes to the model and also to the cell if there is one, so it is kept whether
        // the cells are made before or after this read.
        if (m_model) {
            BlockPinDescriptor& descriptor = m_model->parameters[p];
            SetModelName(descriptor.name, kModelNameSize, m_paramNames[static_cast<std::size_t>(p)].c_str());
            descriptor.defaultValue = static_cast<std::int32_t>(value);
        }
        if (record && record->P_FCT[p].Cnx)
            record->P_FCT[p].Cnx->ValInit = static_cast<std::int32_t>(value);
    }
    if (record)
        record->Nb_p = static_cast<std::uint16_t>(count);

    const auto ps = static_cast<int>(ReadCount(stream, kInstanceMaxPs));
    m_psNames.assign(static_cast<std::size_t>(ps), {});
    for (int i = 0; i < ps; ++i) {
        m_psNames[static_cast<std::size_t>(i)] = ReadName(stream);
        std::uint32_t value = 0;
        stream.ReadDword(value);
        if (m_model) {
            // The stream gives no kind for parameter outputs, so each one read takes this fixed
            // one.
            m_model->ps[i].kind = kKindPsRead;
            m_model->ps[i].defaultValue = static_cast<std::int32_t>(value);
        }
        if (record && record->PS_FCT[i].Cnx)
            record->PS_FCT[i].Cnx->ValInit = static_cast<std::int32_t>(value);
        if (!file)
            continue;
        const std::string name = ReadPinName(stream);
        if (!name.empty() && record) {
            FreeText(record->PS_FCT[i].Nom);
            record->PS_FCT[i].Nom = CopyText(name.c_str(), kPinNameMax);
        }
    }
    if (record)
        record->Nb_ps = static_cast<std::uint8_t>(ps);
}

void CFctInconnue::PostLoad(CBaseBuffer& stream)
{
    // Uses the list id that SerializeFamilyWord read, so this can only follow the reading of the
    // block.
    if (StandsForMacro())
        TakeInnerBlocks();
    CFctStandardFBD<0>::PostLoad(stream);
}

// The blocks of the list that the record named become this block's, as a
// macro's inner blocks become the macro's; a load error of one of them is
// the block's, as it would be the macro's.
void CFctInconnue::TakeInnerBlocks()
{
    // The id is reset to 0 as it is used, so a second post-load does not ask for the same list
    // again.
    for (CBaseObjet* element : TakeLoadedList(std::exchange(m_storedInnerListId, 0))) {
        auto* block = dynamic_cast<CFctBase*>(element);
        // A block that another list took (a damaged file naming another
        // block here) stays there: no list frees it twice.
        if (!block || block->GetGestFonction())
            continue;
        // Made only for the first block kept; without one the pointer stays null and is passed so
        // when storing.
        if (!m_innerBlocks)
            m_innerBlocks = std::make_unique<CFctGestFonction>();
        m_innerBlocks->AddFonction(block);
        if (block->HasPendingError())
            SetLoadError(block->GetPendingError());
    }
}

// A plug-in number keeps the plug-in layout: its family word and one more
// word. A macro read without its definition has no family word: its tail
// goes back as it came (the two ids and the inner blocks), so that the file
// reads again. Any other type writes the unknown family.
void CFctInconnue::SerializeFamilyWord(CBaseBuffer& stream)
{
    if (StandsForMacro()) {
        if (stream.IsStoring()) {
            StoreInnerBlocks(stream, m_storedDefinitionId, m_innerBlocks.get());
        } else {
            // The definition id comes first, then the list id. The first is kept for writing back,
            // the second until PostLoad.
            stream.ReadDword(m_storedDefinitionId);
            stream.ReadDword(m_storedInnerListId);
        }
        return;
    }
    const bool plugin = m_storedType >= 0x8001 && m_storedType <= 0xFAFF;
    if (stream.IsStoring()) {
        // The plug-in's second word is written as 0, since its value is dropped on reading.
        stream.WriteDword(plugin ? kFamilyPlugin : kFamilyUnknown);
        if (plugin)
            stream.WriteDword(0);
        return;
    }
    std::uint32_t dropped = 0;
    // The oldest family has no such word; reading one there would consume the data that follows.
    if (stream.GetFamily() != kFamilyOldest)
        stream.ReadDword(dropped);
    // A block numbered 0x9000 drops two words from version 54 on, but only the family word in
    // version 53, unless the stream is of the oldest family.
    if (stream.GetFormatVersion() >= kFirstPluginWordVersion && IsPluginNumber(m_storedType))
        stream.ReadDword(dropped);
}

// --- List and document -------------------------------------------------------------

void CFctInconnue::ReportErrorAndRemove()
{
    // The document is reached through the list, so it is marked as modified before the base call
    // takes the block out.
    IFctBlockList* list = GetGestFonction();
    IFctDocument* document = list ? list->GetDocument() : nullptr;
    if (HasPendingError() && document)
        document->SetModifiedFlag();
    CFctBase::ReportErrorAndRemove();
}

CFctInfo* CFctInconnue::GetTypeUsage()
{
    IFctBlockList* list = GetGestFonction();
    IFctDocument* document = list ? list->GetDocument() : nullptr;
    // Looked up by the stored number in the document's table; the result is null while the block
    // is in no list or its list has no document.
    return document ? FindFctInfo(document->GetModeFonc(), m_storedType) : nullptr;
}
