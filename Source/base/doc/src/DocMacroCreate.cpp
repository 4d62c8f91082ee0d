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

// Sets the numbering-check pause for the time of a scope.
class NumberingPause {
public:
    explicit NumberingPause(bool& pause) : m_pause(pause), m_saved(pause) { m_pause = true; }
    ~NumberingPause() { m_pause = m_saved; }
    NumberingPause(const NumberingPause&) = delete;
    NumberingPause& operator=(const NumberingPause&) = delete;

private:
    bool& m_pause;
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

    NumberingPause pause(m_numberingPause);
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
