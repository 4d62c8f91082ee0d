// The automation methods' targets in the running workshop: the main window,
// its active project's program, the session of no document and discovery.
#pragma once

#include <functional>

#include "automation/AutomationTargets.h"

class CWorkshopAutomation : public IAutomationWorkshop {
public:
    // `open` opens a project as the window's File Open does.
    explicit CWorkshopAutomation(std::function<bool(const QString&)> open) : m_open(std::move(open)) {}

    LinkAnswer ReadLink(const QString& name, std::int32_t& value) override;
    LinkAnswer ForceLink(const QString& name, int forcing, std::int32_t value) override;
    bool OpenProgram(const QString& path) override;
    CDllK52DC46* LoaderWithoutDocument() override;
    void CloseWorkshop() override;

private:
    std::function<bool(const QString&)> m_open;
};

// The process's discovery client and the identification of the connected
// controller.
class CWorkshopDiscovery : public IAutomationDiscovery {
public:
    bool RequestTable(QByteArray& table) override;
    bool SendSearchLabel(const QByteArray& label) override;
    bool SendNotify() override;
    bool LaunchDiagnostic() override;
    void GiveUpControllerCall() override;
};
