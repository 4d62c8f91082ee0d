// The smaller Qt services: code page on Qt strings, system language, signals.
#include <gtest/gtest.h>

#include <signal.h>

#include <QCoreApplication>
#include <QTimer>

#include "platform/CodePage1252Qt.h"
#include "platform/SystemLanguage.h"
#include "platform/TerminationSignals.h"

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
    EXPECT_EQ(SystemLanguage(), QLocale::system().language());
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
