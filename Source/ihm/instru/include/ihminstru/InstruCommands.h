// The frame's recorder and player commands (42012-42016, 42018-42020): the
// trace session and the scenario executor driven from the instrumentation
// bar, with their button states and the scenario's start and end messages.
#pragma once

#include <cstdint>

#include <QString>

class CIhmMainFrame;

// Installs the handlers on the frame; they work on the process-wide trace
// session and executor (nothing while either is missing).
void InstallInstruCommands(CIhmMainFrame& frame);

// The message of a scenario's start result (empty for 0) and of its end.
QString ScenarioStartText(int result, unsigned& icon);
QString ScenarioEndText(int result, std::uint32_t count, unsigned& icon);

// The frame's completion report: called on the executor's thread, it queues
// the end message to the user-interface thread and returns at once.
void ReportScenarioEnd(std::uint32_t commandsRun, std::intptr_t executor);
