// The undo history of a project document: whole-document snapshots, ten in
// memory and ten at a time in a ring of six temporary files, so that up to 50
// levels can be undone while memory use stays bounded. Each step carries an
// action name for the Undo and Redo items.
#pragma once

#include "base/BaseFile.h"

#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

// What the history needs of its document.
class IProgUndoTarget {
public:
    virtual ~IProgUndoTarget() = default;
    // Writes the whole document into a storing headerless stream, or loads it
    // back from a loading one. FALSE, or one of the stream errors thrown, on
    // failure.
    virtual bool SerializeDocument(CBaseFile& stream, bool messagesAllowed) = 0;
    // Empties the views' object parts and the program before a restore.
    virtual void PrepareRestore() = 0;
    virtual void SetModifiedFlag() = 0;
    // Every frame of the document refreshes its title.
    virtual void UpdateFrameTitles() = 0;
    // The next save stores the compiled program image as zeros.
    virtual void SetZeroImageOnSave() = 0;
    // After an undo: the title, the macro frame's list and the edit frame.
    // Called while the history is still marked restoring.
    virtual void RefreshAfterUndo() = 0;
    virtual void OnProgramChanged() = 0;
    virtual void CrossOutUnavailableBlocks() = 0;
    // Discards what an interrupted load left behind.
    virtual void CleanupAfterLoadError() = 0;
};

class CProgUndo {
public:
    static constexpr std::uint32_t kGrowth = 2048;
    static constexpr std::uint32_t kSlots = 10;
    static constexpr std::uint32_t kLevelCount = 50;
    static constexpr std::uint32_t kFiles = kLevelCount / kSlots + 1;
    // Position of a step's name; kNoPosition when none.
    using Position = int;
    static constexpr Position kNoPosition = -1;

    // The temporary files go to the system's temporary folder, or to the
    // current folder when that does not exist; only their owner may read them.
    explicit CProgUndo(IProgUndoTarget* target = nullptr);
    virtual ~CProgUndo();
    CProgUndo(const CProgUndo&) = delete;
    CProgUndo& operator=(const CProgUndo&) = delete;

    void SetTarget(IProgUndoTarget* target) { m_target = target; }

    Position BeginStep(const QString& name);
    // A cancelled step, one that changed nothing, leaves the history as it
    // was before it, with the steps to redo that it would have cut.
    virtual bool EndStep(Position position, bool cancel);
    // TRUE when there was nothing to do; FALSE with the error's text when a
    // restore failed, which disables the history for good.
    bool Undo(QString& error);
    bool Redo(QString& error);
    // The present level becomes the top: nothing left to redo.
    void ResetRedo();

    bool CanUndo() const { return m_undoAvailable && !m_error; }
    bool CanRedo() const { return m_redoAvailable && !m_error; }
    std::uint32_t GetLevel() const { return m_level; }
    std::uint32_t GetTopLevel() const { return m_topLevel; }
    QString GetUndoName() const;
    QString GetRedoName() const;
    QString GetNameAt(Position position) const;
    bool IsStepOpen() const { return m_openStep != kNoPosition; }
    bool IsRestoring() const { return m_restoring; }
    bool HasError() const { return m_error; }

    // For the tests of the ring.
    std::uint32_t GetSlot() const { return m_slot; }
    std::uint8_t GetFileIndex() const { return m_fileIndex; }
    bool IsSpilled() const { return m_spilled; }
    // The path of a temporary file; empty when it could not be created.
    QString GetTempFilePath(std::uint32_t index) const;
    // The bytes of a memory snapshot; empty when the slot is free.
    QByteArray GetSnapshotBytes(std::uint32_t slot) const;

private:
    // An empty storing memory stream for one snapshot.
    std::unique_ptr<CBaseFile> NewSnapshot() const;
    // Moves the memory snapshots to the current file (write) or reads the
    // current file's snapshots back; FALSE when the file is missing or
    // cannot be read.
    bool SwapTempFile(bool write);
    bool CreateTempFiles();
    void DeleteSnapshots();
    bool UndoAvailableNow() const;
    void StepFileIndexBack(std::uint32_t count);
    // Loads a snapshot back into the document.
    bool Restore(std::uint32_t slot, bool messagesAllowed);
    void MarkRestoredStateChanged();
    bool Fail(const QString& text, QString& error);
    // Fail with the text of the exception being handled (a restore that
    // threw); other exceptions go on.
    bool FailOnException(QString& error);

    std::uint32_t m_growth = kGrowth;
    std::array<std::unique_ptr<CBaseFile>, kSlots> m_snapshots;
    std::array<std::unique_ptr<CBaseFile>, kFiles> m_tempFiles;
    std::uint32_t m_slot = 0;
    bool m_spilled = false;
    std::uint8_t m_fileIndex = 0;
    std::uint32_t m_topLevel = 0;
    bool m_undoAvailable = false;
    bool m_error = false;
    bool m_redoAvailable = false;
    bool m_pending = false;
    std::uint32_t m_level = 0;
    Position m_openStep = kNoPosition;
    // Oldest first; a position is an index, names only come and go at the tail.
    std::vector<QString> m_names;
    // The name of the step that Undo would take back; those after it are
    // the steps that Redo would restore.
    Position m_currentName = kNoPosition;
    bool m_restoring = false;
    IProgUndoTarget* m_target = nullptr;
    // The redo range and the flags that the open step replaced, given back
    // when the step is cancelled.
    struct RedoRange {
        std::vector<QString> names;
        Position currentName = kNoPosition;
        std::uint32_t topLevel = 0;
        bool redoAvailable = false;
        bool undoAvailable = false;
        bool pending = false;
    };
    RedoRange m_cutRedo;
};
