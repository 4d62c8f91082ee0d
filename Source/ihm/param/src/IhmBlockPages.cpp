// The standard blocks' own pages in the factory, under the names the blocks
// ask for, each built from the settings its block gives.
#include "fct/blocks/FctFbdInAna.h"
#include "fct/blocks/FctReseau.h"
#include "param/IhmPageFactory.h"
#include "param/IhmParamBooleen.h"
#include "param/IhmParamCamBloc.h"
#include "param/IhmParamCounters.h"
#include "param/IhmParamFbdBacklight.h"
#include "param/IhmParamFbdCompare32.h"
#include "param/IhmParamFbdModbusClient.h"
#include "param/IhmParamFbdTotalisateur.h"
#include "param/IhmParamInputs.h"
#include "param/IhmParamNumeric.h"
#include "param/IhmParamRetention.h"

namespace {

// The Modbus client pages: the block's type, direction, ranges and registers.
template <typename Page>
void RegisterModbus(CIhmPageFactory& factory, std::string_view name)
{
    // The creator captures nothing: it reads the settings only when a page is asked for, so one
    // registration serves every block that uses the name.
    factory.Register(name, [](const FctPageSettings& settings) {
        auto page = std::make_unique<Page>(settings.typeNumber, settings.outputSection ? 1 : 0);
        // Both tables are optional pointers. Without one, the page keeps the choices it was built
        // with.
        if (settings.rangeChoices)
            page->SetRangeChoices(*settings.rangeChoices);
        if (settings.secondChoices)
            page->SetRegisterChoices(*settings.secondChoices);
        return page;
    });
}

// For pages that need nothing from their block at creation: the settings are ignored, and the page
// gets its values later through LoadParams.
template <typename Page>
void RegisterPlain(CIhmPageFactory& factory, std::string_view name)
{
    factory.Register(name, [](const FctPageSettings&) { return std::make_unique<Page>(); });
}

// The totaliser's second-generation block takes its setpoint from an input.
constexpr int kExternalSetpointCode = 1;

}  // namespace

// Ties each name to the code that makes its page. The names given as plain strings are not checked
// by the compiler, so renaming one here means renaming it where a block asks for it too. A page
// whose constructor takes arguments cannot use RegisterPlain and needs its own creator, as the
// last three have.
void RegisterBlockPages(CIhmPageFactory& factory)
{
    RegisterPlain<CIhmParamRemanence>(factory, kPageRemanence);
    RegisterPlain<CIhmParamArchiveS>(factory, "CIhmParamArchiveS");
    RegisterPlain<CIhmParamFbdUpDownCounter>(factory, kPageUpDownCounter);
    RegisterPlain<CIhmParamFbdSetReset>(factory, kPageSetReset);
    RegisterPlain<CIhmParamFbdZoneCmp>(factory, "CIhmParamFbdZoneCmp");
    RegisterPlain<CIhmParamFbdBacklight>(factory, "CIhmParamFbdBacklight");
    RegisterPlain<CIhmParamBooleen>(factory, kPageBooleen);
    RegisterPlain<CIhmParamCamBloc>(factory, "CIhmParamCamBloc");
    RegisterPlain<CIhmParamFbdCounter>(factory, "CIhmParamFbdCounter");
    RegisterPlain<CIhmParamFbdHSCounter>(factory, "CIhmParamFbdHSCounter");
    RegisterPlain<CIhmParamFbdHourMeter>(factory, "CIhmParamFbdHourMeter");
    RegisterPlain<CIhmParamFbdGain>(factory, "CIhmParamFbdGain");
    RegisterPlain<CIhmParamFbdOutPWM>(factory, kPageOutPWM);
    RegisterPlain<CIhmParamFbdCompare32>(factory, "CIhmParamFbdCompare32");
    RegisterPlain<CIhmParamFbdInTorF>(factory, kPageInTorF);
    RegisterModbus<CIhmParamFbdMBMW_COM0>(factory, kPageModbusCom0);
    RegisterModbus<CIhmParamFbdMBMW>(factory, kPageModbus);
    factory.Register(kPageInConst, [](const FctPageSettings& settings) {
        auto page = std::make_unique<CIhmParamFbdInConst>();
        page->SetIs32Bit(settings.is32Bit ? 1 : 0);
        // The bounds are passed on only when the block states a range; otherwise smallest and
        // largest are not read and the page keeps its own.
        if (settings.hasRange) {
            page->SetMin(settings.smallest);
            page->SetMax(settings.largest);
        }
        return page;
    });
    factory.Register("CIhmParamFbdTotalisateur", [](const FctPageSettings& settings) {
        // Code 1 builds the page with 1, for a setpoint taken from an input; any other code builds
        // it with 0.
        return std::make_unique<CIhmParamFbdTotalisateur>(settings.code == kExternalSetpointCode ? 1 : 0);
    });
    factory.Register("CIhmParamFbdInAnaF", [](const FctPageSettings& settings) {
        // The terminal is worked out from the block before the page exists, since the constructor
        // needs it; the label table follows once the page is made.
        auto page = std::make_unique<CIhmParamFbdInAnaF>(CIhmParamFbdInAnaF::TerminalOf(settings.block));
        page->SetLabelTable(settings.acquisitionTypes);
        return page;
    });
}
