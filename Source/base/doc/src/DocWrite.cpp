// Writing the program to the controller, with the firmware checks before it.
#include "doc/IhmProjetDoc.h"

#include "base/BaseAppState.h"
#include "base/BaseUserInteraction.h"
#include "dev/DevVexa.h"
#include "dll/DllCallHost.h"
#include "dll/DllDC42.h"
#include "doc/DocTargetHosts.h"
#include "doc/DocTargetRecords.h"
#include "doc/DocVersionChecks.h"
#include "fct/FctServices.h"
#include "platform/Sync.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr std::uint32_t kTextStopRunning = 37066;
constexpr std::uint32_t kTextProgramDestroyed = 38029;
constexpr std::uint32_t kTextConfirm = 38021;
constexpr std::uint32_t kTextWriting = 41231;
constexpr std::uint32_t kTextWritten = 38031;
constexpr std::uint32_t kTextUpdateFirmware = 41018;
constexpr std::uint32_t kTextNoSender = 41986;
constexpr std::uint32_t kTextBadSmtp = 10029;
constexpr std::uint32_t kTextBadFtp = 10030;

constexpr std::uint32_t kCmdWrite = 32842;
constexpr int kUserCommandWrite = 5;  // CHARGER_PROG
constexpr int kOperationWrite = 9;
constexpr int kFaceAvantBarAfterWrite = 4;
constexpr int kStartCode = 25;
constexpr int kNoProgram = 17;
constexpr int kStateReadFailedNoFirmware = 20;

// Shows two texts in one Yes/No question and returns the button's id, which callers compare with
// kBaseIdYes.
int Ask(std::uint32_t first, std::uint32_t second, const char* separator)
{
    return MessageBoxText(LoadResString(first) + QString::fromLatin1(separator) + LoadResString(second),
                          kBaseMbYesNo | kBaseMbIconQuestion);
}

QDateTime Now()
{
    // A clock given by the target services takes precedence over the system time.
    const auto& now = GetDocTargetServices().now;
    return now ? now() : QDateTime::currentDateTime();
}

}  // namespace

// Raises the flag when the controller needs a firmware, and never clears it, so the caller must
// start it at 0. A result of true with the flag set means either that the download succeeded or,
// when not interactive, that it is left to the caller.
bool CIhmProjetDoc::CheckControllerFirmware(const DocIdentity& identity, int& flag, bool interactive)
{
    IDocTargetOrders* orders = GetDocTargetServices().orders;
    IDocLoaderBridge* loader = GetCurrentDllChargeur();
    if (orders && loader && m_controller) {
        const int index = orders->GetProgramTypeIndex();
        // The negative test has to come before the cast, which would turn -1 into a huge index. An
        // index out of range leaves the flag untouched here.
        if (index >= 0 && static_cast<std::size_t>(index) < identity.size() && identity[index] == m_programType) {
            std::uint8_t major = 0, minor = 0;
            m_controller->GetModeFirmwareVersion(major, minor);
            const DocVersionSummary summary = loader->BuildVersionBytes(identity, 0);
            // Both firmware bytes at 0 raise the flag only if the description has a firmware major
            // above 0 for its mode.
            if (summary[9] == 0 && summary[10] == 0 && major > 0)
                flag = 1;
        }
    }
    if (flag && interactive) {
        auto* frame = GetSessionFrame();
        return frame && frame->DownloadFirmware();
    }
    return true;
}

bool CIhmProjetDoc::CheckControllerProgramType(int& flag, bool interactive)
{
    IDocTargetOrders* orders = GetDocTargetServices().orders;
    IDocLoaderBridge* loader = GetCurrentDllChargeur();
    if (!orders || !loader)
        return false;
    int state = 0, result = 0;
    if (!orders->ReadEtat(kDocDestController, state, result)) {
        // This one failure code means that a firmware has to be loaded and not that the check
        // failed; any other code ends it with false.
        if (result != kStateReadFailedNoFirmware)
            return false;
        flag = 1;
    } else {
        DocIdentity identity{};
        if (!loader->ReadIdentiteCible(kDocDestController, identity, result))
            return false;
        const int index = orders->GetProgramTypeIndex();
        // Unlike in CheckControllerFirmware, an index out of range counts as a wrong program type
        // and raises the flag.
        if (index < 0 || static_cast<std::size_t>(index) >= identity.size() || identity[index] != m_programType)
            flag = 1;
    }
    if (!flag || !interactive)
        return true;
    // Declining the update gives false, which also ends the write that asked for the check.
    if (MessageBoxId(kTextUpdateFirmware, kBaseMbYesNo | kBaseMbIconQuestion) != kBaseIdYes)
        return false;
    auto* frame = GetSessionFrame();
    return frame && frame->DownloadFirmware();
}

// Brings the controller's plug-in libraries in line with the program: slots holding another
// version of a library the program uses are erased, then the program's binaries are checked and
// loaded. Returning false stops the write.
bool CIhmProjetDoc::WriteMetierTable(const CDevVexa& target, DocMetierTable& table)
{
    auto* graph = GetSessionGraph(*this);
    IDocTargetOrders* orders = GetDocTargetServices().orders;
    if (!graph)
        return true;
    const std::vector<IDocMetierDef*> defs = graph->CollectMetierDefs();
    DocSlotList slotList{};
    int result = 0;
    if (!orders->ListMetier(kDocDestController, slotList, target, result))
        return false;
    std::vector<DocSlotEntry> mismatches;
    for (std::size_t i = 0, count = SlotListCount(slotList); i < count; ++i) {
        const DocSlotEntry entry = SlotListEntry(slotList, i);
        const std::uint16_t type = SlotEntryType(entry);
        // A slot whose type the program does not use finds no definition and is left alone.
        const auto def = std::find_if(defs.begin(), defs.end(), [&](IDocMetierDef* d) { return d->GetType() == type; });
        if (def != defs.end() && ((*def)->GetVersion() != entry[4] || (*def)->GetIndex() != entry[5]))
            mismatches.push_back(entry);
    }
    if (!mismatches.empty()) {
        auto* dialogs = GetSessionDialogs();
        // Silent mode erases without asking. Outside it, a missing dialog service counts as a
        // refusal.
        if (!BaseIsSilentMode() && (!dialogs || !dialogs->ConfirmVersionDifferences(mismatches)))
            return false;
        for (const DocSlotEntry& entry : mismatches) {
            // Packs the version in the low byte and the index in the high byte: version 2, index 1
            // gives 0x0102. Both are the controller's own, since they have to name what is in the
            // slot now.
            const auto versionIndex = static_cast<std::uint16_t>(entry[4] | (entry[5] << 8));
            if (!orders->EraseSlot(kDocDestController, SlotEntryType(entry), versionIndex, result))
                return false;
        }
    }
    std::vector<IDocPluginLibrary*> libraries;
    for (IDocMetierDef* def : defs)
        libraries.push_back(def->GetLibrary());
    std::uint8_t major = 0, minor = 0;
    target.GetModeFirmwareVersion(major, minor);
    if (!CheckMetierBinaries(libraries, major, minor))
        return false;
    if (!FillMetierBinaries(table, defs, target))
        return false;
    // With nothing to load, the step succeeds without an order to the controller.
    return table.Count() == 0 || orders->LoadMetier(kDocDestController, table.Data(), target, result);
}

// Runs once the program is in the controller. The orders go out one after another, and the first
// failure returns false and skips those that follow, including the start of the controller.
bool CIhmProjetDoc::FinishWrite(const DocWriteOptions& options)
{
    IDocTargetOrders* orders = GetDocTargetServices().orders;
    int result = 0;
    if (!BaseIsSilentMode())
        ShowSplashMessage(kTextWritten, 2000);
    if (!orders->WriteHeureEte(kDocDestController, MakeSummerTimeRecord(m_summerTime, 0), result))
        return false;
    if (options.syncClock && !orders->WriteHeure(kDocDestController, MakeClockRecord(Now()), result))
        return false;
    if (options.resetDataLogs && !orders->Ordre74(kDocDestController, result))
        return false;
    if (options.monitoring) {
        // The old mode is read before SetMode changes it, because the frame is told both.
        const int old = GetMode();
        if (!SetMode(kDocModeDebug))
            return false;
        if (auto* frame = GetSessionFrame())
            frame->ShowWorkingMode(old, kDocModeDebug);
    }
    if (options.run) {
        if (auto* frame = GetSessionFrame())
            frame->StartController(kStartCode);
    }
    return true;
}

// The image must be a buffer of kDocImageSize bytes, as that many are copied out before the save
// and back into the same place after it.
void CIhmProjetDoc::SaveBeforeWrite(std::uint8_t* image)
{
    // The save writes the files beside the project through the same compile
    // and loader: it compiles again into the document's image and loads its
    // own plug-in table, which holds only the libraries the workshop has a
    // binary for. The write goes on with the image it prepared (protection,
    // label mode) and the plug-in directory the controller holds.
    const DocTargetServices& services = GetDocTargetServices();
    const std::vector<std::uint8_t> prepared(image, image + kDocImageSize);
    const std::vector<std::uint8_t> metierZones = services.orders->SaveMetierZones();
    // A program never saved asks for its file name, as the Save command does.
    if (services.save)
        services.save(*this);
    else
        OnSaveCommand();
    services.orders->RestoreMetierZones(metierZones);
    std::copy(prepared.begin(), prepared.end(), image);
}

void CIhmProjetDoc::OnWriteCommand()
{
    // A write that did not reach the controller shows no front face: it
    // would only wait on the same unreachable controller again.
    if (!WriteToController(true))
        return;
    if (auto* frame = GetSessionFrame())
        frame->ShowFaceAvantBar(kFaceAvantBarAfterWrite);
}

// Carries out the whole write in a fixed order: identify and stop the controller, check firmware
// and extensions, compile, load the plug-ins, ask for the options, then send the image and wait.
// Most of it can end early with false. When not interactive, a controller that needs a firmware is
// refused.
bool CIhmProjetDoc::WriteToController(bool interactive)
{
    // Recorded as the scenario's write of the program.
    const CFctUserCommandTrace trace(kUserCommandWrite);
    const DocTargetServices& services = GetDocTargetServices();
    IDocTargetOrders* orders = services.orders;
    IDocLoaderBridge* loader = GetCurrentDllChargeur();
    auto* frame = GetSessionFrame();
    ProgramTable* table = GetProgramTable();
    if (!frame || !frame->HasMainWindow() || !orders || !loader || !m_controller || !table || !GetImage())
        return false;
    const bool silent = BaseIsSilentMode() != 0;
    std::vector<std::uint8_t> configuration(kDocImageSize, 0);
    DocIdentity identity{};
    int result = 0;

    // The connected controller, stopped.
    std::unique_ptr<CDevVexa> described;
    // The description made here is owned by the local pointer, and each call replaces it. A target
    // pointer from an earlier call may then be dangling, so the result must be assigned again.
    // Without a description the document's own controller stands in.
    auto describe = [&] {
        described = services.describeTarget ? services.describeTarget(identity) : nullptr;
        return described ? described.get() : m_controller.get();
    };
    if (!loader->ReadIdentiteCible(kDocDestController, identity, result))
        return false;
    const CDevVexa* target = describe();
    int state = 0;
    if (!orders->ReadEtat(kDocDestController, state, result))
        return false;
    if (state != kDocTargetStopped) {
        // In silent mode a running controller is stopped without a question.
        if (!silent && MessageBoxId(kTextStopRunning, kBaseMbYesNo | kBaseMbIconQuestion) != kBaseIdYes)
            return false;
        if (!orders->StopTarget(kDocDestController, result))
            return false;
    }
    if (!frame->PrepareControllerOperation(kOperationWrite) || !CheckTargetController(m_controller.get(), &identity))
        return false;

    // The controller's Modbus settings when the program has none of its own.
    BasePushSilentMode(1);
    // This read is optional: if it fails, the write goes on with the program's own settings. The
    // silent mode pushed before it has to be popped whatever the result.
    const bool read = orders->ReadConfProg(kDocDestController, configuration.data(), result);
    BasePopSilentMode();
    if (read && result != kNoProgram && table->Header.MdbsActif == 0) {
        ProgramTableHeader controllerConfig;
        // The header is copied out of the front of the image that was read, and only the five
        // Modbus fields below are taken from it.
        std::memcpy(&controllerConfig, configuration.data(), sizeof controllerConfig);
        table->Header.MdbsSpd = controllerConfig.MdbsSpd;
        table->Header.MdbsStopBit = controllerConfig.MdbsStopBit;
        table->Header.MdbsParite = controllerConfig.MdbsParite;
        table->Header.MdbsMode = controllerConfig.MdbsMode;
        table->Header.MdbsID = controllerConfig.MdbsID;
    }

    // Firmware.
    int firmwareFlag = 0;
    if (!CheckControllerFirmware(identity, firmwareFlag, interactive))
        return false;
    // The second check runs only if the first left the flag at 0, so the user is not led through
    // two firmware downloads.
    if (firmwareFlag == 0 && !CheckControllerProgramType(firmwareFlag, interactive))
        return false;
    // In interactive mode a flag of 1 at this point means that the download succeeded, since both
    // checks return false otherwise.
    const bool firmwareUpdated = firmwareFlag == 1;
    if (firmwareUpdated) {
        if (!interactive)
            return false;
        // The identity read earlier describes the controller before its new firmware, so it is
        // read again, and the description and the controller check are redone with it.
        if (!loader->ReadIdentiteCible(kDocDestController, identity, result))
            return false;
        target = describe();
        if (!CheckTargetController(m_controller.get(), &identity))
            return false;
    }
    if (!CheckTargetExtensions(m_controller.get(), &identity))
        return false;

    // Messages of the daughter board.
    int mailCode = 0;
    // Codes 3, 5 and 6 have a message of their own here; any other failure ends the write without
    // one from this function.
    if (!CheckMailSettings(*target, true, mailCode)) {
        if (mailCode == 3)
            MessageBoxId(kTextNoSender, kBaseMbOk | kBaseMbIconError);
        else if (mailCode == 5)
            MessageBoxId(kTextBadSmtp, kBaseMbOk | kBaseMbIconError);
        else if (mailCode == 6)
            MessageBoxId(kTextBadFtp, kBaseMbOk | kBaseMbIconError);
        return false;
    }

    // Compile.
    m_pendingCommand = kCmdWrite;
    CompileRequest request{0, nullptr, true, 0, true, CompileRequest::kAnswerAsk, true};
    // A compile can succeed and still carry a result other than 0. Only a fatal one stops the
    // write; the others are shown to the user and the write goes on.
    if (!CompileProgram(request) || CDllDC42::IsFatalError(request.result))
        return false;
    if (!silent)
        ShowCompileResult(request.result, request.result != 0);

    // Firmware needed by the function-block binaries.
    const DocVersionSummary summary = loader->BuildVersionBytes(identity, 0);
    if (!firmwareUpdated) {
        int answer = kBaseIdYes;
        QString text;
        // False means that the versions differ. Answering No ends the write, any other answer
        // starts the download, and a failed download ends it too.
        if (!CheckFirmwareOfBinary(*target, summary[9], summary[10], answer, true, text)) {
            if (answer == kBaseIdNo || !frame->DownloadFirmware())
                return false;
        }
    }
    std::uint8_t* image = GetImage();
    if (!orders->CalculChecksum(kDocDestController, image, *target, result))
        return false;

    // Plug-in libraries.
    std::unique_ptr<DocMetierTable> metiers;
    // Only FBD programs have plug-in libraries to load; for the others the pointer stays null.
    if (m_programType == kDocProgramFbd) {
        metiers = std::make_unique<DocMetierTable>();
        if (!WriteMetierTable(*target, *metiers))
            return false;
    }

    // Options, then the confirmation.
    DocWriteOptions options;
    // Only the low four bits count: 0x31 gives 1 and is restricted, 0x12 gives 2 and is not.
    options.frontPanelRestricted = (table->Header.LockIHM & 0x0F) == 1;
    const IBaseAppState* appState = GetBaseAppState();
    options.dataLogResetOffered = target->IsEthernetVariant() && appState && appState->IsAutomationMode();
    // In silent mode no dialog runs, and the default values of the options apply.
    if (!silent) {
        auto* dialogs = GetSessionDialogs();
        if (!dialogs || !dialogs->AskWriteOptions(options))
            return false;
    }
    // Protection and label mode go into the image before the save, which puts this prepared image
    // back when it is done.
    if (!WriteProtection(image, options.protect, options.password))
        return false;
    WriteLabelMode(image, options.withLabel);
    if (options.saveFirst)
        SaveBeforeWrite(image);
    // Comes after the save, because a program never saved may get its file name only there.
    if (services.writeProjectPath)
        services.writeProjectPath(*this, image);
    // The question is skipped in silent mode and after a firmware update. Answering No returns
    // true before the program is sent.
    if (!silent && !firmwareUpdated && Ask(kTextProgramDestroyed, kTextConfirm, "\n\n") != kBaseIdYes)
        return true;

    // The write.
    const bool withBoard = target->IsCommunicating();
    if (withBoard) {
        DocConfigTable configTable{};
        if (!orders->ReadTabConf(kDocDestController, configTable, result))
            return false;
        CopyNetworkSettings(image, configTable, target->IsEthernetVariant());
    }
    // Manual reset keeps the event signalled once it is set, so the second wait below still
    // returns if the worker finished during the first.
    k52::platform::Event done(k52::platform::Event::ResetMode::Manual);
    int status = 0;
    // Null tells the writer that there are no plug-ins, whether the program is not FBD or its
    // table came out empty.
    const std::uint8_t* metierData = metiers && metiers->Count() ? metiers->Data() : nullptr;
    if (!orders->StartWriteProgrammeAsync(image, *target, withBoard, metierData, status, done))
        return false;
    // The write cannot be interrupted: its window says so, and a closed
    // dialog still waits for it.
    CDllUnstoppableWork unstoppable;
    // The event, the status and the plug-in table are locals handed to the asynchronous write, so
    // this function must not return before the event is set, even when the dialog was closed.
    if (!WaitForWorker(done, 10, LoadResString(kTextWriting), false))
        done.Wait();
    // The status is read only after the wait, and the closing orders are sent only if it is 0.
    return status == 0 && FinishWrite(options);
}
