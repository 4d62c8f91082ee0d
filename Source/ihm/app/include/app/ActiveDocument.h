// The active project document, its working mode and the simulation refresh
// settings that depend on it.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "app/SessionSettings.h"

// What the shell reads of a project document.
class IShellDocument {
public:
    static constexpr int kModeDebugging = 1;
    static constexpr int kModeSimulation = 2;
    static constexpr int kModeEdition = 3;
    static constexpr int kFunctionBlockProgram = 2;

    virtual ~IShellDocument() = default;
    virtual int GetMode() const = 0;
    virtual int GetProgramType() const = 0;
    virtual bool IsImportDocument() const = 0;
};

// What the shell reads of the main frame and the document manager.
class IShellFrame {
public:
    virtual ~IShellFrame() = default;
    // The document of the active child frame, or null.
    virtual IShellDocument* GetActiveChildDocument() = 0;
    // The document the frame remembers as current, or null.
    virtual IShellDocument* GetCurrentDoc() = 0;
    // Every open document, over all templates in their order.
    virtual std::vector<IShellDocument*> GetDocuments() = 0;
    virtual bool IsSimulationBarActive() = 0;
};

// The simulator's cycles per step as the loader takes them: the count's low
// byte, a zero byte, a zero 16-bit word and a byte 1.
using SimuCycleRecord = std::array<std::uint8_t, 5>;
SimuCycleRecord MakeSimuCycleRecord(std::uint16_t cycles);

// Sends it to the simulator through the loader bridge of the current document.
class ISimuCycleSender {
public:
    static constexpr int kDestinationFbdSimulator = 3;
    virtual ~ISimuCycleSender() = default;
    virtual int WriteNbrCycleSimu(int destination, const SimuCycleRecord& record) = 0;
};

class CActiveDocuments {
public:
    static constexpr std::uint16_t kNonFbdCycles = 255;

    CActiveDocuments(CSessionSettings& settings) : m_settings(settings) {}

    // Null leaves no main frame: no active document.
    void SetFrame(IShellFrame* frame) { m_frame = frame; }
    void SetSimuCycleSender(ISimuCycleSender* sender) { m_sender = sender; }

    // On the user-interface thread the active child's document, else (or
    // without one) the frame's current document.
    IShellDocument* GetActiveProjetDoc() const;
    // Other threads: the first document not opened by the import command.
    IShellDocument* GetProjetDocAnyThread() const;
    int GetActiveDocMode() const;

    std::uint16_t GetMonitorRefreshPeriod() const;
    void SetMonitorRefreshPeriod(std::uint16_t milliseconds);
    std::uint16_t GetSimuCycleCount() const;
    void SetSimuCycleCount(std::uint16_t cycles);
    int SendSimuCycleCount();

private:
    bool ActiveIsFbd(int mode) const;

    CSessionSettings& m_settings;
    IShellFrame* m_frame = nullptr;
    ISimuCycleSender* m_sender = nullptr;
};

// True on the thread of the application object (or without one).
bool IsUiThread();
