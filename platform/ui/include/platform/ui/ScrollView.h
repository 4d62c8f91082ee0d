// A view that scrolls: a viewport and two scroll bars whose ranges the view
// sets by hand (total and page sizes in client pixels). It stays a View, so
// that frames find it as the active view; it is not a scroll area.
#pragma once

#include <QPoint>
#include <QSize>

#include "platform/ui/Documents.h"

class QPaintEvent;
class QScrollBar;

namespace k52::ui {

class ScrollView : public View {
    Q_OBJECT
public:
    explicit ScrollView(QWidget* parent = nullptr);
    ~ScrollView() override;

    // The scrollable extent and the part shown at once, in client pixels; the
    // bars appear only when the extent is larger than the page.
    void SetScrollSizes(QSize total, QSize page);
    QSize GetTotalSize() const { return m_total; }
    QSize GetPageSize() const { return m_page; }
    // The top-left of the shown part, in client pixels.
    QPoint GetScrollPosition() const;
    // Clamped to the ranges.
    void ScrollToPosition(QPoint position);

    QWidget* Viewport() const { return m_viewport; }
    QScrollBar* HorizontalBar() const { return m_horizontal; }
    QScrollBar* VerticalBar() const { return m_vertical; }

protected:
    // The viewport's paint event: the derived view draws there.
    virtual void OnPaintViewport(QPaintEvent& event);
    // The position changed (by a bar or by ScrollToPosition).
    virtual void OnScrolled(QPoint position);
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_viewport;
    QScrollBar* m_horizontal;
    QScrollBar* m_vertical;
    QSize m_total;
    QSize m_page;
};

}  // namespace k52::ui
