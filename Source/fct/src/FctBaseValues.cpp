// CFctBase: values of pins and parameters, the active state, forcing and
// copies of run-time values between a block and its twin inside a macro.
#include "fct/FctBase.h"

#include "FctBaseDetail.h"
#include "base/BaseAbonne.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string_view>

using namespace fct_detail;

namespace {

constexpr int kForceModeForce = 1;
constexpr int kForceModeSimulated = 2;
constexpr int kForceModeStateOnly = 3;
constexpr int kForceModeReleaseAll = 4;
constexpr int kForceModeImage = 5;

// A pin in this state refuses a later plain or image forcing, while kStateAwaitingTarget lets it
// be repeated; ForcePinValue makes that test.
constexpr std::int32_t kStateForcedBySimulation = 2;
constexpr std::int32_t kStateAwaitingTarget = 3;
constexpr int kReleaseDestination = 5;

constexpr const char* kPhysicalOutputParam = "N0_SORTIE_PHYSIQUE";

bool IsOneOf(std::uint16_t type, std::initializer_list<std::uint16_t> types)
{
    return std::find(types.begin(), types.end(), type) != types.end();
}

// Types whose forced value may go straight into the monitoring image.
bool WritesImageDirectly(std::uint16_t type)
{
    return IsOneOf(type, {33, 35, 88, 89, 99, 60, 61, 106});
}

}  // namespace

bool HasRetentionOption(std::uint16_t type)
{
    return IsOneOf(type, {5, 6, 8, 9, 10, 24, 29, 49, 82, 84, 90, 123});
}

// --- Pins ----------------------------------------------------------------

std::int32_t CFctBase::GetPinValue(int index, int group) const
{
    switch (group) {
    case kPinGroupOutput: {
        const S_CNX* record = GetOutputRecord(index);
        return record ? record->Val : 0;
    }
    case kPinGroupInput: {
        const E_CNX* cell = GetInputCell(index);
        if (!cell)
            return 0;
        // An input holds no value of its own: it reads the output wired to it, failing that the
        // current value of its PS record, and 0 when it has neither.
        if (cell->SourceS)
            return cell->SourceS->Val;
        return cell->SourcePs ? cell->SourcePs->ValCur : 0;
    }
    case kPinGroupPs: {
        const PS_CNX* record = GetPsRecord(index);
        return record ? record->ValCur : 0;
    }
    default:
        return 0;
    }
}

// Writing to an input writes through to the record that feeds it, so the source pin shows the new
// value too. Missing records are skipped silently.
void CFctBase::StorePinValue(int index, int group, std::int32_t value, bool alsoInit)
{
    switch (group) {
    case kPinGroupOutput:
        if (S_CNX* record = GetOutputRecord(index))
            record->Val = value;
        break;
    case kPinGroupInput:
        if (E_CNX* cell = GetInputCell(index)) {
            if (cell->SourceS)
                cell->SourceS->Val = value;
            else if (cell->SourcePs)
                cell->SourcePs->ValCur = value;
        }
        break;
    case kPinGroupPs:
        if (PS_CNX* record = GetPsRecord(index)) {
            record->ValCur = value;
            // Without alsoInit the old ValInit stays, so HasPendingChanges reports the block if
            // the two values now differ.
            if (alsoInit)
                record->ValInit = value;
        }
        break;
    default:
        break;
    }
}

std::int32_t CFctBase::GetPinState(int index, int group) const
{
    switch (group) {
    case kPinGroupOutput: {
        const S_CNX* record = GetOutputRecord(index);
        return record ? record->Etat : 0;
    }
    case kPinGroupInput: {
        // Only an input fed by an output record has a state here. One fed by a PS record reads 0,
        // although GetPinValue does find a value for it.
        const E_CNX* cell = GetInputCell(index);
        return cell && cell->SourceS ? cell->SourceS->Etat : 0;
    }
    case kPinGroupPs: {
        const PS_CNX* record = GetPsRecord(index);
        return record ? record->Etat : 0;
    }
    default:
        return 0;
    }
}

void CFctBase::SetPinState(int index, int group, std::int32_t state)
{
    switch (group) {
    case kPinGroupOutput:
        if (S_CNX* record = GetOutputRecord(index))
            record->Etat = state;
        break;
    case kPinGroupInput:
        // Same reach as GetPinState: the state goes to the feeding output record, and an input
        // without one is left alone.
        if (E_CNX* cell = GetInputCell(index); cell && cell->SourceS)
            cell->SourceS->Etat = state;
        break;
    case kPinGroupPs:
        if (PS_CNX* record = GetPsRecord(index))
            record->Etat = state;
        break;
    default:
        break;
    }
}

// Gives the 16-bit number that ForcePinValue puts in bytes 2 and 3 of its record: Dplct for an
// output or the output behind an input, DplctRem for a PS record.
std::uint16_t CFctBase::GetPinAux(int index, int group) const
{
    switch (group) {
    case kPinGroupOutput: {
        const S_CNX* record = GetOutputRecord(index);
        return record ? record->Dplct : 0;
    }
    case kPinGroupInput: {
        const E_CNX* cell = GetInputCell(index);
        return cell && cell->SourceS ? cell->SourceS->Dplct : 0;
    }
    case kPinGroupPs: {
        const PS_CNX* record = GetPsRecord(index);
        return record ? record->DplctRem : 0;
    }
    default:
        return 0;
    }
}

// --- Parameters ----------------------------------------------------------

namespace {

// One null result covers a missing instance, an index out of range and a slot without a cell. The
// index is checked against the capacity of the array, not against Nb_p.
P_CNX* ParamCell(BlockInstance* record, int i)
{
    return record && InRange(i, kInstanceMaxParameters) ? record->P_FCT[i].Cnx : nullptr;
}

}  // namespace

std::int32_t CFctBase::GetParamValue(int i) const
{
    const P_CNX* cell = ParamCell(m_instance, i);
    return cell ? cell->ValInit : 0;
}

// A parameter keeps two values: ValInit is the settled one and ValCur the new one, which
// CommitParamValues later copies over ValInit.
std::int32_t CFctBase::GetParamNewValue(int i) const
{
    const P_CNX* cell = ParamCell(m_instance, i);
    return cell ? cell->ValCur : 0;
}

// Changes ValInit alone. GetParamNewValue still returns the former ValCur, and HasPendingChanges
// may see a difference afterwards.
void CFctBase::SetParamValue(int i, std::int32_t value)
{
    if (P_CNX* cell = ParamCell(m_instance, i))
        cell->ValInit = value;
}

std::int32_t CFctBase::GetPsValue(int i) const
{
    const PS_CNX* record = GetPsRecord(i);
    return record ? record->ValInit : 0;
}

std::int32_t CFctBase::GetPsNewValue(int i) const
{
    const PS_CNX* record = GetPsRecord(i);
    return record ? record->ValCur : 0;
}

std::int32_t CFctBase::GetEffectiveParamValue(int i) const
{
    // Edition mode works on the settled value; in the other modes the current value counts.
    return GetActiveDocMode() == kFctModeEdition ? GetParamValue(i) : GetParamNewValue(i);
}

std::int32_t CFctBase::GetEffectivePsValue(int i) const
{
    return GetActiveDocMode() == kFctModeEdition ? GetPsValue(i) : GetPsNewValue(i);
}

bool CFctBase::HasPendingChanges() const
{
    if (!m_instance)
        return false;
    // The count is clamped to the array's capacity, so a larger Nb_p cannot lead the loop past the
    // end of P_FCT.
    const int params = std::min<int>(m_instance->Nb_p, kInstanceMaxParameters);
    for (int i = 0; i < params; ++i) {
        const ParamEntry& entry = m_instance->P_FCT[i];
        if (!entry.Cnx)
            continue;
        // Only the bits that the parameter's kind uses are compared. For a word, ValCur 0x0000FFFF
        // and ValInit -1 both become 0xFFFF under the mask, so they are equal and no change is
        // reported.
        std::uint32_t mask = 0xFFFFFFFFu;
        if (entry.Type == kKindWord || entry.Type == kKindWordVar)
            mask = 0xFFFF;
        else if (entry.Type == kKindByteVar)
            mask = 0xFF;
        if ((static_cast<std::uint32_t>(entry.Cnx->ValCur) & mask) !=
            (static_cast<std::uint32_t>(entry.Cnx->ValInit) & mask))
            return true;
    }
    const int ps = std::min<int>(m_instance->Nb_ps, kInstanceMaxPs);
    for (int i = 0; i < ps; ++i) {
        const PS_CNX* record = GetPsRecord(i);
        // PS values are compared over their full 32 bits, without a mask by kind.
        if (record && record->ValCur != record->ValInit)
            return true;
    }
    return false;
}

// Settles the pending values by copying ValCur over ValInit. It walks the same clamped ranges as
// HasPendingChanges, so that method finds no difference right afterwards.
void CFctBase::CommitParamValues()
{
    if (!m_instance)
        return;
    const int params = std::min<int>(m_instance->Nb_p, kInstanceMaxParameters);
    for (int i = 0; i < params; ++i) {
        if (P_CNX* cell = m_instance->P_FCT[i].Cnx)
            cell->ValInit = cell->ValCur;
    }
    const int ps = std::min<int>(m_instance->Nb_ps, kInstanceMaxPs);
    for (int i = 0; i < ps; ++i) {
        if (PS_CNX* record = GetPsRecord(i))
            record->ValInit = record->ValCur;
    }
}

void CFctBase::ClearOutputValues()
{
    if (!m_instance)
        return;
    const int outputs = std::min<int>(m_instance->Nb_s, kInstanceMaxOutputs);
    for (int i = 0; i < outputs; ++i) {
        // Only the value is reset; the forcing state in Etat stays as it was.
        if (S_CNX* record = GetOutputRecord(i))
            record->Val = 0;
    }
}

// --- Active state --------------------------------------------------------

int CFctBase::UpdateActiveState()
{
    // Without an instance the answer is 1, the same as for a changed state, and subscribers are
    // not told.
    if (!m_instance)
        return 1;
    std::int32_t value = 0;
    // A standard block is judged by its single output, or else by its single PS record; with
    // neither, value stays 0 and the block is inactive. Blocks of other families follow their
    // first input.
    if (GetFamily() == kFamilyStandard) {
        if (m_instance->Nb_s == 1)
            value = GetPinValue(0, kPinGroupOutput);
        else if (m_instance->Nb_ps == 1)
            value = GetPinValue(0, kPinGroupPs);
    } else {
        value = GetPinValue(0, kPinGroupInput);
    }
    const std::uint8_t active = value != 0 ? 1 : 0;
    // Subscribers are notified on each call that gets here, even if nothing changed; only the
    // return value tells a change. The payload is a local byte, so its address is valid only
    // during this call.
    NotifyAbonnes(this, kBlockEventActive, &active, sizeof(active), 1, kKindGfxFonction);
    if (active == m_lastActive)
        return 0;
    m_lastActive = active;
    return 1;
}

std::uint32_t CFctBase::GetOverallState() const
{
    if (m_state == 3)
        return 3;
    // States 1 and 3 lift the whole block to 3, while state 2, set by a simulated forcing, does
    // not. A block in state 0 with one output in state 1 therefore returns 3.
    auto forced = [](std::int32_t state) { return state == 1 || state == 3; };
    // The loop runs to the capacity, not to Nb_s, and relies on null for the slots without a
    // record.
    for (int i = 0; i < kInstanceMaxOutputs; ++i) {
        const S_CNX* record = GetOutputRecord(i);
        if (record && forced(record->Etat))
            return 3;
    }
    for (int i = 0; i < kInstanceMaxPs; ++i) {
        const PS_CNX* record = GetPsRecord(i);
        if (record && forced(record->Etat))
            return 3;
    }
    return m_state;
}

// --- Forcing -------------------------------------------------------------

FctForceRecord CFctBase::MakeForceRecord(std::int32_t kind, std::int32_t value)
{
    // The braces zero the record, so the bytes not written below go out as 0. ForcePinValue fills
    // bytes 1 to 3 later.
    FctForceRecord record{};
    record[0] = kind == kKindDword ? 4 : kind == kKindWord ? 2 : 0;
    const auto bits = static_cast<std::uint32_t>(value);
    // The value is stored high byte first from byte 4. A dword 0x12345678 gives 12 34 56 78 in
    // bytes 4 to 7; the other kinds keep the low 16 bits, here 56 78 in bytes 4 and 5.
    if (kind == kKindDword || kind == kKindDwordVar) {
        record[4] = static_cast<std::uint8_t>(bits >> 24);
        record[5] = static_cast<std::uint8_t>(bits >> 16);
        record[6] = static_cast<std::uint8_t>(bits >> 8);
        record[7] = static_cast<std::uint8_t>(bits);
    } else {
        record[4] = static_cast<std::uint8_t>(bits >> 8);
        record[5] = static_cast<std::uint8_t>(bits);
    }
    return record;
}

int CFctBase::ForcePinValue(int index, int group, int mode, std::int32_t value, int imageIndex)
{
    // Only the low byte of the index counts: 0x102 addresses pin 2.
    index &= 0xFF;
    IFctDocument* document = GetActiveProjetDoc();
    if (!document)
        return 0;
    // Release-all concerns the document and not one pin, so it is answered before the pin's state
    // is looked at.
    if (mode == kForceModeReleaseAll) {
        document->InvalidateMonitorValues(kReleaseDestination);
        return 1;
    }
    // Writing to the image needs a listed type and a document outside debug mode. Otherwise the
    // request becomes a plain forcing and takes the record path below.
    if (mode == kForceModeImage && (document->GetMode() == kFctModeDebug || !WritesImageDirectly(GetType())))
        mode = kForceModeForce;

    const std::int32_t state = GetPinState(index, group);
    // Plain and image forcing are refused on a pin in state 1 or 2. Simulated and state-only
    // requests go through whatever the state is.
    const bool acts = ((mode == kForceModeForce || mode == kForceModeImage) && state != 1 && state != 2) ||
                      mode == kForceModeSimulated || mode == kForceModeStateOnly;
    if (!acts)
        return 0;

    const std::int32_t kind = GetPinKind(index, group);
    // The value and state must be read before StorePinValue and SetPinState change them, since a
    // failed sending puts both back.
    const std::int32_t valueBefore = GetPinValue(index, group);
    // A mode-3 record carries no value: it goes out zeroed.
    FctForceRecord record{};
    if (mode != kForceModeStateOnly) {
        record = MakeForceRecord(kind, value);
        // An image forcing leaves the pin's stored value alone and changes only its state; the
        // value goes to the bridge instead.
        if (mode != kForceModeImage)
            StorePinValue(index, group, value, false);
        SetPinState(index, group, mode == kForceModeSimulated ? kStateForcedBySimulation : kStateAwaitingTarget);
    }

    if (mode == kForceModeImage) {
        // The image path ends here and sends no record to the monitor. It needs the physical
        // output parameter to know where to write.
        const int param = FindParamContaining(kPhysicalOutputParam);
        IFctMonitoringBridge* bridge = GetFctMonitoringBridge();
        if (param < 0 || !bridge)
            return 0;
        const auto output = static_cast<std::uint8_t>(GetParamValue(param) & 0xFF);
        // The parameter counts outputs from 1 and the bridge from 0: a parameter of 67 writes to
        // output 66.
        return bridge->WriteImageValue(static_cast<std::uint8_t>(output - 1), imageIndex, kind, value);
    }
    if (mode == kForceModeStateOnly)
        SetPinState(index, group, kStateAwaitingTarget);

    const std::uint16_t aux = GetPinAux(index, group);
    // Byte 0 is written again because a state-only record never went through MakeForceRecord and
    // is still zero. The header is then size, mode and the 16-bit aux number, high byte first: aux
    // 0x0123 gives 01 23.
    record[0] = kind == kKindDword ? 4 : kind == kKindWord ? 2 : 0;
    record[1] = static_cast<std::uint8_t>(mode);
    record[2] = static_cast<std::uint8_t>(aux >> 8);
    record[3] = static_cast<std::uint8_t>(aux);

    // Copies the block's run-time values to its twin. It is called once after the forcing and
    // again after a rollback, otherwise the twin would go on showing the withdrawn value.
    const auto showInTwin = [this] {
        if (IsInMacro() && GetFamily() != kFamilyMacro) {
            CFctBase* twin = FindMacroTwin();
            if (twin && twin != this)
                twin->CopyInstanceValues(*this);
        }
    };
    showInTwin();

    // When the monitor cannot force, the result is 0 and nothing is sent, but the pin and its twin
    // keep the value and state set above. The rollback belongs to a failed Force only.
    IFctMonitor* monitor = document->GetMonitor();
    if (!monitor || !monitor->IsForcingEnabled() ||
        monitor->GetLastLoaderStatus() == kFctLoaderStatusForcingRefused)
        return 0;
    if (!monitor->Force(record)) {
        // Given up on its way: the pin shows again what it showed, not a
        // forcing the controller never received.
        StorePinValue(index, group, valueBefore, false);
        SetPinState(index, group, state);
        showInTwin();
        return 0;
    }
    // The same test is made again after sending. It matters for a simulated forcing, whose pin
    // moves from state 2 to 3; the other modes that get here have set 3 already.
    if (!monitor->IsForcingEnabled() || monitor->GetLastLoaderStatus() == kFctLoaderStatusForcingRefused)
        SetPinState(index, group, kStateAwaitingTarget);
    return 1;
}

// --- Copies with the twin inside a macro ---------------------------------

void CFctBase::CopyInstanceValues(const CFctBase& source)
{
    if (!m_instance || !source.m_instance)
        return;
    // Copies only where both blocks have a record, so twins with different pin counts are allowed.
    for (int i = 0; i < kInstanceMaxOutputs; ++i) {
        S_CNX* to = GetOutputRecord(i);
        const S_CNX* from = source.GetOutputRecord(i);
        if (!to || !from)
            continue;
        to->Val = from->Val;
        to->Etat = from->Etat;
        to->Dplct = from->Dplct;
    }
    for (int i = 0; i < kInstanceMaxPs; ++i) {
        PS_CNX* to = GetPsRecord(i);
        const PS_CNX* from = source.GetPsRecord(i);
        if (!to || !from)
            continue;
        // ValInit is left out on purpose of the copy: the target keeps its own settled value, and
        // HasPendingChanges compares the copied ValCur with that.
        to->ValCur = from->ValCur;
        to->Etat = from->Etat;
        to->DplctRem = from->DplctRem;
    }
    const int params = std::min<int>(GetParamCount(), kInstanceMaxParameters);
    for (int i = 0; i < params; ++i) {
        P_CNX* to = ParamCell(m_instance, i);
        const P_CNX* from = ParamCell(source.m_instance, i);
        if (!to || !from)
            continue;
        to->ValCur = from->ValCur;
        to->Etat = from->Etat;
        to->Dplct = from->Dplct;
    }
}

// Outputs are not touched here, unlike in CopyInstanceValues.
void CFctBase::CopyInstanceParams(const CFctBase& source)
{
    if (!m_instance || !source.m_instance)
        return;
    for (int i = 0; i < kInstanceMaxPs; ++i) {
        PS_CNX* to = GetPsRecord(i);
        const PS_CNX* from = source.GetPsRecord(i);
        if (!to || !from)
            continue;
        to->DplctVol = from->DplctVol;
        to->DplctRem = from->DplctRem;
        // PS records take over both values, so a difference still pending in the source is pending
        // in the copy too.
        to->ValInit = from->ValInit;
        to->ValCur = from->ValCur;
        to->Etat = from->Etat;
    }
    const int params = std::min<int>(m_instance->Nb_p, kInstanceMaxParameters);
    for (int i = 0; i < params; ++i) {
        P_CNX* to = ParamCell(m_instance, i);
        const P_CNX* from = ParamCell(source.m_instance, i);
        if (!to || !from)
            continue;
        to->ValCur = from->ValCur;
        to->Etat = from->Etat;
        to->Dplct = from->Dplct;
    }
}

// --- Physical inputs and outputs, retention ------------------------------

void CFctBase::RegisterPhysicalIo()
{
    // The type alone decides the mode passed on: 1 for type 37, 2 for type 61 and 0 for the listed
    // ones. Other types register nothing.
    const std::uint16_t type = GetType();
    int ioMode = 0;
    if (IsOneOf(type, {35, 38, 60, 88, 89, 99}))
        ioMode = 0;
    else if (type == 37)
        ioMode = 1;
    else if (type == 61)
        ioMode = 2;
    else
        return;

    IFctDocument* document = GetActiveProjetDoc();
    IFctBlockList* blocks = document ? document->GetBlockList() : nullptr;
    if (!blocks)
        return;
    auto block = std::make_unique<ParamBlock>();
    GetParamValues(block.get(), false);
    // The first parameter is the input or output number, counted from 1; zero or less means that
    // none is assigned.
    const std::int32_t v = block->Entries[0].Val;
    if (v <= 0)
        return;
    // Numbers 1 to 64 go to bank 0, 65 to 96 to bank 2 and higher ones to bank 3. The index passed
    // on stays relative to the whole range: number 70 gives bank 2 with index 69.
    const int bank = v <= 64 ? 0 : v <= 96 ? 2 : 3;
    if (GetFamily() == kFamilyStandard)
        blocks->SetIoKind(bank, v - 1, ioMode);
    else
        blocks->SetIoKindExt(bank, v - 1, ioMode);
}

void CFctBase::SetPhysicalOutputNumber(int number, int bank)
{
    if (!m_instance)
        return;
    const int params = std::min<int>(m_instance->Nb_p, kInstanceMaxParameters);
    for (int i = 0; i < params; ++i) {
        const char* name = m_instance->P_FCT[i].Nom;
        P_CNX* cell = m_instance->P_FCT[i].Cnx;
        if (!name || !cell)
            continue;
        // The name is a fixed-size field that may fill its array without a terminator, so strnlen
        // bounds the view. A name that merely contains the text matches, and the first match ends
        // the search.
        if (std::string_view(name, strnlen(name, kModelNameSize)).find(kPhysicalOutputParam) != std::string_view::npos) {
            // The bank sits above the low five bits: number 5 in bank 2 gives 5 | 64 = 69. The OR
            // equals an addition only while number is below 32.
            cell->ValInit = (number & 0xFF) | ((bank & 0xFF) << 5);
            return;
        }
    }
}

bool CFctBase::HasPhysicalOutput() const
{
    const int param = FindParamContaining(kPhysicalOutputParam);
    return param >= 0 && GetParamValue(param) != 0;
}

int CFctBase::ReadPhysicalOutput(std::int32_t* value, int imageIndex) const
{
    const int param = FindParamContaining(kPhysicalOutputParam);
    if (param < 0)
        return 0;
    // Zero means no output and must be caught before the subtraction below, where it would wrap to
    // 255 in a byte. On the early returns *value is not written.
    const int output = GetParamValue(param) & 0xFF;
    IFctMonitoringBridge* bridge = GetFctMonitoringBridge();
    if (output == 0 || !bridge)
        return 0;
    return bridge->ReadImageValue(static_cast<std::uint8_t>(output - 1), imageIndex, GetOutputKind(0), value);
}

bool CFctBase::HasPowerCutParam() const
{
    return FindParamContaining("RECUP_COUPURE_SECT") >= 0;
}

bool CFctBase::IsPowerCutRetentionOn() const
{
    const int param = FindParamContaining("RECUP_COUPURE_SECT");
    // Only the value 1 turns retention off; 0 and other values leave it on. A block without the
    // parameter has no retention.
    return param >= 0 && GetEffectiveParamValue(param) != 1;
}
