// Macros put straight into a project's program for the frame tests, the
// project's macros locked as a refused password leaves them, and the
// library host their exports write through.
#pragma once

#include <optional>

#include <QFile>

#include "app/QtLibraryHost.h"

#include "doc/DocHosts.h"
#include "fct/FctGraphe.h"
#include "fct/FctMacro.h"
#include "fct/FctMacroDef.h"
#include "project/IhmFrameProjetDoc.h"

// The workshop's library host; the fixture's macros have no picture of
// their own, so their icon file is written plain.
struct IconWritingHost : CQtLibraryHost {
    void SaveBitmapToFile(const k52::platform::PictureHandle&, const QString& path) override
    {
        QFile icon(path);
        if (icon.open(QIODevice::WriteOnly))
            icon.write("BM");
    }
};

// A macro numbered `number` over a one-block definition of its own, the
// block of type `innerType`.
inline CFctMacro* AddProjectMacro(CIhmFrameProjetDoc& project, const QString& identifier, std::uint8_t number,
                                  const QString& name = {}, std::uint16_t innerType = 31)
{
    auto* graph = dynamic_cast<CFctGraphe*>(project.GetGraphe());
    auto* definition = new CFctMacroDef(number);
    definition->SetDocument(&project);
    definition->SetIdentifier(identifier);
    definition->SetMacroName(name);
    CFctBase* inner = CFctGestFonction::CreateFonction(innerType);
    inner->TryCreateInstance();
    inner->SetNumber(0);
    definition->AddFonction(inner);
    graph->AddMacroDef(definition);
    CFctMacro* macro = definition->CreateMacro(number);
    graph->InsertFonction(macro, false, 0);
    return macro;
}

// The password question cancelled: the macros stay locked.
inline void LockProjectMacros(CIhmFrameProjetDoc& project)
{
    struct NoPassword : IDocDialogs {
        int ShowList(const QStringList&, std::uint32_t) override { return 2; }
        std::optional<std::uint32_t> AskMacroPassword(std::optional<std::uint32_t>) override { return std::nullopt; }
    } dialogs;
    DocServices services = GetDocServices();
    const DocServices saved = services;
    services.dialogs = &dialogs;
    SetDocServices(services);
    project.CheckMacroPassword(1234);
    SetDocServices(saved);
}
