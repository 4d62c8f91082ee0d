// In-place text editing in a diagram view: one editor at a time over a free
// text; its end writes the text back in one "Changer texte" step.
#include "views/IhmBaseView.h"

#include "IhmViewInPlaceEdit.h"

#include "doc/IhmProjetDoc.h"
#include "gfx/GfxObjet.h"

#include <QFont>

#include <algorithm>
#include <string>

namespace {

// Lays one line editor over the viewport so that a graphic's text can be typed in place.
// OpenInPlaceEdit ends the previous editor, creates a new one and returns the adapter, whose
// setters then pass fonts, colours and text on to that editor and do nothing while it holds none.
// EndInPlaceEdit detaches the editor from the adapter, then lets it write its text back inside an
// undo step, so the step must be open before that write.
constexpr int kUnlimitedText = 32767;  // the line editor's own default

}  // namespace

// --- the adapter -----------------------------------------------------------------------------

void CIhmViewInPlaceEdit::EndInPlaceEdit(CIhmCtrlColorEdit& editor)
{
    if (&editor == m_editor.data())
        m_view.EndInPlaceEdit();
    else
        editor.EndEdit();  // an editor the view no longer holds only writes its text back
}

void CIhmViewInPlaceEdit::SetLimitText(int limit)
{
    // A limit of 0 or less means no limit: passed on as it is, it would leave no room for a single
    // character.
    if (m_editor)
        m_editor->setMaxLength(limit > 0 ? limit : kUnlimitedText);
}

void CIhmViewInPlaceEdit::SetFont(const k52::platform::SurfaceFont& font, bool /*redraw*/)
{
    if (!m_editor)
        return;
    QFont shown(QString::fromStdU16String(std::u16string(font.family)));
    // Sizes arrive in tenths of a point, so 85 shows as 8.5 points.
    shown.setPointSizeF(font.tenthsOfPoint / 10.0);
    // A weight of 0 or less stands for normal; the others are held between 100 and 900, so 950
    // becomes 900.
    shown.setWeight(font.weight <= 0 ? QFont::Normal : static_cast<QFont::Weight>(std::clamp(font.weight, 100, 900)));
    m_editor->setFont(shown);
}

void CIhmViewInPlaceEdit::SetTargetText(QString* target)
{
    if (m_editor)
        m_editor->SetTargetText(target);
}

void CIhmViewInPlaceEdit::SetColours(k52::platform::SurfaceColour back, k52::platform::SurfaceColour text)
{
    if (!m_editor)
        return;
    m_editor->SetBkColor(back);
    m_editor->SetTextColor(text);
}

void CIhmViewInPlaceEdit::SetMargins(int left, int right)
{
    if (m_editor)
        m_editor->setTextMargins(left, 0, right, 0);
}

void CIhmViewInPlaceEdit::SetText(const QString& text)
{
    if (m_editor)
        m_editor->setText(text);
}

void CIhmViewInPlaceEdit::SetModified(bool modified)
{
    if (m_editor)
        m_editor->setModified(modified);
}

void CIhmViewInPlaceEdit::Show()
{
    if (m_editor)
        m_editor->show();
}

void CIhmViewInPlaceEdit::SetOwnerObject(CBaseObjet* object)
{
    if (m_editor)
        m_editor->SetOwnerObject(dynamic_cast<CGfxObjet*>(object));
}

void CIhmViewInPlaceEdit::SetSelection(int start, int end)
{
    if (!m_editor)
        return;
    const int length = static_cast<int>(m_editor->text().size());
    const int from = std::clamp(start, 0, length);
    // A negative end reaches to the end of the text: with five characters, 2 and -1 select the
    // last three. An end before the start selects nothing.
    const int to = end < 0 ? length : std::clamp(end, from, length);
    m_editor->setSelection(from, to - from);
}

void CIhmViewInPlaceEdit::ReplaceSelection(const QString& text)
{
    if (m_editor)
        m_editor->insert(text);
}

void CIhmViewInPlaceEdit::SetFocus()
{
    if (m_editor)
        m_editor->setFocus(Qt::OtherFocusReason);
}

// --- the view ----------------------------------------------------------------------------------

IGfxInPlaceEdit* CIhmBaseView::OpenInPlaceEdit(const BaseRect& clientRect, std::uint32_t /*style*/)
{
    EndInPlaceEdit();
    // QRect includes its bottom-right corner while the right and bottom of a BaseRect lie just
    // outside, hence the -1: 10 to 110 stays 100 wide.
    const QRect area = QRect(QPoint(clientRect.left, clientRect.top), QPoint(clientRect.right - 1, clientRect.bottom - 1))
                           .normalized();
    // No room for an editor: the editing ends before it starts.
    if (area.isEmpty() || !m_initialUpdateDone)
        return nullptr;
    auto* editor = new CIhmCtrlColorEdit(m_inPlaceEdit.get(), Viewport());
    editor->setObjectName(QStringLiteral("InPlaceEdit101"));
    editor->setGeometry(area);
    m_inPlaceEdit->SetEditor(editor);
    return m_inPlaceEdit.get();
}

int CIhmBaseView::EndInPlaceEdit()
{
    CIhmCtrlColorEdit* editor = GetEditCtrl();
    if (!editor)
        return 0;
    // Forgotten first: whatever the end triggers finds no editor to end again.
    m_inPlaceEdit->SetEditor(nullptr);
    if (editor->IsEnding())
        return 0;
    CIhmProjetDoc* document = GetProjetDoc();
    // The step is opened only for a changed text, and before EndEdit so that the write falls
    // inside it.
    const bool record = document && editor->ChangesText();
    const int position = record ? document->BeginUndoStep(viewtext::kUndoText) : -1;
    // Read before the editor ends; afterwards the owner is redrawn only if the object list still
    // holds it.
    CGfxObjet* owner = editor->GetOwnerObject();
    editor->EndEdit();
    if (owner && Objects().Find(owner))
        InvalidateObject(owner);
    RefreshAll(true);
    if (record)
        document->EndUndoStep(position, false);
    return 1;
}

bool CIhmBaseView::HasEditCtrl() const
{
    return GetEditCtrl() != nullptr;
}

CIhmCtrlColorEdit* CIhmBaseView::GetEditCtrl() const
{
    // An editor already ending counts as none, so a nested call to EndInPlaceEdit returns 0.
    CIhmCtrlColorEdit* editor = m_inPlaceEdit ? m_inPlaceEdit->Editor() : nullptr;
    return editor && !editor->IsEnding() ? editor : nullptr;
}
