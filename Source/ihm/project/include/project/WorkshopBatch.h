// The batch tasks' services in the workshop: its main frame, the projects
// opened by the application's open, and the controller of the current
// connection through the frame's loader bridge.
#pragma once

#include <functional>
#include <memory>

#include "platform/Sync.h"
#include "project/BatchServices.h"
#include "project/ControllerDiagnostic.h"

class CAppFileCommands;
class CDllK52DC46;
class CIhmProjetDoc;
class CMainFrameHost;
class CProjectDocTemplate;

class CWorkshopBatchHost : public IBatchHost {
public:
    explicit CWorkshopBatchHost(CMainFrameHost& frame) : m_frame(frame) {}
    bool HasMainWindow() override;
    void HideMainWindow() override;
    void PushSilentMode() override;
    void PopSilentMode() override;
    void DestroyMainFrame() override;

private:
    CMainFrameHost& m_frame;
};

class CWorkshopBatchProjects : public IBatchProjects {
public:
    CWorkshopBatchProjects(CAppFileCommands& files, CProjectDocTemplate& templates)
        : m_files(files), m_templates(templates)
    {
    }
    ~CWorkshopBatchProjects() override;
    IBatchProject* Open(const QString& path) override;
    void CloseAll() override;

private:
    CAppFileCommands& m_files;
    CProjectDocTemplate& m_templates;
    std::unique_ptr<IBatchProject> m_project;
};

// What the information task needs of other parts of the workshop: the
// device description of an identity record, the controller password
// sequence and the wait dialog of a program read. A missing one ends the
// task where it is needed (no description) or skips the program read.
struct ControllerInfoServices {
    std::function<std::unique_ptr<CDevBase>(const std::uint8_t* identity)> createDevFromIdentite;
    std::function<bool()> checkTargetPassword;
    // Shows `text` until `done` is set, false when the person cancelled;
    // without one the read is waited for with the user interface kept alive.
    ProgramReadWait waitDialog;
};

class CLoaderControllerInfo : public IControllerInfoSource {
public:
    // `loader` gives the loader bridge of the current connection (null: none).
    CLoaderControllerInfo(std::function<CDllK52DC46*()> loader, ControllerInfoServices services)
        : m_loader(std::move(loader)), m_services(std::move(services))
    {
    }
    ControllerInfoServices& Services() { return m_services; }

    int TestDestination(std::int32_t& result) override;
    int ReadStatus(std::uint32_t& status, std::int32_t& result) override;
    int ReadIdentiteCible(std::uint8_t* identity, std::int32_t& result) override;
    int ReadEtat(std::uint8_t* state, std::int32_t& result) override;
    QString ErrorText(std::int32_t code) override;
    std::unique_ptr<CDevBase> CreateDevFromIdentite(const std::uint8_t* identity) override;
    bool CanReadProgram() override;
    bool CheckTargetPassword() override;
    std::optional<std::int32_t> ReadProgram(const CDevVexa& controller, std::uint8_t* buffer,
                                            const QString& waitText) override;

private:
    CDllK52DC46* Loader();

    std::function<CDllK52DC46*()> m_loader;
    ControllerInfoServices m_services;
};
