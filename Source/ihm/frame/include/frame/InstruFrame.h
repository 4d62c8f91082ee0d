// The main frame as the scenario executor sees it: scripted user operations
// through the frame's message entry (run on the UI thread, silently), and the
// loader bridge of the session of no document, fetched there by one hop.
#pragma once

#include "frame/IhmMainFrame.h"
#include "instru/cmd/InstruCmdUser.h"
#include "instru/exec/IInstruFrame.h"

#include <shared_mutex>

// The frame's own hop for the loader bridge; lParam points to the answer.
inline constexpr unsigned kMsgInstruCurrentLoader = kWmUser + 200;
// The frame's own hop for a program read; lParam points to the read images.
inline constexpr unsigned kMsgInstruStoreReadProgram = kWmUser + 201;
// The connection operations of replayed steps, run where the sessions live.
inline constexpr unsigned kMsgInstruRunDiagnostic = kWmUser + 202;
inline constexpr unsigned kMsgInstruCloseSession = kWmUser + 203;
// The executor's run has ended: the instrumentation bar shows it at once.
inline constexpr unsigned kMsgInstruRunEnded = kWmUser + 204;

// It may outlive the window: Detach answers every later send at once.
class CIhmInstruFrame final : public IInstruFrame, public IInstruConnexionServices {
public:
    explicit CIhmInstruFrame(CIhmMainFrame& frame);
    ~CIhmInstruFrame() override;

    std::optional<long> SendScripted(unsigned message, std::intptr_t lParam) override;
    CDllK52DC46* GetCurrentDllChargeur() override;
    void StoreReadProgram(const CarteFilleData& board, const std::uint8_t* labels) override;
    void ReleaseSenders() override;
    // Queued: the worker never waits for the window here.
    void RunEnded() override;
    void RunDiagnostic() override;
    void CloseSessionOfNoDocument() override;
    // The window is going: waiting senders are released, and the window is
    // no longer reached once the sends in flight have returned.
    void Detach();

private:
    void SendOwn(unsigned message, std::intptr_t lParam);

    std::shared_mutex m_mutex;  // shared while a send is in flight
    CIhmMainFrame* m_frame;
};
