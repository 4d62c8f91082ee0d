// Macro creation from a selection and the macro views the document makes.
#include "doc/IhmProjetDoc.h"

#include "base/BaseAppState.h"
#include "base/BaseDocument.h"
#include "base/BaseUserInteraction.h"
#include "fct/FctMacroDef.h"

#include <algorithm>

namespace {

constexpr std::uint32_t kTextNoMacroLeft = 37669;
constexpr std::uint16_t kMacroNumberLimit = 128;

bool IsMacroBlock(const IDocBlock* block)
{
    return block->GetType() >= kBaseFirstMacroType && block->GetType() <= kBaseLastMacroType;
}

// Raises a flag of the document for the time of a scope.
class FlagScope {
public:
    explicit FlagScope(bool& flag) : m_flag(flag), m_saved(flag) { m_flag = true; }
    ~FlagScope() { m_flag = m_saved; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& m_flag;
    bool m_saved;
};

}  // namespace

IDocMacroView* CIhmProjetDoc::CreateMacro(const std::vector<IDocBlock*>& selection,
                                          const std::vector<CBaseObjet*>& graphics, const QString& picture,
                                          bool addMode, bool& sameDefinition)
{
    sameDefinition = false;
    IDocCommandHost* host = GetDocCommandHost();
    if (!m_graph || !host || m_macrosLocked)
        return nullptr;
    const std::uint16_t key = m_graph->AllocateMacroKey();
    const std::uint16_t number = static_cast<std::uint16_t>(key - (kBaseFirstMacroType - 1));
    if (key < kBaseFirstMacroType || number >= kMacroNumberLimit) {
        MessageBoxId(kTextNoMacroLeft, kBaseMbOk | kBaseMbIconWarning);
        return nullptr;
    }
    if (std::any_of(selection.begin(), selection.end(), IsMacroBlock))
        return nullptr;

    // Blocks report no duplicate numbers meanwhile, and the blocks and views
    // know that a macro is being built.
    FlagScope pause(m_numberingPause);
    FlagScope building(m_buildingMacro);
    IDocMacroView* view = host->CreateMacroView(*this, kDocMacroViewFirstId + number);
    if (!view)
        return nullptr;
    view->TakeGraphics(graphics);
    if (IDocBlock* block = m_graph->CreateMacroFromBlocks(number, selection, *view, picture, addMode, sameDefinition)) {
        ShowMacroView(view, block);
        return view;
    }
    view->GiveGraphicsBack();
    host->DestroyMacroView(*this, view);
    return nullptr;
}

IDocMacroView* CIhmProjetDoc::CreateMacroViewObject()
{
    IDocCommandHost* host = GetDocCommandHost();
    IBaseAppState* state = GetBaseAppState();
    if (!host)
        return nullptr;
    const int counter = state ? state->NextMacroViewCounter() : 0;
    return host->CreateMacroView(*this, kDocLoadedMacroViewFirstId + static_cast<std::uint32_t>(counter));
}

std::unique_ptr<CFctMacroDef> CIhmProjetDoc::CreateMacroDef(std::uint16_t number) const
{
    return std::make_unique<CFctMacroDef>(number);
}
