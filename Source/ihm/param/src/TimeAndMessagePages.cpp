// The pages of the timers, the time switch, the text block, the event and
// data-logging blocks and their message, as the factory makes them from the
// block's settings.
#include "fct/blocks/FctReseau.h"
#include "param/IhmPageFactory.h"
#include "param/IhmParamFbdDatalogging.h"

void RegisterTimeAndMessagePages(CIhmPageFactory& factory)
{
    factory.Register(kPageDatalogging, [](const FctPageSettings& settings) {
        auto page = std::make_unique<CIhmParamFbdDatalogging>(settings.typeNumber, settings.outputSection ? 1 : 0);
        if (settings.rangeChoices)
            page->SetRangeChoices(*settings.rangeChoices);
        page->SetPeriodOption(settings.datalogPeriod ? 1 : 0);
        page->SetMessageLink(settings.messagePageFollows ? 1 : 0);
        return page;
    });
}
