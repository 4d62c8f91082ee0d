// The controller diagnostic of the "Contrôle&ur" menu: the diagnostic sheet
// over the current session's loader bridge, and the program read behind a
// wait dialog that it shares with the batch's status report.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include <QString>

#include "dialogs/DiagnosticOrders.h"

class CDllK52DC46;
class QWidget;

namespace k52::platform {
class Event;
}

// Shows a wait dialog with the text until the event is signalled; false
// when the person cancelled the work.
using ProgramReadWait = std::function<bool(const QString& text, k52::platform::Event& done)>;

// The program of the controller at `destination` read into `buffer` on the
// loader's worker; after 100 ms without an end, `wait` shows its dialog
// (none: the window's events go on meanwhile). The loader's code, 17 when
// the read cannot start; nothing when the person cancelled the wait, whatever
// the worker ended with. The buffer is free again on return.
std::optional<std::int32_t> ReadProgramBehindWait(CDllK52DC46& loader, std::uint32_t destination,
                                                  std::uint8_t* buffer, const CDevVexa& controller,
                                                  const QString& waitText, const ProgramReadWait& wait);

// The diagnostic's orders over the main frame's current loader bridge.
class CLoaderDiagnosticOrders : public IDiagnosticOrders {
public:
    int Identify(CIdentiteCible& identity) override;
    int GetErrorDisplay() const override;
    void SetErrorDisplay(int display) override;
    std::int32_t ReadConfProg(std::uint8_t* image) override;
    QString ReportError(std::int32_t code) override;
    bool HasMainFrame() const override;
    bool CheckTargetPassword() override;
    std::optional<std::int32_t> ReadProgram(std::uint8_t* image, const CDevVexa& controller,
                                            const QString& waitText, QWidget* parent) override;
    bool ListMetier(DocSlotList& list, const CDevVexa& controller) override;
};

// 32837: the diagnostic sheet over the main window; its result.
int RunControllerDiagnostic();
