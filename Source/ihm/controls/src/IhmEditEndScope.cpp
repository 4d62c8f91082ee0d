#include "controls/IhmEditEndScope.h"

#include <QAbstractItemView>
#include <QVariant>

namespace {

// How many scopes hold the editor at the moment.
constexpr char kDepth[] = "k52EditEndDepth";

int Depth(const QWidget& editor)
{
    return editor.property(kDepth).toInt();
}

}  // namespace

CIhmEditEndScope::CIhmEditEndScope(QAbstractItemView& view, const QModelIndex& index, QWidget* editor)
    : m_view(&view), m_index(index), m_editor(editor), m_delegate(view.itemDelegateForIndex(index))
{
    if (!m_editor || !m_delegate)
        return;
    const int depth = Depth(*m_editor);
    if (depth == 0)
        m_editor->removeEventFilter(m_delegate);
    m_editor->setProperty(kDepth, depth + 1);
}

CIhmEditEndScope::~CIhmEditEndScope()
{
    if (!m_editor || !m_delegate)
        return;
    const int depth = Depth(*m_editor) - 1;
    m_editor->setProperty(kDepth, depth);
    // An editor the view let go meanwhile (the current cell moved) stays
    // deaf: its delegate must not close it a second time.
    if (depth == 0 && m_view && m_index.isValid() && m_view->indexWidget(m_index) == m_editor)
        m_editor->installEventFilter(m_delegate);
}
