// Modal runs and the file chooser go through hooks that tests answer.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <functional>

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

// The desktop's chooser lists each type under the program's name for it,
// its patterns not repeated after a name that gives them already.
TEST(ModalRun, TheTypeListShowsTheProgramsNames)
{
    UiTestApp();
    SetFileChooser(nullptr);
    QStringList shown;
    ModalHookScope scope([&](QDialog& dialog) {
        for (QComboBox* types : dialog.findChildren<QComboBox*>(QStringLiteral("fileTypeCombo")))
            for (int i = 0; i < types->count(); ++i)
                shown << types->itemText(i);
        return int(QDialog::Rejected);
    });
    FileChoice choice;
    choice.filters = {{QStringLiteral("Picture files (*.bmp;*.jpg;*.gif)"), QStringLiteral("*.bmp;*.jpg;*.gif")},
                      {QStringLiteral("vexa soft document (.pk7)"), QStringLiteral("*.pk7")}};
    EXPECT_FALSE(ChooseFile(choice));
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Picture files (*.bmp;*.jpg;*.gif)"),
                                  QStringLiteral("vexa soft document (.pk7)")}));
}

// Without a window manager nobody gives the keyboard back when a dialog
// closes: the run does, so that the next keys reach the window that had them
// instead of nothing until a click.
TEST(ModalRun, TheKeysGoBackToTheWindowThatHadThemWhenADialogCloses)
{
    UiTestApp();
    QWidget window;
    auto* field = new QLineEdit(&window);
    window.show();
    struct Case {
        const char* name;
        std::function<void(QDialog&)> run;
    };
    const Case cases[] = {
        {"a dialog", [](QDialog& dialog) { RunModal(dialog); }},
        {"a box past the hook", [](QDialog& dialog) { ExecModal(dialog); }},
        {"a dialog over a closable window", [&window](QDialog& dialog) { RunModalOverClosable(dialog, window); }},
    };
    for (const Case& c : cases) {
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window)) << c.name;
        field->setFocus();
        field->clear();
        QDialog dialog;
        // Closed as the person closes it: Escape, once it shows.
        QTimer::singleShot(0, &dialog, [&dialog] { QTest::keyClick(&dialog, Qt::Key_Escape); });
        c.run(dialog);
        QCoreApplication::processEvents();
        QWindow* keys = QGuiApplication::focusWindow();
        ASSERT_NE(keys, nullptr) << c.name << ": the keys go nowhere";
        QTest::keyClick(keys, 'o');
        QTest::keyClick(keys, 'k');
        EXPECT_EQ(field->text(), QStringLiteral("ok")) << c.name;
    }
}
