/*
 * Lets the document work on the function-block graph through small adapters instead of the block
 * classes. Adapters and parameter targets are made on first request, kept in maps under the
 * address of their block, and handed out as plain pointers. They hold references to blocks, so the
 * code that moves or deletes a block drops them first. The rest mostly forwards to the graph,
 * which keeps ordinary blocks, macro definitions and a second list for the metier blocks.
 */
#include "doc/DocFctGraph.h"

#include "doc/DocMetierDefs.h"

#include "doc/IhmProjetDoc.h"

#include "base/BaseAbonne.h"
#include "fct/FctBase.h"
#include "fct/FctBlocksOf.h"
#include "fct/FctGraphe.h"
#include "fct/FctLien.h"
#include "fct/FctMacro.h"
#include "fct/FctMacroDef.h"
#include "fct/FctMetier.h"

#include <algorithm>

// --- blocks --------------------------------------------------------------------------

CBaseObjet* CDocFctBlock::GetObject()
{
    return &m_block;
}

std::uint16_t CDocFctBlock::GetType() const
{
    return m_block.GetType();
}

std::uint16_t CDocFctBlock::GetNumber() const
{
    return m_block.GetNumber();
}

QString CDocFctBlock::GetNumberText() const
{
    return m_block.FormatNumber();
}

QString CDocFctBlock::GetName() const
{
    return m_block.GetName();
}

std::vector<CBaseObjet*> CDocFctBlock::GetBlockGraphics()
{
    // A definition's block is drawn as the inner block of its macro.
    CFctBase* drawn = m_block.IsInMacro() ? m_block.FindMacroTwin() : nullptr;
    CBaseGestObjet graphics;
    // Without a twin the block's own graphics are collected.
    CollectAbonnes(drawn ? drawn : &m_block, graphics, 0, kKindGfxFonction);
    return {graphics.Elements().begin(), graphics.Elements().end()};
}

CBaseObjet* CDocFctBlock::CreateGraphic()
{
    CBaseAbonne* graphic = m_block.CreateGfxFonction();
    // The connections are laid out on the new graphic before the caller gets it; a null graphic is
    // passed back as null.
    if (graphic)
        m_block.LayoutConnexions(graphic);
    return graphic;
}

// A block's own validity: a network block needs its range chosen, a
// plug-in block its library's approval.
bool CDocFctBlock::CheckParams()
{
    // This test comes first, so a plug-in library is not asked about a block that is still
    // unconfigured. Blocks that are not plug-ins pass on this test alone.
    if (!m_block.IsConfigured())
        return false;
    auto* plugin = dynamic_cast<IFctPluginBlock*>(&m_block);
    return !plugin || plugin->CheckParamsWithDll() == 0;
}

bool CDocFctBlock::IsUnknown() const
{
    return m_block.IsUnknown();
}

std::uint16_t CDocFctBlock::GetAddress() const
{
    return static_cast<std::uint16_t>(m_block.GetParamValue(0));
}

// --- parameter targets ---------------------------------------------------------------

int CDocFctParamTarget::GetParamCount() const
{
    return m_block.GetParamCount();
}

int CDocFctParamTarget::GetPsCount() const
{
    return m_block.GetPsCount();
}

void CDocFctParamTarget::FillParamBlock(ParamBlock& record)
{
    m_block.GetCurrentParamValues(&record);
}

void CDocFctParamTarget::UpdateParamValues(const ParamBlock& record)
{
    m_block.UpdateParamValues(&record);
}

// --- graph ---------------------------------------------------------------------------

CDocFctGraph::CDocFctGraph() : m_graph(std::make_unique<CFctGraphe>()) {}

// The file object and the adapters refer to the graph and its blocks, so they are destroyed before
// the graph.
CDocFctGraph::~CDocFctGraph()
{
    m_file.reset();
    ForgetAdapters();
    m_graph.reset();
}

// The file object keeps a reference to the graph and the document's address, so both must outlive
// it.
bool CDocFctGraph::Init(CIhmProjetDoc& document)
{
    m_document = &document;
    m_file = std::make_unique<CDocFctGraphFile>(*m_graph, &document);
    return m_graph->InitProgramTable(&document) != 0;
}

void CDocFctGraph::Empty()
{
    // The adapters refer to blocks that are about to be deleted. Pointers that callers got from
    // GetBlocks are invalid after this line.
    ForgetAdapters();
    // The macros go before the definitions they point at.
    m_graph->DeleteAll();
    for (CFctMacroDef* definition : m_graph->MacroDefs())
        m_graph->DestroyMacroDef(definition);
    m_graph->GetExtList().DeleteAll();
    m_graph->GetLinkList().DeleteAll();
}

void CDocFctGraph::RenumberBlocks()
{
    m_graph->RenumberBlocks();
}

void CDocFctGraph::RenumberAllMacroDefs()
{
    m_graph->RenumberAllMacroDefs();
}

void CDocFctGraph::AutoLabelConnexions()
{
    m_graph->AutoLabelConnexions();
}

void CDocFctGraph::CallSlot11OnAll()
{
    m_graph->CallOnListNotifyAll();
}

std::uint16_t CDocFctGraph::AllocateMacroKey()
{
    return AllocateMacroKey(std::vector<std::uint16_t>{});
}

bool CDocFctGraph::IsMacroKeyFree(std::uint16_t key)
{
    // The :: is needed: inside the class the plain name finds this member, which takes one
    // argument, and the call would not compile.
    return ::IsMacroKeyFree(m_graph.get(), key, {});
}

// Moves the given blocks out of the graph into a new definition, derives its outer links and
// model, then puts a macro block in their place. The caller's block pointers are used up, because
// ReleaseBlock destroys their adapters. The returned adapter belongs to the new macro.
IDocBlock* CDocFctGraph::CreateMacroFromBlocks(std::uint16_t number, const std::vector<IDocBlock*>& blocks,
                                               const std::vector<SDescES>& pins, IDocMacroView& /*view*/,
                                               const QString& /*picture*/, bool addMode, bool& sameDefinition)
{
    // Set first, so the early returns leave the caller a defined value.
    sameDefinition = false;
    if (!m_document || blocks.empty())
        return nullptr;
    auto* definition = new CFctMacroDef(number);
    definition->SetDocument(m_document);
    for (IDocBlock* docBlock : blocks) {
        CFctBase* block = ReleaseBlock(docBlock);
        if (!block)
            continue;
        // The block leaves the graph's list before the definition takes it, so that it is not held
        // by both.
        m_graph->RemoveFonction(block);
        definition->AddFonction(block);
    }
    m_graph->AddMacroDef(definition);
    std::vector<CFctMacroDef::CutConnexion> cuts;
    // The cuts name blocks by the part of the number under kNumberMaskBlock. Pins whose object is
    // not a function block are passed over.
    for (const SDescES& pin : pins) {
        if (const auto* block = dynamic_cast<const CFctBase*>(pin.block))
            cuts.push_back({static_cast<std::uint16_t>(block->GetNumber() & kNumberMaskBlock), pin.group, pin.pin});
    }
    definition->BuildExternalLinks(cuts);
    // The macro block's pins come from the model its definition builds.
    definition->BuildModel(false, 0, 0);
    definition->BuildPicture();
    CFctMacro* macro = definition->CreateMacro(static_cast<std::uint8_t>(number));
    if (!macro)
        return nullptr;
    m_graph->InsertFonction(macro, false, 0);
    if (!addMode)
        m_graph->NotifyObject(macro);
    m_graph->ShareMacroDef(macro);
    // ShareMacroDef can leave the macro on another definition, so the macro is asked which one it
    // has now. From here on the new definition serves merely as an address to compare.
    sameDefinition = macro->GetMacroDef() == definition;
    macro->RenumberInnerBlocks();
    return Adapter(macro);
}

std::uint16_t CDocFctGraph::AllocateMacroKey(const std::vector<std::uint16_t>& reserved)
{
    return ::AllocateMacroKey(m_graph.get(), reserved);
}

ProgramTable* CDocFctGraph::GetProgramTable()
{
    return m_graph->GetProgramTable();
}

// Inner blocks follow their macro directly: a block A, a macro M holding X and Y, then B gives A,
// M, X, Y, B. The walk goes one level down, so a macro found inside M would be listed without its
// contents.
std::vector<IDocBlock*> CDocFctGraph::GetBlocks()
{
    std::vector<IDocBlock*> blocks;
    for (CFctBase* block : BlocksOf(*m_graph)) {
        blocks.push_back(Adapter(block));
        if (auto* macro = dynamic_cast<CFctMacro*>(block)) {
            for (CFctBase* inner : BlocksOf(macro->GetInnerList()))
                blocks.push_back(Adapter(inner));
        }
    }
    return blocks;
}

void CDocFctGraph::PurgeSecondList()
{
    // Adapters of purged blocks stay: callers may still hold the others, and
    // an adapter only names its block's address.
    m_graph->PurgeExtList();
}

IDocBlock* CDocFctGraph::FindMetierBlock(std::uint16_t type, std::uint16_t address)
{
    CFctBase* block = m_graph->FindInExtList(type, static_cast<std::uint8_t>(address));
    return block ? Adapter(block) : nullptr;
}

IDocBlock* CDocFctGraph::CreateMetierBlock(std::uint16_t type, std::uint16_t address)
{
    IFctPluginManager* manager = GetFctPluginManager();
    auto* library = manager ? static_cast<IFctDllMetier*>(manager->FindByType(type)) : nullptr;
    if (!library)
        return nullptr;
    CFctMetierExt* block = ::CreateMetierBlock(type, library);
    if (!block)
        return nullptr;
    // Its instance record holds the network address in parameter 0.
    if (!block->TryCreateInstance()) {
        // The block is in no list yet, so it is deleted directly.
        delete block;
        return nullptr;
    }
    block->SetGestFonction(m_graph.get());
    m_graph->GetExtList().Add(block);
    block->SetParamValue(0, address);
    return Adapter(block);
}

// Takes a block away from its adapter. The erase destroys the adapter itself, so docBlock must not
// be used after this call, while the returned block is still alive. An adapter of another kind, or
// null, gives null.
CFctBase* CDocFctGraph::ReleaseBlock(IDocBlock* docBlock)
{
    auto* adapter = dynamic_cast<CDocFctBlock*>(docBlock);
    if (!adapter)
        return nullptr;
    CFctBase* block = &adapter->Block();
    m_adapters.erase(block);
    m_paramTargets.erase(block);
    return block;
}

void CDocFctGraph::DeleteBlocks(const std::vector<IDocBlock*>& blocks)
{
    // Each adapter is gone after its turn, so the same pointer must not appear twice in the list.
    for (IDocBlock* docBlock : blocks) {
        CFctBase* block = ReleaseBlock(docBlock);
        if (!block)
            continue;
        // The list lets go first, so that it keeps no dangling entry.
        if (IFctBlockList* list = block->GetGestFonction())
            list->RemoveFonction(block);
        block->DeleteAndNotify();
    }
}

bool CDocFctGraph::HasMacroBlocks()
{
    return m_graph->CountMacros() > 0;
}

CBaseObjet* CDocFctGraph::GetObject()
{
    return m_graph.get();
}

IFctBlockList* CDocFctGraph::GetBlockList()
{
    return m_graph.get();
}

CBaseObjet* CDocFctGraph::FindMacroDef(std::uint16_t key)
{
    return m_graph->FindMacroDef(key);
}

CBaseObjet* CDocFctGraph::FindBlockByNumber(std::uint16_t number)
{
    return m_graph->FindFonction(number, 0xFFFF);
}

IDocBlock* CDocFctGraph::Adapter(CFctBase* block)
{
    // The index operator makes an empty slot for a new block, which is then filled. Later requests
    // for the same block return the same adapter until it is released or the graph is emptied.
    std::unique_ptr<CDocFctBlock>& adapter = m_adapters[block];
    if (!adapter)
        adapter = std::make_unique<CDocFctBlock>(*block);
    return adapter.get();
}

void CDocFctGraph::ForgetAdapters()
{
    m_adapters.clear();
    m_paramTargets.clear();
}

// --- the compile and the sessions -------------------------------------------------------

bool CDocFctGraph::RebuildProgramTable()
{
    // The instance table is rebuilt after the new program table exists; if that cannot be created,
    // the instance table is left alone.
    if (!m_graph->CreateProgramTable())
        return false;
    m_graph->RebuildInstanceTable();
    return true;
}

bool CDocFctGraph::FlattenMacros(int& result)
{
    int error = 0;
    const bool done = m_graph->FlattenMacros(&error) != 0;
    // The caller's result changes for a real error code only, so a value it already holds survives
    // a run without error.
    if (error)
        result = error;
    return done;
}

std::uint8_t* CDocFctGraph::GetMonitoringImage()
{
    return m_graph->GetMonitorTable();
}

void CDocFctGraph::RebuildBitMoveMap()
{
    m_graph->BuildBitMoveMap();
}

std::vector<IDocMetierDef*> CDocFctGraph::CollectMetierDefs()
{
    // The returned pointers belong to m_metierDefs, so a new call invalidates those of the
    // previous one. Growth of the vector during the loop does no harm, since it moves the owning
    // pointers and not the definitions.
    m_metierDefs.clear();
    std::vector<void*> libraries;
    m_graph->CollectPluginLibraries(libraries);
    std::vector<IDocMetierDef*> defs;
    for (void* library : libraries) {
        // The plug-in manager hands out its bridges as IFctDllMetier.
        if (auto* metier = dynamic_cast<CDllMetier*>(static_cast<IFctDllMetier*>(library))) {
            m_metierDefs.push_back(std::make_unique<CDocMetierDef>(*metier));
            defs.push_back(m_metierDefs.back().get());
        }
    }
    return defs;
}

bool CDocFctGraph::HasBlocksOfType(std::uint16_t type)
{
    return m_graph->FindByType(type) != nullptr;
}

int CDocFctGraph::CountBlocksOfType(std::uint16_t type)
{
    CBaseGestObjet blocks;
    m_graph->CollectByType(blocks, type);
    // The count is read before RemoveAll empties the temporary list.
    const int count = blocks.GetCount();
    blocks.RemoveAll();
    return count;
}

bool CDocFctGraph::ParamsChangedOnline()
{
    return m_graph->HasPendingChanges();
}

void CDocFctGraph::TakeOnlineValuesAsInitial()
{
    m_graph->CommitAllParamValues();
}

void CDocFctGraph::ForgetOnlineValues()
{
    m_graph->ClearAllOutputValues();
}

void CDocFctGraph::NotifyAllViews()
{
    m_graph->NotifyAllViews();
}

// Finds the block that owns the instance and refreshes what shows it. An index of 255 means the
// notice concerns no single pin, so values are announced but no connection is reset.
void CDocFctGraph::UpdateBlockFromMonitor(BlockInstance& instance, int list, int index)
{
    // Value notice to the block's graphics; a pin's connection points redraw
    // as well. A block inside a macro refreshes its copy that the macro's
    // view draws, when that view shows this macro, and the macro block's pin
    // that shows it outside.
    constexpr int kNoticeValues = 2;
    constexpr int kNoPin = 255;
    CFctBase* block = m_graph->FindByInstance(&instance);
    if (!block)
        return;
    const auto refresh = [&](CFctBase& shown) {
        shown.NotifyViews(kNoticeValues, 1);
        if (index != kNoPin)
            shown.ResetConnexion(list, index);
    };
    // Blocks of the macro family skip this part even when they lie in a macro, and get the plain
    // refresh at the end.
    if (block->IsInMacro() && block->GetFamily() != kFamilyMacro) {
        // The block's number serves twice: under kNumberMaskMacro it finds the surrounding macro,
        // and under kNumberMaskBlock the copy inside the definition.
        auto* macro = dynamic_cast<CFctMacro*>(m_graph->FindFonction(block->GetNumber(), kNumberMaskMacro));
        CFctMacroDef* definition = macro ? macro->GetMacroDef() : nullptr;
        if (definition && macro->IsShownInMacroView())
            if (CFctBase* drawn = definition->FindFonction(block->GetNumber(), kNumberMaskBlock))
                refresh(*drawn);
        const auto low = static_cast<std::uint8_t>(block->GetNumber() & kNumberMaskBlock);
        // The outer pin is looked up whether or not the macro's view is open, because the macro
        // block shows it outside. A definition implies a macro, so the next line needs no check of
        // its own.
        if (const CFctLienExterne* pin = definition && index != kNoPin ? definition->FindPin(list, index, low) : nullptr)
            macro->ResetConnexion(pin->m_pinGroup, pin->m_macroPin);
    }
    // The block itself is refreshed in either case, after its copy and the macro's pin.
    refresh(*block);
}

// The target stays owned by the graph and is reused for the same block; it dies with the block's
// adapter or when the graph is emptied.
IDocParamTarget* CDocFctGraph::FindParamTarget(std::uint16_t number, std::uint16_t mask)
{
    CFctBase* block = m_graph->FindFonction(number, mask);
    if (!block)
        return nullptr;
    std::unique_ptr<CDocFctParamTarget>& target = m_paramTargets[block];
    if (!target)
        target = std::make_unique<CDocFctParamTarget>(*block);
    return target.get();
}
