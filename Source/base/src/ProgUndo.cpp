/*
 * Keeps the undo history as complete snapshots of the document, each taken just before a step
 * changes it. BeginStep stores a snapshot in a memory slot and EndStep confirms or cancels the
 * step; when the last slot is filled, the whole set moves to one of a ring of temporary files.
 * Undo and Redo walk back and forth through slots and files and load the snapshot they reach into
 * the target. The slot, the file index, the level and the current name describe one position
 * together and must move together. Once m_error is set, no further step, undo or redo is carried
 * out.
 */
#include "base/ProgUndo.h"

#include "base/BaseUserInteraction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdlib>
#include <iterator>
#include <utility>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Undos in a row from the top level.
constexpr std::uint32_t kMaxUndoDepth = CProgUndo::kLevelCount - 1;
// Longest error text, in characters, that Fail hands to the caller.
constexpr int kMaxErrorText = 2048;
// The silent mode in which Redo forbids messages while it loads a snapshot.
constexpr int kFullySilent = 1;

// Sets a flag for the time of a scope.
class FlagGuard {
public:
    // The destructor sets the flag to false whatever it was before, so two guards on one flag must
    // not be nested: the inner one would clear it too early.
    explicit FlagGuard(bool& flag) : m_flag(flag) { m_flag = true; }
    ~FlagGuard() { m_flag = false; }
    // A copy would clear the flag at its own end, while the first guard is still in scope.
    FlagGuard(const FlagGuard&) = delete;
    FlagGuard& operator=(const FlagGuard&) = delete;

private:
    bool& m_flag;
};

QString TemporaryFolder()
{
    const QString folder = QDir::tempPath();
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        return folder;
    return QDir::currentPath();
}

}  // namespace

// A failure to create the files is not reported here. It shows when the slots are full and
// SwapTempFile finds no file.
CProgUndo::CProgUndo(IProgUndoTarget* target) : m_target(target)
{
    CreateTempFiles();
}

CProgUndo::~CProgUndo()
{
    DeleteSnapshots();
    for (auto& file : m_tempFiles) {
        if (file)
            file->CloseAndRemove();
    }
}

// Stops at the first failure; files made up to then stay in place, the remaining entries stay
// empty.
bool CProgUndo::CreateTempFiles()
{
    const QString folder = TemporaryFolder();
    for (auto& file : m_tempFiles) {
        // mkstemp makes the file with owner-only permissions under a name no
        // one else holds; the stream then opens that very file.
        QByteArray path = QFile::encodeName(QDir(folder).filePath(QStringLiteral("undXXXXXX")));
        // The call replaces the six X in the buffer by the chosen characters, so path holds the
        // real name afterwards.
        const int fd = ::mkostemp(path.data(), O_CLOEXEC);
        if (fd < 0)
            return false;
        ::close(fd);
        auto stream = std::make_unique<CBaseFile>(true);
        if (!stream->Create(QFile::decodeName(path))) {
            // The file already exists on disk at this point and no entry of m_tempFiles owns it,
            // so it has to be removed here.
            QFile::remove(QFile::decodeName(path));
            return false;
        }
        file = std::move(stream);
    }
    return true;
}

QString CProgUndo::GetTempFilePath(std::uint32_t index) const
{
    if (index >= kFiles || !m_tempFiles[index] || !m_tempFiles[index]->GetFileObject())
        return {};
    return m_tempFiles[index]->GetFileObject()->GetFilePath();
}

QByteArray CProgUndo::GetSnapshotBytes(std::uint32_t slot) const
{
    if (slot >= kSlots || !m_snapshots[slot])
        return {};
    return m_snapshots[slot]->GetMemFile()->GetBytes();
}

// Snapshots are written without a header, so Restore has to set its reader headerless as well.
// Returns null when the memory file cannot be made.
std::unique_ptr<CBaseFile> CProgUndo::NewSnapshot() const
{
    auto snapshot = std::make_unique<CBaseFile>(true, true);
    if (!snapshot->CreateFileObject(m_growth))
        return nullptr;
    snapshot->SetHeaderless(true);
    return snapshot;
}

void CProgUndo::DeleteSnapshots()
{
    for (auto& snapshot : m_snapshots)
        snapshot.reset();
}

// Moves the whole set of slots to the file at m_fileIndex, or reads it back from there. Writing
// empties the slots and advances the index by one; reading leaves the index on the file just read.
// Callers that want back what was just written must therefore step the index back first.
bool CProgUndo::SwapTempFile(bool write)
{
    if (write) {
        CBaseFile* file = m_tempFiles[m_fileIndex].get();
        if (!file)
            return false;
        try {
            // One file holds the snapshots of one move only.
            file->Truncate();
            for (auto& snapshot : m_snapshots) {
                if (!snapshot)
                    continue;
                const QByteArray bytes = snapshot->GetMemFile()->GetBytes();
                const auto length = static_cast<std::uint32_t>(bytes.size());
                // The length stands before and after the data, so a snapshot of 100 bytes takes
                // 108. The reader uses the second one to detect a damaged or cut file.
                file->WriteDword(length);
                file->WriteRaw(bytes.constData(), length);
                file->WriteDword(length);
                // Releasing each snapshot once written keeps memory low, but after a failed write
                // the earlier ones are gone from their slots.
                snapshot.reset();
            }
            // The seek writes the buffered bytes out: the file holds the move
            // from now on, and a full disk shows here rather than later.
            file->SeekToBegin();
        } catch (const CBaseError&) {
            return false;
        }
        m_fileIndex = static_cast<std::uint8_t>((m_fileIndex + 1) % kFiles);
        // During normal editing the next file in the ring holds the oldest history and is emptied
        // ahead of its use. Undo clears m_pending beforehand, which preserves that file.
        if (m_pending && m_tempFiles[m_fileIndex]) {
            try {
                m_tempFiles[m_fileIndex]->Truncate();
            } catch (const CBaseError&) {
                return false;
            }
        }
        return true;
    }

    if (m_fileIndex >= kFiles)
        m_fileIndex = 0;
    CBaseFile* file = m_tempFiles[m_fileIndex].get();
    if (!file)
        return false;
    DeleteSnapshots();
    try {
        file->SeekToBegin();
        // A file with fewer snapshots than slots is valid; the remaining slots stay empty.
        for (std::uint32_t slot = 0; slot < kSlots && !file->IsEnd(); ++slot) {
            std::uint32_t length = 0;
            std::uint32_t trailer = 0;
            // The sum is done in 64 bits, since a length near the 32-bit limit would otherwise
            // wrap and pass the check. The 4 is the closing length.
            if (file->ReadRaw(&length, sizeof length) != sizeof length || file->GetBytesLeft() < length + 4ull)
                return false;
            m_snapshots[slot] = NewSnapshot();
            if (!m_snapshots[slot])
                return false;
            m_snapshots[slot]->AppendStream(*file, length);
            if (file->ReadRaw(&trailer, sizeof trailer) != sizeof trailer || trailer != length)
                return false;
        }
    } catch (const CBaseError&) {
        return false;
    }
    return true;
}

// Records the state before an edit and returns the position that EndStep expects. Returns
// kNoPosition when no step was opened: without a target, inside another open step, during a
// restore or after an error.
CProgUndo::Position CProgUndo::BeginStep(const QString& name)
{
    if (!m_target || m_openStep != kNoPosition || m_restoring)
        return kNoPosition;
    // What a cancel of the step gives back: the redo range it cuts.
    RedoRange before{{}, m_currentName, m_topLevel, m_redoAvailable, m_undoAvailable, m_pending};
    m_undoAvailable = true;
    if (m_error)
        return kNoPosition;
    try {
        // The slot keeps its snapshot until the new one is complete.
        std::unique_ptr<CBaseFile> snapshot = NewSnapshot();
        if (!snapshot || !m_target->SerializeDocument(*snapshot, false))
            return kNoPosition;
        m_snapshots[m_slot] = std::move(snapshot);
        if (m_slot + 1 == kSlots) {
            // A move that finds no file, or cannot write it, would lose the
            // history from here on: undo stops for good.
            if (!SwapTempFile(true)) {
                m_error = true;
                DeleteSnapshots();
                m_slot = 0;
                return kNoPosition;
            }
            m_slot = 0;
            m_spilled = true;
        } else {
            ++m_slot;
            m_spilled = false;
        }
        // Names behind the current one belong to undone steps. They are taken from the back and
        // inserted at the front, which keeps their order: with five names and current index 2,
        // name 4 goes first, then name 3 before it.
        while (!m_names.empty() && static_cast<Position>(m_names.size()) - 1 != m_currentName) {
            before.names.insert(before.names.begin(), std::move(m_names.back()));
            m_names.pop_back();
        }
        m_cutRedo = std::move(before);
        m_names.push_back(name);
        ++m_level;
        m_openStep = m_currentName = static_cast<Position>(m_names.size()) - 1;
        // A new step becomes the top of the history, so nothing is left above it to redo.
        m_topLevel = m_level;
        m_pending = true;
        return m_openStep;
    } catch (const CBaseError&) {
        // m_openStep was kNoPosition on entry, so an error while saving reports that no step was
        // opened. Undo remains usable here, unlike after other exceptions.
        return m_openStep;
    } catch (...) {
        m_error = true;
        m_target->CleanupAfterLoadError();
        return m_openStep;
    }
}

// Confirms or cancels the step opened by BeginStep. A position that is not the open one returns
// true and changes nothing.
bool CProgUndo::EndStep(Position position, bool cancel)
{
    if (position == kNoPosition)
        return false;
    if (position != m_openStep)
        return true;
    if (!m_target)
        return false;
    if (!cancel) {
        m_cutRedo = {};
        m_redoAvailable = false;
        m_target->SetModifiedFlag();
        m_target->UpdateFrameTitles();
        m_openStep = kNoPosition;
        return true;
    }
    // Slot 0 here means that BeginStep has just filled the last slot and moved the set to a file.
    // The set is read back, and the last slot becomes the next one to write.
    if (m_slot > 0) {
        --m_slot;
    } else {
        StepFileIndexBack(1);
        if (!SwapTempFile(false)) {
            m_error = true;
            m_openStep = kNoPosition;
            return false;
        }
        m_slot = kSlots - 1;
        m_spilled = false;
    }
    if (m_level != 0) {
        --m_level;
        // Nothing was done: the history is the one before the step, its
        // redo range included. The snapshot the step overwrote held the
        // very state it wrote again, and the snapshots of the redo range
        // are where they were.
        if (!m_names.empty())
            m_names.pop_back();
        m_names.insert(m_names.end(), std::make_move_iterator(m_cutRedo.names.begin()),
                       std::make_move_iterator(m_cutRedo.names.end()));
        m_currentName = m_cutRedo.currentName;
        m_topLevel = m_cutRedo.topLevel;
        m_redoAvailable = m_cutRedo.redoAvailable;
        m_undoAvailable = m_cutRedo.undoAvailable && m_level != 0;
        m_pending = m_cutRedo.pending;
    }
    m_cutRedo = {};
    m_openStep = kNoPosition;
    return true;
}

// The subtraction relies on m_level staying at or below m_topLevel. With a top of 10 and a level
// of 8, two steps are undone, and that distance is held against the limit.
bool CProgUndo::UndoAvailableNow() const
{
    return m_level != 0 && m_topLevel - m_level <= kMaxUndoDepth;
}

void CProgUndo::StepFileIndexBack(std::uint32_t count)
{
    // Adding kFiles before subtracting keeps the value from going below zero: in a ring of 4,
    // index 1 stepped back by 2 gives (1 + 4 - 2) % 4 = 3.
    m_fileIndex = static_cast<std::uint8_t>((m_fileIndex + kFiles - count % kFiles) % kFiles);
}

// Loads a copy of the slot's bytes into the document; the snapshot stays for a later undo or redo.
// An empty slot throws, which Undo and Redo turn into an error.
bool CProgUndo::Restore(std::uint32_t slot, bool messagesAllowed)
{
    const CBaseFile* snapshot = m_snapshots[slot].get();
    if (!snapshot)
        throw CBaseException(CBaseException::kUnexpectedData);
    // While the flag is set, BeginStep refuses to open steps, so loading the document cannot
    // record itself as an edit.
    FlagGuard restoring(m_restoring);
    m_target->PrepareRestore();
    CBaseFile reader(false, true);
    reader.CreateFileObject(m_growth);
    reader.SetHeaderless(true);
    reader.GetMemFile()->SetBytes(snapshot->GetMemFile()->GetBytes());
    return m_target->SerializeDocument(reader, messagesAllowed);
}

bool CProgUndo::FailOnException(QString& error)
{
    try {
        // Rethrows the exception being handled to sort it by type. This works only inside a catch
        // block; elsewhere it would end the program.
        throw;
    } catch (const CBaseError& failure) {
        QString text;
        failure.GetErrorMessage(text);
        return Fail(text, error);
    } catch (const std::exception& failure) {
        return Fail(QString::fromLocal8Bit(failure.what()), error);
    }
}

// Stops undo for good and returns false, so that callers can return its result directly.
bool CProgUndo::Fail(const QString& text, QString& error)
{
    m_error = true;
    error = text.left(kMaxErrorText);
    return false;
}

// Goes back one step. Returns true also when there is nothing to undo or undo has stopped; false
// means that there is no target or the undo failed.
bool CProgUndo::Undo(QString& error)
{
    if (!m_target)
        return false;
    error.clear();
    m_undoAvailable = UndoAvailableNow();
    if (!m_undoAvailable || m_error)
        return true;
    try {
        if (m_pending) {
            // The present state is in no snapshot yet: capture it so that
            // Redo can come back to it, then take the step's bookkeeping back.
            // The capture is no new edit: a move of the snapshots it makes
            // must keep the oldest file, which the last undos read.
            m_target->SetZeroImageOnSave();
            m_pending = false;
            // Example with steps A and B, away from a file change: slot 2, level 2. The capture
            // fills slot 2 and raises both to 3; the lines below take them back to 2. The undo
            // then loads slot 1, the state before B, and leaves level 1. A redo finds the captured
            // state in slot 2. The empty name remains last in the list until the next step cuts
            // it.
            const Position capture = BeginStep(QString());
            if (capture == kNoPosition)
                return Fail(QString(), error);
            EndStep(capture, false);
            m_pending = false;
            if (m_spilled) {
                StepFileIndexBack(1);
                if (!SwapTempFile(false))
                    return Fail(QString(), error);
                m_slot = kSlots - 1;
                m_spilled = false;
            } else {
                --m_slot;
            }
            --m_level;
            --m_currentName;
            --m_topLevel;
        }
        m_redoAvailable = true;
        if (m_level != 0 && m_currentName != kNoPosition)
            --m_currentName;
        if (m_slot > 0) {
            --m_slot;
        } else {
            // The current set is saved first because a redo will need it. Writing file 3 moves the
            // index one on, so two back leads to file 2, the set before it.
            if (!SwapTempFile(true))
                return Fail(QString(), error);
            StepFileIndexBack(2);
            if (!SwapTempFile(false))
                return Fail(QString(), error);
            m_slot = kSlots - 1;
        }
        if (!Restore(m_slot, false))
            return Fail(QString(), error);
        // The level changes after the load, so a failed restore leaves it as it was.
        --m_level;
        m_undoAvailable = UndoAvailableNow();
        MarkRestoredStateChanged();
        {
            FlagGuard restoring(m_restoring);
            m_target->RefreshAfterUndo();
        }
        m_target->OnProgramChanged();
        m_target->CrossOutUnavailableBlocks();
        return true;
    } catch (...) {
        return FailOnException(error);
    }
}

bool CProgUndo::Redo(QString& error)
{
    if (!m_target)
        return false;
    error.clear();
    m_undoAvailable = true;
    if (m_level >= m_topLevel)
        m_redoAvailable = false;
    if (!m_redoAvailable || m_error)
        return true;
    try {
        // After all steps are undone there is no current name, and the first one becomes current
        // again.
        if (m_currentName == kNoPosition)
            m_currentName = m_names.empty() ? kNoPosition : 0;
        else if (m_currentName + 1 < static_cast<Position>(m_names.size()))
            ++m_currentName;
        // The set in memory was read from its file, which still holds it, so it can be replaced by
        // the next set without being written.
        if (m_slot + 1 == kSlots) {
            m_fileIndex = static_cast<std::uint8_t>((m_fileIndex + 1) % kFiles);
            m_slot = 0;
            if (!SwapTempFile(false))
                return Fail(QString(), error);
        } else {
            ++m_slot;
        }
        if (!Restore(m_slot, BaseIsSilentMode() != kFullySilent))
            return Fail(QString(), error);
        ++m_level;
        if (m_level == m_topLevel)
            m_redoAvailable = false;
        MarkRestoredStateChanged();
        m_target->OnProgramChanged();
        m_target->CrossOutUnavailableBlocks();
        return true;
    } catch (...) {
        return FailOnException(error);
    }
}

// A restored state may differ from the file last saved (an undo just after a
// save always does): the document must ask to be saved again before it closes.
void CProgUndo::MarkRestoredStateChanged()
{
    m_target->SetModifiedFlag();
    m_target->UpdateFrameTitles();
}

// Makes the present state the top of the history. The pending mark lets the next Undo capture this
// state before it goes back.
void CProgUndo::ResetRedo()
{
    m_topLevel = m_level;
    m_redoAvailable = false;
    m_pending = true;
}

QString CProgUndo::GetNameAt(Position position) const
{
    if (position < 0 || position >= static_cast<Position>(m_names.size()))
        return {};
    return m_names[static_cast<std::size_t>(position)];
}

QString CProgUndo::GetUndoName() const
{
    return GetNameAt(m_currentName);
}

// With no current name, all steps are undone and the next one to redo is the first.
QString CProgUndo::GetRedoName() const
{
    if (m_currentName == kNoPosition)
        return GetNameAt(0);
    return GetNameAt(m_currentName + 1);
}
