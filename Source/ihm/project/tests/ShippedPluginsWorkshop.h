// The workshop's window with the plug-in libraries the program ships loaded
// from the program folder, as at start-up.
#pragma once

#include "CatalogueWorkshop.h"

#include <optional>

#include "app/BlockLibraryRegistration.h"
#include "app/PluginBlocksService.h"
#include "dll/DllGestMetier.h"
#include "fct/FctServices.h"
#include "platform/ProgramFolder.h"

inline constexpr std::uint16_t kShippedLibraries[] = {40422, 40415, 40421};

struct ShippedPluginsWorkshop : CatalogueWorkshop {
    void SetUp() override
    {
        ASSERT_TRUE(loaded);
        ASSERT_TRUE(LibrariesLoaded());
        registration.emplace();
        plugins.emplace(QString::fromStdString(k52::platform::ProgramFolder().string()) + u'/', [] { return 1; });
        plugins->LoadAll(1);
        installed = GetGestDll()->GetInstalledMetiers();
        ASSERT_TRUE(installed);
        for (std::uint16_t type : kShippedLibraries)
            ASSERT_TRUE(installed->FindMetier(type)) << type;
    }
    ~ShippedPluginsWorkshop() override
    {
        // The programs' plug-in blocks go before their libraries; a library
        // is loaded once in a process.
        for (k52::ui::Document* document : Documents())
            document->SetModifiedFlag(false);
        if (workshop)
            workshop->FileCommands().CloseDocumentsForOpen();
        if (installed) {
            SetFctPluginManager(nullptr);
            for (CDllMetier* metier : installed->Metiers())
                installed->RemoveMetier(metier);
        }
        plugins.reset();
    }

    std::optional<CBlockLibraryRegistration> registration;
    std::optional<CPluginBlocksService> plugins;
    CDllGestMetier* installed = nullptr;
};
