// The parameter and value pages of block dialogs, as blocks ask for them:
// by page class name, through the page factory that the dialogs' subsystem
// fills in. A page it cannot make is left out, and the dialog shows the
// pages that exist (at least the common display page).
#pragma once

#include "fct/FctServices.h"

#include <QString>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string_view>

class CFctBaseReseau;
class RangeChoiceList;

// What a block sets on a page before the dialog runs.
struct FctPageSettings {
    // --- Timer, counter, time-switch and analogue input pages.
    // The variant a page is built for (second-generation timers and totaliser: 1).
    int code = 0;
    // The document's working mode, for the time-switch page.
    int docMode = 0;
    // The two acquisition types of an analogue input, for its page.
    const struct FctAcquisitionType* acquisitionTypes = nullptr;

    // The block, for pages that work on it (SetFonction); null otherwise.
    CFctBase* block = nullptr;
    // Value range of a numeric page.
    bool hasRange = false;
    std::int32_t largest = 0;
    std::int32_t smallest = 0;
    bool is32Bit = false;

    // --- Network, Modbus, event and message pages.
    CFctBaseReseau* network = nullptr;
    std::uint16_t typeNumber = 0;
    bool outputSection = false;
    // The address rows (and the remote start addresses of Modbus pages),
    // alive while the dialog runs.
    const RangeChoiceList* rangeChoices = nullptr;
    const RangeChoiceList* secondChoices = nullptr;
    bool datalogPeriod = false;
    bool messagePageFollows = false;
    int messageFirstFlag = 0;
    int messageSecondFlag = 0;
    int messageMode = 0;
};

class IFctPageFactory {
public:
    virtual ~IFctPageFactory() = default;
    // A page of that class with the settings applied; null when there is none.
    virtual std::unique_ptr<IFctPage> CreatePage(std::string_view className, const FctPageSettings& settings) = 0;
};

// The process's page factory (not owned); null: blocks get no page of their own.
void SetFctPageFactory(IFctPageFactory* factory);
IFctPageFactory* GetFctPageFactory();

// Installs the page factory while the scope exists.
class CFctPageFactoryScope {
public:
    explicit CFctPageFactoryScope(IFctPageFactory* factory) { SetFctPageFactory(factory); }
    ~CFctPageFactoryScope() { SetFctPageFactory(nullptr); }
    CFctPageFactoryScope(const CFctPageFactoryScope&) = delete;
    CFctPageFactoryScope& operator=(const CFctPageFactoryScope&) = delete;
};

struct FctPageRequest {
    std::string_view className;
    FctPageSettings settings;
};

// The common shape of a block's parameter dialog: the pages asked for, in
// order, handed with the caption to CFctBase::RunParamDialog, then destroyed.
int RunBlockParamDialog(CFctBase& block, std::initializer_list<FctPageRequest> pages, const QString& title);

// Page class names.
inline constexpr std::string_view kPageValeurFbd = "CIhmValeurFbd";
inline constexpr std::string_view kPageBooleen = "CIhmParamBooleen";
inline constexpr std::string_view kPageInTorF = "CIhmParamFbdInTorF";
inline constexpr std::string_view kPageInConst = "CIhmParamFbdInConst";
inline constexpr std::string_view kPageOutPWM = "CIhmParamFbdOutPWM";
inline constexpr std::string_view kPageSetReset = "CIhmParamFbdSetReset";
inline constexpr std::string_view kPageTimeSwitch = "CIhmParamFbdTimeSwitch";
inline constexpr std::string_view kPageDatalogging = "CIhmParamFbdDatalogging";
inline constexpr std::string_view kPageEvent = "CIhmParamFbdEvent";
inline constexpr std::string_view kPageMessage = "CIhmParamMessage";
inline constexpr std::string_view kPageModbusCom0 = "CIhmParamFbdMBMW_COM0";
inline constexpr std::string_view kPageModbus = "CIhmParamFbdMBMW";
inline constexpr std::string_view kPageDisplay = "CIhmParamFbdDisplay32";
inline constexpr std::string_view kPageRemanence = "CIhmParamRemanence";
inline constexpr std::string_view kPageUpDownCounter = "CIhmParamFbdUpDownCounter";

// The page state in which a page loaded from one block is applied to another.
inline constexpr int kPageStateCopy = 3;
