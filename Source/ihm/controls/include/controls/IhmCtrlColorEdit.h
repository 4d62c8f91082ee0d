// The coloured one-shot text editor the diagram opens over a graphic
// object. Focus loss, Escape (the text put back first) and a click outside
// it ask the view to end the editing, which writes the text to its target
// and removes the editor (a focus taken by no widget, once the loop turns); Escape, Tab and Enter give the focus back to the
// parent. Ending runs once: the later triggers of an editor on its way out
// do nothing.
#pragma once

#include <cstdint>

#include <QLineEdit>

#include "controls/IhmColorManager.h"

class CGfxObjet;
class CIhmCtrlColorEdit;

// The view that opened the editor: it ends the editing (recording the change
// for undo) and calls `EndEdit`.
class IInPlaceEditView {
public:
    virtual ~IInPlaceEditView() = default;
    virtual void EndInPlaceEdit(CIhmCtrlColorEdit& editor) = 0;
};

class CIhmCtrlColorEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit CIhmCtrlColorEdit(IInPlaceEditView* view, QWidget* parent = nullptr);

    // The string that receives the text; its value now is the text before
    // editing (the caller sets the shown text).
    void SetTargetText(QString* target);
    void SetOwnerObject(CGfxObjet* object) { m_owner = object; }
    CGfxObjet* GetOwnerObject() const { return m_owner; }
    void SetTextColor(COLORREF colour);
    void SetBkColor(COLORREF colour);
    COLORREF GetTextColor() const { return m_textColour; }
    COLORREF GetBkColor() const { return m_backColour; }

    // The text to the target, the mouse released, the editor deleted (later,
    // once back in the event loop).
    void EndEdit();
    bool IsEnding() const { return m_ending; }
    // Whether ending now changes the target: a text typed back as it was
    // changes nothing, though the editor counts it as modified.
    bool ChangesText() const { return isModified() && text() != m_textBefore; }

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void RequestEnd();
    void ApplyColours();
    void FocusToParent();

    IInPlaceEditView* m_view;
    COLORREF m_textColour = 0;
    COLORREF m_backColour;
    CGfxObjet* m_owner = nullptr;
    QString* m_target = nullptr;
    QString m_textBefore;
    bool m_endRequested = false;
    bool m_ending = false;
};
