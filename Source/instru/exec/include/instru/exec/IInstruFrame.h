// What the scenario executor and its commands ask of the workshop's main
// window. The core declares it; the frame implements it. Every call may come
// from the executor's worker thread.
#pragma once

#include <cstdint>
#include <optional>

class CDllK52DC46;
struct CarteFilleData;

class IInstruFrame {
public:
    virtual ~IInstruFrame() = default;
    // Runs one of the scripted user operations on the UI thread and waits for
    // it; empty when nothing handled it (no handler, or the window closing).
    virtual std::optional<long> SendScripted(unsigned message, std::intptr_t lParam) = 0;
    // The loader bridge bound to the connection session of no document,
    // fetched on the UI thread; null when there is none or the window closes.
    virtual CDllK52DC46* GetCurrentDllChargeur() = 0;
    // A program read from the controller: its daughter-board image and label
    // table (kLabelTableBytes) go into the active document, on the UI thread;
    // nothing without an active document.
    virtual void StoreReadProgram(const CarteFilleData& board, const std::uint8_t* labels) = 0;
    // From now on every send is answered at once, so that a worker waiting
    // in one is released (the executor is going away).
    virtual void ReleaseSenders() = 0;
    // The run has ended and the executor is idle (called on the worker,
    // whoever started the run): the window shows its player as idle.
    virtual void RunEnded() = 0;
};
