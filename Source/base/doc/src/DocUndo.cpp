// The document's undo and redo: the history does the work, the document
// tells the user when it failed.
#include "doc/IhmProjetDoc.h"

#include "base/BaseUserInteraction.h"

namespace {

constexpr std::uint32_t kTextUndoOff = 37129;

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
    if (!m_undo)
        return true;
    QString error;
    const bool done = m_undo->Undo(error);
    return ReportUndoFailure(done, error);
}

bool CIhmProjetDoc::Redo()
{
    if (!m_undo)
        return true;
    QString error;
    const bool done = m_undo->Redo(error);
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
    if (GetProgramTable())
        UpdateTitle();
    IDocCommandHost* host = GetDocCommandHost();
    if (!host)
        return;
    if (m_programType == kDocProgramFbd)
        host->FillMacroCombo(*this);
    host->RefreshEditFrame(*this);
}
