// The workshop with the program's controller catalogue and a controller
// choice wizard that answers what the test sets.
#pragma once

#include <memory>

#include <QFileInfo>

#include "WorkshopFixture.h"
#include "dev/DevCatalogueK52.h"
#include "dev/DevServices.h"
#include "dev/DevVexa.h"
#include "platform/ui/Dialog.h"
#include "project/ModuleChoiceWizard.h"

// Answers `result` with a copy of `chosen`, and records what it was asked.
struct ScriptedModuleChoice : IModuleChoiceWizard {
    int Run(const ModuleChoiceRequest& request) override
    {
        ++runs;
        last = request;
        return result;
    }
    const CDevVexa* GetChosenController() const override { return chosen.get(); }
    // The catalogue's controller of that position, as the wizard would give it.
    void Choose(const CDevVexa* controller)
    {
        chosen.reset();
        if (!controller)
            return;
        chosen = std::make_unique<CDevVexa>();
        chosen->Assign(*controller);
    }

    int result = k52::ui::kIdOk;
    std::unique_ptr<CDevVexa> chosen;
    int runs = 0;
    ModuleChoiceRequest last;
};

struct AppCommandsFixture : WorkshopFixture {
    AppCommandsFixture()
    {
        loaded = catalogue.Load(QString(), false);
        SetDevCatalogue(&catalogue);
        SetModuleChoiceWizard(&wizard);
        wizard.Choose(FirstChoiceController());
    }
    ~AppCommandsFixture() override
    {
        SetModuleChoiceWizard(nullptr);
        if (workshop)
            workshop->DocTemplate()->Delete();
        SetDevCatalogue(nullptr);
    }
    // Every controller of the catalogue, in its order.
    std::vector<CDevVexa*> Controllers() const
    {
        std::vector<CDevVexa*> list;
        for (CBaseObjet* object : catalogue.Elements())
            if (auto* controller = dynamic_cast<CDevVexa*>(object))
                list.push_back(controller);
        return list;
    }

    // A new project saved under `folder` by the Save As command, then closed;
    // its path, empty when it was not written.
    QString SavedProject(const QString& folder)
    {
        const QString path = folder + QStringLiteral("/saved.pk7");
        if (!NewProject())
            return {};
        k52::ui::SetFileChooser([path](k52::ui::FileChoice& choice) {
            choice.fileName = path;
            return true;
        });
        Run(CIhmFrameProjetDoc::kCmdFileSaveAs);
        k52::ui::SetFileChooser(nullptr);
        workshop->FileCommands().CloseDocumentsForOpen();
        return QFileInfo::exists(path) ? path : QString();
    }

    CDevCatalogueK52 catalogue;
    bool loaded = false;
    ScriptedModuleChoice wizard;
};
