// Family 31: what a user did in the workshop. Fifteen commands hand their
// operation to the main window and wait; the others act on the trace
// session, the connection session, the loader bridge or the system; WAIT and
// CALL_FILE are the executor's.
#pragma once

#include "instru/cmd/InstruCmdBase.h"
#include "instru/exec/InstruMessages.h"

#include <array>
#include <functional>

// The connection services the diagnostic and session commands reach; the
// connection subsystem installs them. Absent: those steps fail.
class IInstruConnexionServices {
public:
    virtual ~IInstruConnexionServices() = default;
    // Identifies the connected controller (a CIdentiteCible read).
    virtual void RunDiagnostic() = 0;
    // Closes the connection session of no document, the loaders' one.
    virtual void CloseSessionOfNoDocument() = 0;
};
// The services travel as a plain pointer, so nothing in the signature hands over ownership. An
// absent service is a permitted state, so a command has to test the getter's answer for null
// before calling through it.
void SetInstruConnexionServices(IInstruConnexionServices* services);
IInstruConnexionServices* GetInstruConnexionServices();

// Code 24 runs a shell command taken from a file: only when the user's own
// setting allows it. The check is installed at start-up; none means off.
void SetInstruExecuteAllowed(std::function<bool()> allowed);
bool IsInstruExecuteAllowed();

// --- Message commands without input ----------------------------------------------

class CInstruCmdUserSimpleMessage : public CInstruCmdNoInput {
public:
    // The message is bound when the object is built and has no setter. `name` is taken by value
    // and moved down to the base, so read it through GetName() afterwards, not from the parameter.
    CInstruCmdUserSimpleMessage(std::int16_t family, std::uint8_t code, QString name, unsigned message)
        : CInstruCmdNoInput(family, code, std::move(name)), m_message(message) {}
    // One body serves every class the macro below makes, because they differ only in m_message.
    // Parse comes from CInstruCmdNoInput, so a step that carries a DATA_IN answers 2
    // (kParseUnexpectedInput) instead of having its input ignored.
    bool Execute(IInstruFrame* frame) override;

private:
    unsigned m_message;
};

// Writes a three-argument constructor instead of inheriting the base's, which needs the message as
// a fourth argument. Each class can then be built from (family, code, name) alone, the arguments a
// CommandFactoryMap::CreateFunction receives.
#define K52_INSTRU_SIMPLE_MESSAGE(Class, Message)                                              \
    class Class final : public CInstruCmdUserSimpleMessage {                                   \
    public:                                                                                    \
        Class(std::int16_t family, std::uint8_t code, QString name)                           \
            : CInstruCmdUserSimpleMessage(family, code, std::move(name), Message) {}          \
    };
// This line, for example, yields a final class whose constructor passes kInstruMsgCloseProgram as
// the fourth base argument. A further command without input needs one more line here, before the
// #undef.
K52_INSTRU_SIMPLE_MESSAGE(CInstruCmdUserCloseProgram, kInstruMsgCloseProgram)
K52_INSTRU_SIMPLE_MESSAGE(CInstruCmdUserCompileProgram, kInstruMsgCompileProgram)
K52_INSTRU_SIMPLE_MESSAGE(CInstruCmdUserUploadProgram, kInstruMsgUploadProgram)
K52_INSTRU_SIMPLE_MESSAGE(CInstruCmdUserDownloadProgram, kInstruMsgDownloadProgram)
K52_INSTRU_SIMPLE_MESSAGE(CInstruCmdUserStopProgram, kInstruMsgStopProgram)
K52_INSTRU_SIMPLE_MESSAGE(CInstruCmdUserArretCible, kInstruMsgStopTarget)
K52_INSTRU_SIMPLE_MESSAGE(CInstruCmdUserEffacerProg, kInstruMsgEraseProgram)
#undef K52_INSTRU_SIMPLE_MESSAGE

// --- Message commands with input ---------------------------------------------------

class CInstruCmdUserLoadFirmware final : public CInstruCmdBase {
public:
    using CInstruCmdBase::CInstruCmdBase;
    int Parse(const pugi::xml_node& element, CInstruStorage& store) override;
    bool Execute(IInstruFrame* frame) override;

private:
    // Carries the input from Parse to Execute, as the message members of the classes below do.
    // IsComplete keeps the base's answer of true, so the completeness check does not drop the
    // command when a path was left out.
    InstruFirmwareMessage m_paths;
};

// OPEN_PK5 and SAVE_PROG: one project path.
class CInstruCmdUserPathMessage : public CInstruCmdBase {
public:
    // The caller chooses the message, so opening and saving share one Parse and one Execute and
    // differ only in the constant their constructors pass.
    CInstruCmdUserPathMessage(std::int16_t family, std::uint8_t code, QString name, unsigned message)
        : CInstruCmdBase(family, code, std::move(name)), m_message(message) {}
    int Parse(const pugi::xml_node& element, CInstruStorage& store) override;
    bool Execute(IInstruFrame* frame) override;

private:
    unsigned m_message;
    InstruPathMessage m_path;
};

// Hides the message argument, so this class too is built from (family, code, name).
class CInstruCmdUserOpenProgram final : public CInstruCmdUserPathMessage {
public:
    CInstruCmdUserOpenProgram(std::int16_t family, std::uint8_t code, QString name)
        : CInstruCmdUserPathMessage(family, code, std::move(name), kInstruMsgOpenProgram) {}
};

class CInstruCmdUserSaveProgram final : public CInstruCmdUserPathMessage {
public:
    CInstruCmdUserSaveProgram(std::int16_t family, std::uint8_t code, QString name)
        : CInstruCmdUserPathMessage(family, code, std::move(name), kInstruMsgSaveProgram) {}
};

class CInstruCmdUserSetComParams final : public CInstruCmdBase {
public:
    using CInstruCmdBase::CInstruCmdBase;
    int Parse(const pugi::xml_node& element, CInstruStorage& store) override;
    bool Execute(IInstruFrame* frame) override;

private:
    InstruComMessage m_com;
};

class CInstruCmdUserStartProgram final : public CInstruCmdBase {
public:
    using CInstruCmdBase::CInstruCmdBase;
    int Parse(const pugi::xml_node& element, CInstruStorage& store) override;
    bool Execute(IInstruFrame* frame) override;

private:
    InstruDestinationMessage m_destination;
};

class CInstruCmdUserModifyParam final : public CInstruCmdBase {
public:
    using CInstruCmdBase::CInstruCmdBase;
    int Parse(const pugi::xml_node& element, CInstruStorage& store) override;
    bool Execute(IInstruFrame* frame) override;

private:
    InstruParamMessage m_param;
};

class CInstruCmdUserForceData final : public CInstruCmdBase {
public:
    using CInstruCmdBase::CInstruCmdBase;
    int Parse(const pugi::xml_node& element, CInstruStorage& store) override;
    bool Execute(IInstruFrame* frame) override;
    // Gives read access to what Parse stored, without a copy. The reference is valid only as long
    // as the command lives.
    const InstruForceMessage& Request() const { return m_force; }

private:
    InstruForceMessage m_force;
};

class CInstruCmdUserMarcheCible final : public CInstruCmdBase {
public:
    using CInstruCmdBase::CInstruCmdBase;
    int Parse(const pugi::xml_node& element, CInstruStorage& store) override;
    bool Execute(IInstruFrame* frame) override;

private:
    InstruRunMessage m_run;
};

// --- The executor's own ------------------------------------------------------------

class CInstruCmdUserSequenceWait final : public CInstruCmdBase {
public:
    using CInstruCmdBase::CInstruCmdBase;
    int Parse(const pugi::xml_node& element, CInstruStorage& store) override;
    // Does not touch the frame and succeeds at once: the delay has to be applied by whoever reads
    // GetTenths(), and calling Execute alone waits for nothing.
    bool Execute(IInstruFrame*) override { return true; }
    std::uint16_t GetTenths() const { return m_tenths; }

private:
    // Zero until a Parse fills it, so a step without a value asks for no wait. The 16 unsigned
    // bits hold at most 65535 tenths.
    std::uint16_t m_tenths = 0;
};

class CInstruCmdUserBranchSequence final : public CInstruCmdBase {
public:
    using CInstruCmdBase::CInstruCmdBase;
    int Parse(const pugi::xml_node& element, CInstruStorage& store) override;
    // Starts no other scenario itself. Success here says nothing about the file, whose path the
    // caller takes from GetPath().
    bool Execute(IInstruFrame*) override { return true; }
    // Refers to the member, so copy the path if it must outlive this command. It is empty until a
    // Parse has filled it.
    const QString& GetPath() const { return m_path; }

private:
    QString m_path;
};

// --- Recording ---------------------------------------------------------------------

class CInstruCmdUserStartCapture final : public CInstruCmdBase {
public:
    using CInstruCmdBase::CInstruCmdBase;
    int Parse(const pugi::xml_node& element, CInstruStorage& store) override;
    bool Execute(IInstruFrame* frame) override;
    const QString& GetPath() const { return m_path; }

private:
    QString m_path;
};

// Needs no path, unlike the start command: as a CInstruCmdNoInput it refuses a DATA_IN with 2.
class CInstruCmdUserStopCapture final : public CInstruCmdNoInput {
public:
    using CInstruCmdNoInput::CInstruCmdNoInput;
    bool Execute(IInstruFrame* frame) override;
};

class CInstruCmdUserPauseCapture final : public CInstruCmdBase {
public:
    using CInstruCmdBase::CInstruCmdBase;
    int Parse(const pugi::xml_node& element, CInstruStorage& store) override;
    bool Execute(IInstruFrame* frame) override;

private:
    // Starts at 0, which is also what Execute finds when no Parse has set it.
    std::uint8_t m_pause = 0;
};

class CInstruCmdUserSetCaptureParams final : public CInstruCmdBase {
public:
    using CInstruCmdBase::CInstruCmdBase;
    int Parse(const pugi::xml_node& element, CInstruStorage& store) override;
    bool Execute(IInstruFrame* frame) override;

private:
    std::uint16_t m_options = 0;
};

class CInstruCmdUserCommentaire final : public CInstruCmdBase {
public:
    using CInstruCmdBase::CInstruCmdBase;
    int Parse(const pugi::xml_node& element, CInstruStorage& store) override;
    bool Execute(IInstruFrame* frame) override;

private:
    QString m_comment;
};

// --- Connection, controller and system ---------------------------------------------

class CInstruCmdUserCheckDoConnexion final : public CInstruCmdBaseChargeur {
public:
    using CInstruCmdBaseChargeur::CInstruCmdBaseChargeur;
    // Makes no call: the step is accepted and its inputs are read, so that a scenario holding it
    // still replays.
    bool Execute(IInstruFrame*) override { return true; }

protected:
    // Reached only when the base Parse found neither a destination nor a description in the same
    // DATA_IN. An element holding both DEST_CHARGEUR and one of these keywords therefore leaves
    // the two fields below at 0.
    int ParseOwn(const pugi::xml_node& element, CInstruStorage& store) override;

private:
    std::uint8_t m_detectDefBin = 0;
    std::uint8_t m_connection = 0;
};

class CInstruCmdChangeDestinataire final : public CInstruCmdBaseChargeur {
public:
    using CInstruCmdBaseChargeur::CInstruCmdBaseChargeur;
    // The inherited m_destination is 5 unless a DEST_CHARGEUR was read, so a step that names no
    // destination stands for 5.
    bool Execute(IInstruFrame* frame) override;

protected:
    // The same rule as for the other loader-based commands applies: the keyword is read only from
    // a DATA_IN without a destination or description.
    int ParseOwn(const pugi::xml_node& element, CInstruStorage& store) override;

private:
    std::uint8_t m_fastConnection = 0;
};

class CInstruCmdUserExecute final : public CInstruCmdBase {
public:
    using CInstruCmdBase::CInstruCmdBase;
    int Parse(const pugi::xml_node& element, CInstruStorage& store) override;
    // IsInstruExecuteAllowed() is the gate for this command. Any new path that runs m_commandLine
    // must pass it too, since the text comes from a scenario file.
    bool Execute(IInstruFrame* frame) override;

private:
    // Held as bytes, not as a QString like the paths above, so text has to be encoded before it is
    // stored here.
    QByteArray m_commandLine;
};

class CInstruCmdUserRunDiagnostic final : public CInstruCmdNoInput {
public:
    using CInstruCmdNoInput::CInstruCmdNoInput;
    // Depends on the installed IInstruConnexionServices; without them it answers false.
    bool Execute(IInstruFrame* frame) override;
};

class CInstruCmdUserCloseSessionComm final : public CInstruCmdNoInput {
public:
    using CInstruCmdNoInput::CInstruCmdNoInput;
    // The session concerned is the one the loader commands take their bridge from, so the place of
    // this step among loader steps matters.
    bool Execute(IInstruFrame* frame) override;
};
