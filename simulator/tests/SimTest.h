// Test support: a clean simulated controller, a small assembler for code
// segments, and typed access to bits and data items by their program
// addresses.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "Cycle.h"
#include "Interpreter.h"
#include "Memory.h"
#include "Operands.h"
#include "Panel.h"
#include "SimuEntries.h"

namespace simu::test {

// Opcodes several tests run.
inline constexpr std::uint16_t kNot = 23, kCopyBit = 65;

// Bytes of an instruction's operands; words little-endian.
class Operands {
public:
    Operands() = default;
    // Not explicit, so a call can pass a bare list of words: Add(kNot, {0, 1}) builds its operands
    // in place.
    Operands(std::initializer_list<std::uint16_t> words) { Words(words); }
    Operands& Words(std::initializer_list<std::uint16_t> words)
    {
        for (std::uint16_t w : words)
            Word(w);
        return *this;
    }
    // Low byte first: 0x6004 is stored as 04 60.
    Operands& Word(std::uint16_t w)
    {
        bytes_.push_back(std::uint8_t(w));
        bytes_.push_back(std::uint8_t(w >> 8));
        return *this;
    }
    // Adds no padding, so whatever follows a single byte starts at the very next one, even at an
    // odd position.
    Operands& Byte(std::uint8_t b)
    {
        bytes_.push_back(b);
        return *this;
    }
    // Low word first, and each word low byte first: 0x12345678 is stored as 78 56 34 12.
    Operands& Dword(std::uint32_t d)
    {
        Word(std::uint16_t(d));
        return Word(std::uint16_t(d >> 16));
    }
    const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
};

// A segment under construction; Write() stores it with its ending opcode 0.
class Segment {
public:
    // An instruction is the opcode word, the block number word, then the operands, so a NOT with
    // two operand words takes 4 + 4 = 8 bytes. The operand length isn't compared with what the
    // opcode expects; the caller must get it right. The returned reference allows chaining, but on
    // a temporary Segment it must be used or copied within the same statement.
    Segment& Add(std::uint16_t opcode, const Operands& operands = {}, std::uint16_t block = 1)
    {
        Put(opcode);
        Put(block);
        bytes_.insert(bytes_.end(), operands.Bytes().begin(), operands.Bytes().end());
        return *this;
    }
    // Appends bytes without the opcode and block header, for code that Add can't form.
    Segment& Raw(std::initializer_list<std::uint8_t> bytes)
    {
        bytes_.insert(bytes_.end(), bytes);
        return *this;
    }
    // Copies Size() bytes to the flash offset, plus two for the end mark, with no bounds check:
    // the caller keeps them inside the flash. Bytes beyond that stay as they were, so a shorter
    // program leaves the tail of a longer one behind its opcode 0; with withEnd false nothing
    // separates the two.
    void Write(std::uint32_t at, bool withEnd = true) const
    {
        std::uint8_t* flash = Flash() + at;
        std::copy(bytes_.begin(), bytes_.end(), flash);
        if (withEnd)
            flash[bytes_.size()] = flash[bytes_.size() + 1] = 0;
    }
    // Leaves out the two bytes of the end mark.
    std::size_t Size() const { return bytes_.size(); }

private:
    void Put(std::uint16_t w)
    {
        bytes_.push_back(std::uint8_t(w));
        bytes_.push_back(std::uint8_t(w >> 8));
    }
    std::vector<std::uint8_t> bytes_;
};

// Items of the memory image, named as a program names them.
enum class Kind { Bit, Edge, Byte, Word, Dword, Record8, Record16, Record32 };
// The value has 64 bits so that it can hold a negative Dword as well as an unsigned Record32 above
// 0x7FFFFFFF.
struct Item {
    Kind kind;
    std::uint32_t at;  // bit number, data address or record offset
    std::int64_t value;
};
inline Item Bit(std::uint32_t n, std::int64_t v) { return {Kind::Bit, n, v}; }
inline Item Edge(std::uint32_t n, std::int64_t v) { return {Kind::Edge, n, v}; }
inline Item Byte(std::uint32_t a, std::int64_t v) { return {Kind::Byte, a, v}; }
inline Item Word(std::uint32_t a, std::int64_t v) { return {Kind::Word, a, v}; }
inline Item Dword(std::uint32_t a, std::int64_t v) { return {Kind::Dword, a, v}; }
// These three take an offset from Rec() as it is; Byte, Word and Dword go through Place first.
inline Item Rec8(std::uint32_t off, std::int64_t v) { return {Kind::Record8, off, v}; }
inline Item Rec16(std::uint32_t off, std::int64_t v) { return {Kind::Record16, off, v}; }
inline Item Rec32(std::uint32_t off, std::int64_t v) { return {Kind::Record32, off, v}; }

// Turns a program address, cut to 16 bits, into the record offset that R8, W16 and the like
// expect.
inline std::uint32_t Place(std::uint32_t address)
{
    return std::uint32_t(Operand_Pointer(std::uint16_t(address)) - Rec());
}

inline void Set(const Item& item)
{
    // A negative value keeps its two's complement bits: -5 becomes 0xFFFFFFFB.
    const std::uint32_t v = std::uint32_t(item.value);
    switch (item.kind) {
    case Kind::Bit: WriteBitAt(kBitArea, std::uint16_t(item.at), v != 0); break;
    case Kind::Edge: WriteBitAt(kEdgeArea, std::uint16_t(item.at), v != 0); break;
    case Kind::Byte: W8(Place(item.at), v); break;
    case Kind::Word: W16(Place(item.at), v); break;
    case Kind::Dword: W32(Place(item.at), v); break;
    case Kind::Record8: W8(item.at, v); break;
    case Kind::Record16: W16(item.at, v); break;
    case Kind::Record32: W32(item.at, v); break;
    }
}

// Ignores item.value. Word and Dword come back signed, the other kinds unsigned: the bytes FF FF
// read as -1 for a Word but 65535 for a Record16.
inline std::int64_t Get(const Item& item)
{
    switch (item.kind) {
    // Bit 10, for instance, is bit 2 of the area's byte 1.
    case Kind::Bit: return (R8(kBitArea + item.at / 8) >> (item.at % 8)) & 1;
    case Kind::Edge: return (R8(kEdgeArea + item.at / 8) >> (item.at % 8)) & 1;
    case Kind::Byte: return R8(Place(item.at));
    case Kind::Word: return std::int16_t(R16(Place(item.at)));
    case Kind::Dword: return std::int32_t(R32(Place(item.at)));
    case Kind::Record8: return R8(item.at);
    case Kind::Record16: return R16(item.at);
    case Kind::Record32: return R32(item.at);
    }
    return 0;
}

// Written in list order, so where items overlap the later one wins.
inline void SetAll(const std::vector<Item>& items)
{
    for (const Item& item : items)
        Set(item);
}

inline void ExpectAll(const std::vector<Item>& items, const std::string& context)
{
    for (const Item& item : items) {
        // Narrowed the way Get reads, so a Word may be given as 0xFFFF or -1. Other kinds are
        // compared as written: a Record16 of -1 can't match, nor can a Bit of 2, though Set
        // accepts it as 1.
        const std::int64_t expected = item.kind == Kind::Word    ? std::int16_t(item.value)
                                      : item.kind == Kind::Dword ? std::int32_t(item.value)
                                                                 : item.value;
        // EXPECT rather than ASSERT, so one run reports every item that differs.
        EXPECT_EQ(Get(item), expected) << context << ": item at " << item.at << " (kind "
                                       << int(item.kind) << ")";
    }
}

// A clean simulated controller for every test.
class SimTest : public ::testing::Test {
protected:
    // Leaves no panel set, so a derived fixture that needs one calls this first and sets its own
    // afterwards.
    void SetUp() override
    {
        K52dc37_Initialisation_Interface();
        K52dc37_Profil_Materiel(nullptr);
        Set_Panel(nullptr);
        Library_State() = LibraryState{};
        Decode_Forcing_List();
    }
    // A panel may be an object local to a test, so its pointer must not stay set once the test
    // ends. Overrides have to call this too.
    void TearDown() override { Set_Panel(nullptr); }

    // Runs the cyclic segment once with the given status word.
    static void RunCyclic(std::uint32_t status = kRun)
    {
        SetStatus(status);
        // Called directly rather than through DC44_SIMUFBD, so a segment written just before is
        // the one that runs.
        Execute_Segment(kCyclicSegment);
    }
};

}  // namespace simu::test
