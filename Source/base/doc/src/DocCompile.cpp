// The compile step shared by the check, the write, the comparison, the
// simulation and the save: refusals, check pass, flattening, compile pass
// with its cycle question, and the result dialog.
#include "doc/IhmProjetDoc.h"

#include "base/BaseAppState.h"
#include "base/BaseUserInteraction.h"
#include "dev/DevExtension.h"
#include "dev/DevVexa.h"
#include "dll/DllDC42.h"
#include "doc/DocTargetHosts.h"
#include "doc/DocTargetRecords.h"
#include "fct/FctCompileServices.h"
#include "fct/FctServices.h"
#include "platform/Sync.h"

namespace {

constexpr std::uint32_t kTextForbiddenTitle = 37225;
constexpr std::uint32_t kTextForbiddenIntro = 37224;
constexpr std::uint32_t kTextFunction = 41816;
constexpr std::uint32_t kTextMisusedTitle = 41910;
constexpr std::uint32_t kTextMisusedIntro = 41909;
constexpr std::uint32_t kTextInvalidParamsTitle = 41818;
constexpr std::uint32_t kTextInvalidParamsIntro = 41817;
constexpr std::uint32_t kTextConfirm = 38021;
constexpr std::uint32_t kTextRaiseCycle = 37037;
constexpr std::uint32_t kTextNoSender = 41986;
constexpr std::uint32_t kTextBadSmtp = 10029;
constexpr std::uint32_t kTextBadFtp = 10030;
constexpr std::uint32_t kTextSenderAddress = 41984;

constexpr std::uint32_t kCmdCheck = 4;
constexpr std::uint32_t kCmdCheckAccelerated = 6;
constexpr std::uint32_t kCmdCompile = 7;
constexpr std::uint32_t kCmdCompileOther = 2;
constexpr int kResultRefused = 20;
constexpr int kResultPerformance = 90;
constexpr int kResultNotRun = 91;
constexpr std::uint32_t kCmdCheckProgram = 32916;
constexpr int kUserCommandCheck = 3;  // COMPIL_PROG
constexpr std::uint32_t kCmdCompare = 32928;
constexpr int kOperationCompare = 5;

// Both ends count: 70 and 74 are warnings of this group, 69 and 75 are not.
bool IsSfcWarning(int result)
{
    return result >= 70 && result <= 74;
}

// The list dialog of refused blocks; the second list's lines begin with
// "Fonction".
void ShowRefusedBlocks(std::uint32_t title, std::uint32_t intro, const CIhmProjetDoc::BlockList& plain,
                       const CIhmProjetDoc::BlockList& functions)
{
    IDocDialogs* dialogs = GetDocServices().dialogs;
    if (BaseIsSilentMode() || !dialogs)
        return;
    // The dialog gets one flat list: title first, introduction second, then one line for each
    // block. The order must hold for the first two to keep their places.
    QStringList lines{LoadResString(title), LoadResString(intro)};
    for (IDocBlock* block : plain)
        lines << BlockListLine(*block);
    for (IDocBlock* block : functions)
        lines << LoadResString(kTextFunction) + u' ' + BlockListLine(*block);
    dialogs->ShowList(lines, 0);
}

// Only the first byte is looked at: 0 and 0xFF both count as a field never filled in.
bool IsUnset(std::uint8_t firstByte)
{
    return firstByte == 0 || firstByte == 0xFF;
}

}  // namespace

// Sends the interrupted command again after a cancelled pass, if a recompile was requested. The
// request is cleared before posting, so one request posts at most once, and a pending command of 0
// posts nothing.
void CIhmProjetDoc::PostPendingCommand()
{
    if (!m_recompileRequested)
        return;
    m_recompileRequested = false;
    if (IDocMainFrame* frame = GetDocServices().mainFrame; frame && m_pendingCommand)
        frame->PostCommand(m_pendingCommand);
}

// Runs one compiler pass on a worker and waits for it. NotStarted means something needed is absent
// or the compiler did not answer 1; Cancelled means the wait was broken off. The result code is
// meaningful only after Done.
CIhmProjetDoc::CompilePass CIhmProjetDoc::RunCompilePass(std::uint32_t command, bool progress, std::uint8_t* image,
                                                         int& result)
{
    IFctCompilerBridge* compiler = GetFctCompilerBridge();
    ProgramTable* table = GetProgramTable();
    if (!compiler || !table || !m_controller || !m_result || !image)
        return CompilePass::NotStarted;
    auto extension = [](const CDevExtension* e) -> const void* { return e ? &e->Record() : nullptr; };
    // This event lives on the stack and the worker signals it, so once the pass has started each
    // way out has to come after the worker has finished.
    k52::platform::Event done(k52::platform::Event::ResetMode::Manual);
    if (compiler->StartCompile(command, table, &m_controller->Record(), extension(m_controller->FindExtensionAt(2)),
                               extension(m_controller->FindExtensionAt(3)),
                               extension(m_controller->FindExtensionNumber3()), image, m_result->data(), &result,
                               &done, progress)
        != 1)
        return CompilePass::NotStarted;
    if (WaitForWorker(done, 100, QString(), true))
        return CompilePass::Done;
    // The stop is requested before the final wait; the other way round, that wait would last until
    // the compile ended by itself.
    compiler->RequestStop();
    PostPendingCommand();
    // The worker writes into the image and the result until it has seen the
    // request: wait for it before they go away.
    done.Wait();
    return CompilePass::Cancelled;
}

// Goes from refusals to table rebuild, then for FBD a check pass and macro flattening, then
// compile passes until the cycle settles. False means refused, cancelled, failed or out of memory;
// true can still come with a warning code in the request's result.
bool CIhmProjetDoc::CompileProgram(CompileRequest& request)
{
    // Without a buffer from the caller, the code is written to the document's own image.
    std::uint8_t* image = request.image ? request.image : GetImage();
    // The red frames of an earlier compile name blocks it flagged: this one
    // flags its own.
    if (m_views)
        m_views->DropFoundMarks();
    BlockList forbidden, second;
    CollectForbiddenBlocks(forbidden, second);
    // The compiler knows no code for a type that the workshop could not
    // build (it would answer an unexplained code): such a block is to be
    // replaced, as a forbidden one is.
    CollectUnknownBlocks(forbidden);
    ApplyGprsDefaults();
    // The three refusals run before any worker starts. Each lists its blocks and answers 20, and
    // the first that finds something ends the compile, so later ones are not shown.
    if (!forbidden.empty() || !second.empty()) {
        ShowRefusedBlocks(kTextForbiddenTitle, kTextForbiddenIntro, forbidden, second);
        request.result = kResultRefused;
        return false;
    }
    BlockList misused;
    if (!CollectMisusedBlocks(misused)) {
        ShowRefusedBlocks(kTextMisusedTitle, kTextMisusedIntro, {}, misused);
        request.result = kResultRefused;
        return false;
    }
    BlockList invalid;
    if (!CollectInvalidParamBlocks(invalid)) {
        ShowRefusedBlocks(kTextInvalidParamsTitle, kTextInvalidParamsIntro, {}, invalid);
        request.result = kResultRefused;
        return false;
    }
    // The table is rebuilt before the first pass, as the compiler is handed the program table and
    // not the graph.
    IDocSessionGraph* graph = GetSessionGraph(*this);
    if (request.rebuild && graph)
        graph->RebuildProgramTable();

    IFctCompilerBridge* compiler = GetFctCompilerBridge();
    if (!compiler)
        return false;
    int checkResult = 0;
    int flattenResult = 0;
    // This command stays for programs other than FBD: they skip the check pass and the flattening
    // and go straight to the loop below.
    std::uint32_t command = kCmdCompileOther;
    if (m_programType == kDocProgramFbd) {
        // Option 2 selects command 6, the others command 4. Progress is asked for only with option
        // 0, which the end of a completed compile turns into 1, so later checks run without it.
        const std::uint32_t check = m_compileOption == 2 ? kCmdCheckAccelerated : kCmdCheck;
        if (RunCompilePass(check, m_compileOption == 0, image, request.result) != CompilePass::Done)
            return false;
        const int result = request.result;
        // A warning here changes the question used later. With a check result of 72 and the flag
        // set, the memory report below carries the confirm question, and answering No to it
        // abandons the compile.
        if (IsSfcWarning(result) && request.questionFlag)
            request.questionId = kTextConfirm;
        // Done before the fatal test, so the block is framed even when the code then ends the
        // compile. The null argument stands for the program itself, not a macro definition.
        if (result == 52 || result == 60 || result == 61 || IsSfcWarning(result)) {
            if (IDocSessionViews* views = GetSessionViews(*this))
                views->HighlightFlaggedBlock(nullptr);
        }
        if (CDllDC42::IsFatalError(result)) {
            compiler->ReportErrorWith(result, 0);
            return false;
        }
        // The check's code is set aside and the request's cleared, because the compile passes
        // write to the same field; the end of the function brings it back if nothing newer
        // replaced it.
        checkResult = result;
        request.result = 0;
        // Flattening comes after the check, so the check sees the program with its macros in place
        // and the compile sees it flattened.
        if (graph && !graph->FlattenMacros(flattenResult))
            return false;
        command = kCmdCompile;
    }

    // A program changed since its last compile may get another answer.
    if (m_changedSinceCompile)
        m_cycleAnswer = {};
    bool memoryExceeded = false;
    // Each turn compiles once. Only result 90 with an accepted higher factor leads to another
    // turn; any other outcome leaves the loop or the function, and a factor already at its maximum
    // ends with an error.
    for (;;) {
        if (const IBaseAppState* state = GetBaseAppState(); state && state->IsRedrawOn())
            RedrawViews(true, false);
        if (RunCompilePass(command, false, image, request.result) != CompilePass::Done)
            return false;
        const int result = request.result;
        if (result != kResultPerformance) {
            if (CDllDC42::IsFatalError(result)) {
                compiler->ReportErrorWith(result, request.questionId);
                return false;
            }
            break;
        }
        // The pass filled the document's result record, which is read here before another pass can
        // overwrite it.
        const CompileResultRecord record = ReadCompileResult(GetResult());
        memoryExceeded = IsMemoryExceeded(record);
        const std::uint32_t needed = record.PERF_TPS.PerfAppli;
        const std::uint32_t available = record.PERF_TPS.PerfK5;
        std::uint16_t candidate = 0;
        const std::uint16_t factor = GetCycleFactor();
        const std::uint32_t baseMs = m_controller->Record().Temps.IncrementCycleBaseK7;
        // With 120 needed and 100 available, a higher factor is looked for, unless the present one
        // is already the maximum. With 100 needed and 100 available the candidate stays 0 and the
        // loop ends below without a change.
        if (needed > available) {
            const std::uint16_t maximum = m_controller->Record().Temps.RatioMaxCycle;
            if (factor >= maximum) {
                compiler->ReportErrorWith(result, request.questionId);
                return false;
            }
            candidate = RaiseCycleFactor(factor, maximum, baseMs, needed, available);
        }
        // Takes precedence over a higher cycle: no further pass is made. Unless the user answers
        // No to the confirm question, the closing steps still run, but the function returns false
        // with result 90.
        if (memoryExceeded) {
            const int answer = compiler->ReportErrorWith(result, request.questionId);
            if (request.questionId == kTextConfirm && answer == kBaseIdNo)
                return false;
            break;
        }
        if (candidate == 0)
            break;
        bool change = true;
        // The user is asked only when this flag is set in the table; otherwise the higher factor
        // is taken without a question.
        if (GetProgramTable()->Header.Chien_gde_on) {
            const QString text = FormatText(LoadResString(kTextRaiseCycle),
                                            {QString::number(candidate), QString::number(baseMs)});
            // A preset answer from the caller avoids the dialog. When asking, the last answer is
            // reused for the same pair: after a reply for factor 2 and candidate 4, that pair is
            // not asked again, but 2 and 5 is.
            int answer = request.answer;
            if (answer == CompileRequest::kAnswerAsk) {
                // The compile of the same program that a save makes for its
                // application file asks nothing more.
                if (m_cycleAnswer.factor != factor || m_cycleAnswer.candidate != candidate)
                    m_cycleAnswer = {factor, candidate, MessageBoxText(text, kBaseMbYesNo | kBaseMbIconQuestion)};
                answer = m_cycleAnswer.answer;
            }
            change = answer == kBaseIdYes;
        }
        // Declining keeps the old factor and result 90, yet the function returns true, since the
        // memory is not exceeded.
        if (!change)
            break;
        // Written to the table itself, so the next pass compiles with it and the document keeps
        // the new factor afterwards.
        GetProgramTable()->Header.Cycle = candidate;
    }

    m_changedSinceCompile = false;
    // A code from the compile wins, then the check's, then the flattening's. A check result of 72
    // followed by a clean compile therefore gives 72.
    if (request.result == 0)
        request.result = checkResult != 0 ? checkResult : flattenResult;
    if (m_compileOption == 0)
        m_compileOption = 1;
    // The command has been served, so a later cancelled pass must not post it again.
    m_pendingCommand = 0;
    return !memoryExceeded;
}

// Gives 0 and true when nothing is wrong or the controller variant needs no such settings.
// Otherwise the code is that of the first failing test: 3 sender, 5 SMTP address, 4 sender record,
// 6 FTP host.
bool CIhmProjetDoc::CheckMailSettings(const CDevVexa& controller, bool forWrite, int& code)
{
    code = 0;
    const auto& settingsOf = GetDocTargetServices().mailSettings;
    if (!controller.IsGprsOrEthernetVariant() || !settingsOf)
        return true;
    const DocMailSettings settings = settingsOf(*this);
    const auto& kinds = settings.messageKinds;
    // Kinds 5 and 6 count for a check but not for a write, so a program using only these is
    // refused here by a check and let through by a write.
    const bool mail = kinds[2] || kinds[3] || (!forWrite && kinds[5]);
    const bool ftp = kinds[4] || (!forWrite && kinds[6]);
    // The order decides which code is given when several settings are missing. The sender record
    // comes last because it alone can be accepted by the user; in silent mode nobody can answer,
    // so it fails with 4.
    if (mail) {
        if (!settings.senderSelected)
            code = 3;
        else if (IsUnset(settings.smtpAddressFirst))
            code = 5;
        else if (!settings.senderRecordValid
                 && (BaseIsSilentMode()
                     || MessageBoxText(QStringLiteral("%1\n%2").arg(LoadResString(kTextSenderAddress),
                                                                    LoadResString(kTextConfirm)),
                                       kBaseMbYesNo | kBaseMbIconQuestion)
                            != kBaseIdYes))
            code = 4;
    }
    if (code == 0 && ftp && IsUnset(settings.ftpHostFirst))
        code = 6;
    return code == 0;
}

// Returns 0 for success, 1 for a failed compile, 2 when it failed with result 90, and 3 to 6 for
// the mail and FTP settings.
int CIhmProjetDoc::CheckedCompile(int& result, std::uint8_t* image, std::uint32_t command, const CDevVexa* controller)
{
    // Set first, so that a caller stopped by the mail settings sees 91, a compile that never ran,
    // and not an old code.
    result = kResultNotRun;
    const CDevVexa* target = controller ? controller : m_controller.get();
    int code = 0;
    if (target && !CheckMailSettings(*target, false, code))
        return code;
    // Must be set before the compile, because a cancelled pass posts this command again.
    m_pendingCommand = command;
    CompileRequest request;
    request.image = image;
    const bool compiled = CompileProgram(request);
    result = request.result;
    if (!compiled)
        return result == kResultPerformance ? 2 : 1;
    return CDllDC42::IsFatalError(result) ? 1 : 0;
}

// Hands over a null image, so the code lands in the document's own one. No pending command is set
// and the mail settings are not tested here.
bool CIhmProjetDoc::CompileToImage(bool animation, int& result, bool rebuild, std::uint32_t questionId,
                                   bool questionFlag, int answer)
{
    CompileRequest request{0, nullptr, rebuild, questionId, questionFlag, answer, animation};
    const bool compiled = CompileProgram(request);
    result = request.result;
    return compiled;
}

// Codes 1 and 4 add no message here. Codes 0 and 2 fall to the default and open the result dialog,
// even if the user chose to hide it.
void CIhmProjetDoc::ReportCompileCheck(int code, int result)
{
    if (BaseIsSilentMode())
        return;
    switch (code) {
    case 3:
        MessageBoxId(kTextNoSender, kBaseMbOk | kBaseMbIconError);
        break;
    case 5:
        MessageBoxId(kTextBadSmtp, kBaseMbOk | kBaseMbIconError);
        break;
    case 6:
        MessageBoxId(kTextBadFtp, kBaseMbOk | kBaseMbIconError);
        break;
    case 1:
    case 4:
        break;
    default:
        ShowCompileResult(result, true);
    }
}

void CIhmProjetDoc::ShowCompileResult(int result, bool forced)
{
    if (BaseIsSilentMode())
        return;
    IBaseAppState* state = GetBaseAppState();
    if (!forced && state && state->GetHideCompileResults())
        return;
    auto* dialogs = GetSessionDialogs();
    if (!dialogs || !GetResult())
        return;
    IDocSessionGraph* graph = GetSessionGraph(*this);
    // Goes in with the present choice and comes back with the user's; it is stored only when the
    // dialog answers true.
    bool hide = state && state->GetHideCompileResults();
    if (dialogs->ShowCompileResults(result, GetCycleFactor(), GetResult(), hide,
                                    graph && graph->HasBlocksOfType(29), graph ? graph->CountBlocksOfType(42) : 0)
        && state)
        state->SetHideCompileResults(hide);
}

void CIhmProjetDoc::OnCheckProgram()
{
    // Recorded as the scenario's check of the program, with its result.
    const CFctUserCommandTrace trace(kUserCommandCheck);
    int result = 0;
    const int code = CheckedCompile(result, GetImage(), kCmdCheckProgram);
    ReportCompileCheck(code, result);
    trace.Report(result);
}

// The outcome is not used, as the comparison shows its own messages. The command is noted first so
// that a cancelled compile can post it again.
void CIhmProjetDoc::OnCompareCommand()
{
    auto* frame = GetSessionFrame();
    if (!frame || !frame->PrepareControllerOperation(kOperationCompare))
        return;
    m_pendingCommand = kCmdCompare;
    CompareWithController(true, kDocDestController);
}
