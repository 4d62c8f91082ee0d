// The simulation bar's refresh period and cycles per step, applied to the
// active document's run: stored in the session settings, sent to the
// simulator and given to the document's monitor thread.
#pragma once

#include <functional>

#include "app/ActiveDocument.h"

class CDllK52DC46;
class CIhmMainFrame;
class CIhmProjetDoc;

struct SimulationBarSettings {
    int period = 100;  // milliseconds
    int cycles = 1;
};

// The simulation bar answers with its settings; false when its window does
// not exist (nothing is applied then).
using SimulationSettingsReader = std::function<bool(SimulationBarSettings&)>;
void SetSimulationSettingsReader(SimulationSettingsReader reader);

// Where the settings are stored; by default the application's.
void SetSimulationDocuments(CActiveDocuments* documents);

void ReadSimulationSettings(CIhmMainFrame& frame);

// The document's monitor thread takes the refresh period of the mode the
// active document is in: the debugging period while debugging, the
// simulation's while simulating (a thread starts at 100 ms, whatever the
// setting).
void ApplyMonitorRefreshPeriod(CIhmProjetDoc& document);

// The cycles per step go to the simulator through a loader bridge.
class CLoaderSimuCycleSender : public ISimuCycleSender {
public:
    explicit CLoaderSimuCycleSender(std::function<CDllK52DC46*()> loader) : m_loader(std::move(loader)) {}
    int WriteNbrCycleSimu(int destination, const SimuCycleRecord& record) override;

private:
    std::function<CDllK52DC46*()> m_loader;
};
