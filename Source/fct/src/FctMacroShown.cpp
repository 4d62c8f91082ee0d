// CFctMacro: what the definition's own view shows of one macro. The view
// draws the definition's blocks; these copies make them show the macro
// that the view displays (its parameters, values, sources and comments).
#include "fct/FctMacro.h"

#include "FctListIndex.h"
#include "fct/FctBlocksOf.h"
#include "fct/FctLien.h"
#include "fct/FctMacroDef.h"
#include "fct/FctMacroView.h"
#include "fct/FctServices.h"

namespace {

constexpr int kEditionMode = 3;

bool IsDisplayOrTextType(std::uint16_t type)
{
    return type == 7 || type == 125 || type == 98;
}

// Marks the document busy for a copy, unless it already was.
class BusyScope {
public:
    explicit BusyScope(IFctDocument* document)
        : m_document(document), m_wasBusy(document && document->IsBusy())
    {
        // Only the outermost scope sets the flag and clears it; a scope opened on a busy document,
        // or on none, does nothing.
        if (m_document && !m_wasBusy)
            m_document->SetBusy(true);
    }
    ~BusyScope()
    {
        if (m_document && !m_wasBusy)
            m_document->SetBusy(false);
    }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    IFctDocument* m_document;
    bool m_wasBusy;
};

}  // namespace

// Each definition block with its twin among the inner blocks (same low byte).
template <typename Action>
static void ForEachTwin(CFctMacroDef& definition, CFctGestFonction& inner, Action action)
{
    // The index is built once for the whole pass. Numbers 5 and 261 (0x105) are twins, as both
    // have low byte 5; a definition block without a twin is skipped.
    const CFctListIndex index(inner);
    for (CFctBase* own : BlocksOf(definition)) {
        if (CFctBase* twin = index.BlockWithLowByte(own->GetNumber()))
            action(*own, *twin);
    }
}

void CFctMacro::NotifyViews(int code, int argument)
{
    CFctBase::NotifyViews(code, argument);
    if (!m_definition)
        return;
    // The view draws the definition's blocks, so these are notified, not their inner twins.
    ForEachTwin(*m_definition, m_inner, [&](CFctBase& own, CFctBase&) { own.NotifyViews(code, argument); });
    if (IFctMacroView* view = m_definition->GetMacroView())
        view->NotifyConnexionPoints(code, argument);
}

bool CFctMacro::IsShownInMacroView() const
{
    const IFctMacroView* view = m_definition ? m_definition->GetMacroView() : nullptr;
    return view && view->GetShownMacro() == this;
}

void CFctMacro::SyncInnerParams()
{
    if (!m_definition)
        return;
    IFctBlockList* list = GetGestFonction();
    IFctDocument* document = list ? list->GetDocument() : nullptr;
    const bool edition = document && document->GetMode() == kEditionMode;
    BusyScope busy(document);
    // Values go from the inner blocks to the definition's blocks: everything in edition mode,
    // otherwise the instance parameters alone. Without a list or document the mode counts as not
    // edition.
    ForEachTwin(*m_definition, m_inner, [edition](CFctBase& own, CFctBase& twin) {
        if (edition)
            own.CopyFrom(twin);
        else
            own.CopyInstanceParams(twin);
        // The full number is taken too. A block numbered 5 may become 261, but its low byte is
        // still 5, so the next pass finds the same twin.
        own.SetNumber(twin.GetNumber());
    });
}

void CFctMacro::CopyInnerValues()
{
    if (m_definition)
        ForEachTwin(*m_definition, m_inner, [](CFctBase& own, CFctBase& twin) { own.CopyInstanceValues(twin); });
}

void CFctMacro::CopyInnerAppearance()
{
    // The opposite direction to the other copies: the definition's block is the source and the
    // inner block is changed.
    if (m_definition)
        ForEachTwin(*m_definition, m_inner, [](CFctBase& own, CFctBase& twin) { twin.CopyAppearanceFrom(own); });
}

void CFctMacro::CopyDisplayBlocks()
{
    if (!m_definition)
        return;
    ForEachTwin(*m_definition, m_inner, [](CFctBase& own, CFctBase& twin) {
        if (!IsDisplayOrTextType(twin.GetType()))
            return;
        // Comment and style go to the inner block first, because the full copy back would
        // otherwise replace the definition's with the inner block's older ones.
        twin.SetUserComment(own.GetUserComment());
        twin.SetShowComment(own.GetShowComment());
        twin.SetStyle(own.GetStyle());
        own.CopyFrom(twin);
    });
}

void CFctMacro::CopyInnerInputSources()
{
    if (!m_definition)
        return;
    for (CFctLienExterne* pin : m_definition->Pins()) {
        if (pin->m_pinGroup != kPinGroupInput)
            continue;
        CFctBase* own = m_definition->FindPinBlock(*pin);
        const CFctListIndex index(m_inner);
        // The pin leads to the definition's block, and that block's low byte to its twin; the same
        // m_innerPin then selects the input cell in both.
        CFctBase* twin = own ? index.BlockWithLowByte(own->GetNumber()) : nullptr;
        E_CNX* target = own ? own->GetInputCell(pin->m_innerPin) : nullptr;
        const E_CNX* source = twin ? twin->GetInputCell(pin->m_innerPin) : nullptr;
        // Only the two source fields are copied, and only when both cells exist; the rest of the
        // target cell keeps its content.
        if (target && source) {
            target->SourceS = source->SourceS;
            target->SourcePs = source->SourcePs;
        }
    }
}

void CFctMacro::DeletePinConnexions(int group, int index)
{
    if (IFctGraphics* graphics = GetFctGraphics())
        graphics->DeletePinConnexions(this, group, index);
}
