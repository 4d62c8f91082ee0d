// The files beside a project as the workshop writes them: the document's own
// compile with the communication checks, the plug-in binaries filled as for
// a write, and the loader orders of the process (GetDocTargetServices) with a
// file destination.
#pragma once

#include "doc/DocFileSections.h"

#include <functional>

class CDocDerivedHost : public IDocDerivedHost {
public:
    // The panel language byte and the program folder; none: the simulator
    // build of the interface language (0 from index 7) and the folder of the
    // running program.
    struct Application {
        std::function<std::uint8_t()> panelLanguage;
        std::function<QString()> programFolder;
    };
    CDocDerivedHost() = default;
    explicit CDocDerivedHost(Application application) : m_application(std::move(application)) {}

    int CheckedCompile(CIhmProjetDoc& document, std::uint32_t command) override;
    bool BuildMetierTable(CIhmProjetDoc& document, DocMetierTable& table) override;
    int LoadMetier(std::uint32_t destination, const std::uint8_t* table, const CDevVexa& controller) override;
    int WriteProgramme(std::uint32_t destination, const std::uint8_t* image, CIhmProjetDoc& document,
                       bool withCommunication, const std::uint8_t* metierTable) override;
    int WriteHeureEte(std::uint32_t destination, const std::uint8_t* record) override;
    int ModifierLangue(std::uint32_t destination, std::uint8_t language) override;
    int SaveToFile(std::uint32_t destination, const QString& path, const CDevVexa& controller,
                   std::uint8_t language) override;
    std::uint8_t GetPanelLanguage() override;
    QString GetProgramFolder() override;

private:
    Application m_application;
};
