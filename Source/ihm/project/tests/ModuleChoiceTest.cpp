// The controller choice of the application: a new program on the chosen
// controller, the change of an open program's controller (its undo step,
// the daughter-board parameters it resets, what it refuses), and the list
// of plug-in libraries present in the connected controller.
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include <QGuiApplication>

#include "AppCommandsFixture.h"
#include "ProgramOfType.h"
#include "base/BaseUserInteraction.h"
#include "base/ProgCarteFille.h"
#include "controls/IhmCtrlList.h"
#include "dialogs/IhmChoixModuleK52.h"
#include "dialogs/IhmChoixModuleK52Page1.h"
#include "dialogs/IhmChoixModuleK52Page2.h"
#include "dialogs/IhmDlgListContExt.h"
#include "doc/IhmPrintInfo.h"
#include "dev/DevExtension.h"
#include "platform/ui/ModalRun.h"
#include "dll/DllGestMetier.h"
#include "dll/DllMetier.h"
#include "platform/ProgramFolder.h"
#include "project/AppFileCommands.h"
#include "project/ControllerMetierList.h"
#include "project/UndoRedoCommand.h"
#include "toolbars/IhmK5BarCartouche.h"
#include "views/IhmEditFrame.h"

namespace {

constexpr int kModeSimulation = 2;

constexpr std::uint32_t kTextChangeController = 39019;
constexpr std::uint32_t kTextLabelsRemoved = 10034;
constexpr std::uint32_t kTextIncompatibleMode = 41001;

using ModuleChoiceFixture = AppCommandsFixture;

std::uint8_t* BoardParameters(CIhmFrameProjetDoc& project)
{
    ProgramTable* table = project.GetProgramTable();
    return table ? table->Header.ParamCarteFille : nullptr;
}

TEST_F(ModuleChoiceFixture, NewProgramIsMadeOnTheControllerTheWizardChose)
{
    ASSERT_TRUE(loaded);
    const std::vector<CDevVexa*> controllers = Controllers();
    ASSERT_GE(controllers.size(), 2u);
    wizard.Choose(controllers[1]);
    CIhmFrameProjetDoc* project = NewProject();
    ASSERT_TRUE(project);
    EXPECT_EQ(wizard.runs, 1);
    EXPECT_EQ(wizard.last.current, nullptr);
    EXPECT_EQ(wizard.last.programType, 0);
    EXPECT_EQ(wizard.last.startPage, 0);
    ASSERT_NE(project->GetController(), nullptr);
    EXPECT_EQ(project->GetController()->GetName(), controllers[1]->GetName());
    EXPECT_TRUE(project->IsModified());
    EXPECT_FALSE(project->CanUndo());

    // A cancelled wizard makes no document.
    ASSERT_TRUE(Run(CIhmFrameProjetDoc::kCmdFileClose));
    QCoreApplication::processEvents();
    host.Answer(kBaseIdNo);  // do not save the new program
    wizard.result = k52::ui::kIdCancel;
    Run(CAppFileCommands::kCmdFileNew);
    QCoreApplication::processEvents();
    EXPECT_TRUE(Documents().empty());
}

// A new program's menus follow the controller chosen for it: the directory
// menu shows for a communicating controller, as it does once the program is
// reopened.
TEST_F(ModuleChoiceFixture, ANewProgramsMenusFollowItsController)
{
    ASSERT_TRUE(loaded);
    auto* ethernet = dynamic_cast<CDevVexa*>(catalogue.FindDevice(QString::fromLatin1(kEthernetController), 0));
    ASSERT_NE(ethernet, nullptr);
    wizard.Choose(ethernet);
    ASSERT_TRUE(NewProject());
    EXPECT_TRUE(TopMenus().contains(QStringLiteral("Annuaire"))) << TopMenus().join(u' ').toStdString();
}

// The module-choice commands of an open program run the wizard on it: the
// same controller with the same extensions opens no step, another opens one
// named "Changer contrôleur/extension"; the daughter-board parameters are
// cleared only when a controller was chosen; the menus follow the program.
TEST_F(ModuleChoiceFixture, ChangingTheControllerOfAnOpenProgram)
{
    ASSERT_TRUE(loaded);
    const std::vector<CDevVexa*> controllers = Controllers();
    ASSERT_GE(controllers.size(), 2u);
    struct Case {
        const char* what;
        int choice;  // index into the catalogue's controllers, -1 none
        bool step;
        bool cleared;
    };
    const CDevVexa* first = FirstChoiceController();
    const int firstIndex =
        static_cast<int>(std::find(controllers.begin(), controllers.end(), first) - controllers.begin());
    const int other = firstIndex == 0 ? 1 : 0;
    const Case cases[] = {
        {"same controller", firstIndex, false, true},
        {"another controller", other, true, true},
        {"no controller chosen", -1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        wizard.Choose(first);
        CIhmFrameProjetDoc* project = NewProject();
        ASSERT_TRUE(project);
        std::uint8_t* board = BoardParameters(*project);
        ASSERT_TRUE(board);
        board[0] = 0x5A;
        board[199] = 0xA5;
        CIhmPrintInfo* print = project->GetPrintInfo();
        ASSERT_TRUE(print);
        const std::array<double, 4> margins{1.0, 2.0, 0.5, 0.25};
        print->m_dMargins = margins;
        wizard.Choose(c.choice < 0 ? nullptr : controllers[c.choice]);
        // Menus of another mode: the change builds the program's again.
        Frame().BuildMenus(kModeSimulation);
        ASSERT_FALSE(Frame().GetMenuPresence().view);
        ASSERT_TRUE(Run(kDocCmdModuleChoice + 1));
        EXPECT_TRUE(Frame().GetMenuPresence().view);
        EXPECT_EQ(wizard.last.current, project->GetController());
        EXPECT_EQ(wizard.last.programType, static_cast<int>(kDocProgramFbd));
        EXPECT_EQ(wizard.last.startPage, 1);
        EXPECT_EQ(project->CanUndo(), c.step);
        if (c.step) {
            EXPECT_EQ(project->GetUndoName(), LoadResString(kTextChangeController));
            // Undone, the title block names the first controller again.
            CIhmEditFrame* edit = project->FindEditFrame();
            ASSERT_TRUE(edit && edit->GetTitleBlockBar());
            EXPECT_EQ(edit->GetTitleBlockBar()->GetProgramName(), controllers[c.choice]->GetName());
            RunUndoRedo(*project, false);
            EXPECT_EQ(project->GetController()->GetName(), first->GetName());
            EXPECT_EQ(edit->GetTitleBlockBar()->GetProgramName(), first->GetName())
                << "the title block still names the controller undone";
            RunUndoRedo(*project, true);
        }
        if (c.choice >= 0) {
            EXPECT_EQ(project->GetController()->GetName(), controllers[c.choice]->GetName());
        }
        EXPECT_EQ(board[0] == 0 && board[199] == 0, c.cleared);
        EXPECT_EQ(print->m_dMargins, margins) << "the page setup the person chose is kept";
        EXPECT_EQ(Documents().size(), 1u);
        // Leave the program for the next case.
        project->SetModifiedFlag(false);
        ASSERT_TRUE(workshop->FileCommands().CloseDocumentsForOpen());
    }
    EXPECT_TRUE(host.shown().empty());
}

// A controller change asked for on a program of another type than the
// function-block program (41001): No keeps the program on its controller;
// Yes closes it and makes a new program on the chosen controller.
TEST_F(ModuleChoiceFixture, AProgramOfAnotherTypeIsClosedOnlyWhenTheUserAgrees)
{
    ASSERT_TRUE(loaded);
    const std::vector<CDevVexa*> controllers = Controllers();
    ASSERT_GE(controllers.size(), 2u);
    const CDevVexa* first = FirstChoiceController();
    const CDevVexa* other = first == controllers[0] ? controllers[1] : controllers[0];
    const QString incompatible = LoadResString(kTextIncompatibleMode);
    wizard.Choose(first);
    CIhmFrameProjetDoc* project = NewProject();
    ASSERT_TRUE(project);
    ASSERT_TRUE(TakeProgramType(*project, kLadderProgram));
    project->SetModifiedFlag(false);

    wizard.Choose(other);
    host.Answer(kBaseIdNo);
    ASSERT_TRUE(Run(kDocCmdModuleChoice + 1));
    ASSERT_FALSE(host.shown().empty());
    EXPECT_EQ(host.shown().back().text, incompatible);
    ASSERT_EQ(Only(), project);
    EXPECT_EQ(project->GetProgramType(), kLadderProgram);
    EXPECT_EQ(project->GetController()->GetName(), first->GetName());

    host.Answer(kBaseIdYes);
    ASSERT_TRUE(Run(kDocCmdModuleChoice + 1));
    EXPECT_EQ(host.shown().back().text, incompatible);
    CIhmFrameProjetDoc* made = Only();
    ASSERT_TRUE(made);
    EXPECT_EQ(made->GetProgramType(), static_cast<int>(kDocProgramFbd));
    ASSERT_NE(made->GetController(), nullptr);
    EXPECT_EQ(made->GetController()->GetName(), other->GetName());
    EXPECT_TRUE(made->IsModified());
}

// Moving a program to a controller with the mobile-network variant removes
// the equipment-label references from its messages and says so (10034);
// a message without such a reference changes nothing and says nothing.
TEST_F(ModuleChoiceFixture, LabelReferencesTheNewControllerCannotFillAreRemovedWithANotice)
{
    ASSERT_TRUE(loaded);
    const std::vector<CDevVexa*> controllers = Controllers();
    const auto gprs = std::find_if(controllers.begin(), controllers.end(),
                                   [](const CDevVexa* controller) { return controller->IsGprsVariant(); });
    ASSERT_NE(gprs, controllers.end()) << "a controller of the mobile-network variant in the catalogue";
    const QString removed = LoadResString(kTextLabelsRemoved);
    for (const bool withReference : {true, false}) {
        SCOPED_TRACE(withReference ? "with a label reference" : "without");
        wizard.Choose(*gprs);
        CIhmFrameProjetDoc* project = NewProject();
        ASSERT_TRUE(project);
        CProgCarteFille* board = project->GetCarteFille();
        ASSERT_TRUE(board);
        MessageRecord& message = board->Messages().Messages[0];
        board->Messages().MessageSlots[0] = 0;
        const QByteArray body = withReference ? QByteArray("Alarme <plab/> pompe") : QByteArray("Alarme pompe");
        std::memset(message.Body, 0, sizeof message.Body);
        std::memcpy(message.Body, body.constData(), static_cast<std::size_t>(body.size()));
        const std::size_t shownBefore = host.shown().size();

        ASSERT_TRUE(Run(kDocCmdModuleChoice + 1));

        const auto shown = std::vector(host.shown().begin() + static_cast<std::ptrdiff_t>(shownBefore), host.shown().end());
        const auto notices = std::count_if(shown.begin(), shown.end(), [&](const auto& box) { return box.text == removed; });
        EXPECT_EQ(notices, withReference ? 1 : 0);
        const QByteArray now(reinterpret_cast<const char*>(message.Body));
        EXPECT_EQ(now.contains("<plab/>"), false);
        EXPECT_EQ(now.startsWith("Alarme"), true) << now.constData();
        project->SetModifiedFlag(false);
        ASSERT_TRUE(workshop->FileCommands().CloseDocumentsForOpen());
    }
}

// A project naming a controller the catalogue lacks: the workshop's
// chooser is the mandatory controller list over the whole catalogue.
TEST_F(ModuleChoiceFixture, TheMissingControllerIsChosenInTheMandatoryList)
{
    ASSERT_TRUE(loaded);
    ASSERT_TRUE(workshop->Create());
    IDevUserHost* chooser = GetDevUserHost();
    ASSERT_TRUE(chooser);
    const std::vector<CDevVexa*> controllers = Controllers();
    ASSERT_GE(controllers.size(), 2u);
    bool mandatory = false;
    k52::ui::ModalHookScope hook([&](QDialog& dialog) {
        auto* list = dynamic_cast<CIhmDlgListContExt*>(&dialog);
        if (!list)
            return k52::ui::kIdCancel;
        mandatory = list->IsMandatory();
        QTreeWidgetItem* second = list->DeviceList()->topLevelItem(1);
        list->DeviceList()->setCurrentItem(second);
        second->setSelected(true);
        list->OnCommand(k52::ui::kIdOk);
        return list->result();
    });
    EXPECT_EQ(chooser->ChooseController(catalogue), controllers[1]);
    EXPECT_TRUE(mandatory);
}

// The controller's answer as the loader leaves it in the buffer.
struct CraftedSource : IControllerMetierSource {
    const CDevVexa* ReadDevCible() override
    {
        cursorDuringRead = QGuiApplication::overrideCursor() != nullptr;
        return identified ? &device : nullptr;
    }
    bool ListMetier(std::uint8_t* buffer, std::int32_t& result, const CDevVexa&) override
    {
        result = answers ? 0 : 10;
        std::copy(answer.begin(), answer.end(), buffer);
        return answers;
    }
    CDevVexa device;
    bool identified = true;
    bool answers = true;
    bool cursorDuringRead = false;
    std::vector<std::uint8_t> answer;
};

void PutType(std::vector<std::uint8_t>& answer, std::size_t at, std::uint16_t type)
{
    answer[at] = static_cast<std::uint8_t>(type & 0xFF);
    answer[at + 1] = static_cast<std::uint8_t>(type >> 8);
}

TEST(ControllerMetierList, EntriesFromByteFourUnknownTypesSkippedCursorRestored)
{
    TestApp();
    // The plug-in libraries the program ships, as start-up loads them.
    CDllGestMetier manager(QString::fromStdString(k52::platform::ProgramFolder().string()) + u'/');
    manager.LoadAll(false);
    ASSERT_NE(manager.FindMetier(40415), nullptr);
    ASSERT_NE(manager.FindMetier(40422), nullptr);
    CraftedSource source;
    source.answer.assign(4 + 8 * 3, 0);
    source.answer[0] = 3;
    PutType(source.answer, 4, 40422);
    PutType(source.answer, 12, 0x1234);  // no such library here
    PutType(source.answer, 20, 40415);
    ControllerMetierBuffer buffer;
    buffer.fill(0xEE);
    std::vector<CDllMetier*> list;
    EXPECT_TRUE(ReadControllerMetierList(list, buffer, source, &manager));
    EXPECT_EQ(list, (std::vector<CDllMetier*>{manager.FindMetier(40422), manager.FindMetier(40415)}));
    EXPECT_EQ(buffer[0], 3);
    EXPECT_EQ(buffer[100], 0);  // cleared before the read
    EXPECT_TRUE(source.cursorDuringRead);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    // A count of 255 stays in the buffer and reads no further than it.
    source.answer.assign(1, 255);
    list.clear();
    EXPECT_TRUE(ReadControllerMetierList(list, buffer, source, &manager));
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(buffer[0], 255);

    for (bool identified : {false, true}) {
        source.identified = identified;
        source.answers = false;
        EXPECT_FALSE(ReadControllerMetierList(list, buffer, source, &manager));
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    }
}

// File > New runs the wizard's window: the program gets a copy of the
// chosen catalogue controller (mode 2) with the chosen extension in place 2.
TEST_F(ModuleChoiceFixture, FileNewRunsTheWizardWindow)
{
    ASSERT_TRUE(loaded);
    SetModuleChoiceWizard(&ModuleChoiceWindow());
    QString extensionReference;
    k52::ui::ModalHookScope hook([&](QDialog& dialog) {
        auto* sheet = dynamic_cast<CIhmChoixModuleK52*>(&dialog);
        if (!sheet)
            return static_cast<int>(k52::ui::kIdCancel);
        CIhmCtrlList& controllers = *sheet->Page1()->List();
        for (int row = 0; row < controllers.topLevelItemCount(); ++row)
            if (controllers.topLevelItem(row)->text(1) == u"51741203")
                controllers.setCurrentItem(controllers.topLevelItem(row));
        sheet->OnCommand(k52::ui::kIdNext);
        CIhmCtrlList& extensions = *sheet->Page2()->List();
        if (extensions.topLevelItemCount() > 0) {
            extensions.setCurrentItem(extensions.topLevelItem(0));
            extensionReference = extensions.topLevelItem(0)->text(1);
        }
        sheet->Page2()->OnCommand(CIhmChoixModuleK52Page2::kAdd);
        sheet->OnCommand(k52::ui::kIdFinish);
        return dialog.result();
    });
    CIhmFrameProjetDoc* project = NewProject();
    ASSERT_TRUE(project);
    const CDevVexa* controller = project->GetController();
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->GetReference(), QStringLiteral("51741203"));
    EXPECT_NE(controller, catalogue.FindDevice(QStringLiteral("51741203"), kDevKindVexa));
    EXPECT_EQ(controller->GetSelectedMode(), 2);
    ASSERT_FALSE(extensionReference.isEmpty());
    ASSERT_NE(controller->FindExtensionAt2(), nullptr);
    EXPECT_EQ(controller->FindExtensionAt2()->GetReference(), extensionReference);
    EXPECT_EQ(controller->FindExtensionAt3(), nullptr);
}

}  // namespace
