/*
 * Decides whether a dragged block may be dropped on a pane, from the kind of source, the kind of
 * target and the window the drag came from. ReadDropData first reads the transfer header and
 * records the source's main window, which CanAccept later compares to tell a drag of this process
 * from a foreign one. The document and window getters here are plain defaults that feed this
 * decision.
 */
#include "controls/IhmDragAndDrop.h"

#include "base/BaseBuffer.h"
#include "base/BaseDocument.h"
#include "dnd/IhmTransfer.h"
#include "doc/DocVersionChecks.h"
#include "fct/FctMacroList.h"
#include "fct/FctServices.h"

CIhmDragAndDrop::CIhmDragAndDrop() = default;

CIhmDragAndDrop::~CIhmDragAndDrop() = default;

IFctDocument* CIhmDragAndDrop::GetActiveDocument()
{
    return GetActiveProjetDoc();
}

// Zero matches no source, because CanAccept refuses a zero source window before comparing.
std::uint32_t CIhmDragAndDrop::GetDocumentEditWindow(IFctDocument*)
{
    return 0;
}

std::uint32_t CIhmDragAndDrop::GetDocumentCloneWindow(IFctDocument*)
{
    return 0;
}

// The drop state is read and written through its accessors: a clone pane
// hands out its master's.
bool CIhmDragAndDrop::IsSourceOurs() const
{
    return *const_cast<CIhmDragAndDrop*>(this)->GetSourceMainWindow() == GetMainWindowToken();
}

// Returns 0 when the header cannot be read or the version check fails. The source's main window is
// recorded before the version check, so it is set even when that check fails.
int CIhmDragAndDrop::ReadDropData(QByteArray& block, CBaseBuffer& stream)
{
    sFctTransferHeader header;
    if (!ReadTransferHeader(stream, block, header))
        return 0;
    *GetSourceMainWindow() = header.mainWindow;
    stream.SetDocument(dynamic_cast<IBaseDocument*>(GetActiveDocument()));
    return CheckFileVersion(stream.GetFamily(), stream.GetFormatVersion()) ? 1 : 0;
}

// Writes the effect only to refuse or to force a copy; otherwise the caller's value stands.
int CIhmDragAndDrop::CanAccept(std::uint32_t& effect, std::uint8_t purpose)
{
    const auto refuse = [&effect] {
        effect = kDropEffectNone;
        return 0;
    };
    const std::uint32_t sourceWindow = *GetSourceWindow();
    const std::uint32_t sourceKind = *GetSourceKind();
    if (sourceWindow == 0 || sourceKind == 0)
        return refuse();
    switch (GetTargetKind()) {
    case kDndKindEditView:
        if (sourceKind == kDndKindSupervisionView)
            return refuse();
        if (sourceKind == kDndKindPalette)
            effect = kDropEffectCopy;
        return 1;
    case kDndKindSupervisionView:
        // Window ids name windows of this process only.
        if (sourceKind == kDndKindSupervisionView) {
            if (!IsSourceOurs() || sourceWindow != GetWindowHandle())
                return refuse();
        } else if (sourceKind == kDndKindEditView || sourceKind == kDndKindCloneView) {
            if (IFctDocument* document = GetActiveDocument()) {
                const bool fromDocument = IsSourceOurs() && (sourceWindow == GetDocumentEditWindow(document) ||
                                                             sourceWindow == GetDocumentCloneWindow(document));
                if (!fromDocument)
                    return refuse();
            }
            // A cut would take the blocks out of their document, while this pane accepts them as a
            // copy only.
            if (purpose == kTransferCut)
                return refuse();
            effect = kDropEffectCopy;
        } else if (sourceKind == kDndKindPalette) {
            return refuse();
        }
        return 1;
    default:
        return 1;
    }
}
