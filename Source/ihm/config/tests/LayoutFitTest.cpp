// Every text of the dialogs and pages shows whole in French and in English
// at the default font: each window is opened as the program opens it, laid
// out, and every label, button, title, list column, header and tab is
// measured with its font against the room the layout gave it.
#include <gtest/gtest.h>

#include <array>
#include <functional>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>

#include "ConfigTestApp.h"
#include "CutTexts.h"
#include "InterfaceLanguage.h"
#include "config/IhmConfigExtAnaPage.h"
#include "config/IhmConfigExtEthPage.h"
#include "config/IhmConfigExtPage.h"
#include "config/IhmConfigProgSheet.h"
#include "config/ProgramConfiguration.h"
#include "dev/DevCatalogueK52.h"
#include "dev/DevServices.h"
#include "connexion/IdentiteCible.h"
#include "dev/DevBinaire.h"
#include "dev/DevVexa.h"
#include "dialogs/AboutDlg.h"
#include "dialogs/ClockOrders.h"
#include "dialogs/DiagnosticOrders.h"
#include "app/WindowPlacement.h"
#include "dialogs/IhmDiagnostiqueSheet.h"
#include "dialogs/IhmDlgAttenteProgressMAJFirmware.h"
#include "dialogs/IhmDlgChoixFirmware.h"
#include "dialogs/IhmDlgOptionEcriture.h"
#include "dialogs/IhmDlgReadDatalog.h"
#include "dialogs/IhmDlgReglageHorloge.h"
#include "doc/DocTargetHosts.h"
#include "dialogs/IhmChoixModuleK52.h"
#include "dialogs/IhmDlgCompilation.h"
#include "dialogs/IhmDlgListContExt.h"
#include "platform/ScriptedMessageHost.h"
#include "platform/ui/ModalRun.h"
#include "platform/ui/PropertySheet.h"

namespace {

using config_test::App;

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

// Every page of the sheet in turn: a page that refuses to be left would
// leave the next ones unseen.
void CheckEveryPage(k52::ui::PropertySheet& sheet, const Check& check)
{
    for (int page = 0; page < sheet.GetPageCount(); ++page) {
        ASSERT_TRUE(sheet.SetActivePage(page)) << "page " << page - 1 << " kept the sheet";
        check(sheet, QStringLiteral("page %1").arg(page));
    }
}

// A compile report with every zone and both durations filled.
std::array<std::uint32_t, 25> CompileReport()
{
    return {0, 12000, 40960, 0, 1000, 2560, 200, 640, 0, 3000, 5120, 400, 1280, 0, 80000, 800000, 10000,
            200000, 0, 10, 80, 0, 1500000, 9000000, 10};
}

// A controller that takes every clock written.
struct AcceptingClock : IClockOrders {
    bool WriteHeure(int, const ClockRecord&) override { return true; }
    bool WriteHeureDerive(int, const ClockRecord&) override { return true; }
};

// A controller of the catalogue that answers the diagnostic with an empty
// program.
struct AnsweringController : IDiagnosticOrders {
    int Identify(CIdentiteCible& identity) override
    {
        identity.base = base;
        identity.runningState = 1;
        return 0;
    }
    int GetErrorDisplay() const override { return display; }
    void SetErrorDisplay(int value) override { display = value; }
    std::int32_t ReadConfProg(std::uint8_t*) override { return 0; }
    QString ReportError(std::int32_t) override { return {}; }
    bool HasMainFrame() const override { return true; }
    bool CheckTargetPassword() override { return true; }
    std::optional<std::int32_t> ReadProgram(std::uint8_t*, const CDevVexa&, const QString&, QWidget*) override
    {
        return 0;
    }
    bool ListMetier(DocSlotList& list, const CDevVexa&) override
    {
        list = {};
        return true;
    }
    CDevVexa* base = nullptr;
    int display = 1;
};

// The catalogue's first Ethernet controller, else its first.
CDevVexa* SomeController(CDevCatalogueK52& catalogue)
{
    CDevVexa* first = nullptr;
    for (CBaseObjet* object : catalogue.Elements()) {
        auto* controller = dynamic_cast<CDevVexa*>(object);
        if (!controller)
            continue;
        if (controller->IsEthernetVariant())
            return controller;
        if (!first)
            first = controller;
    }
    return first;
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
         data.cycle = 1;  // the one factor a sheet without a controller allows
         data.history = {{QStringLiteral("12/05/2024"), QStringLiteral("Marie"), QStringLiteral("1.2"),
                          QStringLiteral("Arrosage")}};
         // A controller without extensions opens the sheet with its five
         // pages; one with all of them adds every kind of extension page.
         for (bool extensions : {false, true}) {
             CIhmConfigProgSheet sheet;
             LoadProgramConfiguration(sheet, data, DocPropertiesPage::kGeneral, nullptr);
             if (extensions) {
                 sheet.AddExtensionPage(sheet.Analog());
                 sheet.AddExtensionPage(sheet.Ethernet(2));
                 sheet.AddExtensionPage(sheet.Modbus(3));
             }
             // The sheet keeps the size it opened with on every page: its
             // tabs stay where a click aimed them.
             RunShown(sheet, [&] {
                 QSize opened;
                 CheckEveryPage(sheet, [&](QWidget& window, const QString& page) {
                     const QString what = page + (extensions ? QStringLiteral(" with extensions") : QString());
                     check(window, what);
                     if (!opened.isValid())
                         opened = window.size();
                     EXPECT_EQ(window.size(), opened) << what.toStdString();
                 });
             });
         }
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
    {"clock",
     [](const Check& check) {
         AcceptingClock controller;
         CIhmDlgReglageHorloge dialog(5, controller);
         RunShown(dialog, [&] { check(dialog, QString()); });
     }},
    {"data logs",
     [](const Check& check) {
         DatalogSettings settings{};
         settings.Channels1to8 = 0xFF;
         settings.Channels9to16 = 0xFF;
         settings.Channels17to24 = 0xFF;
         CIhmDlgReadDatalog dialog;
         dialog.SetSettings(settings, 0);
         dialog.SetBaseName(QStringLiteral("Pompes de la station"));
         dialog.SetDirectory(QStringLiteral("/home/marie/Documents"));
         RunShown(dialog, [&] { check(dialog, QString()); });
     }},
    {"diagnostic",
     [](const Check& check) {
         CDevCatalogueK52 catalogue;
         ASSERT_TRUE(catalogue.Load(QString(), false));
         SetDevCatalogue(&catalogue);
         AnsweringController controller;
         controller.base = SomeController(catalogue);
         ASSERT_NE(controller.base, nullptr);
         CIhmDiagnostiqueSheet sheet(controller);
         // The sheet's own run: it identifies the controller, then shows.
         k52::ui::ModalHookScope hook([&](QDialog& shown) {
             CheckEveryPage(sheet, check);
             shown.reject();
             return shown.result();
         });
         sheet.DoModal();
         SetDevCatalogue(nullptr);
     }},
    {"write options",
     [](const Check& check) {
         DocWriteOptions options;
         options.dataLogResetOffered = true;
         CIhmDlgOptionEcriture dialog;
         dialog.SetOptions(options);
         RunShown(dialog, [&] { check(dialog, QString()); });
     }},
    {"firmware",
     [](const Check& check) {
         CDevCatalogueK52 catalogue;
         ASSERT_TRUE(catalogue.Load(QString(), false));
         CDevVexa* controller = SomeController(catalogue);
         ASSERT_NE(controller, nullptr);
         CIdentiteCible identity;
         identity.base = controller;
         CIhmDlgChoixFirmware choice;
         choice.SetOperatingModes(&controller->OperatingModes());
         choice.SetIdentity(&identity);
         choice.SetFinder([](const DevFirmwareRequest&, bool, DevBinaryLink) {
             return std::vector<std::unique_ptr<CDevBinaireDevice>>{};
         });
         RunShown(choice, [&] { check(choice, QStringLiteral("choice")); });
         CIhmDlgAttenteProgressMAJFirmware progress(nullptr, QString());
         RunShown(progress, [&] { check(progress, QStringLiteral("progress")); });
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

constexpr int kScreenHeight = 1000;
constexpr int kPanelHeight = 40;
constexpr int kTitleBarHeight = 30;

// The texts that show an ampersand where a key mark was meant: the caption
// (a title bar draws "&" as it stands) and labels with no field to lead to.
QStringList LiteralAmpersands(QWidget& window)
{
    const auto marks = [](const QString& text) { return QString(text).remove(QStringLiteral("&&")).contains(u'&'); };
    QStringList found;
    if (window.windowTitle().contains(u'&'))
        found << QStringLiteral("caption: ") + window.windowTitle();
    for (QLabel* label : window.findChildren<QLabel*>())
        if (label->isVisibleTo(&window) && label->textFormat() != Qt::RichText && !label->buddy()
            && marks(label->text()))
            found << QStringLiteral("label: ") + label->text();
    return found;
}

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
    // As the program places its windows.
    CWindowPlacement placement;
    qApp->installEventFilter(&placement);
    int checked = 0;
    window.open([&](QWidget& shown, const QString& what) {
        ShowLaidOut(shown);
        ++checked;
        const std::vector<CutText> cuts = FindCutTexts(shown);
        EXPECT_TRUE(cuts.empty()) << window.name << ' ' << what.toStdString() << ":\n" << DescribeCutTexts(cuts);
        const std::string where = std::string(window.name) + ' ' + what.toStdString();
        EXPECT_EQ(LiteralAmpersands(shown).join(u'|').toStdString(), "") << where;
        EXPECT_GE(shown.width(), CaptionWidth(shown)) << where << ": the caption \""
                                                      << shown.windowTitle().toStdString() << "\" is cut";
        // A screen of 1000 pixels, less a panel and the window's title bar.
        EXPECT_LE(shown.frameGeometry().height(), kScreenHeight - kPanelHeight - kTitleBarHeight) << where;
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
