// The fixture of the loader and converter bridge tests: a loader bridge on
// the scripted test loader, a fake session and modules, and a trace session
// that records every element written.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "DllFixture.h"
#include "TestChargeur.h"
#include "TraceRecorder.h"
#include "dll/DllK52DC46.h"
#include "dll/DllTrace.h"
#include "platform/Module.h"

class FakeSession : public IDllLinkSession {
public:
    FakeSession();
    std::uint32_t GetLinkKind() const override { return link.LinkKind; }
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
    // Orders from two threads may open the session at once.
    std::mutex lock;
};

class FakeModules : public ILoaderModules {
public:
    void* GetModelLibrary() override { return model; }
    void* GetSimulatorLibrary() override { return &simulator; }
    void* GetCommLibrary(std::uint32_t kind) override { return kind ? &ethernet : &serial; }
    void* GetCommCauseEntry(std::uint32_t) override { return reinterpret_cast<void*>(causeEntry); }
    void* model = &modelStandIn;
    int modelStandIn = 0, simulator = 0, ethernet = 0, serial = 0;
    // The communication library's K52_COMM_CAUSE, for both links; null: none.
    K52CommCauseEntry causeEntry = nullptr;
};

class LoaderTest : public DllTest {
protected:
    LoaderTest();
    ~LoaderTest() override;

    // Loads the scripted loader into the bridge.
    void LoadTestLoader();
    // One answer for every call.
    void Script(std::int32_t result, const std::string& answer = {}, void (*hook)(void*) = nullptr,
                void* context = nullptr, unsigned sleepMs = 0);
    // Answers in call order, the last one repeating.
    void Steps(std::initializer_list<std::pair<std::int32_t, std::string>> answers);
    const TestChargeurLog& Log() const { return *m_logFn(); }
    // CallChargeur with a small request and a response buffer of `capacity`.
    std::int32_t Call(std::uint32_t order, std::uint32_t destination, int progress = 0,
                      std::uint32_t capacity = 40000);
    // The texts of the boxes shown since the last call.
    QStringList NewBoxes();
    // Installs the recording trace session (removed by the fixture).
    RecordingTrace& Trace();

    FakeSession session;
    FakeModules modules;
    std::unique_ptr<CDllK52DC46> bridge = std::make_unique<CDllK52DC46>();
    std::vector<std::uint8_t> response;
    std::uint32_t responseLength = 0;

private:
    TestChargeurScriptFn m_scriptFn = nullptr;
    TestChargeurLogFn m_logFn = nullptr;
    std::unique_ptr<RecordingTrace> m_trace;
    qsizetype m_seenBoxes = 0;
};

// The loader bridge on the scripted loader, with the real converter and block
// models, bound to the fake session, and a controller description whose
// parameter zone the converter can pack.
class ConverterLoaderTest : public LoaderTest {
protected:
    void SetUp() override;

    k52::platform::Module modLog;
    CDllK52DC49 converter;
    DES_K7 device{};
};

// A module of the program folder (the real converter and block models).
QString ProgramModule(const char* name);
