/*
 * Gives access to one document during a compile: its option, the raw records of its controller and
 * extensions, and its views. The record pointers are borrowed from the controller, and an absent
 * controller or extension gives null. Requests to show a macro or frame a block go on to the
 * command host or the session views, and are dropped when these are absent.
 */
#include "doc/DocCompileHost.h"

#include "doc/DocCommands.h"
#include "doc/DocFctGraph.h"
#include "doc/DocTargetHosts.h"
#include "fct/FctMacro.h"
#include "doc/IhmProjetDoc.h"

#include "dev/DevExtension.h"
#include "dev/DevVexa.h"

namespace {

const void* RecordOf(const CDevExtension* extension)
{
    return extension ? &extension->Record() : nullptr;
}

}  // namespace

int CDocCompileHost::GetCompileOption() const
{
    return static_cast<int>(m_document.GetCompileOption());
}

const void* CDocCompileHost::GetControllerDescription() const
{
    const CDevVexa* controller = m_document.GetController();
    return controller ? &controller->Record() : nullptr;
}

const void* CDocCompileHost::GetExtension(int place) const
{
    const CDevVexa* controller = m_document.GetController();
    return controller ? RecordOf(controller->FindExtensionAt(place)) : nullptr;
}

// Only number 3 is known; any other gives null.
const void* CDocCompileHost::GetDevice(int number) const
{
    const CDevVexa* controller = m_document.GetController();
    return controller && number == 3 ? RecordOf(controller->FindExtensionNumber3()) : nullptr;
}

void CDocCompileHost::ShowMacroView(CFctMacro* macro)
{
    IDocCommandHost* host = GetDocCommandHost();
    if (!host || !macro)
        return;
    // The wrapper lives on the stack, so the pointer given to the host is valid only during the
    // call.
    CDocFctBlock block(*macro);
    host->ShowMacro(m_document, &block);
}

void CDocCompileHost::HighlightFlaggedBlock(CFctMacroDef* definition, std::uint16_t /*number*/)
{
    // The compiler flags the definition's blocks, not the program's: the
    // macro view draws them. The result record names no block.
    if (IDocSessionViews* views = GetSessionViews(m_document); views && definition)
        views->HighlightFlaggedBlock(definition);
}

void CDocCompileHost::PostPendingCommand()
{
    m_document.PostPendingCommand();
}
