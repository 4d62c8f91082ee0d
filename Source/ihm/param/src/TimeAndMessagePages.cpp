// The pages of the timers, the time switch, the text block, the event and
// data-logging blocks and their message, as the factory makes them from the
// block's settings.
#include "fct/blocks/FctReseau.h"
#include "param/IhmPageFactory.h"
#include "param/IhmParamFbdDatalogging.h"
#include "param/IhmParamFbdEvent.h"
#include "param/IhmParamFbdTexte.h"
#include "param/IhmParamMessage.h"
#include "param/IhmParamFbdTimeSwitch.h"
#include "param/IhmParamFbdTimers.h"

namespace {

// The variant of the second-generation timers' pages.
constexpr int kSecondGeneration = 1;

}  // namespace

void RegisterTimeAndMessagePages(CIhmPageFactory& factory)
{
    factory.Register("CIhmParamFbdTimer2", [](const FctPageSettings& settings) {
        return std::make_unique<CIhmParamFbdTimer2>(settings.code == kSecondGeneration ? 1 : 0);
    });
    factory.Register("CIhmParamFbdTimerAc",
                     [](const FctPageSettings&) { return std::make_unique<CIhmParamFbdTimerAc>(); });
    factory.Register("CIhmParamFbdTimerBh", [](const FctPageSettings& settings) {
        return std::make_unique<CIhmParamFbdTimerBh>(settings.code == kSecondGeneration ? 1 : 0);
    });
    factory.Register("CIhmParamFbdTimerBw",
                     [](const FctPageSettings&) { return std::make_unique<CIhmParamFbdTimerBw>(); });
    factory.Register("CIhmParamFbdTimerLi",
                     [](const FctPageSettings&) { return std::make_unique<CIhmParamFbdTimerLi>(); });
    factory.Register(kPageDatalogging, [](const FctPageSettings& settings) {
        auto page = std::make_unique<CIhmParamFbdDatalogging>(settings.typeNumber, settings.outputSection ? 1 : 0);
        if (settings.rangeChoices)
            page->SetRangeChoices(*settings.rangeChoices);
        page->SetPeriodOption(settings.datalogPeriod ? 1 : 0);
        page->SetMessageLink(settings.messagePageFollows ? 1 : 0);
        return page;
    });
    factory.Register("CIhmParamFbdTimeSwJour",
                     [](const FctPageSettings&) { return std::make_unique<CIhmParamFbdTimeSwJour>(); });
    factory.Register(kPageTimeSwitch, [](const FctPageSettings& settings) {
        auto page = std::make_unique<CIhmParamFbdTimeSwitch>();
        // A page made for a copy has no mode: the copy state gives it edition.
        page->SetDocMode(settings.docMode);
        return page;
    });
    factory.Register("CIhmParamFbdTexte", [](const FctPageSettings&) { return std::make_unique<CIhmParamFbdTexte>(); });
    factory.Register(kPageMessage, [](const FctPageSettings& settings) {
        auto page = std::make_unique<CIhmParamMessage>();
        page->SetDataLogFlags(settings.messageFirstFlag, settings.messageSecondFlag);
        // Before the block and before loading: the decimal lists then open at their last position.
        page->SetMode(settings.messageMode);
        return page;
    });
    factory.Register(kPageEvent, [](const FctPageSettings& settings) {
        auto page = std::make_unique<CIhmParamFbdEvent>();
        if (settings.rangeChoices)
            page->SetChoices(*settings.rangeChoices);
        page->SetMessagePagePresent(settings.messagePageFollows ? 1 : 0);
        return page;
    });
}
