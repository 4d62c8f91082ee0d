// The project document's undo history: whole-document snapshots kept by
// CProgUndo, with the document as the target they are taken from and
// restored into.
#pragma once

#include "base/ProgUndo.h"
#include "doc/DocGraph.h"

#include <functional>
#include <memory>

class CBaseBuffer;

// How the document writes itself into a headerless stream and reads itself
// back, and discards what an interrupted load left behind.
struct DocSnapshotFunctions {
    std::function<bool(CBaseBuffer& stream, bool messages)> serialize;
    std::function<void()> cleanupAfterLoadError;
};

class CDocUndo : public IDocUndo, private IProgUndoTarget {
public:
    CDocUndo(CIhmProjetDoc& document, DocSnapshotFunctions snapshots);
    ~CDocUndo() override;

    // A fresh history (the old one's files are deleted).
    void Reset() override;
    // Opens a step named by the text of that number.
    int BeginStep(std::uint32_t name) override;
    bool EndStep(int position, bool cancel) override;
    bool IsStepOpen() const override { return m_history->IsStepOpen(); }
    bool IsRestoring() const override { return m_history->IsRestoring(); }
    bool Undo(QString& error) override { return m_history->Undo(error); }
    bool Redo(QString& error) override { return m_history->Redo(error); }
    void ResetRedo() override { m_history->ResetRedo(); }
    bool CanUndo() const override { return m_history->CanUndo(); }
    bool CanRedo() const override { return m_history->CanRedo(); }
    QString GetUndoName() const override { return m_history->GetUndoName(); }
    QString GetRedoName() const override { return m_history->GetRedoName(); }
    std::uint32_t GetStepCounter() const override { return m_closedSteps; }
    bool HasError() const override { return m_history->HasError(); }
    const CProgUndo& GetHistory() const { return *m_history; }

private:
    bool SerializeDocument(CBaseFile& stream, bool messagesAllowed) override;
    void PrepareRestore() override;
    void SetModifiedFlag() override;
    void UpdateFrameTitles() override;
    void SetZeroImageOnSave() override;
    void RefreshAfterUndo() override;
    void OnProgramChanged() override;
    void CrossOutUnavailableBlocks() override;
    void CleanupAfterLoadError() override;

    CIhmProjetDoc& m_document;
    DocSnapshotFunctions m_snapshots;
    std::unique_ptr<CProgUndo> m_history;
    std::uint32_t m_closedSteps = 0;
};
