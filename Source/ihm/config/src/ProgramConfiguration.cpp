/*
 * Carries a program's properties from DocProperties into the configuration sheet and back.
 * RunProgramConfiguration loads the sheet, shows it, and stores the result only after OK, so a
 * cancel leaves the data untouched. The document is optional and supplies only what depends on the
 * program or its controller, such as cycle limits and clock support. Loading adds a page for the
 * extensions it can show, and storing writes back only to extensions whose page is in the sheet.
 */
#include "config/ProgramConfiguration.h"

#include <algorithm>

#include "config/IhmConfigExtAnaPage.h"
#include "config/IhmConfigExtEthPage.h"
#include "config/IhmConfigExtPage.h"
#include "config/IhmConfigProgPage1.h"
#include "config/IhmConfigProgPage2.h"
#include "config/IhmConfigProgPage3.h"
#include "config/IhmConfigProgPage4.h"
#include "config/IhmConfigProgSheet.h"
#include "config/IhmReglageFormatDatePage.h"
#include "dev/DevExtension.h"
#include "dev/DevVexa.h"
#include "doc/IhmProjetDoc.h"
#include "platform/ui/Dialog.h"

namespace {

constexpr std::uint8_t kLabelModeText = 1;

// The stored label is padded with spaces to its field.
QString WithoutTrailingSpaces(QString text)
{
    while (text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    return text;
}

}  // namespace

void LoadProgramConfiguration(CIhmConfigProgSheet& sheet, const DocProperties& data, DocPropertiesPage first,
                              const CIhmProjetDoc* document)
{
    CIhmConfigProgPage1& properties = sheet.Properties();
    properties.m_title = data.title;
    properties.m_author = data.author;
    properties.m_comment = data.comment;
    properties.m_versionMajor = data.version;
    properties.m_versionMinor = data.release;
    // Only mode 1 means a custom text; any other mode shows as the default label.
    properties.m_customLabelFlag = data.labelMode == kLabelModeText ? 1 : 0;
    properties.m_labelChoice = properties.m_customLabelFlag;
    // The padding goes first, so that it does not count towards the kLabelChars limit.
    properties.m_label = WithoutTrailingSpaces(data.label).left(CIhmConfigProgPage1::kLabelChars);

    CIhmConfigProgPage2& configuration = sheet.Configuration();
    configuration.m_cycleFactor = data.cycle;
    configuration.m_watchdog = data.watchdog;
    configuration.m_panelRestricted = data.panelRestricted ? 1 : 0;
    configuration.m_filter = data.filter;
    configuration.m_pwmCode = data.pwmFrequency;
    configuration.m_compileOption = static_cast<int>(data.compileOption);
    configuration.m_password = data.macroPassword;
    // Both fields start with the stored password, so they agree as long as the user changes
    // neither.
    configuration.m_confirmation = data.macroPassword;
    configuration.m_hasDocument = document != nullptr;
    if (document) {
        configuration.m_macrosLocked = document->AreMacrosLocked();
        configuration.m_isFbd = static_cast<std::uint32_t>(document->GetProgramType()) == kDocProgramFbd;
    }
    // A document may have no controller. The page then keeps its own cycle base, factor limits and
    // PWM setting.
    if (const CDevVexa* controller = document ? document->GetController() : nullptr) {
        const DES_TEMPS_K7& times = controller->Record().Temps;
        configuration.m_baseCycle = static_cast<int>(times.IncrementCycleBaseK7);
        configuration.m_minFactor = times.RatioMinCycle;
        configuration.m_maxFactor = times.RatioMaxCycle;
        configuration.m_hasPwmOutput = controller->HasPwmOutput();
    }

    sheet.History().LoadList(data.history);

    CIhmReglageFormatDatePage& date = sheet.DateFormat();
    date.LoadSettings(data.summerTime, data.dateFormat);
    // Needs a document, its controller and that controller's hardClock. Without them the page
    // hides the controls of the clock change, which it decides at its first exchange, so this must
    // be set before the sheet is shown.
    date.m_changeSupported = document && document->GetController() && document->GetController()->hardClock ? 1 : 0;

    CIhmConfigProgPage4& display = sheet.Display();
    display.m_videoInverse = data.videoInverse != 0 ? 1 : 0;
    display.m_economyMode = data.energySaving != 0 ? 1 : 0;

    for (const DocProperties::Extension& extension : data.extensions) {
        // Places 2 and 3 each have their own Modbus page, and likewise their own Ethernet page.
        // Such an extension at another place gets no page and keeps its settings.
        if (extension.page == DocExtensionPage::kModbus && (extension.place == 2 || extension.place == 3)) {
            CIhmConfigExtPage& modbus = sheet.Modbus(extension.place);
            modbus.LoadSettings(extension.settings);
            sheet.AddExtensionPage(modbus);
            continue;
        }
        if (extension.page == DocExtensionPage::kEthernet && (extension.place == 2 || extension.place == 3)) {
            CIhmConfigExtEthPage& ethernet = sheet.Ethernet(extension.place);
            ethernet.LoadSettings(extension.settings);
            sheet.AddExtensionPage(ethernet);
            continue;
        }
        // There is a single analog page, so the first analog extension in the list takes it and
        // later ones are passed over. HasPage becomes true through the AddExtensionPage call at
        // the end of this loop.
        if (extension.page != DocExtensionPage::kAnalog || sheet.HasPage(sheet.Analog()))
            continue;
        CIhmConfigExtAnaPage& analog = sheet.Analog();
        const CDevVexa* controller = document ? document->GetController() : nullptr;
        // Without a module at that place the page keeps the labels it already has.
        if (const CDevExtension* module = controller ? controller->FindExtensionAt(extension.place) : nullptr) {
            for (int n = 0; n < 2; ++n) {
                analog.m_outputLabels[n] = module->GetPlacedIoLabel(n, false, extension.place);
                analog.m_inputLabels[n] = module->GetPlacedIoLabel(n, true, extension.place);
            }
        }
        analog.LoadSettings(extension.settings);
        sheet.AddExtensionPage(analog);
    }

    // Any request other than kConfig or kDate opens the sheet on the general properties.
    sheet.SetFirstPage(first == DocPropertiesPage::kConfig ? static_cast<CIhmPropertyPage*>(&configuration)
                       : first == DocPropertiesPage::kDate ? static_cast<CIhmPropertyPage*>(&date)
                                                           : &properties);
}

void StoreProgramConfiguration(const CIhmConfigProgSheet& sheet, DocProperties& data)
{
    const CIhmConfigProgPage1& properties = sheet.Properties();
    data.title = properties.m_title;
    data.author = properties.m_author;
    data.comment = properties.m_comment;
    data.version = static_cast<std::uint8_t>(properties.m_versionMajor);
    data.release = static_cast<std::uint8_t>(properties.m_versionMinor);
    // The mode of a default label stays the document's own (0 or another
    // value the controller set).
    if (properties.m_customLabelFlag == 1)
        data.labelMode = kLabelModeText;
    else if (data.labelMode == kLabelModeText)
        data.labelMode = 0;
    data.label = properties.m_label;

    const CIhmConfigProgPage2& configuration = sheet.Configuration();
    data.cycle = static_cast<std::uint16_t>(configuration.m_cycleFactor);
    data.watchdog = static_cast<std::uint8_t>(configuration.m_watchdog);
    data.panelRestricted = configuration.m_panelRestricted != 0;
    data.filter = static_cast<std::uint8_t>(configuration.m_filter);
    data.pwmFrequency = static_cast<std::uint8_t>(configuration.m_pwmCode);
    data.compileOption = static_cast<std::uint32_t>(configuration.m_compileOption);
    data.macroPassword = static_cast<std::uint16_t>(configuration.m_password);

    // An unmodified history is left alone instead of being rebuilt from the page.
    if (sheet.History().IsListModified())
        data.history = sheet.History().StoreList();

    // The page always writes a 60-minute shift; a record whose settings did
    // not change keeps its stored shift, so that OK without a change (on a
    // new project's record with no shift yet) makes no undo step.
    CIhmReglageFormatDatePage::SummerTimeRecord summer = data.summerTime;
    // The record is written to a copy so that it can be compared first, while the date format goes
    // straight into data.
    sheet.DateFormat().StoreSettings(summer, data.dateFormat);
    // The comparison starts at byte 1 and so ignores the shift. A stored {0, 1, 3, 5, 10, 5}
    // against a new {60, 1, 3, 5, 10, 5} counts as unchanged and keeps its 0. Once the summer
    // month becomes 4, the whole new record is stored, with its 60.
    if (!std::equal(summer.begin() + 1, summer.end(), data.summerTime.begin() + 1))
        data.summerTime = summer;

    // Mirrors the loading loop: only the first analog extension filled the page, so only that one
    // may receive its values. Without the flag, a second analog extension would be overwritten
    // with the settings of the first.
    bool analogStored = false;
    for (DocProperties::Extension& extension : data.extensions) {
        // HasPage keeps a page that was never loaded from replacing the extension's settings with
        // its own initial values.
        if (extension.page == DocExtensionPage::kModbus && (extension.place == 2 || extension.place == 3) &&
            sheet.HasPage(sheet.Modbus(extension.place))) {
            sheet.Modbus(extension.place).StoreSettings(extension.settings);
            continue;
        }
        if (extension.page == DocExtensionPage::kEthernet && (extension.place == 2 || extension.place == 3) &&
            sheet.HasPage(sheet.Ethernet(extension.place))) {
            sheet.Ethernet(extension.place).StoreSettings(extension.settings);
            continue;
        }
        if (extension.page == DocExtensionPage::kAnalog && !analogStored && sheet.HasPage(sheet.Analog())) {
            sheet.Analog().StoreSettings(extension.settings);
            analogStored = true;
        }
    }

    const CIhmConfigProgPage4& display = sheet.Display();
    // Both flags are reduced to 0 or 1: a stored 2 is loaded as 1 and comes back as 1.
    data.videoInverse = display.m_videoInverse != 0 ? 1 : 0;
    data.energySaving = display.m_economyMode != 0 ? 1 : 0;
}

bool RunProgramConfiguration(DocProperties& data, DocPropertiesPage first, const CIhmProjetDoc* document)
{
    CIhmConfigProgSheet sheet;
    // Must come before DoModal, because a page copies its members to the controls when it is first
    // activated.
    LoadProgramConfiguration(sheet, data, first, document);
    if (sheet.DoModal() != k52::ui::kIdOk)
        return false;
    StoreProgramConfiguration(sheet, data);
    return true;
}
