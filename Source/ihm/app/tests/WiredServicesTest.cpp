#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "FakeProfile.h"
#include "RecordingPresenter.h"
#include "app/AppStateService.h"
#include "app/BlockLibraryRegistration.h"
#include "app/CatalogueService.h"
#include "app/OstraneApp.h"
#include "app/ShellObjects.h"
#include "dev/BaseCatalogue.h"
#include "dev/DevServices.h"
#include "fct/FctServices.h"

namespace {

class AppStateServiceTest : public ::testing::Test {
protected:
    AppStateServiceTest()
    {
        env.programFolder = program.path() + u'/';
        env.profileReader = profile.Reader();
        env.presenter = &presenter;
        objects = std::make_unique<CShellObjects>(env);
    }

    QTemporaryDir program;
    FakeProfile profile;
    RecordingPresenter presenter;
    ShellEnvironment env;
    std::unique_ptr<CShellObjects> objects;
};

TEST_F(AppStateServiceTest, AnswersFromTheSessionSettings)
{
    CAppStateService state(*objects);
    CSessionSettings& settings = objects->app->Settings();

    // The stored setting says "show"; the object model asks "hide".
    settings.showCompileResults = false;
    EXPECT_TRUE(state.GetHideCompileResults());
    state.SetHideCompileResults(false);
    EXPECT_TRUE(settings.showCompileResults);
    EXPECT_FALSE(state.GetHideCompileResults());

    settings.startSimulationPaused = true;
    EXPECT_TRUE(state.GetStartSimulationPaused());

    for (int i = 0; i < kHeaderFooterCount; ++i)
        settings.templates[static_cast<std::size_t>(i)] = QString::number(i);
    EXPECT_EQ(state.GetDefaultPrintTexts(),
              (QStringList{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                           QStringLiteral("4"), QStringLiteral("5")}));

    objects->userFolder = QStringLiteral("/home/user/K7User/");
    EXPECT_EQ(state.GetUserFolder(), objects->userFolder);
    EXPECT_FALSE(state.IsAutomationMode());
    EXPECT_TRUE(state.IsDirectoryCheckOn());
    EXPECT_FALSE(state.IsReadingFromController());

    EXPECT_EQ(state.NextMacroViewCounter(), 1);
    EXPECT_EQ(state.NextMacroViewCounter(), 2);
}

TEST(CatalogueServiceTest, NeverLoadedIsNeitherCreatedNorDeleted)
{
    CCatalogueService catalogue;
    int major = 0, minor = 0;
    catalogue.GetVersion(major, minor);
    EXPECT_EQ(major, CBaseCatalogue::kUnknownVersion);
    EXPECT_EQ(minor, CBaseCatalogue::kUnknownVersion);
    catalogue.Delete();
    EXPECT_EQ(GetDevCatalogue(), nullptr);
}

TEST(BlockLibraryRegistrationTest, InstallsTheModelSourceForItsLifetime)
{
    {
        CBlockLibraryRegistration registration;
        ASSERT_NE(GetFctModelSource(), nullptr);
    }
    EXPECT_EQ(GetFctModelSource(), nullptr);
}

}  // namespace
