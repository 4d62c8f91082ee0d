// The communication command through the window: a project on the local
// Ethernet controller, command 42023 run as the menu runs it, the dialog
// answered through the modal hook and edited through its widgets.
#include <gtest/gtest.h>

#include <cstring>

#include <QCheckBox>
#include <QLineEdit>
#include <QTabBar>

#include "CatalogueWorkshop.h"

#include "base/ProgCarteFille.h"
#include "config/IhmDlgConfigCommCible.h"
#include "config/IhmDlgConfigCommCibleSheet.h"
#include "config/IhmDlgConfigCommFTP.h"
#include "config/IhmDlgConfigCommModbus.h"
#include "config/IhmDlgConfigCommPageBase.h"
#include "config/IhmDlgConfigCommSMTP.h"
#include "dev/DevVexa.h"
#include "doc/DocCommands.h"

namespace {

constexpr unsigned kCmdUndo = 57643;
constexpr char kEthernetController[] = "51743133";

using Sheet = CIhmDlgConfigCommCibleSheet;

struct CommunicationWorkshop : CatalogueWorkshop {
    CIhmFrameProjetDoc* EthernetProject()
    {
        CIhmFrameProjetDoc* project = NewProject();
        auto* controller = dynamic_cast<CDevVexa*>(catalogue.FindDevice(QString::fromLatin1(kEthernetController), 0));
        if (!project || !controller || !project->ApplyController(*controller, false))
            return nullptr;
        project->SetModifiedFlag(false);
        return project;
    }
    // Runs the command; `edit` gets the dialog shown, and answers it.
    bool RunCommunication(const std::function<void(CIhmDlgConfigCommCible&)>& edit)
    {
        k52::ui::ModalHookScope hook([&](QDialog& dialog) {
            auto* communication = dynamic_cast<CIhmDlgConfigCommCible*>(&dialog);
            if (!communication)
                return static_cast<int>(k52::ui::kIdCancel);
            communication->show();
            edit(*communication);
            return communication->result();
        });
        return Run(kDocCmdCommunicationTarget);
    }
    static void Turn(CIhmDlgConfigCommCible& dialog, int position)
    {
        Sheet& sheet = dialog.Sheet();
        for (int index = 0; index < sheet.GetPageCount(); ++index)
            if (sheet.GetPage(index) == sheet.PageAt(position))
                sheet.SetActivePage(index);
    }
    static QString FtpHost(CIhmFrameProjetDoc& project)
    {
        FtpSettings ftp{};
        project.GetCarteFille()->GetFtpSettings(ftp);
        return ImageFieldText(ftp.Host, sizeof ftp.Host, 126);
    }
};

TEST_F(CommunicationWorkshop, OkWithoutAChangeMakesNoStepAndCancelChangesNothing)
{
    ASSERT_TRUE(loaded);
    CIhmFrameProjetDoc* project = EthernetProject();
    ASSERT_TRUE(project);
    const ProgramTableHeader before = project->GetProgramTable()->Header;
    QStringList tabs;
    ASSERT_TRUE(RunCommunication([&](CIhmDlgConfigCommCible& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Configuration de la communication du contrôleur"));
        const Sheet& sheet = dialog.Sheet();
        for (int index = 0; index < sheet.GetPageCount(); ++index)
            tabs << static_cast<CIhmDlgConfigCommPageBase*>(sheet.GetPage(index))->GetTitle();
        EXPECT_EQ(sheet.GetActiveIndex(), 0);
        dialog.OnCommand(k52::ui::kIdOk);
    }));
    EXPECT_EQ(tabs, (QStringList{"MODBUS", "SMTP", "FTP", "Archivage datalog", "ETHERNET", "MODBUS TCP/IP"}));
    EXPECT_FALSE(project->CanUndo());
    EXPECT_FALSE(project->IsModified());

    // Cancel after edits on two pages: nothing reaches the program.
    ASSERT_TRUE(RunCommunication([&](CIhmDlgConfigCommCible& dialog) {
        dialog.Sheet().Modbus().Item<QCheckBox>(CIhmDlgConfigCommModbus::kInterface)->click();
        Turn(dialog, Sheet::kFtp);
        dialog.Sheet().Ftp().Item<QLineEdit>(CIhmDlgConfigCommFTP::kHost)->setText(QStringLiteral("ftp.example.org"));
        dialog.OnCommand(k52::ui::kIdCancel);
    }));
    EXPECT_FALSE(project->CanUndo());
    EXPECT_FALSE(project->IsModified());
    EXPECT_EQ(std::memcmp(&before, &project->GetProgramTable()->Header, sizeof before), 0);
    EXPECT_TRUE(FtpHost(*project).isEmpty());
}

TEST_F(CommunicationWorkshop, AnFtpHostAloneIsOneStepThatUndoTakesBack)
{
    ASSERT_TRUE(loaded);
    CIhmFrameProjetDoc* project = EthernetProject();
    ASSERT_TRUE(project);
    ASSERT_TRUE(RunCommunication([&](CIhmDlgConfigCommCible& dialog) {
        Turn(dialog, Sheet::kFtp);
        dialog.Sheet().Ftp().Item<QLineEdit>(CIhmDlgConfigCommFTP::kHost)->setText(QStringLiteral("ftp.example.org"));
        dialog.OnCommand(k52::ui::kIdOk);
    }));
    EXPECT_EQ(FtpHost(*project), QStringLiteral("ftp.example.org"));
    EXPECT_TRUE(project->IsModified());
    EXPECT_EQ(State(kDocCmdUndo).text.value_or(QString()), QStringLiteral("&Annuler COMMUNICATION\tCtrl+Z"));
    ASSERT_TRUE(Run(kCmdUndo));
    CIhmFrameProjetDoc* restored = Only();
    ASSERT_TRUE(restored);
    EXPECT_TRUE(FtpHost(*restored).isEmpty());
    EXPECT_FALSE(restored->CanUndo());
}

TEST_F(CommunicationWorkshop, TheSerialInterfaceReachesTheTableHeaderAfterOk)
{
    ASSERT_TRUE(loaded);
    CIhmFrameProjetDoc* project = EthernetProject();
    ASSERT_TRUE(project);
    ASSERT_TRUE(RunCommunication([&](CIhmDlgConfigCommCible& dialog) {
        CIhmDlgConfigCommModbus& modbus = dialog.Sheet().Modbus();
        modbus.Item<QCheckBox>(CIhmDlgConfigCommModbus::kInterface)->click();
        modbus.Item<QCheckBox>(CIhmDlgConfigCommModbus::kMaster)->click();
        modbus.Item<QAbstractButton>(CIhmDlgConfigCommModbus::kAscii)->click();
        dialog.OnCommand(k52::ui::kIdOk);
    }));
    const ProgramTableHeader& header = project->GetProgramTable()->Header;
    EXPECT_EQ(header.MdbsActif, 1);
    EXPECT_EQ(header.MdbsMode, 0x81);
    EXPECT_TRUE(project->CanUndo());
    EXPECT_TRUE(project->IsModified());
}

}  // namespace
