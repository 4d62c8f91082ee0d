// What the project document's commands ask of the window: its frames, the
// active frame and the main frame's bars. The edit frame's bars and block
// list and the macro frame's combo answer here; the plots and macro views
// come with the diagram editor: until then each missing window stays as it
// is. The program configuration sheet, the
// communication dialog and the controller choice run.
#pragma once

#include "config/CommunicationConfiguration.h"
#include "doc/DocCommands.h"

class CFctBase;
class CIhmFrameProjetDoc;

class CProjectCommandHost : public IDocCommandHost {
public:
    bool RunProperties(CIhmProjetDoc& document, DocProperties& data, DocPropertiesPage first) override;
    bool RunCommunicationTarget(CIhmProjetDoc& document, DocCommTarget& data) override;
    // The application's controller choice on the active document, the
    // extension page first when `flag` is set.
    void RunModuleChoiceSheet(bool flag) override;

    // What the communication dialog's e-mail, FTP and data-log pages
    // validated goes into the document's image.
    bool StoreDaughterBoardSettings(CIhmProjetDoc& document) override;
    void UpdateMessageModes(CIhmProjetDoc& document) override;
    void SetDaughterBoardLanguage(CIhmProjetDoc&, unsigned) override {}
    // The templates given (at most six) become the document's.
    void SetPrintTexts(CIhmProjetDoc& document, const QStringList& texts) override;
    // The page setup (the margins) goes back to its defaults.
    void ResetPrintRefSettings(CIhmProjetDoc& document) override;

    // The program's terminals follow the new controller.
    void RefreshIoPlots(CIhmProjetDoc& document) override;
    // The edit frame's simulated-time (59451) or function (59443) bar.
    void ToggleEditFrameBar(CIhmProjetDoc& document, std::uint32_t bar) override;
    // The workshop's analogue-input sliders (SimulationWindows.h).
    bool IsAnalogInputsShown(CIhmProjetDoc& document) override;
    void ShowAnalogInputs(CIhmProjetDoc& document, const QString& title) override;
    void HideAnalogInputs(CIhmProjetDoc& document) override;
    // The edit frame's function bar lists the program's blocks that have
    // parameters or a comment.
    void FillSummaryBlockList(CIhmProjetDoc& document) override;

    // The main frame's active child is the document's visible edit frame.
    bool IsActiveEditFrameVisible(CIhmProjetDoc& document) override;
    void LayoutEditFrame(CIhmProjetDoc& document) override;
    // The edit frame shown (maximised or normal) and activated, then the
    // macro frame unless the macros are locked; afterEachView after each.
    void ShowFramesAfterChange(CIhmProjetDoc& document, bool maximized,
                               const std::function<void()>& afterEachView) override;
    void UpdateFrameTitles(CIhmProjetDoc& document) override;
    void FillMacroCombo(CIhmProjetDoc& document) override;
    // The views show the restored program, the terminals where it had them.
    void RefreshEditFrame(CIhmProjetDoc& document) override;
    void SetMacroFrameState(CIhmProjetDoc&, int) override {}

    // A macro view, hidden in the document's macro frame.
    IDocMacroView* CreateMacroView(CIhmProjetDoc& document, std::uint32_t windowId) override;
    void DestroyMacroView(CIhmProjetDoc& document, IDocMacroView* view) override;
    // The view shows the macro; the macro frame switches to it and comes to
    // the front.
    void ShowMacroView(CIhmProjetDoc& document, IDocMacroView* view, IDocBlock* macroBlock) override;
    void ShowMacro(CIhmProjetDoc& document, IDocBlock* macroBlock) override;

private:
    CommunicationConfiguration m_communication;
};

// The document shows the macro block in its macro view (made when it has
// none yet).
void ShowMacroInDocument(CIhmFrameProjetDoc& document, CFctBase& macro);
