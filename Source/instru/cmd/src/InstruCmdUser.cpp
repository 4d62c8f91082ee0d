/*
 * Replays the user steps of a scenario: Parse or ParseOwn fills a step's members from the children
 * of its XML element, and Execute acts on them. Many steps pass a message number and a pointer to
 * their data to the frame they are given. The capture and comment steps work on the process-wide
 * trace session, and others use the current loader, a shell or the registered connection services.
 * Those services and the permission to run commands are process-wide state, set through the
 * functions near the top. An Execute that finds its frame, session, loader, services or permission
 * absent returns false.
 */
#include "instru/cmd/InstruCmdUser.h"

#include "dll/DllK52DC46.h"
#include "instru/InstruAcqUnit.h"
#include "instru/InstruKeywords.h"
#include "instru/InstruSession.h"
#include "instru/elements/PluginElements.h"
#include "instru/exec/IInstruFrame.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <mutex>

extern char** environ;

namespace {

// Not owned: nothing here deletes it, so the object must outlive its registration. While it is
// null, the diagnostic and close-session steps return false.
IInstruConnexionServices* g_connexion = nullptr;
std::mutex g_executeMutex;
// Empty until a caller sets it, and empty counts as a refusal.
std::function<bool()> g_executeAllowed;

// The payload crosses the frame as an integer holding its address, so it must stay alive until
// SendScripted returns. Success means that an answer came back, whatever its value: an answer of 0
// still gives true.
bool SendTo(IInstruFrame* frame, unsigned message, const void* payload) {
    if (!frame)
        return false;
    return frame->SendScripted(message, reinterpret_cast<std::intptr_t>(payload)).has_value();
}

// An empty result means the name did not match, which lets the caller try its next keyword. A
// matching child yields the outcome of the read instead.
std::optional<int> ReadTextChild(const pugi::xml_node& child, const char* keyword, QString& text) {
    if (!IsElementNamed(child, keyword))
        return std::nullopt;
    return ParseOutcome(ReadScenarioPath(child, text));
}

// The process-wide trace session; a recording step fails without one.
bool WithTraceSession(const std::function<void(CInstruSession&)>& act) {
    CInstruSession* session = CInstruSession::Get();
    if (!session)
        return false;
    act(*session);
    // True says only that a session existed. The callback returns nothing, so a step that cares
    // about its result must carry it out through a captured variable, as the start of a capture
    // does.
    return true;
}

}  // namespace

void SetInstruConnexionServices(IInstruConnexionServices* services) { g_connexion = services; }
IInstruConnexionServices* GetInstruConnexionServices() { return g_connexion; }

// Passing an empty function withdraws the permission.
void SetInstruExecuteAllowed(std::function<bool()> allowed) {
    const std::lock_guard lock(g_executeMutex);
    g_executeAllowed = std::move(allowed);
}

bool IsInstruExecuteAllowed() {
    const std::lock_guard lock(g_executeMutex);
    // The emptiness test comes first because calling an empty std::function throws. The callback
    // runs with the mutex held, and std::mutex is not recursive, so it must not call this function
    // or the setter.
    return g_executeAllowed && g_executeAllowed();
}

bool CInstruCmdUserSimpleMessage::Execute(IInstruFrame* frame) { return SendTo(frame, m_message, nullptr); }

int CInstruCmdUserLoadFirmware::Parse(const pugi::xml_node& element, CInstruStorage&) {
    if (!element)
        return kParseRead;  // replayed with three absent paths
    return ParseKnownChildren(element, [&](const pugi::xml_node& child) -> std::optional<int> {
        // The condition tests whether the optional holds a value, not the number inside, so a
        // matching child ends the search here even when its outcome is 0.
        if (auto r = ReadTextChild(child, "FichFWBase", m_paths.base))
            return r;
        if (auto r = ReadTextChild(child, "FichFWExt1", m_paths.firstExtension))
            return r;
        return ReadTextChild(child, "FichFWExt2", m_paths.secondExtension);
    });
}

bool CInstruCmdUserLoadFirmware::Execute(IInstruFrame* frame) {
    // Absent paths stay null.
    auto existing = [](const QString& path) { return path.isNull() ? path : ExistingScenarioPath(path); };
    // The message is a local, so its address is good only until SendTo returns. The paths are
    // resolved at replay, while Parse keeps them as they were read.
    const InstruFirmwareMessage message{existing(m_paths.base), existing(m_paths.firstExtension),
                                        existing(m_paths.secondExtension)};
    return SendTo(frame, kInstruMsgLoadFirmware, &message);
}

int CInstruCmdUserPathMessage::Parse(const pugi::xml_node& element, CInstruStorage&) {
    return ParseSingleChild(element, "PK5_FILE",
                            [&](const pugi::xml_node& child) { return ReadScenarioPath(child, m_path.path); });
}

bool CInstruCmdUserPathMessage::Execute(IInstruFrame* frame) {
    // One class serves several messages: opening a program resolves the path as an existing file,
    // and any other message resolves it as a new one.
    InstruPathMessage message{m_message == kInstruMsgOpenProgram ? ExistingScenarioPath(m_path.path)
                                                                 : NewScenarioPath(m_path.path)};
    if (!frame)
        return false;
    const std::optional<long> answer = frame->SendScripted(m_message, reinterpret_cast<std::intptr_t>(&message));
    // Stricter than SendTo: an empty answer compares unequal, so both no answer and any value
    // other than kInstruAnswerDone fail the step.
    return answer == kInstruAnswerDone;
}

int CInstruCmdUserSetComParams::Parse(const pugi::xml_node& element, CInstruStorage&) {
    if (!element)
        return kParseNoElement;
    // One readable text is enough; an unreadable one leaves the answer as it was.
    int result = kParseNoKnownChild;
    for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element)
            continue;
        // Pairs each keyword with the member it fills; a further text needs only another row.
        const std::pair<const char*, QString*> texts[] = {{"PortComm", &m_com.port},
                                                          {"CommEthLabel", &m_com.ethernetLabel},
                                                          {"CommEthIP", &m_com.ethernetAddress},
                                                          {"RefCtlg", &m_com.catalogueReference}};
        for (auto [keyword, text] : texts) {
            // With an unreadable PortComm followed by a readable CommEthIP, the result stays
            // kParseNoKnownChild after the first and becomes kParseRead after the second. If
            // PortComm were the only child, the answer would remain kParseNoKnownChild.
            if (ReadTextChild(child, keyword, *text) == kParseRead)
                result = kParseRead;
        }
    }
    return result;
}

bool CInstruCmdUserSetComParams::Execute(IInstruFrame* frame) { return SendTo(frame, kInstruMsgSetCom, &m_com); }

int CInstruCmdUserStartProgram::Parse(const pugi::xml_node& element, CInstruStorage&) {
    return ParseSingleChild(element, "DEST_CHARGEUR",
                            [&](const pugi::xml_node& child) { return ReadUInt32(child, m_destination.destination); });
}

bool CInstruCmdUserStartProgram::Execute(IInstruFrame* frame) {
    return SendTo(frame, kInstruMsgStartProgram, &m_destination);
}

int CInstruCmdUserModifyParam::Parse(const pugi::xml_node& element, CInstruStorage&) {
    if (!element)
        return kParseNoElement;
    // The three children fill separate parts of m_param, which Execute then sends as one block.
    return ParseKnownChildren(element, [&](const pugi::xml_node& child) -> std::optional<int> {
        if (IsElementNamed(child, "Id_IHM"))
            return ParseOutcome(ReadUInt16(child, m_param.blockNumber));
        if (IsElementNamed(child, "NumGene"))
            return ParseOutcome(ReadUInt16(child, m_param.typeNumber));
        if (IsElementNamed(child, "FCTMET_DES_PARAM"))
            return ParseOutcome(ReadFctMetDesParamElement(child, m_param.parameters));
        return std::nullopt;
    });
}

bool CInstruCmdUserModifyParam::Execute(IInstruFrame* frame) { return SendTo(frame, kInstruMsgModifyParam, &m_param); }

int CInstruCmdUserForceData::Parse(const pugi::xml_node& element, CInstruStorage& store) {
    return ParseSingleChild(element, "Forcage", [&](const pugi::xml_node& child) {
        const InstruReadContext context = ReadingContext();
        // The limit passed is the request buffer's own size, so it follows any change to that
        // array. The context is a local and lives only for this read.
        return ReadHexBytesSeparated(child, m_force.request.data(), m_force.request.size(), &context, &store);
    });
}

bool CInstruCmdUserForceData::Execute(IInstruFrame* frame) { return SendTo(frame, kInstruMsgForceData, &m_force); }

int CInstruCmdUserMarcheCible::Parse(const pugi::xml_node& element, CInstruStorage&) {
    return ParseSingleChild(element, "RAZ",
                            [&](const pugi::xml_node& child) { return ReadUInt8(child, m_run.resetSaved); });
}

bool CInstruCmdUserMarcheCible::Execute(IInstruFrame* frame) { return SendTo(frame, kInstruMsgRunTarget, &m_run); }

int CInstruCmdUserSequenceWait::Parse(const pugi::xml_node& element, CInstruStorage&) {
    return ParseSingleChild(element, "Tps100Ms",
                            [&](const pugi::xml_node& child) { return ReadUInt16(child, m_tenths); });
}

int CInstruCmdUserBranchSequence::Parse(const pugi::xml_node& element, CInstruStorage&) {
    return ParseSingleChild(element, "NomFichier",
                            [&](const pugi::xml_node& child) { return ReadScenarioPath(child, m_path); });
}

int CInstruCmdUserStartCapture::Parse(const pugi::xml_node& element, CInstruStorage&) {
    return ParseSingleChild(element, "NomFichier",
                            [&](const pugi::xml_node& child) { return ReadScenarioPath(child, m_path); });
}

bool CInstruCmdUserStartCapture::Execute(IInstruFrame*) {
    // A recording that did not start leaves its reason with the session.
    bool started = false;
    // The return value can be ignored because started stays false when there is no session.
    WithTraceSession([&](CInstruSession& session) {
        // StartRecording reports success as 0, hence the comparison.
        started = session.StartRecording(NewScenarioPath(m_path)) == 0;
    });
    return started;
}

bool CInstruCmdUserStopCapture::Execute(IInstruFrame*) {
    return WithTraceSession([&](CInstruSession& session) {
        session.StopRecording();
    });
}

int CInstruCmdUserPauseCapture::Parse(const pugi::xml_node& element, CInstruStorage&) {
    return ParseSingleChild(element, "Pause", [&](const pugi::xml_node& child) { return ReadUInt8(child, m_pause); });
}

bool CInstruCmdUserPauseCapture::Execute(IInstruFrame*) {
    return WithTraceSession([&](CInstruSession& session) {
        // Any nonzero byte becomes 1, so a scenario value of 255 pauses just as 1 does.
        session.Pause(m_pause != 0 ? 1 : 0);
    });
}

int CInstruCmdUserSetCaptureParams::Parse(const pugi::xml_node& element, CInstruStorage&) {
    return ParseSingleChild(element, "Options",
                            [&](const pugi::xml_node& child) { return ReadUInt16(child, m_options); });
}

bool CInstruCmdUserSetCaptureParams::Execute(IInstruFrame*) {
    return WithTraceSession([&](CInstruSession& session) {
        session.SetOptions(m_options);
    });
}

int CInstruCmdUserCommentaire::Parse(const pugi::xml_node& element, CInstruStorage&) {
    if (!element)
        return kParseNoElement;
    return ParseKnownChildren(element, [&](const pugi::xml_node& child) -> std::optional<int> {
        if (!IsElementNamed(child, "Commentaire"))
            return std::nullopt;
        std::unique_ptr<char[]> text;
        if (!ReadTextAnsi(child, text))
            return kParseUnreadable;
        // Latin-1 maps each byte to the character of the same number, so 0xE9 becomes é. The text
        // is converted up to its terminator, and the buffer is freed on return.
        m_comment = QString::fromLatin1(text.get());
        return kParseRead;
    });
}

bool CInstruCmdUserCommentaire::Execute(IInstruFrame*) {
    return WithTraceSession([&](CInstruSession& session) {
        // OpenUnit may give null; the comment is then not written, yet the step still returns true
        // because a session was there. A unit that was opened must be closed after the line is
        // written.
        if (CInstruAcqUnit* unit = session.OpenUnit(kTraceComment)) {
            unit->WriteLine(m_comment, 1);
            session.CloseUnit(unit);
        }
    });
}

int CInstruCmdUserCheckDoConnexion::ParseOwn(const pugi::xml_node& element, CInstruStorage&) {
    return ParseKnownChildren(element, [&](const pugi::xml_node& child) -> std::optional<int> {
        if (IsElementNamed(child, "DetectDefBin"))
            return ParseOutcome(ReadUInt8(child, m_detectDefBin));
        if (IsElementNamed(child, "NumConn"))
            return ParseOutcome(ReadUInt8(child, m_connection));
        return std::nullopt;
    });
}

// Fills only the fast-connection flag; the destination that Execute tests is a separate member.
int CInstruCmdChangeDestinataire::ParseOwn(const pugi::xml_node& element, CInstruStorage&) {
    return ParseKnownChildren(element, [&](const pugi::xml_node& child) -> std::optional<int> {
        if (!IsElementNamed(child, "bConnexionRapide"))
            return std::nullopt;
        return ParseOutcome(ReadUInt8(child, m_fastConnection));
    });
}

bool CInstruCmdChangeDestinataire::Execute(IInstruFrame* frame) {
    CDllK52DC46* loader = frame ? frame->GetCurrentDllChargeur() : nullptr;
    if (!loader)
        return false;
    // A named object, so that it lasts until the function returns and covers TestDestination; an
    // unnamed temporary would be destroyed before the call.
    CInstruErrorDisplayOff quiet(*loader);
    std::int32_t result = 0;
    // The call needs somewhere to put its result, but the value is not examined: true means the
    // test was made, not that the destination answered.
    loader->TestDestination(m_destination, &result, m_fastConnection != 0);
    return true;
}

int CInstruCmdUserExecute::Parse(const pugi::xml_node& element, CInstruStorage&) {
    if (!element)
        return kParseNoElement;
    return ParseKnownChildren(element, [&](const pugi::xml_node& child) -> std::optional<int> {
        if (!IsElementNamed(child, "Execute"))
            return std::nullopt;
        // Off unless the user allowed it: the step is dropped, nothing runs.
        if (!IsInstruExecuteAllowed())
            return kParseUnreadable;
        std::unique_ptr<char[]> text;
        if (!ReadTextAnsi(child, text))
            return kParseUnreadable;
        // QByteArray takes its own copy up to the terminator, so the command line outlives the
        // temporary buffer.
        m_commandLine = QByteArray(text.get());
        return kParseRead;
    });
}

bool CInstruCmdUserExecute::Execute(IInstruFrame*) {
    // Asked again although Parse already did, since the permission can be withdrawn between
    // reading the scenario and replaying it.
    if (!IsInstruExecuteAllowed())
        return false;
    // The whole line is a single argument after -c, so the shell itself does the splitting,
    // quoting and piping. The closing null marks the end of the list, and m_commandLine must not
    // change before the spawn returns.
    const char* argv[] = {"/bin/sh", "-c", m_commandLine.constData(), nullptr};
    pid_t child = 0;
    // posix_spawn returns an error number directly, 0 meaning the child was started. The cast only
    // fits its older signature; the strings are not modified.
    if (posix_spawn(&child, "/bin/sh", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0)
        return true;  // its outcome is not examined, like any replayed command's
    int status = 0;
    // Blocks until the command ends, so the replay does not move on before then, and collects the
    // child so that no zombie remains. A signal can interrupt the wait with EINTR, which is
    // retried; any other error ends the loop.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return true;
}

bool CInstruCmdUserRunDiagnostic::Execute(IInstruFrame*) {
    IInstruConnexionServices* services = GetInstruConnexionServices();
    if (!services)
        return false;
    // Gives no result to check, so true means only that services were registered and called.
    services->RunDiagnostic();
    return true;
}

bool CInstruCmdUserCloseSessionComm::Execute(IInstruFrame*) {
    IInstruConnexionServices* services = GetInstruConnexionServices();
    if (!services)
        return false;
    services->CloseSessionOfNoDocument();
    return true;
}
