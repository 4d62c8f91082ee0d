// The document's undo and redo: the history does the work, the document
// tells the user when it failed; CDocUndo puts the history on the document.
#include "doc/DocUndo.h"
#include "doc/IhmProjetDoc.h"

#include "base/BaseUserInteraction.h"

#include <cstring>

namespace {

constexpr std::uint32_t kTextUndoOff = 37129;

// The label choice and the custom label belong to no undo step: the
// properties store them apart from theirs. A state brought back by undo or
// redo keeps them as they are.
class KeptLabel {
public:
    // Copies the choice and the text while the table still holds the current state, so the object
    // has to be built before the history runs. With no program table nothing is kept, and PutBack
    // does nothing.
    explicit KeptLabel(const CIhmProjetDoc& document) : m_document(document)
    {
        if (const ProgramTable* table = document.GetProgramTable()) {
            m_mode = table->Header.LabelMode;
            std::memcpy(m_text, table->Header.LabelText, sizeof m_text);
            m_kept = true;
        }
    }
    void PutBack() const
    {
        // The table is looked up again, since a restore may have put another one in place of the
        // one read at construction.
        ProgramTable* table = m_document.GetProgramTable();
        if (!m_kept || !table)
            return;
        table->Header.LabelMode = m_mode;
        std::memcpy(table->Header.LabelText, m_text, sizeof m_text);
    }

private:
    const CIhmProjetDoc& m_document;
    bool m_kept = false;
    std::uint8_t m_mode = 0;
    char m_text[sizeof ProgramTableHeader::LabelText] = {};
};

// Passes the history's result on. A failure shows the history's own error text first, when there
// is one, and then the fixed text in either case.
bool ReportUndoFailure(bool done, const QString& error)
{
    if (done)
        return true;
    if (!error.isEmpty())
        MessageBoxText(error, kBaseMbOk | kBaseMbIconError);
    MessageBoxId(kTextUndoOff, kBaseMbOk | kBaseMbIconWarning);
    return false;
}

}  // namespace

bool CIhmProjetDoc::Undo()
{
    // A document with no history counts as success: the caller gets true and the user sees no
    // message.
    if (!m_undo)
        return true;
    const KeptLabel label(*this);
    QString error;
    const bool done = m_undo->Undo(error);
    // After a failed undo the table stays as the history left it; the label is put back only into
    // a state that was really restored.
    if (done)
        label.PutBack();
    return ReportUndoFailure(done, error);
}

bool CIhmProjetDoc::Redo()
{
    if (!m_undo)
        return true;
    const KeptLabel label(*this);
    QString error;
    const bool done = m_undo->Redo(error);
    if (done)
        label.PutBack();
    return ReportUndoFailure(done, error);
}

void CIhmProjetDoc::ResetRedo()
{
    if (m_undo)
        m_undo->ResetRedo();
}

bool CIhmProjetDoc::CanUndo() const
{
    return m_undo && m_undo->CanUndo();
}

bool CIhmProjetDoc::CanRedo() const
{
    return m_undo && m_undo->CanRedo();
}

QString CIhmProjetDoc::GetUndoName() const
{
    return m_undo ? m_undo->GetUndoName() : QString();
}

QString CIhmProjetDoc::GetRedoName() const
{
    return m_undo ? m_undo->GetRedoName() : QString();
}

void CIhmProjetDoc::RefreshAfterUndo()
{
    // Without a program table the title is left alone, but the host is still asked to refresh the
    // edit frame.
    if (GetProgramTable())
        UpdateTitle();
    IDocCommandHost* host = GetDocCommandHost();
    if (!host)
        return;
    if (m_programType == kDocProgramFbd)
        host->FillMacroCombo(*this);
    host->RefreshEditFrame(*this);
}

CDocUndo::CDocUndo(CIhmProjetDoc& document, DocSnapshotFunctions snapshots)
    : m_document(document), m_snapshots(std::move(snapshots)), m_history(std::make_unique<CProgUndo>(static_cast<IProgUndoTarget*>(this)))
{
}

CDocUndo::~CDocUndo() = default;

void CDocUndo::Reset()
{
    // A history with no level and no error is as good as new and is kept. Any other is replaced,
    // which drops its steps and its error together; m_closedSteps runs on.
    if (m_history->GetLevel() != 0 || m_history->GetTopLevel() != 0 || m_history->HasError())
        m_history = std::make_unique<CProgUndo>(static_cast<IProgUndoTarget*>(this));
}

int CDocUndo::BeginStep(std::uint32_t name)
{
    return m_history->BeginStep(LoadResString(name));
}

bool CDocUndo::EndStep(int position, bool cancel)
{
    // Only the outer step counts; an inner one leaves the step open.
    const bool wasOpen = m_history->IsStepOpen();
    const bool closed = m_history->EndStep(position, cancel);
    // With an outer and an inner step, the inner EndStep finds the step still open and adds
    // nothing, and the outer one adds 1. A cancelled step, or one the history did not close, adds
    // nothing either.
    if (closed && !cancel && wasOpen && !m_history->IsStepOpen())
        ++m_closedSteps;
    return closed;
}

bool CDocUndo::SerializeDocument(CBaseFile& stream, bool messagesAllowed)
{
    // With no serialize function the answer is false, the same as for a failed serialization.
    return m_snapshots.serialize && m_snapshots.serialize(stream, messagesAllowed);
}

void CDocUndo::PrepareRestore()
{
    m_document.PrepareRestore();
}

void CDocUndo::SetModifiedFlag()
{
    m_document.SetModifiedFlag();
}

void CDocUndo::UpdateFrameTitles()
{
    m_document.UpdateFrameTitles();
}

void CDocUndo::SetZeroImageOnSave()
{
    m_document.SetZeroImageOnSave(true);
}

void CDocUndo::RefreshAfterUndo()
{
    m_document.RefreshAfterUndo();
}

void CDocUndo::OnProgramChanged()
{
    m_document.OnProgramChanged();
}

void CDocUndo::CrossOutUnavailableBlocks()
{
    m_document.CrossOutUnavailableBlocks();
}

void CDocUndo::CleanupAfterLoadError()
{
    if (m_snapshots.cleanupAfterLoadError)
        m_snapshots.cleanupAfterLoadError();
}
