// What the automation methods act on, one small interface each, so that the
// service can be driven against fakes: the workshop's window and document,
// the loader bridge of the session of no document, and discovery.
#pragma once

#include <cstdint>

#include <QByteArray>
#include <QString>

class CDllK52DC46;

class IAutomationWorkshop {
public:
    // NotDone: no such link, or the forcing was refused or never sent.
    enum class LinkAnswer { Done, NoDocument, NoLink, NotDone };

    virtual ~IAutomationWorkshop() = default;
    // The value of the active program's link named `name`.
    virtual LinkAnswer ReadLink(const QString& name, std::int32_t& value) = 0;
    // Forces it: `forcing` 0 to 3 is the graph's mode 1 (once), 2 (held),
    // 3 (released) or 4 (every link released).
    virtual LinkAnswer ForceLink(const QString& name, int forcing, std::int32_t value) = 0;
    // Opens a project file in the window; false when none opened.
    virtual bool OpenProgram(const QString& path) = 0;
    // The loader bridge of the connection session of no document; null
    // without one.
    virtual CDllK52DC46* LoaderWithoutDocument() = 0;
    // Silent from now on, lock released, service revoked, the window told
    // that automation closes it, then closed.
    virtual void CloseWorkshop() = 0;
};

class IAutomationDiscovery {
public:
    virtual ~IAutomationDiscovery() = default;
    // The discovery table's raw bytes, whole; false when the request failed.
    virtual bool RequestTable(QByteArray& table) = 0;
    // `label` in Windows-1252.
    virtual bool SendSearchLabel(const QByteArray& label) = 0;
    virtual bool SendNotify() = 0;
    // Identifies the connected controller; true when it answered.
    virtual bool LaunchDiagnostic() = 0;
    // Gives up the exchange with the controller in progress (an
    // identification, a loader order): its waits on the link end at once,
    // and it ends unanswered, telling nobody.
    virtual void GiveUpControllerCall() = 0;
};
