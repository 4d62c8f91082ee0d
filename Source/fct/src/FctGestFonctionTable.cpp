// CFctGestFonction: the program table, its instance table and its I/O fields.
#include "fct/FctGestFonction.h"

#include "base/BaseUserInteraction.h"
#include "fct/FctBase.h"
#include "platform/CodePage1252.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace {

constexpr std::uint32_t kTextTitle = 38091;   // "Titre"
constexpr std::uint32_t kTextAuthor = 38092;  // "Auteur"
constexpr std::uint8_t kFreshFilter = 2;
// Fields are 2 or 4 bits of 32-bit words: an index counts modulo 16.
constexpr int kFieldsPerBank = 16;

// Wraps an index into 0 to 15. The second modulo is needed because % keeps the sign of a negative
// operand: -1 gives -1, then 15, while 17 gives 1.
int FieldIndex(int index)
{
    return ((index % kFieldsPerBank) + kFieldsPerBank) % kFieldsPerBank;
}

// Writes an 8-bit copy of a text, NUL-padded, within its field.
void WriteAnsiField(char* field, std::size_t size, const QString& text)
{
    const std::string bytes = k52::platform::EncodeCp1252(text.toStdU16String());
    std::memset(field, 0, size);
    // At most size - 1 bytes are copied, so a longer text is cut and the last byte stays NUL from
    // the memset. The size must not be 0, or size - 1 would wrap.
    std::memcpy(field, bytes.data(), std::min(bytes.size(), size - 1));
}

// The header's words are unaligned: they are reached by byte offset.
void SetField(std::uint8_t* word, int shift, std::uint32_t mask, int value)
{
    std::uint32_t bits = 0;
    std::memcpy(&bits, word, sizeof bits);
    // The old field is cleared first, then the value is cut to the mask, so neighbouring fields
    // keep their bits. With shift 4, mask 0x3 and value 2, bits 4 and 5 are cleared and bit 5 is
    // set.
    bits &= ~(mask << shift);
    bits |= (static_cast<std::uint32_t>(value) & mask) << shift;
    std::memcpy(word, &bits, sizeof bits);
}

std::uint8_t* HeaderByte(ProgramTable* table, std::size_t offset)
{
    return reinterpret_cast<std::uint8_t*>(&table->Header) + offset;
}

// The pair of I/O-kind words of a bank: the first holds indexes 0 to 7, the
// second 8 to 15 (offsets 515/511, 523/519, 531/527 of the standard kinds).
void SetKindField(std::uint8_t* words, int bank, int index, int value)
{
    // Bank 0 uses words 0 and 1, bank 2 words 2 and 3, any other bank words 4 and 5. Within a
    // pair, indexes 0 to 7 go to the word at the higher address. Bank 2, index 10 gives word 2,
    // byte offset 8, shift 8.
    const int pair = bank == 0 ? 0 : bank == 2 ? 2 : 4;
    const int field = FieldIndex(index);
    std::uint8_t* word = words + 4 * (field < 8 ? pair + 1 : pair);
    SetField(word, 4 * (field % 8), 0xF, value);
}

}  // namespace

int CFctGestFonction::CreateProgramTable()
{
    // An existing table is kept with its contents, and a new one comes zeroed, so its instance
    // slots start out null. The result is 0 only when the allocation fails.
    if (!m_table)
        m_table = static_cast<ProgramTable*>(std::calloc(1, sizeof(ProgramTable)));
    return m_table ? 1 : 0;
}

void CFctGestFonction::FreeProgramTable()
{
    std::free(m_table);
    m_table = nullptr;
}

BlockInstance** CFctGestFonction::GetInstanceTable()
{
    return m_table ? m_table->Instances : nullptr;
}

int CFctGestFonction::AddInstance(BlockInstance* record)
{
    if (!m_table)
        return 0;
    // Takes the first null slot and stores the pointer itself, without looking for duplicates. A
    // full table gives 0.
    for (BlockInstance*& slot : m_table->Instances) {
        if (!slot) {
            slot = record;
            return 1;
        }
    }
    return 0;
}

void CFctGestFonction::RemoveInstance(const BlockInstance* record)
{
    if (!m_table || !record)
        return;
    BlockInstance** table = m_table->Instances;
    BlockInstance** end = table + kProgramTableSlots;
    BlockInstance** found = std::find(table, end, record);
    if (found == end)
        return;
    // Closes the gap by moving the later slots down one: A, B, C without A becomes B, C, null.
    // CountInstances stops at the first null, so a hole would hide the records behind it.
    std::copy(found + 1, end, found);
    *(end - 1) = nullptr;
}

void CFctGestFonction::RebuildInstanceTable()
{
    if (!m_table)
        return;
    // Clearing comes first because AddInstance only fills null slots. The new order follows the
    // element list, without the elements that are not blocks or have no instance.
    std::fill(std::begin(m_table->Instances), std::end(m_table->Instances), nullptr);
    for (CBaseObjet* element : Elements()) {
        if (auto* block = dynamic_cast<CFctBase*>(element); block && block->GetInstance())
            AddInstance(block->GetInstance());
    }
}

int CFctGestFonction::CountInstances(BlockInstance* const* table, int* count)
{
    int used = 0;
    // The bound is tested before the slot is read, so a full table ends the count at
    // kProgramTableSlots. A null table counts as 0.
    while (table && used < kProgramTableSlots && table[used])
        ++used;
    if (count)
        *count = used;
    return 1;
}

void CFctGestFonction::SortInstancesByNumber(BlockInstance** table)
{
    int used = 0;
    CountInstances(table, &used);
    // Each pass carries the largest remaining number to the end, so the next pass can stop one
    // slot earlier: 3, 1, 2 becomes 1, 2, 3 after the first. The strict comparison keeps records
    // with equal numbers in their order.
    for (int pass = 0; pass + 1 < used; ++pass) {
        for (int i = 0; i + 1 < used - pass; ++i) {
            if (table[i]->Id_IHM > table[i + 1]->Id_IHM)
                std::swap(table[i], table[i + 1]);
        }
    }
}

int CFctGestFonction::InitProgramTable(IFctDocument* document)
{
    SetDocument(document);
    if (!CreateProgramTable())
        return 0;
    auto* bytes = reinterpret_cast<std::uint8_t*>(&m_table->Header);
    std::memset(bytes, 0, offsetof(ProgramTableHeader, reserved847));
    std::memset(m_table->Header.Reserved, 0, sizeof(m_table->Header.Reserved));
    // Only the pointers are dropped here; the records they point to are not freed.
    std::fill(std::begin(m_table->Instances), std::end(m_table->Instances), nullptr);

    ProgramTableHeader& header = m_table->Header;
    WriteAnsiField(header.NomProj, sizeof(header.NomProj), LoadResString(kTextTitle));
    WriteAnsiField(header.NomProg, sizeof(header.NomProg), LoadResString(kTextAuthor));
    header.Cycle = 0;
    header.LockIHM = 0;
    header.PwmFreq = 0;
    header.FmtDate = 0;
    header.Chien_gde_on = 0;
    header.Compat = 0;
    header.Filter = kFreshFilter;
    header.PwdMacro = document ? document->ScrambleProgramPassword(0) : 0;
    std::memset(HeaderByte(m_table, offsetof(ProgramTableHeader, InputModes)), 0, sizeof(header.InputModes));
    // All bits set means that each four-bit kind field starts at 15, whereas the input modes start
    // at 0.
    std::memset(HeaderByte(m_table, offsetof(ProgramTableHeader, IoKinds)), 0xFF, sizeof(header.IoKinds));
    std::memset(HeaderByte(m_table, offsetof(ProgramTableHeader, IoKindsExt)), 0xFF, sizeof(header.IoKindsExt));
    header.LabelMode = 0;
    return 1;
}

void CFctGestFonction::SetInputMode(int bank, int index, int value)
{
    if (!m_table)
        return;
    // Each bank has one word of sixteen two-bit fields: word 0 for bank 0, word 1 for bank 2, word
    // 2 for any other. Bank 2, index 5 changes bits 10 and 11 of word 1.
    const std::size_t word = bank == 0 ? 0 : bank == 2 ? 1 : 2;
    SetField(HeaderByte(m_table, offsetof(ProgramTableHeader, InputModes) + 4 * word), 2 * FieldIndex(index), 0x3,
             value);
}

void CFctGestFonction::SetIoKind(int bank, int index, int value)
{
    if (m_table)
        SetKindField(HeaderByte(m_table, offsetof(ProgramTableHeader, IoKinds)), bank, index, value);
}

void CFctGestFonction::SetIoKindExt(int bank, int index, int value)
{
    if (m_table)
        SetKindField(HeaderByte(m_table, offsetof(ProgramTableHeader, IoKindsExt)), bank, index, value);
}
