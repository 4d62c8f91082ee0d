// The command layer's user operations on the frame: WM_USER+48 to +62, sent
// from the scenario executor's thread and run here on the user-interface
// thread in silent mode, with the same code as the menu commands. Each
// record behind lParam belongs to the waiting sender; a null record does
// nothing. No handler waits for the executor (it waits for us).
#pragma once

#include <functional>

#include <QString>

class CAppFileCommands;
class CCommSetup;
class CControllerCommands;
class CIhmMainFrame;

struct ScenarioMessageTargets {
    CAppFileCommands* files = nullptr;
    CControllerCommands* controller = nullptr;
    CCommSetup* comm = nullptr;
    // Reading the program from the controller, and the firmware update with
    // its three paths; absent ones do nothing.
    std::function<void()> readFromController;
    std::function<int(const QString& base, const QString& slot2, const QString& slot3)> downloadFirmware;
};

void InstallScenarioMessages(CIhmMainFrame& frame, ScenarioMessageTargets targets);
void UninstallScenarioMessages(CIhmMainFrame& frame);
