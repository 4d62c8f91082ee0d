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

std::uint32_t CIhmDragAndDrop::GetDocumentEditWindow(IFctDocument*)
{
    return 0;
}

std::uint32_t CIhmDragAndDrop::GetDocumentCloneWindow(IFctDocument*)
{
    return 0;
}

bool CIhmDragAndDrop::IsSourceOurs() const
{
    return m_sourceMainWindow == GetMainWindowToken();
}

int CIhmDragAndDrop::ReadDropData(QByteArray& block, CBaseBuffer& stream)
{
    sFctTransferHeader header;
    if (!ReadTransferHeader(stream, block, header))
        return 0;
    m_sourceMainWindow = header.mainWindow;
    stream.SetDocument(dynamic_cast<IBaseDocument*>(GetActiveDocument()));
    return CheckFileVersion(stream.GetFamily(), stream.GetFormatVersion()) ? 1 : 0;
}

int CIhmDragAndDrop::CanAccept(std::uint32_t& effect, std::uint8_t purpose)
{
    const auto refuse = [&effect] {
        effect = kDropEffectNone;
        return 0;
    };
    if (m_sourceWindow == 0 || m_sourceKind == 0)
        return refuse();
    switch (GetTargetKind()) {
    case kDndKindEditView:
        if (m_sourceKind == kDndKindSupervisionView)
            return refuse();
        if (m_sourceKind == kDndKindPalette)
            effect = kDropEffectCopy;
        return 1;
    case kDndKindSupervisionView:
        // Window ids name windows of this process only.
        if (m_sourceKind == kDndKindSupervisionView) {
            if (!IsSourceOurs() || m_sourceWindow != GetWindowHandle())
                return refuse();
        } else if (m_sourceKind == kDndKindEditView || m_sourceKind == kDndKindCloneView) {
            if (IFctDocument* document = GetActiveDocument()) {
                const bool fromDocument = IsSourceOurs() && (m_sourceWindow == GetDocumentEditWindow(document) ||
                                                             m_sourceWindow == GetDocumentCloneWindow(document));
                if (!fromDocument)
                    return refuse();
            }
            if (purpose == kTransferCut)
                return refuse();
            effect = kDropEffectCopy;
        } else if (m_sourceKind == kDndKindPalette) {
            return refuse();
        }
        return 1;
    default:
        return 1;
    }
}
