// How a click on a pin in simulation or monitoring becomes a forcing of its
// value, and how a pin tells its block (and the block's twin) of a change.
#include "gfx/GfxConnexion.h"

#include "doc/IhmProjetDoc.h"
#include "fct/FctBase.h"
#include "fct/FctLien.h"
#include "fct/FctMacro.h"
#include "fct/FctMacroDef.h"
#include "fct/FctServices.h"
#include "gfx/GfxDiagramView.h"
#include "gfx/GfxForcingDialogs.h"

#include <algorithm>
#include <limits>

namespace {

// Held but not owned here. While it is null, a forcing that needs a dialog is given up in
// ForceValue and the block keeps its value.
IGfxForcingDialogs* g_forcingDialogs = nullptr;

// The document's forcing flag for the time of one forcing, cleared on every
// way out.
class ForcingFlag {
public:
    // The cast gives null for a null document or one of another class; setting and clearing the
    // flag are then both skipped.
    explicit ForcingFlag(IFctDocument* document) : m_document(dynamic_cast<CIhmProjetDoc*>(document))
    {
        if (m_document)
            m_document->SetForcingInProgress(true);
    }
    ~ForcingFlag()
    {
        if (m_document)
            m_document->SetForcingInProgress(false);
    }
    // A copy would clear the flag when it dies, while the forcing it stands for could still be
    // running.
    ForcingFlag(const ForcingFlag&) = delete;
    ForcingFlag& operator=(const ForcingFlag&) = delete;

private:
    CIhmProjetDoc* m_document;
};

// A block in a macro carries the macro's number in the high byte and its own in the low byte:
// 0x0305 is sought by 0x03 in the program and by 0x05 inside that macro.
constexpr uint32_t kNumberMaskMacroPart = 0xFF00;
constexpr uint32_t kForceNumberMaskLow = 0xFF;

}  // namespace

void SetGfxForcingDialogs(IGfxForcingDialogs* dialogs)
{
    g_forcingDialogs = dialogs;
}

IGfxForcingDialogs* GetGfxForcingDialogs()
{
    return g_forcingDialogs;
}

// Hands the request to the pin at the other end of the link, whose ApplyValueChange then decides.
// Nothing happens when the pin is not connected or when its view is not of the given kind.
void CGfxConnexion::ForwardToSource(int32_t mode, int documentMode, uint32_t viewKind)
{
    if (!IsConnected())
        return;
    const IGfxDiagramView* view = GetView();
    if (!view || view->GetViewKind() != viewKind)
        return;
    if (CGfxConnexion* source = GetLinkedPin())
        source->ApplyValueChange(mode, documentMode);
}

void CGfxConnexion::ApplyValueChange(int32_t mode, int documentMode)
{
    if (IsInput())
        ForwardToSource(mode, documentMode, BaseKind::kEditView);
    else
        ForceValue(mode, documentMode, false);
}

void CGfxConnexion::ForceValue(int mode, int /*documentMode*/, bool noDialog)
{
    if (!m_block)
        return;
    const int index = GetIndex();
    const int group = GetGroup();
    const int32_t value = GetValue();
    const int32_t state = GetState();
    // Every group other than the outputs is asked as kPinGroupPs, and the ranges below follow the
    // same split.
    const int kind = m_block->GetPinKind(index, group == kPinGroupOutput ? kPinGroupOutput : kPinGroupPs);
    const bool forced = gfxpin::IsForcedState(state);
    int32_t newValue = value;
    if (kind == gfxpin::kKindLogic || kind == gfxpin::kKindFlow) {
        // Only 1 counts as on: a value of 0 or 5 turns into 1, and 1 turns into 0.
        const int32_t inverse = value != 1 ? 1 : 0;
        // Mode 1 on a pin already forced leaves newValue at the current value and asks nothing;
        // the block still receives the mode.
        if (mode == 1 && !forced) {
            newValue = inverse;
        } else if (mode == 2) {
            newValue = inverse;
            // The dialog starts from the inverse value. noDialog spares only a logic pin the
            // question; a flow pin is still asked, and an analog pin below is too.
            if (!(kind == gfxpin::kKindLogic && noDialog)) {
                if (!g_forcingDialogs || !g_forcingDialogs->AskOnOffValue(newValue))
                    return;
            }
        }
    } else if ((kind == gfxpin::kKindAnalog16 || kind == gfxpin::kKindAnalog32) &&
               (mode == 2 || (mode == 1 && !forced))) {
        const bool wide = kind == gfxpin::kKindAnalog32;
        int32_t minimum = wide ? std::numeric_limits<int32_t>::min() : -32768;
        int32_t maximum = wide ? std::numeric_limits<int32_t>::max() : 32767;
        // Preset to the limits of the type, so a block that leaves them untouched allows the full
        // range.
        int32_t blockMin = minimum;
        int32_t blockMax = maximum;
        if (wide) {
            if (group == kPinGroupOutput)
                m_block->GetOutputRange32(index, blockMin, blockMax);
            else
                m_block->GetPsRange32(index, blockMin, blockMax);
        } else if (group == kPinGroupOutput) {
            m_block->GetOutputRange(index, blockMin, blockMax);
        } else {
            m_block->GetPsRange(index, blockMin, blockMax);
        }
        // The block narrows the pin's range; it never widens it.
        minimum = std::max(minimum, blockMin);
        // With a block range of 0 to 40000 on a 16-bit pin, the dialog is offered 0 to 32767.
        maximum = std::min(maximum, blockMax);
        if (!g_forcingDialogs || !g_forcingDialogs->AskAnalogValue(wide, minimum, maximum, newValue))
            return;
    }
    IFctDocument* document = GetActiveProjetDoc();
    // The session may have ended while the dialog was up (a link lost): a
    // value chosen for it goes nowhere.
    if (!document || document->GetMode() == kFctModeEdition)
        return;
    {
        // The inner scope clears the flag before the sliders are rebuilt below.
        ForcingFlag flag(document);
        if (document)
            document->ProcessMonitorData();
        m_block->ForcePinValue(index, group, mode, newValue, 0);
        NotifyBlock(2);
    }
    if (document)
        document->RebuildAnalogInputSliders();
}

void CGfxConnexion::NotifyBlock(int code)
{
    if (!m_block)
        return;
    // The block's own views come first; what follows concerns a block inside a macro, which can
    // have a twin under the same number.
    m_block->NotifyViews(code, 1);
    if (!m_block->IsInMacro() || m_block->GetFamily() == kFamilyMacro)
        return;
    IFctDocument* document = GetActiveProjetDoc();
    IFctBlockList* program = document ? document->GetBlockList() : nullptr;
    if (!program)
        return;
    const uint16_t number = m_block->GetNumber();
    const IGfxDiagramView* view = GetView();
    // From a supervision view the twin is sought in the macro's inner list by its low byte; from
    // other views it is sought in the program by its full number.
    if (view && view->GetViewKind() == BaseKind::kSupervisionView) {
        CFctBase* macro = program->FindFonction(number, kNumberMaskMacroPart);
        IFctBlockList* inner = macro ? macro->GetInnerBlockList() : nullptr;
        if (CFctBase* twin = inner ? inner->FindFonction(number & kForceNumberMaskLow, kForceNumberMaskLow) : nullptr)
            twin->NotifyViews(code, 1);
        return;
    }
    CFctBase* twin = program->FindFonction(number, 0xFFFF);
    // The search can return this very block, whose views have been told already.
    if (twin && twin != m_block)
        twin->NotifyViews(code, 1);
    auto* macro = dynamic_cast<CFctMacro*>(program->FindFonction(number, kNumberMaskMacroPart));
    CFctMacroDef* definition = macro ? macro->GetMacroDef() : nullptr;
    if (!definition || IsInput())
        return;
    // When the macro brings this pin out as one of its own, that macro pin is reset as well.
    if (const CFctLienExterne* pin =
            definition->FindPin(GetGroup(), GetIndex(), static_cast<uint8_t>(number & kForceNumberMaskLow)))
        macro->ResetConnexion(pin->m_pinGroup, pin->m_macroPin);
}
