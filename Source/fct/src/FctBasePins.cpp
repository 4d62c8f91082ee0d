// CFctBase: pins, cells, parameters by name, connections and links.
#include "fct/FctBase.h"

#include "FctBaseDetail.h"
#include "base/BaseGestObjet.h"
#include "fct/FctLien.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>
#include <string_view>

using namespace fct_detail;

namespace {

// Reads pin names, finds parameters and maintains the connections held in a block's instance
// record. A connection is stored at both ends: the input cell points to its source record, and
// that record lists the input cell among its destinations. The setting, adding and disconnecting
// methods change one end at a time, so a caller must handle the other end itself. Links for
// display are derived by walking the destinations and asking the block list who owns each cell.
// The cell getters check ranges and return null, and the other methods build on that.
constexpr std::uint16_t kTypeDisplay = 7;
constexpr std::uint16_t kTypeText = 98;
constexpr std::uint16_t kTypeLargeDisplay = 125;

void MarkCompiledImageStale()
{
    if (IFctDocument* document = GetActiveProjetDoc())
        document->SetCompiledImageStale();
}

// Removes the first destination equal to the key, keeping the list packed;
// false when the key is not in the list.
bool RemoveDestination(std::uint8_t& count, E_CNX** destinations, const E_CNX* key)
{
    // The stored count is capped at the array size before it is used, so a count that is too large
    // cannot lead the search past the list.
    const int used = std::min<int>(count, kInstanceMaxDestinations);
    E_CNX** end = destinations + used;
    E_CNX** found = std::find(destinations, end, key);
    if (found == end)
        return false;
    // The later entries move down by one and the freed last slot is cleared. Removing B from A, B,
    // C gives A, C, null with a count of 2. If a key is listed twice, only its first entry goes.
    std::copy(found + 1, end, found);
    destinations[used - 1] = nullptr;
    count = static_cast<std::uint8_t>(used - 1);
    return true;
}

// Serves output and parameter output records alike, as both have Nb_e and Dest. Null means that
// the cell was not added, because there is no record or its list is full; a cell already in the
// list is added a second time.
template <typename Record>
Record* AppendDestination(Record* record, E_CNX* cell)
{
    if (!record || record->Nb_e >= kInstanceMaxDestinations)
        return nullptr;
    record->Dest[record->Nb_e++] = cell;
    MarkCompiledImageStale();
    return record;
}

}  // namespace

char ReadPinSide(const char* name, char prefix)
{
    if (!name)
        return 'L';
    // The length is limited because a name may fill its whole field without a closing zero.
    const std::string_view text(name, strnlen(name, kModelNameSize));
    // Only the name's letter is raised to upper case, so the prefix must be passed in upper case.
    if (text.empty() || std::toupper(static_cast<unsigned char>(text[0])) != prefix)
        return 'L';
    std::size_t position = 1;
    while (position < text.size() && std::isdigit(static_cast<unsigned char>(text[position])))
        ++position;
    // A side letter counts only after at least one digit. "I2U" gives 'U', while "IU" has no
    // number and "O12" has no letter after it, so both give the default 'L'.
    if (position == 1 || position >= text.size())
        return 'L';
    return text[position];
}

int ReadPinNumber(const char* name)
{
    if (!name)
        return 0;
    // The copy supplies the closing zero that sscanf needs and the bounded field may lack.
    const std::string text(name, strnlen(name, kModelNameSize));
    int number = 0;
    // The first character is skipped whatever it is, then the digits are read: "O12R" gives 12.
    // The skipped character does not count as a conversion, so success is 1. A name without a
    // number gives 0.
    if (std::sscanf(text.c_str(), "%*c%d", &number) != 1)
        return 0;
    return number;
}

// --- Pins ----------------------------------------------------------------

namespace {

// The name field of pin (index, group), or null outside the record.
char** PinNameField(BlockInstance* record, int index, int group)
{
    // The index is checked against the size of the array and not against the number of pins in
    // use, unlike in the cell getters below.
    if (!record)
        return nullptr;
    switch (group) {
    case kPinGroupOutput:
        return InRange(index, kInstanceMaxOutputs) ? &record->S_FCT[index].Nom : nullptr;
    case kPinGroupInput:
        return InRange(index, kInstanceMaxInputs) ? &record->E_FCT[index].Nom : nullptr;
    case kPinGroupPs:
        return InRange(index, kInstanceMaxPs) ? &record->PS_FCT[index].Nom : nullptr;
    default:
        return nullptr;
    }
}

}  // namespace

std::int32_t CFctBase::GetPinKind(int index, int group) const
{
    BlockInstance* record = m_instance;
    if (!record)
        return 0;
    switch (group) {
    case kPinGroupOutput:
        return InRange(index, kInstanceMaxOutputs) ? record->S_FCT[index].Type : 0;
    case kPinGroupInput:
        return InRange(index, kInstanceMaxInputs) ? record->E_FCT[index].Type : 0;
    case kPinGroupPs:
        return InRange(index, kInstanceMaxPs) ? record->PS_FCT[index].Type : 0;
    default:
        return 0;
    }
}

char CFctBase::GetPinSide(int index, int group) const
{
    switch (group) {
    case kPinGroupInput:
        return ReadPinSide(GetInputModelName(index), 'I');
    case kPinGroupOutput:
        return ReadPinSide(GetOutputModelName(index), 'O');
    case kPinGroupPs:
        // Parameter outputs are named with the same letter as outputs, as in "O2R", hence the same
        // prefix.
        return ReadPinSide(GetPsModelName(index), 'O');
    default:
        return 'L';
    }
}

int CFctBase::GetPinNumber(int index, int group) const
{
    switch (group) {
    case kPinGroupOutput:
        return ReadPinNumber(GetOutputModelName(index));
    case kPinGroupPs:
        return ReadPinNumber(GetPsModelName(index));
    // Inputs also end here and get 0. The number of an input is read with ReadPinNumber on its
    // model name, as the layout code does.
    default:
        return 0;
    }
}

const char* CFctBase::GetPinName(int index, int group) const
{
    char** field = PinNameField(m_instance, index, group);
    return field ? *field : nullptr;
}

void CFctBase::SetPinName(int index, int group, const char* text)
{
    char** field = PinNameField(m_instance, index, group);
    // Fills an empty field only. A pin that already has a name keeps it until FreePinName is
    // called, which lets a name be offered without overwriting one in use.
    if (field && !*field)
        *field = CopyText(text, kPinNameMax);
}

void CFctBase::FreePinName(int index, int group)
{
    if (char** field = PinNameField(m_instance, index, group))
        FreeText(*field);
}

// Replaces whatever name the pin had, unlike SetPinName. The returned text belongs to the record
// and is valid until the name is freed or replaced.
const char* CFctBase::MakeDefaultPinName(int index, int group, int number)
{
    char** field = PinNameField(m_instance, index, group);
    if (!field)
        return nullptr;
    char text[16];
    // The number is padded to two digits: 7 gives "L07", and 123 gives "L123". The longest
    // possible int still fits in the 16 characters.
    std::snprintf(text, sizeof(text), "L%02d", number);
    // The old text is released before the field is overwritten, since the field holds the pointer
    // to it.
    FreeText(*field);
    *field = CopyText(text, sizeof(text));
    return *field;
}

// --- Cells ---------------------------------------------------------------

E_CNX* CFctBase::GetInputCell(int i) const
{
    // Null covers three cases: no instance, an index outside the inputs in use, and an input
    // without a cell. The count is capped at the array size, so a wrong Nb_e cannot cause a read
    // beyond the record.
    return m_instance && InRange(i, std::min<int>(m_instance->Nb_e, kInstanceMaxInputs))
               ? m_instance->E_FCT[i].Cnx
               : nullptr;
}

S_CNX* CFctBase::GetOutputRecord(int i) const
{
    return m_instance && InRange(i, std::min<int>(m_instance->Nb_s, kInstanceMaxOutputs))
               ? m_instance->S_FCT[i].Cnx
               : nullptr;
}

PS_CNX* CFctBase::GetPsRecord(int i) const
{
    return m_instance && InRange(i, std::min<int>(m_instance->Nb_ps, kInstanceMaxPs))
               ? m_instance->PS_FCT[i].Cnx
               : nullptr;
}

// --- Parameters by name --------------------------------------------------

int CFctBase::SearchedParamCount() const
{
    // Reads m_instance without testing it, so callers must have done so. FindParam tests it, and
    // FindParamAt gets here only after FindParam has found something.
    const std::uint16_t type = GetType();
    const bool modelCount = type == kTypeDisplay || type == kTypeText || type == kTypeLargeDisplay;
    return std::min<int>(modelCount ? GetParamCount() : m_instance->Nb_p, kInstanceMaxParameters);
}

int CFctBase::FindParam(const char* name) const
{
    if (!m_instance || !name)
        return -1;
    const int count = SearchedParamCount();
    for (int i = 0; i < count; ++i) {
        if (SameName(m_instance->P_FCT[i].Nom, name))
            return i;
    }
    return -1;
}

int CFctBase::FindParamAt(int position, const char* name) const
{
    const int first = FindParam(name);
    // Handles a name that occurs more than once. With the name at 2 and 5, position 5 returns 5,
    // while position 4, which holds another name, and position 1 both return 2. A negative first
    // leaves before the count is read, which matters when there is no instance.
    if (first < 0 || position <= first || position >= SearchedParamCount())
        return first;
    return SameName(m_instance->P_FCT[position].Nom, name) ? position : first;
}

int CFctBase::FindParamContaining(const char* text) const
{
    if (!m_instance || !text)
        return -1;
    // The search ignores the parameter count: it runs through the array and ends at the first
    // missing name. It therefore relies on the names being stored without gaps.
    for (int i = 0; i < kInstanceMaxParameters; ++i) {
        const char* name = m_instance->P_FCT[i].Nom;
        if (!name)
            break;
        if (std::string_view(name, strnlen(name, kModelNameSize)).find(text) != std::string_view::npos)
            return i;
    }
    return -1;
}

int CFctBase::FindPsByPrefix(const char* prefix) const
{
    if (!prefix || !UsableModel())
        return -1;
    // At most three characters are compared, so "O2R_PS1" finds the parameter output "O2R". An
    // empty prefix compares nothing and returns the first parameter output that has a name.
    const std::size_t length = strnlen(prefix, 3);
    const int count = std::min<int>(GetPsCount(), kInstanceMaxPs);
    for (int i = 0; i < count; ++i) {
        const char* name = GetPsModelName(i);
        if (name && std::strncmp(name, prefix, length) == 0)
            return i;
    }
    return -1;
}

// --- Connections ---------------------------------------------------------

bool CFctBase::IsInputConnected(int i) const
{
    const E_CNX* cell = GetInputCell(i);
    // An input can be fed by an output or by a parameter output; either one makes it connected.
    return cell && (cell->SourceS || cell->SourcePs);
}

int CFctBase::CountBitOutputs() const
{
    int count = 0;
    const int outputs = std::min<int>(GetOutputCount(), kInstanceMaxOutputs);
    for (int i = 0; i < outputs; ++i)
        count += GetOutputKind(i) == kKindBit ? 1 : 0;
    return count;
}

bool CFctBase::HasInputKind3() const
{
    const int inputs = std::min<int>(GetInputCount(), kInstanceMaxInputs);
    for (int i = 0; i < inputs; ++i) {
        if (GetInputKind(i) == kKindToken)
            return true;
    }
    return false;
}

// Sets the input's end only; AddOutputDestination makes the other. SourcePs is left as it is, and
// BuildLinks looks at SourceS first, so the output counts if both are set. A null record clears
// the source.
E_CNX* CFctBase::SetInputSourceOutput(S_CNX* record, int i)
{
    E_CNX* cell = GetInputCell(i);
    if (!cell)
        return nullptr;
    cell->SourceS = record;
    MarkCompiledImageStale();
    return cell;
}

E_CNX* CFctBase::SetInputSourcePs(PS_CNX* record, int i)
{
    E_CNX* cell = GetInputCell(i);
    if (!cell)
        return nullptr;
    cell->SourcePs = record;
    MarkCompiledImageStale();
    return cell;
}

// Null tells the caller that this end of the connection was not made, either because the output
// has no record or because its list is full.
S_CNX* CFctBase::AddOutputDestination(E_CNX* cell, int i)
{
    return AppendDestination(GetOutputRecord(i), cell);
}

PS_CNX* CFctBase::AddPsDestination(E_CNX* cell, int i)
{
    return AppendDestination(GetPsRecord(i), cell);
}

CFctBase* CFctBase::FindHoldingMacro()
{
    IFctDocument* document = GetActiveProjetDoc();
    IFctBlockList* blocks = document ? document->GetBlockList() : nullptr;
    if (!blocks)
        return nullptr;
    // The holding macro is found from this block's own number under the macro mask. The family is
    // checked as well, so that an ordinary block found this way is not taken for a macro.
    CFctBase* macro = blocks->FindFonction(GetNumber(), kNumberMaskMacro);
    return macro && macro->GetFamily() == kFamilyMacro ? macro : nullptr;
}

// Goes from the block to its macro and from there to the macro's inner list, where the block part
// of the number identifies the counterpart. The result is null if a step fails, and it may be this
// block itself, so callers compare.
CFctBase* CFctBase::FindMacroTwin()
{
    CFctBase* macro = FindHoldingMacro();
    if (!macro)
        return nullptr;
    IFctBlockList* inner = macro->GetInnerBlockList();
    return inner ? inner->FindFonction(GetNumber(), kNumberMaskBlock) : nullptr;
}

// Removes this block's end of a connection and returns the active document on every path, null if
// there is none. The return value therefore does not tell whether something was removed.
IFctDocument* CFctBase::Disconnect(int index, int group, const E_CNX* key)
{
    IFctDocument* document = GetActiveProjetDoc();
    if (group == kPinGroupInput) {
        if (E_CNX* cell = GetInputCell(index)) {
            // Both sources are cleared, whichever was set, and the key is not looked at: an input
            // has a single connection, so its name goes with it.
            cell->SourceS = nullptr;
            cell->SourcePs = nullptr;
            cell->Gene = 0;
            cell->Verif = 0;
            cell->Dplct = 0;
        }
        FreePinName(index, group);
        return document;
    }

    bool removed = false;
    std::uint8_t remaining = 0;
    if (group == kPinGroupOutput) {
        if (S_CNX* record = GetOutputRecord(index)) {
            removed = RemoveDestination(record->Nb_e, record->Dest, key);
            remaining = record->Nb_e;
        }
    } else if (group == kPinGroupPs) {
        if (PS_CNX* record = GetPsRecord(index)) {
            removed = RemoveDestination(record->Nb_e, record->Dest, key);
            remaining = record->Nb_e;
        }
    }
    // An output can feed several inputs, and its name is kept until the last one is gone. With two
    // destinations, the first removal leaves 1 and ends here; the second leaves 0 and goes on. An
    // unknown key also ends here.
    if (!removed || remaining != 0)
        return document;

    // The copy of this block inside its macro may still show links on the
    // pin: the name stays for it.
    if (IsInMacro() && GetFamily() != kFamilyMacro) {
        CFctBase* twin = FindMacroTwin();
        IFctGraphics* graphics = GetFctGraphics();
        if (twin && graphics && graphics->PinHasLinks(twin, group, index))
            return document;
    }
    FreePinName(index, group);
    return document;
}

namespace {

// Walks the connections from a block's outputs, then parameter outputs; with
// a key, only that input cell's, stopping there (true when it was found).
template <typename Visit>
bool WalkOutputCells(CFctBase& block, const BlockInstance& record, const E_CNX* key, Visit visit)
{
    for (const int group : {kPinGroupOutput, kPinGroupPs}) {
        const int pins = group == kPinGroupOutput ? std::min<int>(record.Nb_s, kInstanceMaxOutputs)
                                                  : std::min<int>(record.Nb_ps, kInstanceMaxPs);
        for (int i = 0; i < pins; ++i) {
            // The count starts at zero, so a pin without a record is passed over and its null list
            // is not read.
            std::uint8_t count = 0;
            E_CNX* const* destinations = nullptr;
            if (group == kPinGroupOutput) {
                if (S_CNX* output = block.GetOutputRecord(i)) {
                    count = output->Nb_e;
                    destinations = output->Dest;
                }
            } else if (PS_CNX* output = block.GetPsRecord(i)) {
                count = output->Nb_e;
                destinations = output->Dest;
            }
            // The list and its length are taken before the visits start, so a visit must not add
            // or remove destinations of the pin being walked.
            const int used = std::min<int>(count, kInstanceMaxDestinations);
            for (int d = 0; d < used; ++d) {
                E_CNX* cell = destinations[d];
                if (key && cell != key)
                    continue;
                visit(static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(group), cell);
                // True means that the key's cell was reached, whatever the visit did with it.
                // Without a key the walk runs to its end and returns false.
                if (key)
                    return true;
            }
        }
    }
    return false;
}

}  // namespace

void CFctBase::VisitOutputLinks(IFctBlockList* blocks, const OutputLinkVisit& visit)
{
    if (!m_instance || !blocks)
        return;
    WalkOutputCells(*this, *m_instance, nullptr, [&](std::uint8_t pin, std::uint8_t group, E_CNX* cell) {
        int input = 0;
        // A cell that no block in the list owns is left out without stopping the walk.
        if (CFctBase* owner = blocks->FindByInputCell(cell, &input))
            visit(pin, group, *owner, static_cast<std::uint8_t>(input));
    });
}

// Returns 1 only if the key's cell was found among the destinations. A full walk returns 0 however
// many links it added, so the result is not a count. The links are allocated here and handed to
// the list, and no pointer to them is kept.
int CFctBase::BuildLinks(CBaseGestObjet& links, IFctBlockList* blocks, const E_CNX* key, bool withInputs)
{
    if (!m_instance || !blocks)
        return 0;
    const std::uint16_t number = GetNumber();

    const bool found =
        WalkOutputCells(*this, *m_instance, key, [&](std::uint8_t pin, std::uint8_t group, E_CNX* cell) {
            // Links from a reset output are not listed. With a key the search still counts as
            // successful, so the result can be 1 with no link added.
            if (group == kPinGroupOutput && IsResetOutput(*this, pin))
                return;
            int input = 0;
            if (CFctBase* owner = blocks->FindByInputCell(cell, &input))
                links.Add(new CFctLien(number, pin, group, owner->GetNumber(), static_cast<std::uint8_t>(input)));
        });
    if (found)
        return 1;

    if (!withInputs)
        return 0;
    const int inputs = std::min<int>(m_instance->Nb_e, kInstanceMaxInputs);
    for (int i = 0; i < inputs; ++i) {
        const E_CNX* cell = GetInputCell(i);
        if (!cell)
            continue;
        int pin = 0;
        CFctBase* owner = nullptr;
        std::uint8_t group = kPinGroupOutput;
        if (cell->SourceS) {
            owner = blocks->FindByOutputRecord(cell->SourceS, &pin);
            // The same exclusion as in the walk over the outputs, applied from the input's end, so
            // a reset link does not appear from either side.
            if (owner && IsResetOutput(*owner, pin))
                continue;
        } else if (cell->SourcePs) {
            owner = blocks->FindByPsRecord(cell->SourcePs, &pin);
            group = kPinGroupPs;
        }
        // A link from this block to itself was already added by the walk over its outputs; without
        // this test it would be listed twice.
        if (owner && owner != this) {
            links.Add(new CFctLien(owner->GetNumber(), static_cast<std::uint8_t>(pin), group, number,
                                   static_cast<std::uint8_t>(i)));
        }
    }
    return 0;
}
