// What the main frame's edit command states ask of the active view: a view
// that edits answers it (the others are taken as having nothing to edit).
#pragma once

class IEditViewState {
public:
    virtual ~IEditViewState() = default;
    virtual bool HasSelection() const = 0;
    // Links marked for erasing: erase takes them even without a selection.
    virtual bool HasMarkedLinks() const { return false; }
    // An in-place text editor is open on the view.
    virtual bool HasInPlaceEditor() const = 0;
    // A text typed in the view waits to be applied.
    virtual bool HasPendingTextEdit() const = 0;
    virtual bool CanPaste() const = 0;
    // Undo of the open in-place editor's typing.
    virtual void UndoInPlaceEdit() {}
};
