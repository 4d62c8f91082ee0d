// What the controller diagnostic sheet asks of the connection: the
// identification, the loader bridge's reads and error reports, the program
// password check and the read of the program behind a progress dialog. The
// session's loader bridge in the program, a fake in tests.
#pragma once

#include <cstdint>
#include <optional>

#include <QString>

#include "doc/DocTargetHosts.h"

class CDevVexa;
class CIdentiteCible;
class QWidget;

class IDiagnosticOrders {
public:
    virtual ~IDiagnosticOrders() = default;
    // The identification on a fresh connection; its result (0 identified,
    // 1 no link, 2 no description).
    virtual int Identify(CIdentiteCible& identity) = 0;
    // The bridge's error display: 1 shows its reports, 0 keeps them quiet.
    virtual int GetErrorDisplay() const = 0;
    virtual void SetErrorDisplay(int display) = 0;
    // The program's configuration from the controller into the image; the
    // loader's code.
    virtual std::int32_t ReadConfProg(std::uint8_t* image) = 0;
    // The bridge's text of a loader code, shown by the bridge while its
    // display is on.
    virtual QString ReportError(std::int32_t code) = 0;
    // The application's main window is the main frame.
    virtual bool HasMainFrame() const = 0;
    // The controller's program password, asked for a read.
    virtual bool CheckTargetPassword() = 0;
    // The program read from the controller into the image, behind a progress
    // dialog over `parent` showing `waitText` when it lasts; the loader's
    // code, 17 when the read cannot start, nothing when the person cancelled
    // the progress.
    virtual std::optional<std::int32_t> ReadProgram(std::uint8_t* image, const CDevVexa& controller,
                                                    const QString& waitText, QWidget* parent) = 0;
    // The libraries the controller holds; false when the list is not read.
    virtual bool ListMetier(DocSlotList& list, const CDevVexa& controller) = 0;
};
