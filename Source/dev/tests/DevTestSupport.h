// Shared fixture of the device tests: the French texts these classes show, a
// recording user interface and fakes of the services the descriptions use.
#pragma once

#include "base/BaseUserInteraction.h"
#include "dev/DevBinaire.h"
#include "dev/DevCatalogue.h"
#include "dev/DevServices.h"
#include "platform/ScriptedMessageHost.h"

#include <QRect>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class CDevExtension;
class CDevVexa;

// Readable texts in the failures.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

class DevRecordingUi : public IBaseUserInteraction {
public:
    DevRecordingUi();
    QString LoadResString(uint32_t number) override;
    int MessageBoxText(const QString& text, uint32_t boxType) override;
    void ShowDeletedFunctions(const QStringList&, bool) override {}

    struct Box {
        QString text;
        uint32_t type;
    };
    std::map<uint32_t, QString> texts;
    std::vector<Box> boxes;
};

// The block-model library's controller registry, with the bridge's
// error-display flag; records what it was asked.
class FakeModelLibrary : public IDevModelLibrary {
public:
    bool GetModeleK5(std::uint32_t number) override
    {
        displayDuringQuery.push_back(errorDisplay);
        return controllers.count(number) != 0;
    }
    bool AddModeleK5(std::uint32_t number, const DES_K7& record) override;
    bool RemoveModeleK5(std::uint32_t number) override;
    bool GetModeleX(std::uint8_t family, const char reference[8]) override;
    bool AddModeleX(std::uint8_t family, const char reference[8], const DES_X_K5& record) override;
    bool AddModelePerf(std::uint8_t category, const ExecutionTimeTable& table) override;
    bool GetErrorDisplay() const override { return errorDisplay; }
    void SetErrorDisplay(bool on) override { errorDisplay = on; }

    std::map<std::uint32_t, std::shared_ptr<DES_K7>> controllers;
    // Extensions by family and reference.
    std::map<std::pair<std::uint8_t, std::string>, std::shared_ptr<DES_X_K5>> extensions;
    std::map<std::uint8_t, std::shared_ptr<ExecutionTimeTable>> tables;
    // Refusals asked by a test: controller numbers, extension references, categories.
    std::set<std::uint32_t> refuseControllers;
    std::set<std::string> refuseExtensions;
    std::set<std::uint8_t> refuseTables;
    // The error display while the library was asked whether it held a record.
    std::vector<bool> displayDuringQuery;
    bool errorDisplay = true;
    std::vector<bool> displayDuringRemove;
    int adds = 0;
};

class FakeDocumentHost : public IDevDocumentHost {
public:
    CDevVexa* GetActiveController() override { return controller; }
    bool GetProgramSettings(DevProgramSettings& out) override
    {
        if (!hasProgram)
            return false;
        out = settings;
        return true;
    }

    CDevVexa* controller = nullptr;
    bool hasProgram = true;
    DevProgramSettings settings;
};

class FakeUserHost : public IDevUserHost {
public:
    CDevVexa* ChooseController(CDevCatalogue&) override
    {
        ++asked;
        return choice;
    }
    CDevVexa* choice = nullptr;
    int asked = 0;
};

// Fixed metrics: 10 pixels per line, 6 per character of the longest line; an
// icon line is 16 high and 20 + 6 per character of its text number wide.
class FakeDrawContext : public IDevDrawContext {
public:
    QRect MeasureText(const QString& text, const QRect& rect) override;
    void DrawText(const QString& text, const QRect& rect) override;
    QRect MeasureIconText(std::uint32_t number, const QRect& rect) override;
    void DrawIconText(std::uint32_t number, const QRect& rect, bool checked) override;

    struct Drawn {
        QString text;        // a text block
        std::uint32_t icon;  // or an icon line (0 for a text block)
        bool checked;
        int top;
    };
    std::vector<Drawn> drawn;
};

// A catalogue filled by the tests, not from a file.
class InMemoryCatalogue : public CDevCatalogue {
public:
    bool Load(const QString&, bool) override { return false; }
};

class DevTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    DevRecordingUi ui;
    k52::platform::ScriptedMessageHost messages;
    FakeModelLibrary library;
    FakeDocumentHost document;
    FakeUserHost user;
    InMemoryCatalogue catalogue;
};

// A controller as the catalogue builds it: reference, number, two inputs and
// outputs, capacities, and the record saved as pristine.
std::unique_ptr<CDevVexa> MakeController(const char* reference, std::uint32_t number);
std::unique_ptr<CDevExtension> MakeExtension(const char* reference, std::uint32_t family, std::uint8_t number);
// Bytes of the record, to compare records.
QByteArray RecordBytes(const DES_K7& record);
QByteArray RecordBytes(const DES_X_K5& record);

// Firmware binaries as the tests write them.
using Bytes = std::vector<std::uint8_t>;
void AppendLe32(Bytes& out, std::uint32_t value);
// One firmware section whose checksum, from `start` (written into the first
// word when not 0), is right unless `corrupt`.
Bytes Section(DevSectionHeader header, Bytes payload, std::uint16_t start = 0, bool corrupt = false);
DevSectionHeader Header(std::uint8_t code, std::uint8_t mode, std::uint8_t major, std::uint8_t minor,
                        std::uint8_t revision = 0, std::uint16_t kind = 0x0102);
