/*
 * Binds the scenario message numbers to actions on the main frame, the active project document or
 * one of the targets handed in. A message brings its arguments as a pointer in lParam, whose
 * record type depends on the message number. Open and save answer whether they succeeded; the
 * other handlers answer 0 whatever happened. The handlers hold the frame by reference and their
 * own copies of the targets, so they must be uninstalled before the frame goes.
 */
#include "project/ScenarioMessages.h"

#include "connexion/IPv4.h"
#include "frame/IhmMainFrame.h"
#include "instru/exec/InstruMessages.h"
#include "platform/ui/Documents.h"
#include "platform/ui/MessageEntry.h"
#include "project/AppFileCommands.h"
#include "project/CommSetup.h"
#include "project/ControllerCommands.h"
#include "project/IhmFrameProjetDoc.h"
#include "project/WorkingMode.h"

namespace {
constexpr std::uint32_t kFbdSimulator = 3;
constexpr std::uint32_t kLadderSimulator = 4;

// The cast checks nothing: the type named must be the one the sender used for that message number.
// A null lParam gives a null record, which the handlers test before reading it.
template <typename Record>
const Record* RecordOf(std::intptr_t lParam)
{
    return reinterpret_cast<const Record*>(lParam);
}

// The handler runs only with an active project document.
using ProjectAction = std::function<void(CIhmFrameProjetDoc&)>;
}  // namespace

void InstallScenarioMessages(CIhmMainFrame& frame, ScenarioMessageTargets targets)
{
    k52::ui::MessageEntry& messages = frame.Messages();
    // The document is looked up when the message arrives, not when the handler is installed, so
    // the action follows a change of active document. With no active document, or one of another
    // class, the action is skipped and the answer is still 0.
    const auto withProject = [&frame](ProjectAction action) {
        return [&frame, action = std::move(action)](std::uintptr_t, std::intptr_t) -> long {
            if (auto* document = dynamic_cast<CIhmFrameProjetDoc*>(frame.GetActiveDocument()))
                action(*document);
            return 0;
        };
    };
    // A null record, an absent file target and a failed opening all give the same answer, so the
    // sender cannot tell them apart.
    messages.SetHandler(kInstruMsgOpenProgram, [files = targets.files](std::uintptr_t, std::intptr_t lParam) -> long {
        const auto* record = RecordOf<InstruPathMessage>(lParam);
        if (record && files && files->OpenDocumentFile(record->path))
            return kInstruAnswerDone;
        return kInstruAnswerNotOpened;
    });
    messages.SetHandler(kInstruMsgCloseProgram,
                        withProject([](CIhmFrameProjetDoc& document) { document.CloseNow(); }));
    messages.SetHandler(kInstruMsgCompileProgram,
                        withProject([](CIhmFrameProjetDoc& document) { document.OnCheckProgram(); }));
    // Download here means from the controller to the workshop: it runs the read callback and needs
    // no active project, unlike the upload below, which writes the active document to the
    // controller.
    messages.SetHandler(kInstruMsgDownloadProgram, [read = targets.readFromController](std::uintptr_t, std::intptr_t) -> long {
        if (read)
            read();
        return 0;
    });
    // The front face is brought up only when the write succeeded; the sender gets 0 in both cases.
    messages.SetHandler(kInstruMsgUploadProgram, withProject([&frame](CIhmFrameProjetDoc& document) {
                            if (document.WriteToController(false))
                                frame.ShowFaceAvantBarAfterWrite();
                        }));
    messages.SetHandler(kInstruMsgStartProgram, [&frame](std::uintptr_t, std::intptr_t lParam) -> long {
        if (const auto* record = RecordOf<InstruDestinationMessage>(lParam)) {
            // Destinations 3 and 4 lead to simulation and any other value to debugging, so a
            // destination of 2 switches to debugging. A message without a record leaves the mode
            // as it is.
            const bool simulation = record->destination == kFbdSimulator || record->destination == kLadderSimulator;
            SetWorkingMode(frame, simulation ? kCmdModeSimulation : kCmdModeDebugging);
        }
        return 0;
    });
    messages.SetHandler(kInstruMsgStopProgram, [&frame](std::uintptr_t, std::intptr_t) -> long {
        SetWorkingMode(frame, kCmdModeEdition);
        return 0;
    });
    messages.SetHandler(kInstruMsgSetCom, [comm = targets.comm](std::uintptr_t, std::intptr_t lParam) -> long {
        if (const auto* record = RecordOf<InstruComMessage>(lParam); record && comm)
            comm->SetComm(record->port, record->ethernetLabel, ParseIPv4(record->ethernetAddress, 1),
                          record->catalogueReference);
        return 0;
    });
    messages.SetHandler(kInstruMsgSaveProgram, [&frame](std::uintptr_t, std::intptr_t lParam) -> long {
        const auto* record = RecordOf<InstruPathMessage>(lParam);
        auto* document = dynamic_cast<CIhmFrameProjetDoc*>(frame.GetActiveDocument());
        // An empty path is refused before the save is tried.
        if (!record || !document || record->path.isEmpty())
            return kInstruAnswerNotSaved;
        if (!static_cast<CIhmProjetDoc&>(*document).DoSave(record->path, true))
            return kInstruAnswerNotSaved;
        // The path enters the recent files only after a successful save. Having no such list does
        // not turn the save into a failure.
        if (k52::ui::RecentFileList* recent = k52::ui::CurrentRecentFiles())
            recent->Add(record->path);
        return kInstruAnswerDone;
    });
    messages.SetHandler(kInstruMsgForceData, [&frame](std::uintptr_t, std::intptr_t lParam) -> long {
        const auto* record = RecordOf<InstruForceMessage>(lParam);
        if (auto* document = dynamic_cast<CIhmFrameProjetDoc*>(frame.GetActiveDocument()); record && document)
            document->ForceData({record->request.begin(), record->request.end()});
        return 0;
    });
    messages.SetHandler(kInstruMsgModifyParam, [&frame](std::uintptr_t, std::intptr_t lParam) -> long {
        const auto* record = RecordOf<InstruParamMessage>(lParam);
        if (auto* document = dynamic_cast<CIhmFrameProjetDoc*>(frame.GetActiveDocument()); record && document) {
            // The record is read-only here, so the document is given a local copy of the block to
            // work on.
            ParamBlock parameters = record->parameters;
            document->ModifyParam(record->blockNumber, record->typeNumber, parameters);
        }
        return 0;
    });
    messages.SetHandler(kInstruMsgLoadFirmware,
                        [load = targets.downloadFirmware](std::uintptr_t, std::intptr_t lParam) -> long {
                            if (const auto* record = RecordOf<InstruFirmwareMessage>(lParam); record && load)
                                load(record->base, record->firstExtension, record->secondExtension);
                            return 0;
                        });
    messages.SetHandler(kInstruMsgRunTarget, [controller = targets.controller](std::uintptr_t, std::intptr_t lParam) -> long {
        // The flag travels as a number: 0 starts without resetting the saved data, any other value
        // with it.
        if (const auto* record = RecordOf<InstruRunMessage>(lParam); record && controller)
            controller->Start(record->resetSaved != 0);
        return 0;
    });
    messages.SetHandler(kInstruMsgStopTarget, [controller = targets.controller](std::uintptr_t, std::intptr_t) -> long {
        if (controller)
            controller->StopTargetCommand();
        return 0;
    });
    messages.SetHandler(kInstruMsgEraseProgram, [controller = targets.controller](std::uintptr_t, std::intptr_t) -> long {
        if (controller)
            controller->Erase();
        return 0;
    });
}

void UninstallScenarioMessages(CIhmMainFrame& frame)
{
    // Clears by number from the first message to the last, which relies on the numbers being
    // consecutive. A message added outside these two bounds would keep its handler, and with it a
    // reference to the frame.
    for (unsigned message = kInstruMsgOpenProgram; message <= kInstruMsgEraseProgram; ++message)
        frame.Messages().SetHandler(message, nullptr);
}
