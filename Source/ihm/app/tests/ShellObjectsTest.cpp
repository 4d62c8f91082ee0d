/*
 * Checks that building a CShellObjects makes it the shell, application, text source and message
 * host that global functions reach, and that destroying it withdraws them again. The environment
 * is filled first, because the customisation is already read during construction.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "FakeProfile.h"
#include "RecordingPresenter.h"
#include "app/OstraneApp.h"
#include "app/ShellObjects.h"
#include "base/BaseUserInteraction.h"
#include "platform/MessageBox.h"

namespace {

TEST(ShellObjectsTest, BuiltInOrderAndInstalledForTheCore)
{
    QTemporaryDir program;
    const QString folder = program.path() + u'/';
    // The unnamed QFile closes at the end of the statement and leaves an empty file; the company
    // name comes from the fake profile, under the same path.
    QFile(folder + QStringLiteral("Custom.ini")).open(QIODevice::WriteOnly);
    FakeProfile profile;
    profile.Set(folder + QStringLiteral("Custom.ini"), QStringLiteral("CUSTOM_SECTION"), QStringLiteral("COMPANY_NAME"),
                QStringLiteral("Acme"));
    RecordingPresenter presenter;
    ShellEnvironment env;
    env.programFolder = folder;
    env.profileReader = profile.Reader();
    env.presenter = &presenter;
    {
        // The inner scope ends the objects before the last three checks, while the presenter and
        // profile they use live on outside it.
        CShellObjects objects(env);
        EXPECT_EQ(GetShellObjects(), &objects);
        EXPECT_EQ(GetOstraneApp(), objects.app.get());
        // The customisation file is read when the resource singleton is built.
        EXPECT_EQ(objects.ressources->GetCompanyName(), QStringLiteral("Acme"));
        EXPECT_EQ(objects.userFolder, QStringLiteral("K7User/"));
        EXPECT_TRUE(objects.valueTextTrue.isEmpty()) << "loaded at start-up only";
        for (const QString& text : objects.commandLineTexts)
            EXPECT_TRUE(text.isEmpty());

        // The core's texts and boxes go through the shell.
        EXPECT_EQ(LoadResString(38061), QStringLiteral("Oui"));
        MessageBoxText(QStringLiteral("from the core"), kBaseMbOk);
        ASSERT_EQ(presenter.shown.size(), 1u);
        EXPECT_EQ(presenter.shown[0].text, QStringLiteral("from the core"));
    }
    EXPECT_EQ(GetShellObjects(), nullptr);
    EXPECT_EQ(GetBaseUserInteraction(), nullptr);
    EXPECT_EQ(k52::platform::CurrentMessageHost(), nullptr);
}

}  // namespace
