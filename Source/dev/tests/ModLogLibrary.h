// The description services over the real block-model library K7dc41_ModLog,
// loaded from the program folder.
#pragma once

#include "K52Entries.h"
#include "dev/DevServices.h"
#include "platform/Module.h"

#include <QString>

#include <type_traits>

// Passes the model services on to the entries of a loaded library, turning each result code into
// true or false. The three entries are looked up once in the constructor, so the module must be
// loaded before and stay loaded as long as this object is used. Check IsBound before any other
// call, since the operations call the entries without testing them for null. Get, GetX and
// GetPerfEntry also hand the stored data back, for tests that inspect it.
class ModLogLibrary : public IDevModelLibrary {
public:
    explicit ModLogLibrary(k52::platform::Module& module)
        : m_k5(module.EntryAs<std::remove_pointer_t<K5DC41_MODELE_K5_FN>>("K5DC41_MODELE_K5")),
          m_x(module.EntryAs<std::remove_pointer_t<K5DC41_MODELE_X_FN>>("K5DC41_MODELE_X")),
          m_perf(module.EntryAs<std::remove_pointer_t<K5DC41_MODELE_PERF_FN>>("K5DC41_MODELE_PERF"))
    {
    }

    // The program folder of the tests.
    static QString ModulePath()
    {
        return qEnvironmentVariable("K52_PROGRAM_DIR", QStringLiteral(".")) + u'/' +
               QLatin1StringView(kDc41ModuleFile);
    }

    bool IsBound() const { return m_k5 && m_x && m_perf; }

    bool GetModeleK5(std::uint32_t number) override
    {
        // The record is only a receiver for the library; the caller learns whether the entry
        // exists.
        DES_K7 record;
        return Get(number, record);
    }
    bool Get(std::uint32_t number, DES_K7& record)
    {
        const auto key = static_cast<std::int32_t>(number);
        return m_k5(kDc41GetK5, nullptr, &key, &record) == kDc41Ok;
    }
    bool AddModeleK5(std::uint32_t, const DES_K7& record) override
    {
        // The entry takes a writable record, so it gets a copy and the caller's stays untouched.
        // The number is not passed: the key is the one inside the record.
        DES_K7 copy = record;
        return m_k5(kDc41AddK5, nullptr, nullptr, &copy) == kDc41Ok;
    }
    bool RemoveModeleK5(std::uint32_t number) override
    {
        const auto key = static_cast<std::int32_t>(number);
        return m_k5(kDc41RemoveK5, nullptr, &key, nullptr) == kDc41Ok;
    }
    bool GetModeleX(std::uint8_t family, const char reference[8]) override
    {
        DES_X_K5 record;
        return GetX(family, reference, record);
    }
    bool GetX(std::uint8_t family, const char reference[8], DES_X_K5& record)
    {
        return m_x(kDc41GetX, nullptr, &family, reference, &record) == kDc41Ok;
    }
    bool AddModeleX(std::uint8_t, const char*, const DES_X_K5& record) override
    {
        DES_X_K5 copy = record;
        return m_x(kDc41AddX, nullptr, nullptr, nullptr, &copy) == kDc41Ok;
    }
    bool AddModelePerf(std::uint8_t category, const ExecutionTimeTable& table) override
    {
        // The size goes along by address, so the table type must match the library's layout.
        const std::int32_t size = sizeof table;
        return m_perf(kDc41AddPerf, nullptr, nullptr, &category, &size, &table, nullptr) == kDc41Ok;
    }
    bool GetPerfEntry(std::uint8_t category, std::uint16_t blockType, ExecutionTimeEntry& entry)
    {
        return m_perf(kDc41GetPerfEntry, nullptr, &blockType, &category, nullptr, nullptr, &entry) == kDc41Ok;
    }
    // Only remembered here; the library is not told.
    bool GetErrorDisplay() const override { return m_display; }
    void SetErrorDisplay(bool on) override { m_display = on; }

private:
    K5DC41_MODELE_K5_FN m_k5;
    K5DC41_MODELE_X_FN m_x;
    K5DC41_MODELE_PERF_FN m_perf;
    bool m_display = true;
};
