// Modal runs and the file chooser go through hooks that tests answer.
#include <gtest/gtest.h>

#include <QDialog>

#include "UiTestApp.h"
#include "platform/ui/ModalRun.h"

using namespace k52::ui;

TEST(ModalRun, TheHookAnswersEveryModalRunAndIsRestored)
{
    UiTestApp();
    QDialog dialog;
    {
        ModalHookScope scope([](QDialog& shown) {
            shown.done(7);
            return shown.result();
        });
        EXPECT_EQ(RunModal(dialog), 7);
    }
    ModalHookScope outer([](QDialog&) { return 3; });
    EXPECT_EQ(RunModal(dialog), 3);
}

TEST(ModalRun, ASavedBareNameTakesTheDefaultSuffix)
{
    SetFileChooser([](FileChoice& choice) {
        choice.fileName = QStringLiteral("/tmp/projet");
        return true;
    });
    FileChoice save;
    save.open = false;
    save.defaultSuffix = QStringLiteral("pk7");
    ASSERT_TRUE(ChooseFile(save));
    EXPECT_EQ(save.fileName, QStringLiteral("/tmp/projet.pk7"));
    SetFileChooser([](FileChoice&) { return false; });
    FileChoice cancelled;
    cancelled.fileName = QStringLiteral("avant");
    EXPECT_FALSE(ChooseFile(cancelled));
    EXPECT_EQ(cancelled.fileName, QStringLiteral("avant"));
    SetFileChooser(nullptr);
    EXPECT_EQ(WithDefaultSuffix(QStringLiteral("a.pk5"), QStringLiteral("pk7")), QStringLiteral("a.pk5"));
}
