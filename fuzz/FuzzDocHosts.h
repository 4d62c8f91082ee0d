// The document's hosts for the fuzz targets and the seed writer: a user who
// answers every question at once and a main frame that only keeps the current
// document; installed once with the block creators of the object loader.
#pragma once

#include "FuzzSupport.h"

#include "base/BaseUserInteraction.h"
#include "doc/DocHosts.h"
#include "doc/IhmProjetDoc.h"
#include "fct/FctGestFonction.h"

#include <cstdint>

namespace fuzz {

// Answers every question at once and shows nothing.
class SilentUser : public IBaseUserInteraction {
public:
    QString LoadResString(uint32_t) override { return {}; }
    int MessageBoxText(const QString&, uint32_t) override { return 1; }
    void ShowDeletedFunctions(const QStringList&, bool) override {}
};

// The main frame as Open reaches it: the current document, the bars.
class QuietFrame : public IDocMainFrame {
public:
    void SetCurrentDoc(CIhmProjetDoc* document) override { current = document; }
    CIhmProjetDoc* GetCurrentDoc() override { return current; }
    void SetTargetRunState(int) override {}
    void SetJauge(int, int, int) override {}
    void ShowFunctionBars(bool) override {}
    void UpdateStandardBarMode(int) override {}
    void BuildMenus(int, int) override {}
    int CountTemplatesWithDocuments() override { return 1; }
    void RefreshFunctionBars() override {}
    void PostCommand(std::uint32_t) override {}
    CIhmProjetDoc* current = nullptr;
};

inline void InstallDocumentHosts()
{
    static SilentUser user;
    static QuietFrame frame;
    fuzz::SilenceMessages();
    SetBaseUserInteraction(&user);
    DocServices services;
    services.mainFrame = &frame;
    SetDocServices(services);
    CFctGestFonction::RegisterLoaderCreators();
}

}  // namespace fuzz
