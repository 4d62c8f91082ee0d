// A scenario's command line (its `Execute` step) runs only once the person
// made the setting that README.md gives for it; before, the step is skipped
// and the scenario ends as one with a failed step. The program is started as a
// process of its own and runs the scenario through its automation methods.
#include <signal.h>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "PrivateBus.h"
#include "WorkshopProcess.h"

namespace {

const QString kReadme = QStringLiteral(K52_README);

// The settings-file lines that README.md shows for allowing command lines:
// the indented section line naming Instru_Ostrane and the value under it.
QByteArray ReadmeAllowingLines()
{
    QFile file(kReadme);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(file.readAll());
    static const QRegularExpression lines(QStringLiteral("\\n {4,}(\\[Instru_Ostrane\\])\\s*\\n {4,}(AllowExecute=\\S+)"));
    const QRegularExpressionMatch match = lines.match(text);
    if (!match.hasMatch())
        return {};
    return (match.captured(1) + u'\n' + match.captured(2) + u'\n').toUtf8();
}

struct ScenarioCommandLine : ::testing::Test {
    ScenarioCommandLine() { ProcessTestApplication(); }
    PrivateBus bus;
};

TEST_F(ScenarioCommandLine, RunsOnlyWithTheSettingTheReadmeGives)
{
    ASSERT_TRUE(bus.IsUp());
    const QByteArray allowing = ReadmeAllowingLines();
    ASSERT_FALSE(allowing.isEmpty()) << "README.md does not say how to allow a scenario's command lines";
    struct Case {
        const char* what;
        HomeFiles files;
        bool runs;
    };
    const Case cases[] = {
        {"without the setting", {}, false},
        {"with the README's setting", {{QStringLiteral("config/Halvorn/vexa/1.4.ini"), allowing}}, true},
    };
    for (const Case& c : cases) {
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const QString mark = folder.filePath(QStringLiteral("ran"));
        WorkshopProcess workshop(bus.Address(), c.files);
        ASSERT_TRUE(workshop.Serving()) << c.what << ": " << workshop.HowItEnded().toStdString();
        const QVariantList answer = workshop.RunScenario(
            {ScenarioLog(31, 24, QStringLiteral("EXECUTE"), QStringLiteral("<Execute>touch %1</Execute>").arg(mark))});
        EXPECT_EQ(QFile::exists(mark), c.runs) << c.what;
        EXPECT_EQ(AnswerText(answer), c.runs ? QStringLiteral("0, 0") : QStringLiteral("1, -2")) << c.what;
        workshop.Signal(SIGTERM);
        EXPECT_TRUE(workshop.Ended()) << c.what << ": " << workshop.HowItEnded().toStdString();
    }
}

}  // namespace
