// The check command of a new project compiles it with the real compiler and
// shows the results dialog over the window; the dialog's check box becomes
// the option that hides it in simulation and transfers.
#include <gtest/gtest.h>

#include <cstring>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "FakeAppState.h"
#include "CatalogueWorkshop.h"

#include "base/BaseAppState.h"
#include "controls/IhmCtrlFlexGrid.h"
#include "dialogs/IhmDlgCompilation.h"
#include "platform/ui/DataExchange.h"

namespace {
constexpr unsigned kCmdCheckProgram = 32916;

TEST_F(CatalogueWorkshop, TheCheckCommandShowsTheCompileResultsAndKeepsTheHideOption)
{
    ASSERT_TRUE(loaded);
    ASSERT_TRUE(LibrariesLoaded());
    CIhmFrameProjetDoc* project = NewProject();
    ASSERT_TRUE(project);
    FakeAppState appState;
    // The case's state goes with the case however it ends: the fixture
    // closes the project afterwards, and its close reads the state.
    struct AppStateScope {
        explicit AppStateScope(IBaseAppState* state) : previous(GetBaseAppState()) { SetBaseAppState(state); }
        ~AppStateScope() { SetBaseAppState(previous); }
        IBaseAppState* previous;
    } appStateScope(&appState);
    IBaseAppState* state = &appState;

    int shown = 0;
    QString verdict;
    QString usedParameters;
    k52::ui::ModalHookScope hook([&](QDialog& dialog) {
        auto* results = dynamic_cast<CIhmDlgCompilation*>(&dialog);
        // A compilation that outlasts the first wait shows its wait window,
        // which closes itself when the compiler ends: cancelled here, it
        // would stop the check before its results.
        if (!results)
            return dialog.exec();
        ++shown;
        verdict = k52::ui::ControlText(*results, CIhmDlgCompilation::kVerdict);
        usedParameters = results->Item<CIhmCtrlFlexGrid>(CIhmDlgCompilation::kGridMemory)->GetTextMatrix(1, 1);
        QTest::mouseClick(results->Item<QCheckBox>(CIhmDlgCompilation::kDoNotShow), Qt::LeftButton);
        QTest::mouseClick(results->Item<QPushButton>(k52::ui::kIdOk), Qt::LeftButton);
        return results->result();
    });
    ASSERT_TRUE(Run(kCmdCheckProgram));
    ASSERT_EQ(shown, 1);
    EXPECT_FALSE(verdict.isEmpty());
    EXPECT_EQ(verdict, verdict.toUpper()) << verdict.toStdString();
    const std::uint8_t* record = project->GetResult();
    ASSERT_NE(record, nullptr);
    std::uint32_t parameters = 0;
    std::memcpy(&parameters, record + 4, sizeof parameters);
    EXPECT_EQ(usedParameters, QString::number(parameters));
    EXPECT_TRUE(state->GetHideCompileResults());
}
}  // namespace
