// The view's side of an in-place text editor: it drives the coloured line
// editor as the graphics ask (IGfxInPlaceEdit) and hands its end back to the
// view that opened it (IInPlaceEditView).
#pragma once

#include "controls/IhmCtrlColorEdit.h"
#include "gfx/GfxInPlaceEdit.h"

#include <QPointer>

class CIhmBaseView;

class CIhmViewInPlaceEdit : public IGfxInPlaceEdit, public IInPlaceEditView {
public:
    explicit CIhmViewInPlaceEdit(CIhmBaseView& view) : m_view(view) {}

    CIhmCtrlColorEdit* Editor() const { return m_editor.data(); }
    void SetEditor(CIhmCtrlColorEdit* editor) { m_editor = editor; }

    // IInPlaceEditView: the editor asks for its end (focus lost, Escape...).
    void EndInPlaceEdit(CIhmCtrlColorEdit& editor) override;

    // IGfxInPlaceEdit
    void SetLimitText(int limit) override;
    void SetFont(const k52::platform::SurfaceFont& font, bool redraw) override;
    void SetTargetText(QString* target) override;
    void SetColours(k52::platform::SurfaceColour back, k52::platform::SurfaceColour text) override;
    void SetMargins(int left, int right) override;
    void SetText(const QString& text) override;
    void SetModified(bool modified) override;
    void Show() override;
    void SetOwnerObject(CBaseObjet* object) override;
    void SetSelection(int start, int end) override;
    void ReplaceSelection(const QString& text) override;
    void SetFocus() override;

private:
    CIhmBaseView& m_view;
    QPointer<CIhmCtrlColorEdit> m_editor;
};
