// Loads the real K7dc41_ModLog.so from the program folder for each test and
// binds its four entries by name, as the main program, the compiler and the
// loader do.
#pragma once

#include <cstdlib>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "K52Entries.h"
#include "platform/Module.h"

namespace modlog_test {

inline std::string ProgramFolder()
{
    const char* folder = std::getenv("K52_PROGRAM_DIR");
    return folder ? folder : ".";
}

inline std::string ModLogPath()
{
    return ProgramFolder() + "/" + kDc41ModuleFile;
}

// Whole records live on the heap: a model record is 124 KiB.
template <typename Record>
std::unique_ptr<Record> ZeroRecord()
{
    return std::make_unique<Record>();
}

class ModLogTest : public ::testing::Test {
protected:
    void SetUp() override { Load(); }

    void Load()
    {
        ASSERT_TRUE(module_.Load(ModLogPath())) << module_.error();
        logique = module_.EntryAs<decltype(K5DC41_MODELE_LOGIQUE)>("K5DC41_MODELE_LOGIQUE");
        k5 = module_.EntryAs<decltype(K5DC41_MODELE_K5)>("K5DC41_MODELE_K5");
        x = module_.EntryAs<decltype(K5DC41_MODELE_X)>("K5DC41_MODELE_X");
        perf = module_.EntryAs<decltype(K5DC41_MODELE_PERF)>("K5DC41_MODELE_PERF");
        ASSERT_TRUE(logique && k5 && x && perf);
    }

    void Unload() { module_.Unload(); }

    // Block models.
    int GetModel(std::uint16_t type, BlockModelRecord& out) { return logique(kDc41GetModel, nullptr, &type, &out); }
    int AddModel(std::uint16_t type, BlockModelRecord& record) { return logique(kDc41AddModel, nullptr, &type, &record); }
    int RemoveModel(std::uint16_t type) { return logique(kDc41RemoveModel, nullptr, &type, nullptr); }
    std::unique_ptr<BlockModelRecord> Model(std::uint16_t type)
    {
        auto record = ZeroRecord<BlockModelRecord>();
        return GetModel(type, *record) == kDc41Ok ? std::move(record) : nullptr;
    }

    // Controllers, extensions, execution-time tables.
    int AddController(DES_K7& record) { return k5(kDc41AddK5, nullptr, nullptr, &record); }
    int RemoveController(std::int32_t key) { return k5(kDc41RemoveK5, nullptr, &key, nullptr); }
    int GetController(std::int32_t key, DES_K7& out) { return k5(kDc41GetK5, nullptr, &key, &out); }
    int AddExtension(DES_X_K5& record) { return x(kDc41AddX, nullptr, nullptr, nullptr, &record); }
    int RemoveExtension(std::uint8_t key, const char* code) { return x(kDc41RemoveX, nullptr, &key, code, nullptr); }
    int GetExtension(std::uint8_t key, const char* code, DES_X_K5& out) { return x(kDc41GetX, nullptr, &key, code, &out); }
    int AddTable(std::uint8_t key, const ExecutionTimeTable& table, std::int32_t size = sizeof(ExecutionTimeTable))
    {
        return perf(kDc41AddPerf, nullptr, nullptr, &key, &size, &table, nullptr);
    }
    int RemoveTable(std::uint8_t key) { return perf(kDc41RemovePerf, nullptr, nullptr, &key, nullptr, nullptr, nullptr); }
    int GetEntry(std::uint8_t key, std::uint16_t type, ExecutionTimeEntry& out)
    {
        return perf(kDc41GetPerfEntry, nullptr, &type, &key, nullptr, nullptr, &out);
    }

    k52::platform::Module module_;
    K5DC41_MODELE_LOGIQUE_FN logique = nullptr;
    K5DC41_MODELE_K5_FN k5 = nullptr;
    K5DC41_MODELE_X_FN x = nullptr;
    K5DC41_MODELE_PERF_FN perf = nullptr;
};

} // namespace modlog_test
