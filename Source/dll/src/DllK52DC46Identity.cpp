// The identity record of a controller, read without exchange.
#include <cstring>

#include "dll/DllK52DC46.h"


// The returned pointer lies inside the caller's record, so it is valid only as long as that record
// is. Parts are numbered 0, 2 and 3; part 1, like any other number, gives null. The offsets are
// fixed and no length is passed, so the caller must supply a complete record.
const std::uint8_t* CDllK52DC46::GetIdentityCode(const std::uint8_t* record, int part)
{
    if (!record)
        return nullptr;
    switch (part) {
    case 0: return record + 18;
    case 2: return record + 116;
    case 3: return record + 217;
    default: return nullptr;
    }
}

std::uint8_t* CDllK52DC46::BuildVersionBytes(std::uint8_t* out, const std::uint8_t* record, int part)
{
    // Part 0 fills all 24 bytes (3 + 9 + 3 + 9); parts 2 and 3 write 12 and rely on this clearing
    // for the rest.
    std::memset(out, 0, 24);
    auto take = [&](std::size_t& at, int first, int last) {
        for (int i = first; i <= last; ++i)
            out[at++] = record[i];
    };
    std::size_t at = 0;
    // Each three-byte group goes ahead of its nine-byte group, although in parts 2 and 3 it lies
    // behind it in the record. Part 0 reads up to offset 310.
    switch (part) {
    case 0: take(at, 27, 29); take(at, 80, 88); take(at, 308, 310); take(at, 299, 307); break;
    case 2: take(at, 133, 135); take(at, 124, 132); break;
    case 3: take(at, 234, 236); take(at, 225, 233); break;
    default: break;
    }
    return out;
}

void CDllK52DC46::GetIdentityText19(const std::uint8_t* record, std::uint8_t* out, std::uint32_t copyFlag)
{
    // Only the low byte of the flag counts, so 0x101 selects offset 145 just as 1 does. No
    // terminator is added after the 19 bytes.
    std::memcpy(out, record + ((copyFlag & 0xFF) == 1 ? 145 : 169), 19);
}

std::uint32_t CDllK52DC46::GetIdentityNumber(const std::uint8_t* record, int part)
{
    switch (part) {
    // High byte first: 0, 0, 1, 2 at offsets 38 to 41 give 258.
    case 0: return std::uint32_t(record[38]) << 24 | std::uint32_t(record[39]) << 16 | record[40] << 8 | record[41];
    case 2: return record[97];
    case 3: return record[198];
    default: return 0;
    }
}

int CDllK52DC46::CheckIdentityCode(const char* text, const std::uint8_t* record, int part)
{
    // A null record or an unknown part yields no code to compare with, and the check then answers
    // 1, the same as for a match.
    const std::uint8_t* code = GetIdentityCode(record, part);
    if (!code)
        return 1;
    const std::size_t length = part == 0 ? 7 : 8;
    return std::strncmp(text, reinterpret_cast<const char*>(code), length) == 0 ? 1 : 0;
}
