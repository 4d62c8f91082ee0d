// The preferences command: the language lists from the modules present,
// the working folder's checks, the default header and footer stored as
// tokens, and what a changed language does once the dialog is confirmed.
#include <QPlainTextEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include <algorithm>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QAbstractItemView>
#include <QTest>

#include "FakeAppState.h"
#include "WorkshopFixture.h"
#include "app/BaseRessources.h"
#include "app/Languages.h"
#include "app/SessionSettings.h"
#include "dialogs/IhmDlgPreferences.h"
#include "doc/PrintTemplates.h"
#include "print/IhmDlgPrintEnTete.h"
#include "project/PreferencesCommand.h"

namespace {

struct PreferencesFixture : ::testing::Test {
    PreferencesFixture()
    {
        TestApp();
        SetBaseUserInteraction(&texts);
        for (const char* name : {"Lang_0.so", "Lang_1.so", "K7dc44_SimuFBD_0.so", "K7dc44_SimuFBD_1.so"}) {
            QFile file(modules.filePath(QString::fromLatin1(name)));
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        }
        settings.userFolder = work.path();
        settings.controllerLanguage = 1;
        settings.thirdLanguage = 1;
        context.settings = &settings;
        appState.printTexts = QStringList(settings.templates.begin(), settings.templates.end());
        context.appState = &appState;
        context.interfaceLanguage = 0;
        context.programFolder = modules.path();
        context.languageNames = [](int index) {
            static const char* const names[] = {"Français", "Anglais", "Allemand", "Italien", "Espagnol"};
            return index < 5 ? QString::fromUtf8(names[index]) : QString::number(index);
        };
        context.writeInterfaceLanguage = [this](int index) { written.push_back(index); };
        context.reloadSimulator = [this](int index) { reloaded.push_back(index); };
        previousFolder = QDir::currentPath();
    }
    ~PreferencesFixture() override
    {
        QDir::setCurrent(previousFolder);
        CIhmDlgPreferences::SetFolderChooser(nullptr);
        SetBaseUserInteraction(nullptr);
    }
    // Runs the command; `edit` plays the user on the dialog and answers it.
    bool Run(const std::function<int(CIhmDlgPreferences&)>& edit)
    {
        k52::ui::ModalHookScope hook([&](QDialog& dialog) {
            auto* preferences = dynamic_cast<CIhmDlgPreferences*>(&dialog);
            return preferences ? edit(*preferences) : k52::ui::kIdCancel;
        });
        return RunPreferences(nullptr, context);
    }
    static QComboBox* List(CIhmDlgPreferences& dialog, int id) { return dialog.Item<QComboBox>(id); }
    static QStringList Items(QComboBox* list)
    {
        QStringList items;
        for (int i = 0; i < list->count(); ++i)
            items << list->itemText(i);
        return items;
    }
    static int Ok(CIhmDlgPreferences& dialog)
    {
        dialog.OnCommand(k52::ui::kIdOk);
        return dialog.result();
    }

    CShellUserInteraction texts;
    k52::platform::ScriptedMessageHost host;
    k52::platform::MessageHostScope scope{host};
    QTemporaryDir modules;
    QTemporaryDir work;
    QString previousFolder;
    CSessionSettings settings;
    FakeAppState appState;
    PreferencesContext context;
    std::vector<int> written;
    std::vector<int> reloaded;
};

// Modules for 0 and 1 only give exactly their two names. The interface
// list selects by language alone; a controller language without simulator
// build shows the last build's language, which OK stores and loads.
TEST_F(PreferencesFixture, ListsFollowTheModulesPresent)
{
    struct Case {
        int interface;
        const char* interfaceShown;
        std::uint32_t controller;
        const char* controllerShown;
        std::uint32_t controllerStored;
    } cases[] = {
        {0, "Français", 1, "Anglais", 1},
        {1, "Anglais", 0, "Français", 0},
        {3, "", 3, "Anglais", 1},
        {0, "Français", 7, "Anglais", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.interface) + " " + std::to_string(c.controller));
        settings.controllerLanguage = c.controller;
        context.interfaceLanguage = context.runningInterfaceLanguage = c.interface;
        written.clear();
        reloaded.clear();
        const std::size_t boxes = host.shown().size();
        QStringList interfaces;
        QString interfaceText, controllerText;
        int thirdCount = -1;
        ASSERT_TRUE(Run([&](CIhmDlgPreferences& dialog) {
            interfaces = Items(List(dialog, CIhmDlgPreferences::kInterfaceList));
            interfaceText = List(dialog, CIhmDlgPreferences::kInterfaceList)->currentText();
            controllerText = List(dialog, CIhmDlgPreferences::kControllerList)->currentText();
            thirdCount = List(dialog, CIhmDlgPreferences::kThirdList)->count();
            return Ok(dialog);
        }));
        EXPECT_EQ(interfaces, (QStringList{QStringLiteral("Français"), QStringLiteral("Anglais")}));
        EXPECT_EQ(interfaceText, QString::fromUtf8(c.interfaceShown));
        EXPECT_EQ(controllerText, QString::fromUtf8(c.controllerShown));
        EXPECT_EQ(thirdCount, 0);
        EXPECT_TRUE(written.empty()) << "an interface language without module is kept";
        EXPECT_EQ(settings.controllerLanguage, c.controllerStored);
        const bool changed = c.controllerStored != c.controller;
        EXPECT_EQ(reloaded, changed ? std::vector<int>{int(c.controllerStored)} : std::vector<int>{});
        EXPECT_EQ(host.shown().size(), boxes + (changed ? 1 : 0));
        EXPECT_EQ(QDir::currentPath(), QDir(work.path()).canonicalPath());
    }
}

// Opens the list from the keyboard, goes to its line of that text and
// takes it with Return, as a person does; false when the list or the line
// never shows.
bool ChooseByKeys(QComboBox* list, const QString& text)
{
    QTest::keyClick(list, Qt::Key_F4);
    QAbstractItemView* lines = list->view();
    const int row = list->findText(text);
    if (row < 0 || !QTest::qWaitFor([&] { return lines->isVisible(); }))
        return false;
    QTest::keyClick(lines, Qt::Key_Home);
    for (int down = 0; down < row; ++down)
        QTest::keyClick(lines, Qt::Key_Down);
    QTest::keyClick(lines, Qt::Key_Return);
    return QTest::qWaitFor([&] { return !lines->isVisible(); });
}

// A workshop language chosen moves the controller language's list to the
// same position, whatever language it holds there, or to none past its end;
// OK stores what it shows, or keeps the stored language when it shows none.
TEST_F(PreferencesFixture, AWorkshopLanguageChosenMovesTheControllerListToTheSamePosition)
{
    const struct Case {
        std::vector<int> builds;  // simulator builds present
        std::uint32_t stored;
        const char* chosen;
        const char* controllerShown;
        std::uint32_t controllerStored;
    } cases[] = {
        {{1, 2}, 1, "Anglais", "Allemand", 2},
        {{1, 2}, 2, "Français", "Anglais", 1},
        {{0, 1}, 0, "Anglais", "Anglais", 1},
        {{1}, 1, "Anglais", "", 1},
        {{2}, 2, "Français", "Allemand", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.chosen) + " over " + std::to_string(c.builds.size()) + " builds");
        for (int n = 0; n < 3; ++n) {
            const QString build = modules.filePath(QStringLiteral("K7dc44_SimuFBD_%1.so").arg(n));
            QFile::remove(build);
            if (std::find(c.builds.begin(), c.builds.end(), n) != c.builds.end()) {
                QFile file(build);
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            }
        }
        settings.controllerLanguage = c.stored;
        QString shown;
        bool chosen = false;
        ASSERT_TRUE(Run([&](CIhmDlgPreferences& dialog) {
            dialog.show();
            if (QTest::qWaitForWindowExposed(&dialog))
                chosen = ChooseByKeys(List(dialog, CIhmDlgPreferences::kInterfaceList), QString::fromUtf8(c.chosen));
            shown = List(dialog, CIhmDlgPreferences::kControllerList)->currentText();
            QWidget* ok = dialog.GetDlgItem(k52::ui::kIdOk);
            QTest::mouseClick(ok, Qt::LeftButton, {}, ok->rect().center());
            return dialog.result();
        }));
        EXPECT_TRUE(chosen);
        EXPECT_EQ(shown, QString::fromUtf8(c.controllerShown));
        EXPECT_EQ(settings.controllerLanguage, c.controllerStored);
    }
}

// A folder typed relative to the current one is stored absolute and clean,
// so that confirming the preferences again leaves the current folder alone.
TEST_F(PreferencesFixture, TypedFolderIsStoredAbsolute)
{
    const QDir home(QDir(work.path()).canonicalPath());
    ASSERT_TRUE(home.mkpath(QStringLiteral("sub/deeper")));
    const QString parent = QFileInfo(home.path()).path();
    const QString sub = home.filePath(QStringLiteral("sub"));
    const struct Case {
        QString typed;
        QString folder;
    } cases[] = {
        {QStringLiteral(".."), parent},
        {QStringLiteral("sub"), sub},
        {QStringLiteral("./sub/deeper/..//"), sub},
        {home.path() + QStringLiteral("/sub/"), sub},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        QDir::setCurrent(home.path());
        settings.userFolder = home.path();
        ASSERT_TRUE(Run([&](CIhmDlgPreferences& dialog) {
            dialog.Item<QLineEdit>(CIhmDlgPreferences::kFolderEdit)->setText(c.typed);
            return Ok(dialog);
        }));
        EXPECT_EQ(settings.userFolder, c.folder);
        EXPECT_EQ(QDir::currentPath(), c.folder);
        ASSERT_TRUE(Run(&Ok));
        EXPECT_EQ(settings.userFolder, c.folder) << "confirmed unchanged";
        EXPECT_EQ(QDir::currentPath(), c.folder);
    }
}

// The folder chooser starts in the current folder when the edit is empty;
// a folder that is not a directory keeps the dialog open with 37111.
TEST_F(PreferencesFixture, WorkingFolderChecks)
{
    QDir::setCurrent(modules.path());
    QString startedIn;
    CIhmDlgPreferences::SetFolderChooser([&](QString& folder, const QString& title) {
        startedIn = folder;
        EXPECT_EQ(title, QStringLiteral("Choisissez votre répertoire de travail :"));
        folder = work.path();
        return true;
    });
    const QString file = modules.filePath(QStringLiteral("Lang_0.so"));
    QStringList taken;
    context.setUserFolder = [&](const QString& folder) { taken << folder; };
    int firstAnswer = -1;
    EXPECT_TRUE(Run([&](CIhmDlgPreferences& dialog) {
        auto* edit = dialog.Item<QLineEdit>(CIhmDlgPreferences::kFolderEdit);
        edit->clear();
        dialog.OnCommand(CIhmDlgPreferences::kBrowse);
        EXPECT_EQ(edit->text(), work.path());
        edit->setText(file);
        firstAnswer = Ok(dialog);
        edit->setText(work.path());
        return Ok(dialog);
    }));
    EXPECT_EQ(startedIn, QDir(modules.path()).absolutePath()) << "the current folder";
    EXPECT_EQ(firstAnswer, 0) << "the dialog stays open";
    ASSERT_EQ(host.shown().size(), 1u);
    EXPECT_EQ(host.shown().front().text, QStringLiteral("Chemin spécifié non trouvé"));
    EXPECT_EQ(settings.userFolder, work.path());
    EXPECT_EQ(taken, QStringList{work.path()}) << "the application takes the folder chosen";
    // Cancelled, the folder stays the application's.
    EXPECT_FALSE(Run([](CIhmDlgPreferences&) { return int(k52::ui::kIdCancel); }));
    EXPECT_EQ(taken.size(), 1);
}

// The header and footer button edits the defaults in the language's field
// names and stores them back as tokens, even when the preferences are
// cancelled afterwards.
TEST_F(PreferencesFixture, HeaderAndFooterRoundTripThroughTokens)
{
    appState.printTexts[0] = PrintToken(kPrintFieldTitle) + QStringLiteral(" x");
    QString shown;
    k52::ui::ModalHookScope hook([&](QDialog& dialog) {
        if (auto* cells = dynamic_cast<CIhmDlgPrintEnTete*>(&dialog)) {
            shown = cells->m_cells[0];
            cells->m_cells[1] = shown;
            return k52::ui::kIdOk;
        }
        auto* preferences = dynamic_cast<CIhmDlgPreferences*>(&dialog);
        preferences->OnCommand(CIhmDlgPreferences::kHeaderFooter);
        return k52::ui::kIdCancel;
    });
    EXPECT_FALSE(RunPreferences(nullptr, context));
    QString expected = PrintToken(kPrintFieldTitle) + QStringLiteral(" x");
    ReplacePrintTokensWithFieldNames(expected);
    EXPECT_EQ(shown, expected);
    EXPECT_NE(shown, appState.printTexts[0]);
    EXPECT_EQ(appState.printTexts[1], PrintToken(kPrintFieldTitle) + QStringLiteral(" x"));
}

// The restore button of the default templates shows the factory ones.
TEST_F(PreferencesFixture, HeaderAndFooterRestoreShowsTheFactoryTemplates)
{
    appState.printTexts[2] = QStringLiteral("x");
    QString shownAfterRestore;
    k52::ui::ModalHookScope hook([&](QDialog& dialog) {
        if (auto* cells = dynamic_cast<CIhmDlgPrintEnTete*>(&dialog)) {
            cells->Item<QPushButton>(CIhmDlgPrintEnTete::kRestore)->click();
            shownAfterRestore = cells->Item<QPlainTextEdit>(CIhmDlgPrintEnTete::kFirstCell + 2)->toPlainText();
            return k52::ui::kIdCancel;
        }
        dynamic_cast<CIhmDlgPreferences*>(&dialog)->OnCommand(CIhmDlgPreferences::kHeaderFooter);
        return k52::ui::kIdCancel;
    });
    RunPreferences(nullptr, context);
    QString factory = PrintToken(kPrintFieldPageNumber) + QStringLiteral(" / ") + PrintToken(kPrintFieldPageCount);
    ReplacePrintTokensWithFieldNames(factory);
    EXPECT_EQ(shownAfterRestore, factory);
    EXPECT_EQ(appState.printTexts[2], QStringLiteral("x")) << "cancelled";
}

// A new interface language is written for the next start with 38126; a
// new controller language reloads that simulator build with 38232.
TEST_F(PreferencesFixture, ChangedLanguagesTakeEffect)
{
    ASSERT_TRUE(Run([&](CIhmDlgPreferences& dialog) {
        List(dialog, CIhmDlgPreferences::kInterfaceList)->setCurrentIndex(1);
        List(dialog, CIhmDlgPreferences::kControllerList)->setCurrentIndex(0);
        return Ok(dialog);
    }));
    EXPECT_EQ(written, std::vector<int>{1});
    EXPECT_EQ(reloaded, std::vector<int>{0});
    EXPECT_EQ(settings.controllerLanguage, 0u);
    ASSERT_EQ(host.shown().size(), 2u);
    EXPECT_EQ(host.shown()[0].text, LoadResString(38126));
    EXPECT_EQ(host.shown()[1].text, LoadResString(38232));
}

// Running in French: English chosen is written with the restart notice and
// shown when the preferences open again; French chosen again before any
// restart is written back without a notice, so the next start stays French.
TEST_F(PreferencesFixture, AnInterfaceLanguageChoiceCanBeTakenBack)
{
    CBaseRessources ressources{modules.path() + u'/', {}};
    std::optional<QString> stored;
    CLanguages languages(ressources, {},
                         {[&] { return stored; },
                          [&](const QString& value) {
                              stored = value;
                              return true;
                          }});
    languages.InitSystemLanguage(QLocale::French);
    languages.LanguageSetting(false);
    languages.LoadLanguageNames();
    ASSERT_EQ(languages.GetInterfaceLanguage(), 0);
    const struct Step {
        const char* shown;
        const char* chosen;
        const char* stored;
        bool restartNotice;
    } steps[] = {
        {"Français", "Anglais", "1", true},
        {"Anglais", "Anglais", "1", false},
        {"Anglais", "Français", "0", false},
        {"Français", "Français", "0", false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.shown) + " to " + step.chosen);
        // As the command does: the context from the application's languages.
        BindLanguages(context, languages);
        const std::size_t boxes = host.shown().size();
        QString shown;
        ASSERT_TRUE(Run([&](CIhmDlgPreferences& dialog) {
            QComboBox* list = List(dialog, CIhmDlgPreferences::kInterfaceList);
            shown = list->currentText();
            list->setCurrentIndex(list->findText(QString::fromUtf8(step.chosen)));
            return Ok(dialog);
        }));
        EXPECT_EQ(shown, QString::fromUtf8(step.shown));
        EXPECT_EQ(stored, QString::fromLatin1(step.stored));
        ASSERT_EQ(host.shown().size(), boxes + (step.restartNotice ? 1 : 0));
        if (step.restartNotice) {
            EXPECT_EQ(host.shown().back().text, LoadResString(38126));
        }
        EXPECT_EQ(languages.GetInterfaceLanguage(), 0) << "this run keeps its language";
    }
}

}  // namespace
