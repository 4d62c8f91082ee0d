// Every text of the dialogs and pages shows whole in French and in English
// at the default font: each window is opened as the program opens it, laid
// out, and every label, button, title, list column, header and tab is
// measured with its font against the room the layout gave it.
#include <gtest/gtest.h>

#include <array>
#include <functional>

#include <QApplication>

#include "ConfigTestApp.h"
#include "CutTexts.h"
#include "app/BaseRessources.h"
#include "app/Languages.h"
#include "app/PlatformServices.h"
#include "config/IhmConfigExtAnaPage.h"
#include "config/IhmConfigExtEthPage.h"
#include "config/IhmConfigExtPage.h"
#include "config/IhmConfigProgSheet.h"
#include "config/ProgramConfiguration.h"
#include "dev/DevCatalogueK52.h"
#include "dev/DevServices.h"
#include "dialogs/AboutDlg.h"
#include "dialogs/IhmChoixModuleK52.h"
#include "dialogs/IhmDlgCompilation.h"
#include "dialogs/IhmDlgListContExt.h"
#include "platform/ProgramFolder.h"
#include "platform/ScriptedMessageHost.h"
#include "platform/ui/ModalRun.h"
#include "platform/ui/PropertySheet.h"

namespace {

using config_test::App;

// The texts of one interface language, from its module in the program
// folder, as start-up loads them.
class InterfaceLanguage {
public:
    explicit InterfaceLanguage(int index)
        : m_ressources(QString::fromStdString(k52::platform::ProgramFolder().string()) + u'/',
                       PlatformProfileReader()),
          m_languages(m_ressources, PlatformLangModuleLoader(),
                      {[index] { return std::optional<QString>(QString::number(index)); }, nullptr})
    {
        m_languages.LanguageSetting(false);
        m_languages.LoadLanguageDll();
        m_previous = GetBaseRessources();
        SetBaseRessources(&m_ressources);
    }
    ~InterfaceLanguage() { SetBaseRessources(m_previous); }
    bool Loaded() const { return m_languages.HasLanguageModule(); }

private:
    CBaseRessources m_ressources;
    CLanguages m_languages;
    CBaseRessources* m_previous = nullptr;
};

// Checks the window in the state it is shown in; `what` names the state.
using Check = std::function<void(QWidget& window, const QString& what)>;

// Runs the dialog modally as the program does; `look` sees it shown.
void RunShown(k52::ui::Dialog& dialog, const std::function<void()>& look)
{
    k52::ui::ModalHookScope hook([&](QDialog& shown) {
        look();
        shown.reject();
        return shown.result();
    });
    dialog.DoModal();
}

// Every page of the sheet in turn.
void CheckEveryPage(k52::ui::PropertySheet& sheet, const Check& check)
{
    for (int page = 0; page < sheet.GetPageCount(); ++page) {
        sheet.SetActivePage(page);
        check(sheet, QStringLiteral("page %1").arg(page));
    }
}

// A compile report with every zone and both durations filled.
std::array<std::uint32_t, 25> CompileReport()
{
    return {0, 12000, 40960, 0, 1000, 2560, 200, 640, 0, 3000, 5120, 400, 1280, 0, 80000, 800000, 10000,
            200000, 0, 10, 80, 0, 1500000, 9000000, 10};
}

struct Window {
    const char* name;
    std::function<void(const Check&)> open;
};

const Window kWindows[] = {
    {"about box",
     [](const Check& check) {
         CAboutDlg dialog;
         RunShown(dialog, [&] { check(dialog, QString()); });
     }},
    {"compile results",
     [](const Check& check) {
         const std::array<std::uint32_t, 25> report = CompileReport();
         for (bool ladder : {false, true}) {
             CIhmDlgCompilation dialog(ladder);
             dialog.m_pReport = reinterpret_cast<const std::uint8_t*>(report.data());
             dialog.m_bTimeProg = 1;
             RunShown(dialog, [&] { check(dialog, ladder ? QStringLiteral("two grids") : QString()); });
         }
     }},
    {"program sheet",
     [](const Check& check) {
         DocProperties data;
         data.title = QStringLiteral("Serre");
         data.author = QStringLiteral("Marie");
         data.history = {{QStringLiteral("12/05/2024"), QStringLiteral("Marie"), QStringLiteral("1.2"),
                          QStringLiteral("Arrosage")}};
         CIhmConfigProgSheet sheet;
         LoadProgramConfiguration(sheet, data, DocPropertiesPage::kGeneral, nullptr);
         // Every kind of extension page too, as a controller with all its
         // extensions opens the sheet.
         sheet.AddExtensionPage(sheet.Analog());
         sheet.AddExtensionPage(sheet.Ethernet(2));
         sheet.AddExtensionPage(sheet.Modbus(3));
         // The sheet keeps the size it opened with on every page: its tabs
         // stay where a click aimed them.
         RunShown(sheet, [&] {
             QSize opened;
             CheckEveryPage(sheet, [&](QWidget& window, const QString& what) {
                 check(window, what);
                 if (!opened.isValid())
                     opened = window.size();
                 EXPECT_EQ(window.size(), opened) << what.toStdString();
             });
         });
     }},
    {"controller wizard",
     [](const Check& check) {
         CDevCatalogueK52 catalogue;
         ASSERT_TRUE(catalogue.Load(QString(), false));
         SetDevCatalogue(&catalogue);
         CIhmChoixModuleK52 sheet(nullptr, &catalogue, nullptr, nullptr, 0, 0);
         RunShown(sheet, [&] {
             check(sheet, QStringLiteral("controllers"));
             sheet.OnCommand(k52::ui::kIdNext);
             check(sheet, QStringLiteral("extensions"));
         });
         SetDevCatalogue(nullptr);
     }},
    {"controller list",
     [](const Check& check) {
         CDevCatalogueK52 catalogue;
         ASSERT_TRUE(catalogue.Load(QString(), false));
         SetDevCatalogue(&catalogue);
         CIhmDlgListContExt dialog(false);
         dialog.candidates = &catalogue;
         RunShown(dialog, [&] { check(dialog, QString()); });
         SetDevCatalogue(nullptr);
     }},
};

class LayoutFit : public ::testing::TestWithParam<std::tuple<int, std::size_t>> {};

TEST_P(LayoutFit, NoTextIsCut)
{
    App();
    k52::platform::ScriptedMessageHost messages;
    k52::platform::MessageHostScope quiet(messages);
    const auto [language, index] = GetParam();
    InterfaceLanguage texts(language);
    ASSERT_TRUE(texts.Loaded());
    const Window& window = kWindows[index];
    int checked = 0;
    window.open([&](QWidget& shown, const QString& what) {
        ShowLaidOut(shown);
        ++checked;
        const std::vector<CutText> cuts = FindCutTexts(shown);
        EXPECT_TRUE(cuts.empty()) << window.name << ' ' << what.toStdString() << ":\n" << DescribeCutTexts(cuts);
    });
    EXPECT_GT(checked, 0) << window.name << " was never shown";
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, LayoutFit,
                         ::testing::Combine(::testing::Values(0, 1),
                                            ::testing::Range<std::size_t>(0, std::size(kWindows))),
                         [](const auto& info) {
                             std::string name = std::string(std::get<0>(info.param) == 0 ? "French_" : "English_")
                                 + kWindows[std::get<1>(info.param)].name;
                             for (char& c : name)
                                 if (c == ' ')
                                     c = '_';
                             return name;
                         });

}  // namespace
