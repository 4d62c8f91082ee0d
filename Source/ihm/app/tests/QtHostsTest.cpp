// The shell's hosts on Qt: the loader orders' wait dialog (shown and closed
// on the user-interface thread whichever thread runs the order, kept while
// orders nest, harmless once its host is gone) and the blocks' wait cursor.
#include <gtest/gtest.h>

#include <QApplication>

#include <thread>

#include "app/QtFctHost.h"
#include "app/QtMessagePresenter.h"
#include "app/QtWaitHost.h"

#include <QCursor>
#include <QDate>
#include <QDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

QApplication& App()
{
    static int argc = 1;
    static char name[] = "wait_host_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = QApplication::instance() ? qobject_cast<QApplication*>(QApplication::instance())
                                                         : new QApplication(argc, argv);
    return *app;
}

// A box goes above the window in front, never beneath it: a modal dialog
// over the main window owns it; with none, the main window does.
TEST(QtMessagePresenterTest, ABoxIsOwnedByTheWindowInFront)
{
    App();
    QWidget main;
    main.show();
    CQtMessagePresenter presenter([&main] { return &main; });
    IMessagePresenter::Box box;
    box.text = QStringLiteral("Le contrôleur ne répond pas.");
    box.hasOwner = true;
    // Answers the box once it is up, noting its owner.
    QWidget* owner = nullptr;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* shown = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!shown)
            return;
        owner = shown->parentWidget();
        shown->button(QMessageBox::Ok)->click();
    });
    answer.start(1);

    EXPECT_EQ(presenter.Show(box), k52::platform::kAnswerOk);
    EXPECT_EQ(owner, &main);

    QDialog front(&main);
    front.setWindowModality(Qt::ApplicationModal);
    front.show();
    owner = nullptr;
    EXPECT_EQ(presenter.Show(box), k52::platform::kAnswerOk);
    EXPECT_EQ(owner, &front);
}

// A box asked with its second button as the default answers that button to
// Return: "this cannot be undone" is not confirmed by a key press.
TEST(QtMessagePresenterTest, ReturnAnswersTheDefaultButtonTheCallerChose)
{
    App();
    QWidget main;
    main.show();
    CQtMessagePresenter presenter([&main] { return &main; });
    IMessagePresenter::Box box;
    box.text = QStringLiteral("Cette opération est irréversible.");
    box.type = k52::platform::kMbYesNo | k52::platform::kMbDefaultButton2;
    box.hasOwner = true;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto* shown = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            QTest::keyClick(shown, Qt::Key_Return);
    });
    answer.start(1);
    EXPECT_EQ(presenter.Show(box), k52::platform::kAnswerNo);
    box.type = k52::platform::kMbYesNo;
    EXPECT_EQ(presenter.Show(box), k52::platform::kAnswerYes) << "without a choice, the first button";
}

// A box of a short text is still as wide as its title and the title bar's
// buttons need, so that its title is read whole.
TEST(QtMessagePresenterTest, ABoxOfAShortTextIsWideEnoughForItsTitle)
{
    App();
    QWidget main;
    main.show();
    CQtMessagePresenter presenter([&main] { return &main; });
    IMessagePresenter::Box box;
    box.text = QStringLiteral("FAILED");
    box.title = QStringLiteral("vexa soft - Ajouter un contrôleur");
    box.hasOwner = true;
    int width = 0;
    int needed = 0;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* shown = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!shown)
            return;
        width = shown->width();
        needed = shown->fontMetrics().horizontalAdvance(box.title) + 100;
        shown->button(QMessageBox::Ok)->click();
    });
    answer.start(1);
    EXPECT_EQ(presenter.Show(box), k52::platform::kAnswerOk);
    EXPECT_GE(width, needed);
}

// A wait window that never takes the front closes by itself when its call
// ends, maybe while a box shows: the box belongs to the window beneath it and
// stays until it is answered.
TEST(QtMessagePresenterTest, AWaitWindowClosingWhileABoxShowsLeavesTheBoxToItsOwner)
{
    App();
    QWidget main;
    main.show();
    auto* wait = new QDialog(&main);
    wait->setAttribute(Qt::WA_ShowWithoutActivating);
    wait->setWindowModality(Qt::ApplicationModal);
    wait->show();
    CQtMessagePresenter presenter([&main] { return &main; });
    IMessagePresenter::Box box;
    box.text = QStringLiteral("Effacer le contenu du contrôleur ?");
    box.type = k52::platform::kMbYesNo;
    box.hasOwner = true;
    QWidget* owner = nullptr;
    QTimer steps;
    QObject::connect(&steps, &QTimer::timeout, [&] {
        auto* shown = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!shown)
            return;
        if (wait) {  // the call ends under the box
            owner = shown->parentWidget();
            delete wait;
            wait = nullptr;
            return;
        }
        shown->button(QMessageBox::No)->click();
    });
    steps.start(1);

    EXPECT_EQ(presenter.Show(box), k52::platform::kAnswerNo) << "answered by the person, not lost with the wait window";
    EXPECT_EQ(owner, &main);
}

TEST(QtWaitHostTest, AnOrderOnAWorkerShowsTheDialogOnTheUiThread)
{
    App();
    CQtWaitHost host;
    std::thread([&host] { host.ShowWait(QStringLiteral("Lecture du programme en cours...")); }).join();
    EXPECT_TRUE(host.ShownText().isEmpty()) << "shown by the user-interface thread, not the worker";
    QApplication::processEvents();
    EXPECT_EQ(host.ShownText(), QStringLiteral("Lecture du programme en cours..."));
    std::thread([&host] { host.CloseWait(); }).join();
    QApplication::processEvents();
    EXPECT_TRUE(host.ShownText().isEmpty());
}

TEST(QtWaitHostTest, NestedWaitsCloseWithTheLastAndAnExtraCloseIsHarmless)
{
    App();
    CQtWaitHost host;
    CDllWaitHostScope installed(host);
    {
        CDllWaitScope outer(41907);
        host.ShowWait(QStringLiteral("second"));
        EXPECT_EQ(host.ShownText(), QStringLiteral("second"));
        host.CloseWait();
        EXPECT_FALSE(host.ShownText().isEmpty()) << "the outer order still runs";
    }
    EXPECT_TRUE(host.ShownText().isEmpty());
    host.CloseWait();
    host.ShowWait(QStringLiteral("again"));
    EXPECT_EQ(host.ShownText(), QStringLiteral("again"));
}

// A wait window that only counts the windows made and the texts shown.
class CountedWaitWindow : public IWaitWindow {
public:
    explicit CountedWaitWindow(int& shown) : m_shown(shown) {}
    void SetText(const QString& text) override { m_text = text; }
    QString Text() const override { return m_text; }
    void ShowCentered() override { ++m_shown; }
    void Close() override {}
    bool IsShown() const override { return true; }

private:
    int& m_shown;
    QString m_text;
};

TEST(QtWaitHostTest, CallsQueuedForAHostThatIsGoneAreDropped)
{
    App();
    int made = 0;
    int shown = 0;
    SetWaitWindowMaker([&](QWidget*) {
        ++made;
        return std::make_unique<CountedWaitWindow>(shown);
    });
    struct MakerReset {
        ~MakerReset() { SetWaitWindowMaker(nullptr); }
    } reset;

    // While the host lives, a worker's call runs on the UI thread's next turn.
    {
        CQtWaitHost host;
        std::thread([&host] { host.ShowWait(QStringLiteral("alive")); }).join();
        QApplication::processEvents();
        ASSERT_EQ(made, 1) << "the queued call runs while its host lives";
        ASSERT_EQ(shown, 1);
    }
    // Once it is gone, the call queued just before runs no more.
    {
        CQtWaitHost host;
        std::thread([&host] { host.ShowWait(QStringLiteral("late")); }).join();
    }
    QApplication::processEvents();
    QApplication::sendPostedEvents();
    EXPECT_EQ(made, 1) << "a call queued for a host that is gone made a window";
    EXPECT_EQ(shown, 1) << "a call queued for a host that is gone showed a window";
}

// The blocks' wait cursor lasts as long as their scope; nested scopes
// give it back once each.
TEST(QtFctHostTest, TheWaitCursorFollowsTheBlocksScopes)
{
    App();
    CQtFctHost host;
    CFctHostScope installed(host);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    {
        CFctWaitCursor outer;
        {
            CFctWaitCursor inner;
            ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        }
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(FctToday(), QDate::currentDate());
}

}  // namespace
