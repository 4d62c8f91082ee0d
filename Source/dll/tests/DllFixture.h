// Fakes of what the loader bridge binds to, and a bridge on the scripted
// test loader.
#pragma once

#include <gtest/gtest.h>

#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <string>
#include <vector>

#include "TestChargeur.h"
#include "base/BaseUserInteraction.h"
#include "dll/DllDC46.h"
#include "instru/InstruSession.h"

// Texts by number: "T<number>", but the formats the bridge fills.
class RecordingUser : public IBaseUserInteraction {
public:
    QString LoadResString(uint32_t number) override;
    int MessageBoxText(const QString& text, uint32_t boxType) override;
    void ShowDeletedFunctions(const QStringList&, bool) override {}
    QStringList shown;
    int answer = 1;
};

class FakeSession : public ILoaderSession {
public:
    FakeSession();
    int GetState() const override { return state; }
    void SetState(int s) override { state = s; }
    CommLinkContext* GetParamComm() override { return &link; }
    int Open(bool refresh) override;
    int Close() override;

    int state = kOpen;
    int openResult = 1;
    std::vector<bool> opens;  // the refresh flag of each Open
    int closes = 0;
    CommLinkContext link{};
};

class FakeModules : public ILoaderModules {
public:
    void* GetModelLibrary() override { return &model; }
    void* GetSimulatorLibrary() override { return &simulator; }
    void* GetCommLibrary(std::uint32_t kind) override { return kind ? &ethernet : &serial; }
    int model = 0, simulator = 0, ethernet = 0, serial = 0;
};

class DllTest : public ::testing::Test {
protected:
    DllTest();
    ~DllTest() override;

    // Loads the scripted loader into the bridge.
    void LoadTestLoader();
    void Script(std::int32_t result, const std::string& answer = {}, TestChargeurScript script = {});
    const TestChargeurLog& Log() const { return *logFn_(); }
    std::int32_t Call(std::uint32_t order, std::uint32_t destination, int progress = 0,
                      std::uint32_t capacity = 40000);

    // Records the trace into a temporary file with these options.
    void StartTrace(std::uint16_t options);
    std::string StopTrace();

    RecordingUser user;
    FakeSession session;
    FakeModules modules;
    std::unique_ptr<CDllDC46> bridge = std::make_unique<CDllDC46>();
    std::vector<std::uint8_t> response;
    std::uint32_t responseLength = 0;

private:
    TestChargeurScriptFn scriptFn_ = nullptr;
    TestChargeurLogFn logFn_ = nullptr;
    QTemporaryDir traceDir_;
    std::unique_ptr<CInstruSession> trace_;
    QString tracePath_;
};

std::string ModulePath(const char* file);
