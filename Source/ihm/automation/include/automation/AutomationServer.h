// The workshop's automation server on the session bus: the bus activation
// file that lets a client start the workshop, the service name and object
// while the workshop runs in automation-server mode, and the lock that keeps
// a workshop started for a client alive until the client closes it.
#pragma once

#include <functional>
#include <memory>

#include <QDBusConnection>
#include <QString>

#include "app/ShellNeighbours.h"
#include "automation/AutomationTargets.h"

class CInstruComServeur;

class CAutomationServer : public IAutomation {
public:
    using ConnectionSource = std::function<QDBusConnection()>;

    // Without a source, the user's session bus.
    CAutomationServer(IAutomationWorkshop& workshop, IAutomationDiscovery& discovery, ConnectionSource bus = {});
    ~CAutomationServer() override;

    // Writes the activation file (user-only) that starts this program with
    // "-Embedding" for a client.
    void Register() override;
    void Unregister() override;
    void LockApplication() override { m_locked = true; }
    void UnlockApplication() override { m_locked = false; }
    // Takes the bus name and serves the object; false when either fails.
    bool RegisterClassObjects() override;
    QString RegistrationFailure() const override { return m_failure; }
    void RevokeClassObjects() override;

    bool IsLocked() const { return m_locked; }
    bool IsServing() const { return m_serving; }
    CInstruComServeur& Serveur() { return *m_serveur; }
    // "$XDG_DATA_HOME/dbus-1/services/OstraneLib.InstruComServeur.service".
    static QString ActivationFilePath();
    // The program started for a client.
    void SetProgramPath(const QString& path) { m_programPath = path; }

private:
    QDBusConnection Bus() const;

    std::unique_ptr<CInstruComServeur> m_serveur;
    ConnectionSource m_bus;
    QString m_programPath;
    QString m_failure;
    bool m_locked = false;
    bool m_serving = false;
};
