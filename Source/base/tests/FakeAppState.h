// The application's state as tests set it: a user folder, a language and the
// few switches the object model and the document read; the rest answers as a
// default workshop would.
#pragma once

#include "base/BaseAppState.h"

class FakeAppState : public IBaseAppState {
public:
    QString userFolder;
    unsigned languageIndex = 0;
    bool reading = false;
    bool directoryCheck = true;
    bool gauge = false;
    QStringList printTexts;
    bool automation = false;
    QString GetUserFolder() const override { return userFolder; }
    unsigned GetLanguageIndex() const override { return languageIndex; }
    bool IsReadingFromController() const override { return reading; }
    void SetReadingFromController(bool value) override { reading = value; }
    bool IsDirectoryCheckOn() const override { return directoryCheck && !reading; }
    bool IsAutomationMode() const override { return automation; }
    bool GetStartSimulationPaused() const override { return false; }
    bool GetHideCompileResults() const override { return hideCompileResults; }
    void SetHideCompileResults(bool hide) override { hideCompileResults = hide; }
    bool IsRedrawOn() const override { return true; }
    bool IsGaugeOn() const override { return gauge; }
    QStringList GetDefaultPrintTexts() const override { return printTexts; }
    void SetDefaultPrintTexts(const QStringList& texts) override { printTexts = texts; }
    int NextMacroViewCounter() override { return 0; }
    bool hideCompileResults = false;
};
