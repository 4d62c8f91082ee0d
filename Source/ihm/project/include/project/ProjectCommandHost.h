// What the project document's commands ask of the window: its frames, the
// active frame and the main frame's bars. The dialogs of these commands
// (communication target) and the edit frame's
// own bars, plots and analogue inputs window come with the diagram editor
// and the configuration dialogs: until then each of those dialogs answers
// "cancelled" and each missing window stays as it is. The program
// configuration sheet runs.
#pragma once

#include "doc/DocCommands.h"

class CIhmFrameProjetDoc;

class CProjectCommandHost : public IDocCommandHost {
public:
    bool RunProperties(CIhmProjetDoc& document, DocProperties& data, DocPropertiesPage first) override;
    bool RunCommunicationTarget(CIhmProjetDoc&, DocCommTarget&) override { return false; }
    // The application's controller choice on the active document, the
    // extension page first when `flag` is set.
    void RunModuleChoiceSheet(bool flag) override;

    // Only the dialogs above change these parts: nothing to store yet.
    void StoreDaughterBoardSettings(CIhmProjetDoc&) override {}
    void UpdateMessageModes(CIhmProjetDoc&) override {}
    void SetDaughterBoardLanguage(CIhmProjetDoc&, unsigned) override {}
    // The templates given (at most six) become the document's.
    void SetPrintTexts(CIhmProjetDoc& document, const QStringList& texts) override;
    // The page setup (the margins) goes back to its defaults.
    void ResetPrintRefSettings(CIhmProjetDoc& document) override;

    void RefreshIoPlots(CIhmProjetDoc&) override {}
    void ToggleEditFrameBar(CIhmProjetDoc&, std::uint32_t) override {}
    bool IsAnalogInputsShown(CIhmProjetDoc&) override { return false; }
    void ShowAnalogInputs(CIhmProjetDoc&, const QString&) override {}
    void HideAnalogInputs(CIhmProjetDoc&) override {}
    void FillSummaryBlockList(CIhmProjetDoc&) override {}

    // The main frame's active child is the document's visible edit frame.
    bool IsActiveEditFrameVisible(CIhmProjetDoc& document) override;
    void LayoutEditFrame(CIhmProjetDoc& document) override;
    // The edit frame shown (maximised or normal) and activated, then the
    // macro frame unless the macros are locked; afterEachView after each.
    void ShowFramesAfterChange(CIhmProjetDoc& document, bool maximized,
                               const std::function<void()>& afterEachView) override;
    void UpdateFrameTitles(CIhmProjetDoc& document) override;
    void FillMacroCombo(CIhmProjetDoc&) override {}
    // The views show the restored program.
    void RefreshEditFrame(CIhmProjetDoc& document) override;
    void SetMacroFrameState(CIhmProjetDoc&, int) override {}

    // Macro views are the diagram editor's: none is made.
    IDocMacroView* CreateMacroView(CIhmProjetDoc&, std::uint32_t) override { return nullptr; }
    void DestroyMacroView(CIhmProjetDoc&, IDocMacroView*) override {}
    void ShowMacroView(CIhmProjetDoc&, IDocMacroView*, IDocBlock*) override {}
};
