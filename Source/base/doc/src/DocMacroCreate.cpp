// Macro creation from a selection and the macro views the document makes.
#include "doc/IhmProjetDoc.h"

#include "base/BaseAppState.h"
#include "base/BaseDocument.h"
#include "base/BaseUserInteraction.h"
#include "fct/FctMacroDef.h"

#include <algorithm>
#include <set>

namespace {

constexpr std::uint32_t kTextNoMacroLeft = 37669;
// Exclusive bound: macro numbers run from 1 to 127, and 0 asks BuildMacro to allocate one.
constexpr std::uint16_t kMacroNumberLimit = 128;

bool IsMacroBlock(const IDocBlock* block)
{
    return block->GetType() >= kBaseFirstMacroType && block->GetType() <= kBaseLastMacroType;
}

// Raises a flag of the document for the time of a scope.
class FlagScope {
public:
    // Remembers the former value instead of assuming false, so an inner scope on the same flag
    // does not clear it for the outer one.
    explicit FlagScope(bool& flag) : m_flag(flag), m_saved(flag) { m_flag = true; }
    ~FlagScope() { m_flag = m_saved; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& m_flag;
    bool m_saved;
};

}  // namespace

// Common path of both CreateMacro forms. On success it returns the new block and sets view to the
// view made for it; on failure both are null and the graphics are back where they came from. A
// number of 0 is replaced by an allocated one, and any other must be free.
IDocBlock* CIhmProjetDoc::BuildMacro(std::uint16_t number, const std::vector<IDocBlock*>& selection,
                                     const std::vector<CBaseObjet*>& graphics, const std::vector<SDescES>& pins,
                                     const QString& picture, bool addMode, bool& sameDefinition,
                                     IDocMacroView*& view)
{
    sameDefinition = false;
    view = nullptr;
    IDocCommandHost* host = GetDocCommandHost();
    if (!m_graph || !host || m_macrosLocked)
        return nullptr;
    if (number == 0) {
        const std::uint16_t key = m_graph->AllocateMacroKey();
        // Turns a key into a number that starts at 1: the first macro type gives 1, the 127th
        // gives 127, and the 128th is refused below.
        number = static_cast<std::uint16_t>(key - (kBaseFirstMacroType - 1));
        // The key is tested as well as the number, because a key just below the first macro type
        // would give 0 and pass the limit test alone.
        if (key < kBaseFirstMacroType || number >= kMacroNumberLimit) {
            MessageBoxId(kTextNoMacroLeft, kBaseMbOk | kBaseMbIconWarning);
            return nullptr;
        }
    } else if (number >= kMacroNumberLimit || !m_graph->IsMacroKeyFree(kMacroKeyBase | number)) {
        // A number given by the caller must be free as a number allocated
        // here would be: no definition's key, nor any macro block's number.
        MessageBoxId(kTextNoMacroLeft, kBaseMbOk | kBaseMbIconWarning);
        return nullptr;
    }
    // A selection that contains a macro block is refused without a message, so no macro is built
    // around another here.
    if (selection.empty() || std::any_of(selection.begin(), selection.end(), IsMacroBlock))
        return nullptr;

    // Blocks report no duplicate numbers meanwhile, and the blocks and views
    // know that a macro is being built.
    FlagScope pause(m_numberingPause);
    // Both scopes end on every return below, so a failed creation restores the flags too.
    FlagScope building(m_buildingMacro);
    view = host->CreateMacroView(*this, kDocMacroViewFirstId + number);
    if (!view)
        return nullptr;
    // The view takes the graphics before the macro is made, since CreateMacroFromBlocks works with
    // that view.
    view->TakeGraphics(graphics);
    if (IDocBlock* block =
            m_graph->CreateMacroFromBlocks(number, selection, pins, *view, picture, addMode, sameDefinition)) {
        ShowMacroView(view, block);
        return block;
    }
    // The graphics must leave the view before it is destroyed, and view is then cleared so that
    // the caller holds no dangling pointer.
    view->GiveGraphicsBack();
    host->DestroyMacroView(*this, view);
    view = nullptr;
    return nullptr;
}

IDocMacroView* CIhmProjetDoc::CreateMacro(const std::vector<IDocBlock*>& selection,
                                          const std::vector<CBaseObjet*>& graphics, const QString& picture,
                                          bool addMode, bool& sameDefinition)
{
    IDocMacroView* view = nullptr;
    return BuildMacro(0, selection, graphics, {}, picture, addMode, sameDefinition, view) ? view : nullptr;
}

CBaseObjet* CIhmProjetDoc::CreateMacro(const std::vector<CBaseObjet*>& objects, const std::vector<SDescES>& pins,
                                       std::uint16_t number, bool& shownInView)
{
    shownInView = false;
    if (!m_graph)
        return nullptr;
    // The selected blocks are those whose block graphic is among the objects.
    const std::set<CBaseObjet*> chosen(objects.begin(), objects.end());
    std::vector<IDocBlock*> selection;
    for (IDocBlock* block : m_graph->GetBlocks()) {
        const std::vector<CBaseObjet*> drawn = block->GetBlockGraphics();
        // One matching graphic is enough, and a block is added once however many of its graphics
        // were chosen. The selection follows the order of the graph's blocks, not that of the
        // objects.
        if (std::any_of(drawn.begin(), drawn.end(), [&](CBaseObjet* graphic) { return chosen.count(graphic); }))
            selection.push_back(block);
    }
    bool sameDefinition = false;
    IDocMacroView* view = nullptr;
    IDocBlock* macro = BuildMacro(number, selection, objects, pins, {}, false, sameDefinition, view);
    if (!macro)
        return nullptr;
    // BuildMacro fills in view and sameDefinition, so this can only be decided after it has
    // succeeded.
    shownInView = view && sameDefinition && !m_macrosLocked && !m_import;
    return macro->CreateGraphic();
}

IDocMacroView* CIhmProjetDoc::CreateMacroViewObject()
{
    IDocCommandHost* host = GetDocCommandHost();
    IBaseAppState* state = GetBaseAppState();
    if (!host)
        return nullptr;
    // Without an application state the counter is 0, and the view gets the first id of the loaded
    // range, which is separate from the number-based ids used in BuildMacro.
    const int counter = state ? state->NextMacroViewCounter() : 0;
    return host->CreateMacroView(*this, kDocLoadedMacroViewFirstId + static_cast<std::uint32_t>(counter));
}

std::unique_ptr<CFctMacroDef> CIhmProjetDoc::CreateMacroDef(std::uint16_t number) const
{
    return std::make_unique<CFctMacroDef>(number);
}
