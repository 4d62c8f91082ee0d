// The project document as the workshop's window holds it: the program's
// project document and, in the same object, a document of the window layer
// with its views, frames and commands. Path, title and modified flag are
// the project document's own; the window layer reads them through it.
#pragma once

#include <memory>

#include "doc/DocLoaderImages.h"
#include "doc/DocTargetHosts.h"
#include "doc/IhmProjetDoc.h"
#include "frame/FrameNeighbours.h"
#include "frame/IhmDocTemplate.h"
#include "platform/ui/Documents.h"
#include "views/IhmEditViewDiagramAuto.h"

class CIhmFrameProjetDoc;

class CIhmBaseView;
class CIhmEditFrame;
class CIhmMacroFrame;

// The views of one project as the project document drives them; the main
// edit view hosts the construction of a diagram read from a controller.
class CProjectDocViews : public IDocViews, public IDocSessionViews, public CEditViewDiagramAutoHost {
public:
    explicit CProjectDocViews(CIhmFrameProjetDoc& document);
    // Every diagram view but the preview empties its lists (an undo restore
    // fills them again).
    void EmptyObjectParts() override;
    void RedrawViews(bool invalidate, bool relayout) override;
    void SetClockDateFormat(int format) override;
    void StopViewTimer() override;
    // The edit view and the other stored views write their records; clone
    // and macro views do not.
    void StoreObjectParts(CBaseBuffer& stream) override;
    CBaseObjet* GetWindowObjectPart(std::uint32_t kind) override;
    void DropFoundMarks() override;
    // The red cross over a block graphic, or its picture back.
    void SetCrossedOut(CBaseObjet* blockGraphic, bool on) override;
    void UpdateHeaderTexts() override;
    // After an open the project's frames are shown.
    bool RestoreAfterOpen(bool macrosLocked) override;
    // After a save the frames take the file's name.
    void RefreshAfterSave() override;

    // --- what the sessions ask of the views; the simulated clock and the
    // front face are the workshop's (ProjectSessionViews.cpp) ----------------------
    bool StartViewTimer() override;
    void LeaveParamView() override {}
    void SetViewsMode(int mode) override;
    // The views frame the blocks the compile check refused: the program's,
    // or a macro definition's in its macro view.
    void HighlightFlaggedBlock(CFctMacroDef* definition) override;
    void ResetClockPeriod(CIhmProjetDoc& document) override;
    void ClockAction(int action) override;
    // Each macro view's macro takes its inner blocks' values of the refresh.
    void MacroViewCopyValues() override;
    void RedrawBlockLists() override;
    // The views leave the session's mode and the front face is cleared.
    void ResetAfterSession() override;
    // The edit frame takes the message once the caller has returned.
    void PostEditFrameMessage(std::uint32_t message, int value) override;
    void RedrawWithClones() override { RedrawViews(true, false); }
    bool FrontFaceWantsEveryRefresh() override;
    void RebuildAnalogInputSliders() override;
    // The definition the project's macro view shows: a block dropped there
    // joins it.
    IFctBlockList* GetEditedMacroDef() override;
    void ShowFrontFaceStatus(const std::vector<std::uint8_t>& status) override;

    // The project's diagram views, in the order the document holds them.
    std::vector<CIhmBaseView*> DiagramViews() const;

private:
    // The edit frame's analogue-input sliders refilled for a session and
    // hidden outside simulation.
    void UpdateAnalogInputsForMode(int mode);

    CIhmFrameProjetDoc& m_document;
};

class CIhmFrameProjetDoc : public CIhmProjetDoc,
                           public k52::ui::Document,
                           public IFrameDocument,
                           public IImportableDocument {
public:
    static constexpr unsigned kCmdFileClose = 57602;
    static constexpr unsigned kCmdFileSave = 57603;
    static constexpr unsigned kCmdFileSaveAs = 57604;

    explicit CIhmFrameProjetDoc(std::unique_ptr<IDocGraph> graph = nullptr, std::unique_ptr<IDocUndo> undo = nullptr);
    ~CIhmFrameProjetDoc() override;

    // --- one path, title and modified flag ---------------------------------------
    // The edit frame's title follows each of them at once: the file's name
    // after Open and Save, the "*" of unsaved changes.
    const QString& GetPathName() const override { return DocumentBase::GetPathName(); }
    void SetPathName(const QString& path) override;
    const QString& GetTitle() const override { return DocumentBase::GetTitle(); }
    void SetTitle(const QString& title) override;
    bool IsModified() const override { return DocumentBase::IsModified(); }
    void SetModifiedFlag(bool modified = true) override;

    // --- the steps of new, open, save and close -----------------------------------
    bool OnNewDocument() override { return CIhmProjetDoc::OnNewDocument(); }
    bool OnOpenDocument(const QString& path) override { return CIhmProjetDoc::OnOpenDocument(path); }
    // A saved project enters the recent files.
    bool OnSaveDocument(const QString& path) override;
    // The project's closing steps; once its frames are gone the menus are
    // built again for what is left.
    void OnCloseDocument() override;
    // Command 57602: back to edition, the save question, then the template
    // closes the document (once the command has returned).
    void OnFileClose();
    // The scenario's close: as the command, the program gone when it returns.
    void CloseNow();

    // Shows the frames of a new or loaded project: the edit frame maximised
    // (normal for an import) in front of the macro frame, which stays hidden
    // while the macros are locked; the frame makes it its current document.
    void ShowFrames();
    // Whether an opened project arranges its frames (maximised edit frame):
    // set, except while a program is imported.
    static void SetFrameArrangement(bool on);
    static bool IsFrameArrangement();
    // The frames' titles and the views' texts follow the document.
    void UpdateFrameTexts();

    // --- what the frame reads ------------------------------------------------------
    int GetMode() const override { return CIhmProjetDoc::GetMode(); }
    int GetProgramType() const override { return static_cast<int>(CIhmProjetDoc::GetProgramType()); }
    bool IsImportDocument() const override { return CIhmProjetDoc::IsImportDocument(); }
    int GetCommVariant() const override;
    int GetFreeSlots() const override { return GetFreeSlotsMetier(); }
    int GetTotalSlots() const override { return GetNbSlotsMetier(); }
    // The project's own save question.
    bool SaveModified() override { return CIhmProjetDoc::SaveModified(); }
    using CIhmProjetDoc::RedrawViews;
    void RedrawViews(int invalidate, int layout) override;
    void SetImportDocument(bool imported) override { CIhmProjetDoc::SetImportDocument(imported); }

    // The frame of the view of that kind, or null.
    QWidget* FindFrame(std::uint32_t viewKind) const;
    CIhmEditFrame* FindEditFrame() const;
    CIhmMacroFrame* FindMacroFrame() const;

    // The daughter-board configuration and the label table as a transfer to
    // a communicating controller carries them; they live with the document.
    ICarteFilleConfig* GetBoardImage() override;
    ILabelTable* GetLabelImage() override { return &m_labelImage; }

private:
    // Back to edition and the save question: true when the program may go.
    bool ReadyToClose();
    void UpdateWindowTitles();

    CProjectDocViews m_projectViews{*this};
    std::unique_ptr<CDocCarteFilleImage> m_boardImage;
    CDocLabelTableImage m_labelImage{*GetLabelTable()};
};

class CIhmMainFrame;
// The project of the active child of `frame` (the program's main frame when
// null); null without one.
CIhmFrameProjetDoc* ActiveFrameProject(const CIhmMainFrame* frame = nullptr);
