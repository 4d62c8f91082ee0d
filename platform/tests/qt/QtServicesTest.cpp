// The smaller Qt services: code page on Qt strings, system language, signals,
// timers of the window's thread.
#include <gtest/gtest.h>

#include <signal.h>

#include <optional>
#include <vector>

#include <QCoreApplication>
#include <QTimer>

#include "platform/CodePage1252Qt.h"
#include "platform/SystemLanguage.h"
#include "platform/TerminationSignals.h"
#include "platform/UiTimers.h"

using namespace k52::platform;

TEST(CodePage1252Qt, ConvertsQtStrings)
{
    EXPECT_EQ(DecodeCp1252(QByteArray("\x80 \x9C\xE9")), QStringLiteral("€ œé"));
    EXPECT_EQ(EncodeCp1252(QStringLiteral("€ œé 中")), QByteArray("\x80 \x9C\xE9 ?"));
    EXPECT_EQ(DecodeCp1252(QByteArray("a\0b", 3)).size(), 3);
}

TEST(SystemLanguage, MapsLanguagesToThePrimaryIdentifiersOfTheLanguageTables)
{
    EXPECT_EQ(PrimaryLanguageId(QLocale::French), 0x0C);
    EXPECT_EQ(PrimaryLanguageId(QLocale::German), 0x07);
    EXPECT_EQ(PrimaryLanguageId(QLocale::Spanish), 0x0A);
    EXPECT_EQ(PrimaryLanguageId(QLocale::Italian), 0x10);
    EXPECT_EQ(PrimaryLanguageId(QLocale::Portuguese), 0x16);
    EXPECT_EQ(PrimaryLanguageId(QLocale::English), 0x09);
    EXPECT_EQ(PrimaryLanguageId(QLocale::Japanese), 0);
}

// The workshop may start more than once in one process; each start reads
// the session's language as it stands then, after Qt has read its own
// system locale once and for all.
TEST(SystemLanguage, FollowsTheSessionsSettingsAsTheyStandWhenAsked)
{
    constexpr const char* kNames[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    std::vector<std::optional<QByteArray>> before;
    for (const char* name : kNames)
        before.push_back(qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
    (void)QLocale::system();

    struct Case {
        const char* all;
        const char* messages;
        const char* lang;
        QLocale::Language expected;
    };
    const Case cases[] = {
        {"de_DE.UTF-8", "fr_FR.UTF-8", "it_IT.UTF-8", QLocale::German},
        {nullptr, "fr_FR.UTF-8", "en_GB.UTF-8", QLocale::French},
        {"", "es_ES", "en_GB.UTF-8", QLocale::Spanish},
        {nullptr, nullptr, "it_IT.UTF-8@euro", QLocale::Italian},
        {nullptr, nullptr, "en_GB.UTF-8", QLocale::English},
        {nullptr, nullptr, nullptr, QLocale::C},
    };
    for (const Case& c : cases) {
        const char* values[] = {c.all, c.messages, c.lang};
        for (std::size_t i = 0; i < std::size(kNames); ++i)
            if (values[i])
                qputenv(kNames[i], values[i]);
            else
                qunsetenv(kNames[i]);
        EXPECT_EQ(SystemLanguage(), c.expected) << (c.all ? c.all : "-") << ' ' << (c.messages ? c.messages : "-")
                                                << ' ' << (c.lang ? c.lang : "-");
    }

    for (std::size_t i = 0; i < std::size(kNames); ++i)
        if (before[i])
            qputenv(kNames[i], *before[i]);
        else
            qunsetenv(kNames[i]);
}

TEST(TerminationSignals, ASignalRunsTheHandlerInTheEventLoopInsteadOfKilling)
{
    int argc = 1;
    char name[] = "platform_qt_tests";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);

    int handled = 0;
    OnTerminationSignal(&app, [&] {
        ++handled;
        app.quit();
    });
    QTimer::singleShot(0, &app, [] { ::raise(SIGTERM); });
    QTimer::singleShot(10000, &app, [&] { app.exit(1); });

    EXPECT_EQ(app.exec(), 0);
    EXPECT_EQ(handled, 1);
}

// A killed timer is freed once, whether the loop deletes it or the service
// does when it goes: at the program's end the sessions kill their timers
// after the loop's last turn, and a procedure may kill its own timer and end
// the loop. Under the address checker a timer freed twice fails the case.
TEST(QtUiTimerService, AKilledTimerIsFreedOnceWhetherOrNotTheLoopTurnsAgain)
{
    int argc = 1;
    char name[] = "platform_qt_tests";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);

    for (const bool loopTurns : {false, true}) {
        SCOPED_TRACE(loopTurns ? "the loop turns after the kill" : "no turn after the kill");
        QtUiTimerService service;
        const std::uint32_t id = service.SetTimer(0, 1000, [](std::uint32_t) {});
        ASSERT_NE(id, 0u);
        EXPECT_TRUE(service.KillTimer(id));
        EXPECT_FALSE(service.KillTimer(id)) << "killed once";
        if (loopTurns)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Killed from its own procedure, which ends the loop.
    QtUiTimerService service;
    int fired = 0;
    service.SetTimer(0, 0, [&](std::uint32_t own) {
        ++fired;
        EXPECT_TRUE(service.KillTimer(own));
        app.quit();
    });
    QTimer::singleShot(10000, &app, [&] { app.exit(1); });
    EXPECT_EQ(app.exec(), 0);
    EXPECT_EQ(fired, 1);
}
