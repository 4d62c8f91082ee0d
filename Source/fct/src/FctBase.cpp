// CFctBase: construction, the model record, counts, the instance record's
// life and block numbers.
#include "fct/FctBase.h"

#include "FctBaseDetail.h"
#include "base/BaseAbonne.h"
#include "base/BaseUserInteraction.h"
#include "fct/FctModeFonc.h"
#include "platform/CodePage1252.h"
#include "platform/ZeroedPages.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>

using namespace fct_detail;

namespace {

constexpr std::uint32_t kTextFunctionError = 37115;  // "Fonction %s (%d) : %s"
constexpr std::uint32_t kTextNoParameters = 38129;   // "Pas de paramètres"

constexpr std::uint16_t kTypeDisplay = 7;
constexpr std::uint16_t kTypeTimeSwitch = 29;

// Puts a terminator in the last byte of each name, so that reading a name as a C string ends
// inside its field even if the record came in with the field full.
template <typename Descriptor>
void TerminateNames(Descriptor* descriptors, int count)
{
    for (int i = 0; i < count; ++i)
        descriptors[i].name[sizeof(descriptors[i].name) - 1] = '\0';
}

// Frees a name the record owned unless it points into the model record.
void FreeAdoptedName(const char* name, const BlockModelRecord* model)
{
    // InitInstance and AttachInstance point parameter names straight into the model record. Such a
    // pointer was not allocated by itself and must not reach free.
    const auto* first = reinterpret_cast<const char*>(model);
    if (model && name >= first && name < first + sizeof(BlockModelRecord))
        return;
    std::free(const_cast<char*>(name));
}

}  // namespace

// The counts later serve as loop bounds over the instance arrays. UsableModel treats a record with
// a single count above its limit as no model at all.
bool IsModelRecordUsable(const BlockModelRecord& model)
{
    return model.inputCount <= kInstanceMaxInputs && model.outputCount <= kInstanceMaxOutputs &&
           model.psCount <= kInstanceMaxPs && model.parameterCount <= kInstanceMaxParameters;
}

// A refused record is left unchanged. In an accepted one all descriptors are terminated, not just
// those within the counts, because the name getters accept indexes beyond the counts.
bool SanitizeModelRecord(BlockModelRecord& model)
{
    if (!IsModelRecordUsable(model))
        return false;
    model.name[sizeof(model.name) - 1] = '\0';
    TerminateNames(model.inputs, kBlockModelMaxInputs);
    TerminateNames(model.outputs, kBlockModelMaxOutputs);
    TerminateNames(model.ps, kBlockModelMaxPs);
    TerminateNames(model.parameters, kBlockModelMaxParameters);
    return true;
}

// Both ends belong to the range: 0xFB01 and 0xFB7F are macro types, 0xFB00 and 0xFB80 are not.
bool IsMacroTypeNumber(std::uint16_t type)
{
    return type >= 0xFB01 && type <= 0xFB7F;
}

CFctBase::CFctBase() : m_showBlockNumber(GetShowBlockNumbers()) {}

// The derived part of the object is already gone here, so the base version of FreeInstance
// releases the record.
CFctBase::~CFctBase()
{
    SetPictureEntry(nullptr);
    SetActivePictureEntry(nullptr);
    CFctBase::FreeInstance();
    m_gestFonction = nullptr;
}

// --- Model ---------------------------------------------------------------

const BlockModelRecord* CFctBase::UsableModel() const
{
    // The model is fetched and checked at each call. Null stands for both a missing model and one
    // with counts out of range, and the getters below turn it into 0, null or empty text.
    const BlockModelRecord* model = GetModel();
    return model && IsModelRecordUsable(*model) ? model : nullptr;
}

std::uint8_t CFctBase::GetInputCount() const
{
    // The count in an owned record wins because SetInstanceInputCount may have moved it away from
    // the model's. Macro types and blocks without an owned record go by the model. The output and
    // PS counts follow the same rule.
    if (m_instance && m_ownInstance && !IsMacroType())
        return m_instance->Nb_e;
    const BlockModelRecord* model = UsableModel();
    return model ? model->inputCount : 0;
}

std::uint8_t CFctBase::GetOutputCount() const
{
    if (m_instance && m_ownInstance && !IsMacroType())
        return m_instance->Nb_s;
    const BlockModelRecord* model = UsableModel();
    return model ? model->outputCount : 0;
}

std::uint8_t CFctBase::GetPsCount() const
{
    if (m_instance && m_ownInstance && !IsMacroType())
        return m_instance->Nb_ps;
    const BlockModelRecord* model = UsableModel();
    return model ? model->psCount : 0;
}

// Answers from the model even when a record exists; GetInstanceParamCount gives the record's own
// count.
std::uint16_t CFctBase::GetParamCount() const
{
    const BlockModelRecord* model = UsableModel();
    return model ? model->parameterCount : 0;
}

// The index is held to the fixed limit, not to inputCount: with two inputs in the model, index 5
// reads the sixth descriptor instead of giving 0. The getters below that take an index work alike.
std::int32_t CFctBase::GetInputKind(int i) const
{
    const BlockModelRecord* model = UsableModel();
    return model && InRange(i, kInstanceMaxInputs) ? model->inputs[i].kind : 0;
}

std::int32_t CFctBase::GetOutputKind(int i) const
{
    const BlockModelRecord* model = UsableModel();
    return model && InRange(i, kInstanceMaxOutputs) ? model->outputs[i].kind : 0;
}

std::int32_t CFctBase::GetPsKind(int i) const
{
    const BlockModelRecord* model = UsableModel();
    return model && InRange(i, kInstanceMaxPs) ? model->ps[i].kind : 0;
}

const char* CFctBase::GetInputModelName(int i) const
{
    const BlockModelRecord* model = UsableModel();
    return model && InRange(i, kInstanceMaxInputs) ? model->inputs[i].name : nullptr;
}

const char* CFctBase::GetOutputModelName(int i) const
{
    const BlockModelRecord* model = UsableModel();
    return model && InRange(i, kInstanceMaxOutputs) ? model->outputs[i].name : nullptr;
}

// The pointer leads into the model record and is not a copy. InitInstance and AttachInstance store
// it in the parameter entries, so the model record must outlive them.
const char* CFctBase::GetParamModelName(int i) const
{
    const BlockModelRecord* model = UsableModel();
    return model && InRange(i, kInstanceMaxParameters) ? model->parameters[i].name : nullptr;
}

const char* CFctBase::GetPsModelName(int i) const
{
    const BlockModelRecord* model = UsableModel();
    return model && InRange(i, kInstanceMaxPs) ? model->ps[i].name : nullptr;
}

void CFctBase::GetDisplayName(QString& text)
{
    const BlockModelRecord* model = UsableModel();
    text = model ? DecodeName(model->name, sizeof(model->name)) : QString();
}

std::int32_t CFctBase::GetParamDefault(int i) const
{
    const BlockModelRecord* model = UsableModel();
    return model && InRange(i, kInstanceMaxParameters) ? model->parameters[i].defaultValue : 0;
}

std::int32_t CFctBase::GetPsDefault(int i) const
{
    const BlockModelRecord* model = UsableModel();
    return model && InRange(i, kInstanceMaxPs) ? model->ps[i].defaultValue : 0;
}

// The outputs do not follow the option numbers: b receives option3 and c receives option2.
void CFctBase::GetModelOptions(std::uint8_t& a, std::uint8_t& b, std::uint8_t& c) const
{
    const BlockModelRecord* model = UsableModel();
    a = model ? model->option1 : 0;
    b = model ? model->option3 : 0;
    c = model ? model->option2 : 0;
}

// Gives the raw bytes of the model record from physicalConnection onward, valid as long as the
// record itself.
const std::uint8_t* CFctBase::GetModelExtra() const
{
    const BlockModelRecord* model = UsableModel();
    if (!model)
        return nullptr;
    return reinterpret_cast<const std::uint8_t*>(model) + offsetof(BlockModelRecord, physicalConnection);
}

void CFctBase::GetOutputRange32(int, std::int32_t& min, std::int32_t& max) const
{
    min = INT32_MIN;
    max = INT32_MAX;
}

void CFctBase::GetOutputRange(int, std::int32_t& min, std::int32_t& max) const
{
    min = -32768;
    max = 32767;
}

// The qualified call binds to this class's range, so a derived class that narrows its output range
// leaves the PS range as it is.
void CFctBase::GetPsRange32(int i, std::int32_t& min, std::int32_t& max) const
{
    CFctBase::GetOutputRange32(i, min, max);
}

void CFctBase::GetPsRange(int i, std::int32_t& min, std::int32_t& max) const
{
    CFctBase::GetOutputRange(i, min, max);
}

QString CFctBase::GetParamSummary()
{
    return LoadResString(kTextNoParameters);
}

// --- Owners --------------------------------------------------------------

void CFctBase::AddOwner(CBaseObjet* owner)
{
    // An owner is held once however often it is added, so a single RemoveOwner takes it out.
    if (!HasOwner(owner))
        m_owners.push_back(owner);
}

void CFctBase::RemoveOwner(CBaseObjet* owner)
{
    const auto it = std::find(m_owners.begin(), m_owners.end(), owner);
    if (it != m_owners.end())
        m_owners.erase(it);
}

bool CFctBase::HasOwner(const CBaseObjet* owner) const
{
    return std::find(m_owners.begin(), m_owners.end(), owner) != m_owners.end();
}

// --- Numbers -------------------------------------------------------------

std::uint16_t CFctBase::GetNumber() const
{
    return m_instance ? m_instance->Id_IHM : 0;
}

// Without a record the number is dropped and nobody is notified. Otherwise it is stored first, so
// a subscriber that asks for the number during the event reads the new one. The payload is widened
// to 32 bits, and its size is sent along.
void CFctBase::SetNumber(std::uint16_t number)
{
    if (!m_instance)
        return;
    m_instance->Id_IHM = number;
    const std::uint32_t payload = number;
    NotifyAbonnes(this, kBlockEventNumber, &payload, sizeof(payload), 1, kKindGfxNumBlock);
}

void CFctBase::FormatNumber(QString& text) const
{
    text.clear();
    if (m_instance)
        text = FormatNumber(m_instance->Id_IHM, GetFamily() == kFamilyMacro);
}

// The high part is the macro and the low byte the block: 515 is 0x0203 and gives "M02B03", or
// "M02" for a macro block. A plain block numbered 5 gives "B05".
QString CFctBase::FormatNumber(int number, bool macroBlock)
{
    const int macro = number >> 8;
    const int block = number & 0xFF;
    if (macroBlock)
        return QString::asprintf("M%02d", macro);
    if (number <= 0xFF)
        return QString::asprintf("B%02d", block);
    return QString::asprintf("M%02dB%02d", macro, block);
}

QString CFctBase::FormatNumber() const
{
    QString text;
    FormatNumber(text);
    return text;
}

bool CFctBase::IsNumberDuplicated()
{
    IFctDocument* document = GetActiveProjetDoc();
    if (!document)
        return false;
    // During an import the answer is true for any number, without a look at the block list.
    if (document->IsImporting())
        return true;
    IFctBlockList* blocks = document->GetBlockList();
    return blocks && blocks->FindOtherFonction(GetNumber(), 0xFFFF, this) != nullptr;
}

// --- Instance record -----------------------------------------------------

bool CFctBase::TryCreateInstance()
{
    // The old record goes first, so if the allocation below fails the block is left with no
    // record.
    if (m_instance)
        FreeInstance();
    // The record is sized for the largest block; a block uses its first
    // entries and a few fields at the end. In pages zero until written, the
    // rest of it is never touched, by this allocation or by its free.
    m_instance = static_cast<BlockInstance*>(k52::platform::AllocateZeroedPages(sizeof(BlockInstance)));
    if (!m_instance)
        return false;
    // FreeInstance chooses between FreeZeroedPages and free by this flag, so it must be set as
    // soon as the pages belong to the block.
    m_instanceInPages = true;
    InitInstance();
    // Set after InitInstance on purpose: while it is false, InitInstance clears the number and the
    // count getters read the model instead of the zeros of the new record.
    m_ownInstance = true;
    return true;
}

// Fills in what is missing. A pin or parameter that already has its cell is skipped, so a repeated
// call neither leaks cells nor resets their values. Without a usable model the counts become 0,
// but type and object id are still set.
void CFctBase::InitInstance()
{
    BlockInstance* record = m_instance;
    if (!record)
        return;
    if (!m_ownInstance)
        record->Id_IHM = 0;
    record->NumGene = GetType();

    const BlockModelRecord* model = UsableModel();
    if (model) {
        record->Nb_e = std::min<int>(GetInputCount(), kInstanceMaxInputs);
        record->Nb_s = std::min<int>(GetOutputCount(), kInstanceMaxOutputs);
        record->Nb_ps = std::min<int>(GetPsCount(), kInstanceMaxPs);
        record->Nb_p = std::min<int>(GetParamCount(), kInstanceMaxParameters);
        record->Vers = model->versionMajor;
        record->Rel = model->versionMinor;
        record->TypeDirective = model->instanceFlag;
    } else {
        record->Nb_e = record->Nb_s = record->Nb_ps = 0;
        record->Nb_p = 0;
    }

    // The cell is allocated once and its value refreshed at each call. A failed allocation leaves
    // it null, which the next line allows for.
    if (!record->ObjectId)
        record->ObjectId = static_cast<std::int32_t*>(std::calloc(1, sizeof(std::int32_t)));
    if (record->ObjectId)
        *record->ObjectId = static_cast<std::int32_t>(GetId());
    if (!model)
        return;

    for (int i = 0; i < record->Nb_e; ++i) {
        InputEntry& entry = record->E_FCT[i];
        if (entry.Cnx)
            continue;
        entry.Cnx = Allocate<E_CNX>();
        // An entry without a cell may still hold a name, which would leak if it were overwritten.
        FreeText(entry.Nom);
        entry.Nom = InvNameCopy(GetInputModelName(i));
        entry.Type = GetInputKind(i);
    }
    for (int i = 0; i < record->Nb_s; ++i) {
        OutputEntry& entry = record->S_FCT[i];
        if (entry.Cnx)
            continue;
        entry.Cnx = Allocate<S_CNX>();
        if (entry.Cnx)
            entry.Cnx->Etat = kCellStateCreated;
        FreeText(entry.Nom);
        entry.Nom = InvNameCopy(GetOutputModelName(i));
        entry.Type = GetOutputKind(i);
    }
    for (int i = 0; i < record->Nb_ps; ++i) {
        PsEntry& entry = record->PS_FCT[i];
        if (entry.Cnx)
            continue;
        FreeText(entry.Nom);
        entry.Type = model->ps[i].kind;
        entry.Precis = model->ps[i].precision;
        entry.Cnx = Allocate<PS_CNX>();
        if (entry.Cnx) {
            entry.Cnx->Etat = kCellStateCreated;
            entry.Cnx->ValInit = model->ps[i].defaultValue;
        }
        entry.Type = GetPsKind(i);
    }
    for (int i = 0; i < record->Nb_p; ++i) {
        ParamEntry& entry = record->P_FCT[i];
        if (entry.Cnx)
            continue;
        // Unlike the pin names above, this is a borrowed pointer into the model record.
        // FreeParamCell therefore leaves it alone, and FreeAdoptedName tells it from an owned one.
        entry.Nom = const_cast<char*>(GetParamModelName(i));
        entry.Type = model->parameters[i].kind;
        entry.Precis = model->parameters[i].precision;
        entry.Cnx = Allocate<P_CNX>();
        if (entry.Cnx) {
            entry.Cnx->Etat = kCellStateCreated;
            entry.Cnx->ValInit = model->parameters[i].defaultValue;
        }
    }
}

// On success the block owns the record and later releases it with free, so a new record must come
// from malloc or calloc, and so must its object id and names. On false nothing has been changed
// and the record still belongs to the caller. Attaching the current record again is allowed.
bool CFctBase::AttachInstance(BlockInstance* record)
{
    if (!record || record->Nb_e > kInstanceMaxInputs || record->Nb_s > kInstanceMaxOutputs ||
        record->Nb_ps > kInstanceMaxPs || record->Nb_p > kInstanceMaxParameters)
        return false;
    if (m_instance && m_instance != record)
        FreeInstance();
    // A different record comes from the heap; the current one keeps the flag of how it was
    // allocated.
    if (m_instance != record)
        m_instanceInPages = false;
    m_instance = record;

    std::free(record->ObjectId);
    record->ObjectId = static_cast<std::int32_t*>(std::calloc(1, sizeof(std::int32_t)));
    if (record->ObjectId)
        *record->ObjectId = static_cast<std::int32_t>(GetId());

    // The stored names go, but a reset pin of an SFC chain keeps its copy of
    // the model name, as a record made here does: the compiler finds the
    // chain's reset links by it and leaves the steps they reset without
    // initialisation, so a program read back compiles as it was written.
    const int inputs = std::min<int>(GetInputCount(), kInstanceMaxInputs);
    // Runs to the block's input count, which may exceed the record's. With 4 inputs and a record
    // of 2, names 2 and 3 are freed and stay null.
    for (int i = 0; i < inputs; ++i) {
        FreeText(record->E_FCT[i].Nom);
        if (i < record->Nb_e)
            record->E_FCT[i].Nom = InvNameCopy(GetInputModelName(i));
    }
    const int outputs = std::min<int>(GetOutputCount(), kInstanceMaxOutputs);
    // Here the record's count is the bound instead: each stored name is freed, and those past the
    // block's own outputs get no new one.
    for (int i = 0; i < record->Nb_s; ++i) {
        FreeText(record->S_FCT[i].Nom);
        if (i < outputs)
            record->S_FCT[i].Nom = InvNameCopy(GetOutputModelName(i));
    }
    for (int i = 0; i < record->Nb_ps; ++i)
        FreeText(record->PS_FCT[i].Nom);

    const BlockModelRecord* model = UsableModel();
    const std::uint16_t type = GetType();
    // Either bound keeps the index inside P_FCT: GetParamCount comes from a usable model, and the
    // record's count was checked on entry.
    const int params = (type == kTypeDisplay || type == kTypeTimeSwitch) ? GetParamCount() : record->Nb_p;
    // A record decompiled from a controller's program carries no parameter
    // names: each parameter of the model takes the model's name, since
    // parameters are looked up by name (an output block's physical output,
    // the power-cut retention).
    const int modelNamed = model ? std::min<int>(record->Nb_p, model->parameterCount) : 0;
    // A named entry gives up its name and takes the model's; an unnamed one takes it only within
    // the model's count. With 5 parameters in the record and 3 in the model, unnamed entries 0 to
    // 2 get names and 3 and 4 stay null.
    for (int i = 0; i < params; ++i) {
        ParamEntry& entry = record->P_FCT[i];
        if (entry.Nom)
            FreeAdoptedName(entry.Nom, model);
        else if (i >= modelNamed)
            continue;
        entry.Nom = const_cast<char*>(GetParamModelName(i));
    }
    return true;
}

namespace {

void FreeParamCell(ParamEntry& entry)
{
    if (entry.Cnx) {
        std::free(entry.Cnx);
        entry.Cnx = nullptr;
    }
}

// A pin's owned name and its cell; most of the fixed entries hold neither.
template <typename Entry>
void FreePinEntry(Entry& entry)
{
    if (entry.Nom)
        FreeText(entry.Nom);
    if (entry.Cnx) {
        std::free(entry.Cnx);
        entry.Cnx = nullptr;
    }
}

}  // namespace

void CFctBase::FreeCells(BlockInstance& record)
{
    // Every cell of the fixed arrays, whatever the counts say now: text and
    // display blocks change their counts after the cells were made.
    for (InputEntry& entry : record.E_FCT)
        FreePinEntry(entry);
    for (OutputEntry& entry : record.S_FCT)
        FreePinEntry(entry);
    for (PsEntry& entry : record.PS_FCT)
        FreePinEntry(entry);
    // The parameter cells fill most of the record: in a record of zeroed
    // pages only the pages ever touched can hold one, and reading the others
    // would give them memory.
    constexpr std::size_t kCellAt = offsetof(BlockInstance, P_FCT) + offsetof(ParamEntry, Cnx);
    constexpr std::size_t kStride = sizeof(ParamEntry);
    // The page visit applies just to this block's own record made from zeroed pages. If it does
    // not apply or reports failure, the full scan below takes over. FreeParamCell nulls each
    // pointer it frees, so a scan after a partial visit frees nothing twice.
    const bool visited =
        m_instanceInPages && &record == m_instance &&
        k52::platform::VisitTouchedPages(&record, sizeof record, [&record](std::size_t offset, std::size_t length) {
            // The entries whose cell pointer lies in [offset, offset + length).
            const std::size_t end = offset + length;
            // The range ends before the first cell pointer. Leaving here also keeps the unsigned
            // subtraction below from wrapping.
            if (end <= kCellAt)
                return;
            // Both bounds round up to the next pointer start. With kCellAt 100 and kStride 16 the
            // pointers start at 100, 116, 132 and 148; a range from 110 to 140 gives first 1 and
            // last 3, so entries 1 and 2 are freed.
            std::size_t first = offset <= kCellAt ? 0 : (offset - kCellAt + kStride - 1) / kStride;
            const std::size_t last = std::min<std::size_t>((end - kCellAt + kStride - 1) / kStride, kInstanceMaxParameters);
            for (; first < last; ++first)
                FreeParamCell(record.P_FCT[first]);
        });
    if (!visited) {
        for (ParamEntry& entry : record.P_FCT)
            FreeParamCell(entry);
    }
}

// The cells and the object id go before the record that holds their pointers. Clearing m_instance
// makes a second call do nothing, so the destructor may follow an earlier release.
void CFctBase::FreeInstance()
{
    if (!m_instance)
        return;
    FreeCells(*m_instance);
    std::free(m_instance->ObjectId);
    if (m_instanceInPages)
        k52::platform::FreeZeroedPages(m_instance, sizeof(BlockInstance));
    else
        std::free(m_instance);
    m_instance = nullptr;
    m_instanceInPages = false;
}

std::uint16_t CFctBase::GetInstanceParamCount() const
{
    return m_instance ? m_instance->Nb_p : GetParamCount();
}

// Moves the count alone, held to the array's limit. Cells beyond a lowered count stay in the
// record until FreeCells, which ignores the counts, releases them; a raised count makes no cells
// by itself.
void CFctBase::SetInstanceInputCount(std::uint8_t count)
{
    if (m_instance)
        m_instance->Nb_e = std::min<int>(count, kInstanceMaxInputs);
}

void CFctBase::SetInstanceOutputCount(std::uint8_t count)
{
    if (m_instance)
        m_instance->Nb_s = std::min<int>(count, kInstanceMaxOutputs);
}

void CFctBase::SetInstancePsCount(std::uint8_t count)
{
    if (m_instance)
        m_instance->Nb_ps = std::min<int>(count, kInstanceMaxPs);
}

// --- Deletion, views, messages -------------------------------------------

void CFctBase::DeleteAndNotify()
{
    // Subscribers hear of the removal while the block still exists. The block must have been made
    // with new, and the caller must not touch it afterwards.
    const std::uint8_t payload = 0;
    NotifyAbonnes(this, kBlockEventRemoved, &payload, sizeof(payload), 1, kKindGfxFonction);
    delete this;
}

// The graphic leaves the subscribers first, so the removal event is not addressed to it.
void CFctBase::RemoveGfxAndDelete(CBaseAbonne* graphic)
{
    UnsubscribeAbonne(this, graphic);
    DeleteAndNotify();
}

void CFctBase::NotifyViews(int code, int argument)
{
    if (IFctGraphics* graphics = GetFctGraphics())
        graphics->NotifyBlockViews(this, code, argument);
}

// The argument is put into the numbered text, and the result becomes the last part of the general
// message. For type 7 that reads "Fonction", the model's name, "(7) :" and the text. Without a
// usable model there is no name to show, and nothing is reported.
void CFctBase::ReportModelError(std::uint32_t stringNumber, const QString& argument)
{
    if (!UsableModel())
        return;
    ReportModelMessage(FormatText(LoadResString(stringNumber), {argument}));
}

void CFctBase::ReportModelMessage(const QString& text)
{
    const BlockModelRecord* model = UsableModel();
    if (!model)
        return;
    const QString message = FormatText(LoadResString(kTextFunctionError),
                                       {DecodeName(model->name, sizeof(model->name)),
                                        QString::number(GetType()), text});
    MessageBoxText(message, kBaseMbOk);
}
