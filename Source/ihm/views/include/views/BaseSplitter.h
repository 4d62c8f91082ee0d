// The edit frame's client splitter: at most two rows of one column. The
// first row is the program's edit view and stays for the frame's life; the
// second row, made on a split, is a view of the split class (the clone
// pane). Dragging the bar so that a row falls below its minimum removes the
// second row, never the first. The mouse wheel scrolls only the active
// pane, whichever pane is under the mouse.
#pragma once

#include <QSize>
#include <QSplitter>

#include <functional>

namespace k52::ui {
class View;
}  // namespace k52::ui

class CBaseSplitter : public QSplitter {
    Q_OBJECT
public:
    // Makes the view of a row; null when it cannot be made. `first` is the
    // first row's view (null while the first row itself is made).
    using PaneFactory = std::function<k52::ui::View*(QWidget* parent, k52::ui::View* first)>;

    explicit CBaseSplitter(QWidget* parent = nullptr);

    // One row with the first view; false (and nothing made) when it fails.
    bool Create(int maximumRows, QSize minimum, PaneFactory firstPane, PaneFactory splitPane);

    int GetRowCount() const { return count(); }
    int GetMaximumRows() const { return m_maximumRows; }
    QSize GetMinimumPaneSize() const { return m_minimum; }
    k52::ui::View* GetFirstPane() const;
    // Null unless split.
    k52::ui::View* GetSecondPane() const;

    // Adds the second row, the first keeping `firstHeight` pixels; false when
    // the splitter cannot split (already two rows, no room for two minimum
    // rows, or the split view cannot be made), the rows unchanged.
    bool SplitRow(int firstHeight);
    // The keyboard split: the bar at mid-height.
    bool SplitAtMiddle() { return SplitRow(height() / 2); }
    // Removes the second row; its view goes with it.
    void DeleteSecondRow();

    k52::ui::View* GetActivePane() const;
    void SetActivePane(k52::ui::View* pane);

signals:
    void ActivePaneChanged(k52::ui::View* pane);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void AdoptPane(k52::ui::View* pane);
    k52::ui::View* PaneOf(QObject* object) const;
    // The end of a bar drag: rows below their minimum go, then a clone that
    // kept the focus hands it to the first pane.
    void StopTracking();
    void ScrollActivePane(QWheelEvent* event);

    PaneFactory m_firstPane;
    PaneFactory m_splitPane;
    int m_maximumRows = 1;
    QSize m_minimum;
    k52::ui::View* m_active = nullptr;
    bool m_trackPending = false;
    bool m_forwardingWheel = false;
};
