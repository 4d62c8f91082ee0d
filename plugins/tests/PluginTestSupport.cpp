/*
 * Gives the tests both ways into a plug-in library: MetierModule finds its two entries, and
 * SimulatedInstance puts functions into the shared operation table that work on an Operands
 * object. Those functions take plain numbers and no context, so Run hands them the object through
 * a global pointer for the length of one call. A SimulatedInstance has to be alive during Run, or
 * the routine meets whatever the table held before. Table, pointer and clock are global to the
 * process, so routines are run one at a time.
 */
#include "PluginTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <memory>

#include "platform/Module.h"

#include <QApplication>

namespace plugintest {
namespace {

// Set only while Run is executing; the operations below dereference it without a check.
Operands* g_operands = nullptr;

// An operand that was never written reads as 0. Bits, bytes and words share one map keyed by
// offset, so a value written in one width can be read in another.
std::uint32_t ReadWord(std::uint32_t k, std::uint32_t, std::uint32_t) { return g_operands->Word(k); }
std::uint32_t ReadBitOp(std::uint32_t k, std::uint32_t, std::uint32_t) { return g_operands->Word(k) != 0; }
std::uint32_t WriteBitOp(std::uint32_t k, std::uint32_t v, std::uint32_t)
{
    // The value is kept as written beside its normalised form: writing 2 leaves 2 in rawBits and 1
    // in words.
    g_operands->rawBits[k] = v;
    // The stand-in takes any non-zero bit value as 1.
    g_operands->words[k] = v != 0;
    return 0;
}
std::uint32_t WriteWord(std::uint32_t k, std::uint32_t v, std::uint32_t)
{
    g_operands->words[k] = static_cast<std::uint16_t>(v);
    return 0;
}
std::uint32_t WriteByte(std::uint32_t k, std::uint32_t v, std::uint32_t)
{
    // Replaces the whole word and not just its low half: writing 0x1FF leaves 0x00FF.
    g_operands->words[k] = static_cast<std::uint8_t>(v);
    return 0;
}
std::uint32_t ReadByte(std::uint32_t k, std::uint32_t, std::uint32_t) { return g_operands->Word(k) & 0xFF; }
// The index counts bytes, for the word operations too, which take the low byte first: 0x34 then
// 0x12 reads as 0x1234.
std::uint32_t ReadParamByte(std::uint32_t, std::uint32_t i, std::uint32_t) { return g_operands->params.at(i); }
std::uint32_t ReadParamWord(std::uint32_t, std::uint32_t i, std::uint32_t) { return g_operands->ParamWord(i); }
std::uint32_t WriteParamWord(std::uint32_t, std::uint32_t i, std::uint32_t v)
{
    g_operands->SetParamWord(i, static_cast<std::uint16_t>(v));
    return 0;
}
std::uint32_t Skip(std::uint32_t n, std::uint32_t, std::uint32_t)
{
    g_operands->skipped += n;
    return 0;
}

}  // namespace

std::string ProgramFolder()
{
    const char* folder = std::getenv("K52_PROGRAM_DIR");
    return folder ? folder : ".";
}

void EnsureApplication()
{
    // QApplication keeps references to argc and argv, so they must live as long as it does; hence
    // the statics. The application itself is never deleted.
    static int argc = 1;
    static char name[] = "plugin_tests";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance())
        new QApplication(argc, argv);
}

MetierModule& MetierModule::Get(const std::string& name)
{
    static std::map<std::string, std::unique_ptr<MetierModule>> modules;
    // Holds the loaded modules until the process ends, because the entry pointers stored in
    // MetierModule point into them.
    static std::map<std::string, std::unique_ptr<k52::platform::Module>> handles;
    auto& module = modules[name];
    if (!module) {
        module = std::make_unique<MetierModule>();
        auto handle = std::make_unique<k52::platform::Module>();
        module->m_path = ProgramFolder() + "/K7DC1A/" + name + "/" + name + ".so";
        EXPECT_TRUE(handle->Load(module->m_path)) << handle->error();
        module->m_entry = reinterpret_cast<MetierEntry>(handle->Entry(K52DC1A_METIER_NAME));
        module->m_simu = reinterpret_cast<MetierSimuEntry>(handle->Entry(K5DC1A_SIMU_NAME));
        handles[name] = std::move(handle);
    }
    return *module;
}

int InitialiseEntry(MetierEntry entry, std::uint32_t language)
{
    MetierInfoWords words{};
    words.language = language;
    MetierArgs args{};
    args.command = kMetierInitialise;
    args.infoWords = &words;
    return entry(args);
}

int MetierModule::Initialise(std::uint32_t language) const
{
    return InitialiseEntry(m_entry, language);
}

SimulatedInstance::SimulatedInstance()
{
    // The whole table is saved, though only some slots are replaced; the others go on working as
    // before. Nested instances must end in reverse order, since each one puts back what it found.
    std::copy(std::begin(K52dc37_Table_Operations), std::end(K52dc37_Table_Operations), m_previous);
    SimuOperation* table = K52dc37_Table_Operations;
    table[kSlotReadBit] = ReadBitOp;
    table[kSlotWriteBit] = WriteBitOp;
    table[kSlotReadBitVar] = ReadBitOp;
    table[kSlotWriteBitVar] = WriteBitOp;
    table[kSlotReadByteVar] = ReadByte;
    table[kSlotReadWordVar] = ReadWord;
    table[kSlotReadNumber] = ReadWord;
    table[kSlotWriteByteVar] = WriteByte;
    table[kSlotWriteWordVar] = WriteWord;
    table[kSlotWriteNumber] = WriteWord;
    table[kSlotReadParamByte] = ReadParamByte;
    table[kSlotReadParamWord] = ReadParamWord;
    table[kSlotWriteParamWord] = WriteParamWord;
    table[kSlotSkipOperands] = Skip;
}

SimulatedInstance::~SimulatedInstance()
{
    std::copy(std::begin(m_previous), std::end(m_previous), K52dc37_Table_Operations);
}

void SimulatedInstance::Run(SimuRoutine routine, Operands& operands)
{
    g_operands = &operands;
    routine();
    g_operands = nullptr;
}

void SimulatedInstance::SetClock(int hour, int minute, int weekday, int day, int month, int year)
{
    std::uint8_t* clock = K52dc37_Interface + simu::kClock;
    // Order of the clock bytes; the first is always 0. SetClock(8, 30, 1) writes 0, 30, 8, 1, 12,
    // 12, 26.
    const int values[7] = {0, minute, hour, weekday, day, month, year};
    for (int i = 0; i < 7; ++i)
        clock[i] = static_cast<std::uint8_t>(values[i]);
}

}  // namespace plugintest
