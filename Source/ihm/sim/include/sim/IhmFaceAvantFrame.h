// The front-face bar of the main frame (bar 546): it hosts the face's view
// and runs the view's refresh timer exactly while the bar is shown.
#pragma once

#include <QPointer>
#include <QWidget>

#include "sim/IhmFaceAvantView.h"

class QKeyEvent;
class QToolButton;

namespace k52::ui {
class ControlBar;
}

class CIhmFaceAvantFrame : public QWidget {
    Q_OBJECT
public:
    static constexpr int kViewId = 547;
    // The bar's one item: a disabled button of the face's size under the
    // view, which gives the bar its size and takes no command.
    static constexpr unsigned kDisabledItem = 42200;

    CIhmFaceAvantFrame();
    // Builds the view inside the bar; false when the bar cannot take it.
    bool Create(k52::ui::ControlBar& bar);

    CIhmFaceAvantView* GetView() const { return m_view; }
    QToolButton* Item() const { return m_item; }
    void RedrawView();
    // The view's refresh-timer flag; false without a view.
    bool IsRefreshing() const { return m_view && m_view->IsRefreshing(); }
    bool SetRefreshTimer(bool on);
    // A key the main frame saw anywhere in its windows.
    void FrontFaceKey(const QKeyEvent& key);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<CIhmFaceAvantView> m_view;
    QToolButton* m_item = nullptr;
    // Held as a plain widget: the bar's events still reach the filter while
    // its destructor runs, when it is a bar no longer.
    QPointer<QWidget> m_bar;
};
