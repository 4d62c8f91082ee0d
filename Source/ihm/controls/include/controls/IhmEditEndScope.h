// The end of an in-place edit of a list or grid is told (the cell checked, a
// refusal's message shown) while the view still holds the editor and goes on
// closing it afterwards. A message box takes the keyboard from the editor,
// which its delegate takes for the end of the edit: it would commit and close
// the editor once more and have it deleted inside the box's loop, under the
// view that then closes it again. While a scope lives, the editor's loss of
// the keyboard is not told to its delegate; scopes of one editor may nest.
#pragma once

#include <QModelIndex>
#include <QPointer>

class QAbstractItemView;
class QObject;
class QWidget;

class CIhmEditEndScope {
public:
    // `editor` edits `index` of `view`.
    CIhmEditEndScope(QAbstractItemView& view, const QModelIndex& index, QWidget* editor);
    ~CIhmEditEndScope();
    CIhmEditEndScope(const CIhmEditEndScope&) = delete;
    CIhmEditEndScope& operator=(const CIhmEditEndScope&) = delete;

private:
    QPointer<QAbstractItemView> m_view;
    QPersistentModelIndex m_index;
    QPointer<QWidget> m_editor;
    QPointer<QObject> m_delegate;
};
