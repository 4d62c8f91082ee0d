// The edit control a view opens over a free text to edit it in place, as
// the text drives it. The view owns the control and closes it.
#pragma once

#include "platform/DrawSurface.h"

#include <QString>

class CBaseObjet;

class IGfxInPlaceEdit {
public:
    virtual ~IGfxInPlaceEdit() = default;
    // 0: no limit.
    virtual void SetLimitText(int limit) = 0;
    virtual void SetFont(const k52::platform::SurfaceFont& font, bool redraw) = 0;
    // Where the control writes its text when editing ends.
    virtual void SetTargetText(QString* target) = 0;
    virtual void SetColours(k52::platform::SurfaceColour back, k52::platform::SurfaceColour text) = 0;
    virtual void SetMargins(int left, int right) = 0;
    virtual void SetText(const QString& text) = 0;
    virtual void SetModified(bool modified) = 0;
    virtual void Show() = 0;
    // The object edited.
    virtual void SetOwnerObject(CBaseObjet* object) = 0;
    // Selects [start, end) and scrolls the caret into view; -1 as end: to
    // the end of the text.
    virtual void SetSelection(int start, int end) = 0;
    virtual void ReplaceSelection(const QString& text) = 0;
    virtual void SetFocus() = 0;
};
