// The workshop's window as the program makes it, headless, for the tests of
// the project document in it.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenuBar>
#include <QTemporaryDir>

#include "app/ShellUserInteraction.h"
#include "platform/Registry.h"
#include "platform/ScriptedMessageHost.h"
#include "platform/ui/ModalRun.h"
#include "project/IhmFrameProjetDoc.h"
#include "project/WorkshopFrame.h"

inline QApplication& TestApp()
{
    static int argc = 1;
    static char name[] = "ihm_project_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = QApplication::instance() ? qobject_cast<QApplication*>(QApplication::instance())
                                                         : new QApplication(argc, argv);
    return *app;
}

// Catalogue controllers with a communication board: Ethernet and GPRS.
inline constexpr char kEthernetController[] = "51743133";
inline constexpr char kGprsController[] = "51741123";

struct WorkshopFixture : ::testing::Test {
    WorkshopFixture()
    {
        TestApp();
        SetBaseUserInteraction(&shellTexts);
        k52::platform::Registry::SetBasePath(settings.path());
        MainFrameContext context;
        context.company = QStringLiteral("Halvorn");
        context.product = QStringLiteral("vexa");
        workshop = std::make_unique<CWorkshopFrameHost>(context);
        workshop->DocTemplate()->Create();
    }
    ~WorkshopFixture() override
    {
        workshop->DocTemplate()->Delete();
        workshop.reset();
        k52::platform::Registry::SetBasePath(QString());
        SetBaseUserInteraction(nullptr);
        k52::ui::SetFileChooser(nullptr);
    }

    CIhmMainFrame& Frame() { return *workshop->Frame(); }
    std::vector<k52::ui::Document*> Documents() const { return k52::ui::GetDocManager()->GetDocuments(); }
    CIhmFrameProjetDoc* Only() const
    {
        const auto documents = Documents();
        return documents.size() == 1 ? dynamic_cast<CIhmFrameProjetDoc*>(documents.front()) : nullptr;
    }
    QStringList TopMenus()
    {
        QStringList titles;
        for (QAction* action : Frame().menuBar()->actions())
            titles << action->text();
        return titles;
    }
    // Runs a command as the menus do.
    bool Run(unsigned command) { return Frame().Commands().Execute(command); }
    // The state a menu item or bar button of the command takes.
    k52::ui::CommandState State(unsigned command) { return Frame().Commands().State(command); }
    // The frame, then a new project in it.
    CIhmFrameProjetDoc* NewProject()
    {
        if (!workshop->Frame() && !workshop->Create())
            return nullptr;
        Run(CAppFileCommands::kCmdFileNew);
        return Only();
    }

    QTemporaryDir settings;
    CShellUserInteraction shellTexts;
    k52::platform::ScriptedMessageHost host;
    k52::platform::MessageHostScope scope{host};
    std::unique_ptr<CWorkshopFrameHost> workshop;
};
