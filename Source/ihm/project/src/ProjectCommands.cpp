/*
 * Binds the project's menu commands to its document, pairing handlers with update callbacks that
 * set the enabled state. The ids in the table go through the document's own dispatch and enabling
 * test, except that undo and redo run through a separate routine. The controller operations have
 * their own handlers and share one enabling rule.
 */
#include "project/ProjectCommands.h"

#include "base/BaseUserInteraction.h"
#include "project/IhmFrameProjetDoc.h"
#include "project/UndoRedoCommand.h"

namespace {

constexpr std::uint32_t kCmdCheckProgram = 32916;
constexpr std::uint32_t kCmdCompare = 32928;
constexpr std::uint32_t kCmdWrite = 32842;
constexpr std::uint32_t kCmdReleaseAllForced = 32893;
constexpr std::uint32_t kTextUndo = 39000;
constexpr std::uint32_t kTextRedo = 39036;
constexpr std::uint32_t kTextCtrl = 38139;
constexpr int kItemTextMax = 256;

// The ids of the document's message map that it runs and enables itself.
constexpr std::uint32_t kDocumentCommands[] = {
    kDocCmdProperties,   kDocCmdPropertiesGeneral, kDocCmdPropertiesConfig, kDocCmdPropertiesDate,
    kDocCmdCommunicationTarget, kDocCmdModuleChoice, kDocCmdModuleChoice + 1, kDocCmdModuleChoice + 2,
    kDocCmdModuleChoiceLast, kDocCmdRenumberBlocks, kDocCmdRenumberLinks, kDocCmdTimeProgJumpBar,
    kDocCmdAnalogInputs, kDocCmdSummaryTable, kDocCmdUndo, kDocCmdRedo,
};

}  // namespace

QString UndoItemText(const CIhmProjetDoc& document, bool redo)
{
    // For an undo named "Move" this gives the undo word, a space, "Move", the Ctrl text and then
    // Z; redo ends in Y.
    QString text = LoadResString(redo ? kTextRedo : kTextUndo) + u' ' +
                   (redo ? document.GetRedoName() : document.GetUndoName()) + LoadResString(kTextCtrl) +
                   (redo ? u'Y' : u'Z');
    // The cut falls at the end, so a very long action name costs the item its shortcut text first.
    text.truncate(kItemTextMax);
    return text;
}

// True only in edition mode, and never for an import or front panel document.
bool IsControllerOperationEnabled(const CIhmProjetDoc& document)
{
    return document.GetMode() == kDocModeEdition && !document.IsImportDocument() &&
           !document.IsFrontPanelDocument();
}

void InstallProjectCommands(CIhmFrameProjetDoc& document)
{
    // The same object seen through its base class; the handlers capture these references, so they
    // are valid only as long as the document lives.
    CIhmProjetDoc& project = document;
    for (const std::uint32_t id : kDocumentCommands) {
        if (id == kDocCmdUndo || id == kDocCmdRedo)
            document.OnCommand(id, [&document, id] {
                // The test is repeated when the command runs, and an id the document gives no
                // answer for counts as disabled.
                if (document.IsDocCommandEnabled(id).value_or(false))
                    RunUndoRedo(document, id == kDocCmdRedo);
            });
        else
            document.OnCommand(id, [&project, id] { project.OnDocCommand(id); });
        document.OnUpdate(id, [&project, id](k52::ui::CommandState& state) {
            state.enabled = project.IsDocCommandEnabled(id).value_or(false);
            // The text is rebuilt at each update because the name of the next action changes; a
            // disabled item keeps the text it has.
            if (state.enabled && (id == kDocCmdUndo || id == kDocCmdRedo))
                state.text = UndoItemText(project, id == kDocCmdRedo);
        });
    }

    const auto controllerState = [&project](k52::ui::CommandState& state) {
        state.enabled = IsControllerOperationEnabled(project);
    };
    document.OnCommand(kCmdCheckProgram, [&project] { project.OnCheckProgram(); });
    document.OnUpdate(kCmdCheckProgram, controllerState);
    document.OnCommand(kCmdCompare, [&project] { project.OnCompareCommand(); });
    document.OnUpdate(kCmdCompare, controllerState);
    document.OnCommand(kCmdWrite, [&project] { project.OnWriteCommand(); });
    document.OnUpdate(kCmdWrite, controllerState);
    document.OnCommand(kCmdReleaseAllForced, [&project] { project.OnReleaseAllForced(); });
}
