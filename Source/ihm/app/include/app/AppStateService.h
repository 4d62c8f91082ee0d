// The application state that the object model and the project document read,
// answered from the application object and its session settings.
#pragma once

#include "base/BaseAppState.h"

class COstraneApp;
class CShellObjects;

class CAppStateService : public IBaseAppState {
public:
    // Both outlive the service.
    explicit CAppStateService(CShellObjects& objects);

    QString GetUserFolder() const override;
    unsigned GetLanguageIndex() const override;
    bool IsReadingFromController() const override { return m_reading; }
    void SetReadingFromController(bool reading) override { m_reading = reading; }
    bool IsDirectoryCheckOn() const override { return !m_reading; }
    bool IsAutomationMode() const override;
    bool GetStartSimulationPaused() const override;
    // The stored setting says whether to show them.
    bool GetHideCompileResults() const override;
    void SetHideCompileResults(bool hide) override;
    // No command-line switch turns redrawing off yet.
    bool IsRedrawOn() const override { return true; }
    // The main frame's strip shows the slot gauge.
    bool IsGaugeOn() const override { return true; }
    QStringList GetDefaultPrintTexts() const override;
    // Only as many templates as the settings hold; missing ones stay.
    void SetDefaultPrintTexts(const QStringList& texts) override;
    int NextMacroViewCounter() override { return ++m_macroViewCounter; }

private:
    COstraneApp& App() const;

    CShellObjects& m_objects;
    int m_macroViewCounter = 0;
    bool m_reading = false;
};
