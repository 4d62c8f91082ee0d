/*
 * Lets the instrument executor reach the main frame through the frame's message entry. The
 * constructor installs the handlers, and the sending methods pass requests to them, with pointers
 * to the caller's data in lParam where needed. m_frame is shared by all of them under m_mutex:
 * senders hold it shared for the whole call, and Detach takes it exclusively to clear the pointer,
 * after which requests do nothing.
 */
#include "frame/InstruFrame.h"

#include "CarteFilleRecords.h"
#include "connexion/IdentiteCible.h"
#include "connexion/SessionComm.h"
#include "dll/LoaderHost.h"
#include "instru/exec/InstruMessages.h"
#include "platform/ui/ControlBar.h"
#include "platform/ui/MessageEntry.h"

namespace {

// Holds borrowed pointers only: both must stay valid until the handler has copied from them.
struct ReadProgram {
    const CarteFilleData* board;
    const std::uint8_t* labels;
};

}  // namespace

static_assert(kInstruMsgOpenProgram == kMsgFirstScripted && kInstruMsgEraseProgram == kMsgLastScripted,
              "the executor's messages are the frame's scripted range");

CIhmInstruFrame::CIhmInstruFrame(CIhmMainFrame& frame) : m_frame(&frame) {
    m_frame->Messages().SetHandler(kMsgInstruCurrentLoader, [this](std::uintptr_t, std::intptr_t lParam) -> long {
        // On the UI thread, where the send runs its handler.
        *reinterpret_cast<CDllK52DC46**>(lParam) = m_frame ? m_frame->GetCurrentDllChargeur() : nullptr;
        return 0;
    });
    m_frame->Messages().SetHandler(kMsgInstruStoreReadProgram, [this](std::uintptr_t, std::intptr_t lParam) -> long {
        const auto* read = reinterpret_cast<const ReadProgram*>(lParam);
        IFrameDocument* document = m_frame ? m_frame->GetActiveDocument() : nullptr;
        if (!document)
            return 0;
        // The board and the labels are stored independently: a document lacking one image still
        // receives the other.
        if (ICarteFilleConfig* board = document->GetBoardImage())
            board->SetFromImage(*read->board);
        if (ILabelTable* labels = document->GetLabelImage())
            labels->CopyFrom(read->labels);
        return 0;
    });
    m_frame->Messages().SetHandler(kMsgInstruRunDiagnostic, [](std::uintptr_t, std::intptr_t) -> long {
        CIdentiteCible target;
        target.Read();
        return 0;
    });
    m_frame->Messages().SetHandler(kMsgInstruRunEnded, [this](std::uintptr_t, std::intptr_t) -> long {
        // The player's buttons show the end now, not at the bar's next idle pass.
        if (k52::ui::ControlBar* bar = m_frame ? m_frame->Bar(BarKind::Instrumentation) : nullptr)
            m_frame->Commands().UpdateWidgetActions(bar);
        return 0;
    });
    // Works on the session of the null key, and does nothing when there is no session manager or
    // no such session.
    m_frame->Messages().SetHandler(kMsgInstruCloseSession, [](std::uintptr_t, std::intptr_t) -> long {
        if (CGestSessionComm* sessions = GetGestSessionComm())
            if (CSessionComm* session = sessions->GetSession(nullptr))
                session->Close();
        return 0;
    });
}

CIhmInstruFrame::~CIhmInstruFrame() { Detach(); }

std::optional<long> CIhmInstruFrame::SendScripted(unsigned message, std::intptr_t lParam) {
    // Both ends of the range are accepted. An empty result means the message was refused here or
    // the frame is gone, which a caller can tell apart from a handler's 0.
    if (message < kMsgFirstScripted || message > kMsgLastScripted)
        return std::nullopt;
    const std::shared_lock lock(m_mutex);
    if (!m_frame)
        return std::nullopt;
    return m_frame->Messages().Send(message, 0, lParam);
}

CDllK52DC46* CIhmInstruFrame::GetCurrentDllChargeur() {
    CDllK52DC46* loader = nullptr;
    const std::shared_lock lock(m_mutex);
    // The handler writes through the address of this local, so the send has to finish before the
    // method returns.
    if (!m_frame || !m_frame->Messages().Send(kMsgInstruCurrentLoader, 0, reinterpret_cast<std::intptr_t>(&loader)))
        return nullptr;
    return loader;
}

void CIhmInstruFrame::SendOwn(unsigned message, std::intptr_t lParam) {
    const std::shared_lock lock(m_mutex);
    if (m_frame)
        m_frame->Messages().Send(message, 0, lParam);
}

void CIhmInstruFrame::StoreReadProgram(const CarteFilleData& board, const std::uint8_t* labels) {
    ReadProgram read{&board, labels};
    SendOwn(kMsgInstruStoreReadProgram, reinterpret_cast<std::intptr_t>(&read));
}

void CIhmInstruFrame::RunDiagnostic() { SendOwn(kMsgInstruRunDiagnostic, 0); }

void CIhmInstruFrame::CloseSessionOfNoDocument() { SendOwn(kMsgInstruCloseSession, 0); }

void CIhmInstruFrame::RunEnded() {
    const std::shared_lock lock(m_mutex);
    // Posted rather than sent: it carries no pointer into the caller's memory, so nothing has to
    // outlive this call.
    if (m_frame)
        m_frame->Messages().Post(kMsgInstruRunEnded);
}

void CIhmInstruFrame::ReleaseSenders() {
    const std::shared_lock lock(m_mutex);
    if (m_frame)
        m_frame->Messages().BeginClosing();
}

// Can be called again, as the destructor does after an explicit detach: the second call finds no
// frame and returns.
void CIhmInstruFrame::Detach() {
    {
        // A shared lock first, because senders keep theirs while waiting for a handler. Asking for
        // the exclusive lock at once on the UI thread would block the very thread that runs those
        // handlers.
        const std::shared_lock lock(m_mutex);
        if (!m_frame)
            return;
        m_frame->Messages().BeginClosing();
        // The handlers that capture this object must not outlive it in the frame's message entry.
        m_frame->Messages().SetHandler(kMsgInstruCurrentLoader, nullptr);
        for (unsigned own :
             {kMsgInstruStoreReadProgram, kMsgInstruRunDiagnostic, kMsgInstruCloseSession, kMsgInstruRunEnded})
            m_frame->Messages().SetHandler(own, nullptr);
    }
    // Granted only when the last sender has let go, so no call in progress sees the pointer change
    // under it.
    const std::unique_lock lock(m_mutex);
    m_frame = nullptr;
}
