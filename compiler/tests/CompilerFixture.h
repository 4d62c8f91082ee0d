// Loads the real K7dc41_ModLog.so and K7dc42_Compilateur.so and runs the
// compiler entry on a program made with ProgramBuilder.
#pragma once

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "CodeImage.h"
#include "ModelBuilder.h"
#include "ProgramBuilder.h"
#include "platform/Module.h"

namespace compiler_test {

// A module of the program folder, by file name.
inline std::string ProgramFile(const char* name)
{
    // Without K52_PROGRAM_DIR the modules are looked up in the current directory, as "./" plus the
    // file name.
    const char* folder = std::getenv("K52_PROGRAM_DIR");
    return std::string(folder ? folder : ".") + "/" + name;
}

// A controller with room for everything: every address 2 bytes, capacities
// of 10000, a base cycle of 10 ms of which 100 us are the controller's own,
// execution times under key 5.
inline std::unique_ptr<DES_K7> RoomyController()
{
    auto controller = std::make_unique<DES_K7>();
    // A controller whose Compat is 0 is not measured and its result record stays as it was, so
    // tests of the figures need this set.
    controller->Compat = 1;
    DES_MEM_K7& memory = controller->Memoire;
    memory.TailleZoneParam = memory.TailleZoneVarIntBit = memory.TailleZoneVarIntMot = 10000;
    memory.TailleZoneVarProgBit = memory.TailleZoneVarProgMot = memory.TailleZoneProg = memory.TailleZoneInit = 10000;
    memory.VolAdrZoneParam = memory.VolAdrZoneVarIntBit = memory.VolAdrZoneVarIntMot = 2;
    memory.VolAdrZoneVarProgBit = memory.VolAdrZoneVarProgMot = 2;
    // With a header Cycle of 1 the cycle lasts 10 ms, so 10000 - 100 - 1860 (the overhead at 10
    // ms) = 8040 us are left for the program.
    controller->Temps.IncrementCycleBaseK7 = 10;
    controller->Temps.TpsNonDispoApp = 100;
    // Must equal the key given to RegisterTimes, or the compiler finds no execution times for this
    // controller.
    controller->Temps.CategPerfK7 = 5;
    return controller;
}

struct TimeSpec {
    std::uint16_t type;
    std::uint32_t time;
    std::uint8_t pluginSlots = 0;
};

// Block types of the model library that the tests compile.
inline constexpr std::uint16_t kAlt = 1;
inline constexpr std::uint16_t kAnd4 = 2;
inline constexpr std::uint16_t kDisplay = 7;
inline constexpr std::uint16_t kGain = 9;
inline constexpr std::uint16_t kTimeSwitch = 29;
inline constexpr std::uint16_t kResettableInitialStep = 42;
inline constexpr std::uint16_t kInitialStep = 43;
inline constexpr std::uint16_t kStep = 44;
inline constexpr std::uint16_t kConvOr2 = 46;
inline constexpr std::uint16_t kInConst = 49;
inline constexpr std::uint16_t kMulDiv = 81;
inline constexpr std::uint16_t kCamBlock = 82;
inline constexpr std::uint16_t kTimerAc2 = 91;
inline constexpr std::uint16_t kTimeSwitchUser = 350;

// Each test gets freshly loaded modules, an empty program and zeroed buffers. Within a test the
// buffers and registered models stay from one Run to the next, so a test that must tell new output
// from old refills the buffers first.
class CompilerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(models_.Load(ProgramFile(kDc41ModuleFile))) << models_.error();
        ASSERT_TRUE(compiler_.Load(ProgramFile(kDc42ModuleFile))) << compiler_.error();
        compile_ = compiler_.EntryAs<decltype(K5DC42_COMPILATEUR)>("K5DC42_COMPILATEUR");
        ASSERT_NE(compile_, nullptr) << compiler_.error();
        program_ = std::make_unique<ProgramBuilder>(ModelEntry());
        workArea_.assign(kDc42WorkAreaSize, 0);
        result_.assign(kDc42ResultSize, 0);
        // The plain blocks of the order tests: four bit inputs, one bit output.
        Register({kPlainType, {{kKindBit}, {kKindBit}, {kKindBit}, {kKindBit}}, {{kKindBit}}});
    }

    // A failed assertion here returns from this helper only; the calling test carries on.
    void Register(const ModelSpec& spec)
    {
        auto model = MakeModel(spec);
        ASSERT_NE(model, nullptr) << "too many descriptors for type " << spec.type;
        std::uint16_t type = spec.type;
        ASSERT_EQ(ModelEntry()(kDc41AddModel, nullptr, &type, model.get()), kDc41Ok) << spec.type;
    }

    // An execution-time table under `key` (replacing one there before).
    void RegisterTimes(std::uint8_t key, const std::vector<TimeSpec>& times)
    {
        auto perf = models_.EntryAs<decltype(K5DC41_MODELE_PERF)>("K5DC41_MODELE_PERF");
        // The new table starts with an entryCount of 0, so the loop fills it from the first entry
        // on. The list must not be longer than the table's entry array.
        auto table = std::make_unique<ExecutionTimeTable>();
        table->category = key;
        for (const TimeSpec& time : times) {
            ExecutionTimeEntry& entry = table->entries[table->entryCount++];
            entry.blockType = time.type;
            entry.executionTime = time.time;
            entry.pluginSlots = time.pluginSlots;
        }
        const std::int32_t size = sizeof(ExecutionTimeTable);
        // The result is ignored on purpose: the first time a key is used there is nothing to
        // remove. Only the addition has to succeed.
        perf(kDc41RemovePerf, nullptr, nullptr, &key, nullptr, nullptr, nullptr);
        ASSERT_EQ(perf(kDc41AddPerf, nullptr, nullptr, &key, &size, table.get(), nullptr), kDc41Ok);
    }

    // This and result() are views into the buffers, not copies, so they show what the latest run
    // left there.
    const CodeImage& image() const { return *reinterpret_cast<const CodeImage*>(workArea_.data()); }
    const CompileResultRecord& result() const { return *reinterpret_cast<const CompileResultRecord*>(result_.data()); }

    // The words of a segment of the image.
    static constexpr std::size_t kInitialisation = offsetof(CodeImage, initialisation);
    static constexpr std::size_t kCyclic = offsetof(CodeImage, cyclic);
    // Takes a byte offset into the image, not a word index, and returns a copy that a later run
    // does not change.
    std::vector<std::uint32_t> Segment(std::size_t offset) const
    {
        std::vector<std::uint32_t> words(kCodeSegmentWords);
        std::memcpy(words.data(), workArea_.data() + offset, words.size() * sizeof(std::uint32_t));
        return words;
    }

    // The first words of a segment are `expected` and all after them zero.
    void ExpectSegment(std::size_t offset, const std::vector<std::uint32_t>& expected) const
    {
        // `expected` must not exceed kCodeSegmentWords, since the head is cut by its length. For
        // {2, 0x8001, 1, 1, 1, 1, 0} words 0 to 6 are compared and words from 7 on must be zero;
        // an empty list demands a segment of zeros throughout.
        const std::vector<std::uint32_t> words = Segment(offset);
        std::vector<std::uint32_t> head(words.begin(), words.begin() + static_cast<std::ptrdiff_t>(expected.size()));
        EXPECT_EQ(head, expected);
        // The head check above lets the test go on, so the tail is examined too; here the first
        // non-zero word ends the check instead of reporting thousands.
        for (std::size_t i = expected.size(); i < words.size(); ++i)
            ASSERT_EQ(words[i], 0u) << "word " << i;
    }

    ProgramBuilder& program() { return *program_; }

    // Models are registered through the same library whose handle Run passes by default, which is
    // how the compiler gets to see them.
    K5DC41_MODELE_LOGIQUE_FN ModelEntry() { return models_.EntryAs<decltype(K5DC41_MODELE_LOGIQUE)>("K5DC41_MODELE_LOGIQUE"); }

    // Runs without extensions or an identity record. A null modelLibrary is replaced by the loaded
    // one, so a test of a missing library, or of extensions, has to call compile_ directly.
    int Run(std::uint32_t command, std::int32_t walkLimit = 25000, void (*callback)(void) = nullptr,
            int* stopFlag = nullptr, void* modelLibrary = nullptr)
    {
        return compile_(command, nullptr, &program_->table(), controller_.get(), nullptr, nullptr, nullptr,
                        workArea_.data(), result_.data(), walkLimit, callback, stopFlag,
                        modelLibrary ? modelLibrary : models_.handle());
    }

    // The modules are declared before what uses them: members are destroyed in reverse order, so
    // program_, which was given an entry point of models_, goes first.
    k52::platform::Module models_;
    k52::platform::Module compiler_;
    K5DC42_COMPILATEUR_FN compile_ = nullptr;
    std::unique_ptr<ProgramBuilder> program_;
    // Enough for tests that look only at code and order; those that check capacities replace it
    // with RoomyController().
    std::unique_ptr<DES_K7> controller_ = std::make_unique<DES_K7>();
    std::vector<unsigned char> workArea_;
    std::vector<unsigned char> result_;
};

} // namespace compiler_test
