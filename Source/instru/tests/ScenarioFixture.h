// Scenario files written for a test, a frame that records what the commands
// hand to it, and a clock that moves only when the worker sleeps.
#pragma once

#include "instru/exec/IInstruFrame.h"
#include "instru/exec/InstruExec.h"

#include <QString>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <vector>

// Time advanced by the sleeps of the worker alone.
struct ManualClock {
    std::atomic<long long> ms{1000};
    InstruExecClock Clock() {
        return {[this] { return std::chrono::milliseconds(ms.load()); },
                [this](std::chrono::milliseconds d) {
                    if (onSleep)
                        onSleep(d);
                    ms += d.count();
                }};
    }
    std::function<void(std::chrono::milliseconds)> onSleep;
};

struct RecordedSend {
    unsigned message;
    std::intptr_t payload;
    long long at;
};

class RecordingFrame : public IInstruFrame {
public:
    explicit RecordingFrame(ManualClock* clock = nullptr) : m_clock(clock) {}
    std::optional<long> SendScripted(unsigned message, std::intptr_t lParam) override;
    CDllK52DC46* GetCurrentDllChargeur() override { return loader; }
    void ReleaseSenders() override { released = true; }
    void StoreReadProgram(const CarteFilleData&, const std::uint8_t*) override { ++storedPrograms; }
    void RunEnded() override {
        ++runsEnded;
        if (onRunEnded)
            onRunEnded();
    }
    std::atomic<int> storedPrograms{0};
    std::atomic<int> runsEnded{0};
    std::function<void()> onRunEnded;

    std::vector<RecordedSend> Sends() const;
    std::function<std::optional<long>(unsigned, std::intptr_t)> handler;
    CDllK52DC46* loader = nullptr;
    std::atomic<bool> released{false};

private:
    ManualClock* m_clock;
    mutable std::mutex m_mutex;
    std::vector<RecordedSend> m_sends;
};

// A scenario: the body of each Log element, wrapped in OSTRANE and LOGS.
QString ScenarioText(const std::vector<QString>& logs);
QString LogOf(int family, int code, const QString& name, const QString& dataIn = {});

class ScenarioFolder {
public:
    QString Write(const QString& name, const QString& text);
    QString Path(const QString& name) const;

private:
    QTemporaryDir m_dir;
};

// Runs a scenario to its end: result and count of commands run.
struct RunOutcome {
    int result = -1;
    std::uint32_t count = 0;
    bool calledBack = false;
};
RunOutcome RunScenario(CInstruExec& executor, const QString& path);
