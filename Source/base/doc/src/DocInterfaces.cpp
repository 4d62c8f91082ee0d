// The document as the object loader and the program model see it: each
// answer comes from the document's own graph, controller, views and flags.
#include "doc/IhmProjetDoc.h"

#include "doc/DocProgramConfig.h"
#include "doc/DocTargetHosts.h"
#include "doc/GfxGestBitmap.h"

#include "dev/DevVexa.h"

CBaseObjet* CIhmProjetDoc::GetGraphe()
{
    // While m_loadingTransfer is set the graph is withheld, and callers get the same null as for a
    // document that has no graph.
    return m_graph && !m_loadingTransfer ? m_graph->GetObject() : nullptr;
}

CBaseObjet* CIhmProjetDoc::GetWindowObjectPart(std::uint32_t kind)
{
    return m_views && !m_loadingTransfer ? m_views->GetWindowObjectPart(kind) : nullptr;
}

CBaseObjet* CIhmProjetDoc::CreateMacroView()
{
    if (m_loadingTransfer)
        return nullptr;
    // CreateMacroViewObject gives null when there is no command host, so the view is tested before
    // its object part is taken.
    IDocMacroView* view = CreateMacroViewObject();
    return view ? view->GetObjectPart() : nullptr;
}

void CIhmProjetDoc::InitialUpdateMacroView(CBaseObjet* viewPart)
{
    if (m_views)
        m_views->InitialUpdateMacroView(viewPart);
}

CBaseObjet* CIhmProjetDoc::FindMacroDef(std::uint16_t key)
{
    return m_graph ? m_graph->FindMacroDef(key) : nullptr;
}

std::uint16_t CIhmProjetDoc::AllocateMacroKey(const std::vector<std::uint16_t>& reserved)
{
    // Without a graph the answer is the no-key constant, which callers must test for before using
    // the key.
    return m_graph ? m_graph->AllocateMacroKey(reserved) : kBaseNoMacroKey;
}

CBaseObjet* CIhmProjetDoc::FindBlockByNumber(std::uint16_t number)
{
    return m_graph ? m_graph->FindBlockByNumber(number) : nullptr;
}

IFctBlockList* CIhmProjetDoc::GetBlockList()
{
    return m_graph ? m_graph->GetBlockList() : nullptr;
}

void CIhmProjetDoc::RebuildAnalogInputSliders()
{
    if (m_views)
        m_views->RebuildAnalogInputSliders();
}

void CIhmProjetDoc::RefreshBlockListView()
{
    if (m_views)
        m_views->RefreshBlockListView();
}

IFctMonitor* CIhmProjetDoc::GetMonitor()
{
    // Null both when there is no monitor and when the one held does not implement IFctMonitor.
    return dynamic_cast<IFctMonitor*>(m_monitor.get());
}

std::uint8_t* CIhmProjetDoc::GetLoaderImageBuffer()
{
    // The image source is a callable that may be unset, so it is tested before the call.
    const auto& image = GetDocTargetServices().loaderImage;
    return image ? image() : nullptr;
}

const void* CIhmProjetDoc::GetControllerRecord()
{
    // Points into the controller itself, so it is valid only as long as m_controller keeps the
    // same object.
    return m_controller ? &m_controller->Record() : nullptr;
}

std::uint32_t CIhmProjetDoc::GetProgramCycleMs() const
{
    if (!m_controller)
        return 0;
    // The increment is made 32 bits wide before the product, so an increment of 10 with a factor
    // of 5 gives 50 and larger products are not cut to a narrower type.
    return std::uint32_t{m_controller->Record().Temps.IncrementCycleBaseK7} * GetCycleFactor();
}

std::uint16_t CIhmProjetDoc::ScrambleProgramPassword(std::uint16_t value) const
{
    // The leading :: selects the free function; without it the method would call itself without
    // end.
    return ::ScrambleProgramPassword(value);
}

std::uint8_t CIhmProjetDoc::GetDeviceDescriptionByte() const
{
    return m_controller ? m_controller->GetHardwareCode() : 0;
}

IFctBlockList* CIhmProjetDoc::GetEditedMacroDef()
{
    return m_views ? m_views->GetEditedMacroDef() : nullptr;
}

IFctPictureStore* CIhmProjetDoc::GetPictureStore()
{
    // The pictures section of the diagram editor keeps them when it is there.
    if (auto* store = dynamic_cast<IFctPictureStore*>(GetFileSection(DocSection::kPictures)))
        return store;
    // Reached when the section is not itself a store: GetPictures then unwraps the data of a plain
    // section, and is null for a section of another kind.
    return dynamic_cast<IFctPictureStore*>(GetPictures());
}

bool CIhmProjetDoc::HasControllerCapability(const QString& name) const
{
    if (!m_controller)
        return false;
    // Names are compared exactly, case included, and an unknown name counts as a capability the
    // controller lacks.
    if (name == u"HARD_CLOCK")
        return m_controller->hardClock != 0;
    if (name == u"KEYBOARD_DISPLAY")
        return m_controller->keyboardDisplay != 0;
    return false;
}
