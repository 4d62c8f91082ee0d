// The front-face bar of the main frame (bar 546): it hosts the face's view
// and runs the view's refresh timer exactly while the bar is shown.
#pragma once

#include <QPointer>
#include <QWidget>

#include "sim/IhmFaceAvantView.h"

class QKeyEvent;

namespace k52::ui {
class ControlBar;
}

class CIhmFaceAvantFrame : public QWidget {
    Q_OBJECT
public:
    static constexpr int kViewId = 547;
    // The bar's one item, kept disabled: the edit frame's icon bar plugs in
    // beside it once it exists.
    static constexpr unsigned kDisabledItem = 42200;

    CIhmFaceAvantFrame();
    // Builds the view inside the bar; false when the bar cannot take it.
    bool Create(k52::ui::ControlBar& bar);

    CIhmFaceAvantView* GetView() const { return m_view; }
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
    QPointer<k52::ui::ControlBar> m_bar;
};
