// A bar of a frame window: a dock widget known by its number, docked on any
// side or floating at a point in a given orientation, dockable or not, with
// the "built" flag that its owner clears before creating its contents.
// A bar hidden at start may have its contents made when it first shows.
// A bar that no frame docks only floats, under a caption of its own: its
// title across its top when its contents leave room for the whole title,
// else along its side, which widens it by no more than the caption's strip.
#pragma once

#include <QDockWidget>

#include <functional>
#include <optional>

namespace k52::ui {

class FloatingCaption;

class ControlBar : public QDockWidget {
    Q_OBJECT
public:
    ControlBar(int id, const QString& caption, unsigned style, QWidget* parent = nullptr);

    int BarId() const { return m_id; }
    // For bars that get their number when their window is created.
    void SetBarId(int id);
    unsigned Style() const { return m_style; }
    void AddStyle(unsigned bits) { m_style |= bits; }

    bool IsBuilt() const { return m_built; }
    void SetBuilt(bool built) { m_built = built; }
    void ResetBuilt() { m_built = false; }

    // Makes the contents by `build` when the bar is first shown (or when
    // BuildNow asks first) rather than now. The bar must be hidden
    // explicitly: a bar that shows with its window is not told.
    void BuildOnFirstShow(std::function<void()> build);
    // Makes the contents still to be made; nothing once they are.
    void BuildNow();
    bool IsBuildPending() const { return static_cast<bool>(m_pendingBuild); }

    void setVisible(bool visible) override;

    // A floating bar takes the size its contents ask for when it next
    // shows (a window fitted by the toolkit gets two thirds of the screen
    // at most); later it keeps the size the person gives it.
    void FitContentsOnNextShow() { m_fitOnShow = true; }

    void SetDockable(bool dockable);
    bool IsDockable() const { return m_dockable; }
    // Floats the bar with its top-left corner at `point`; the orientation is
    // kept with the layout.
    void FloatAt(const QPoint& point, Qt::Orientation orientation);
    Qt::Orientation Orientation() const { return m_orientation; }
    // Where the bar was last put (floating); kept while it is hidden.
    QPoint FloatingPoint() const { return m_floatingPoint; }
    // Where the floating bar stood when it was last hidden (closed by its
    // box or by its owner); it shows there again.
    std::optional<QPoint> HiddenAt() const { return m_hiddenAt; }
    // The width the bar last floated with on the screen, kept while it is
    // docked or hidden; none before it first floated in sight.
    std::optional<int> FloatingWidth() const;
    // Gives the floating bar this width (none: the one its contents ask
    // for), within its least width and the screen's, and the height its
    // contents take at that width: its window then holds its contents and no
    // empty strip. Contents still to be made take it when they are.
    void SetFloatingWidth(std::optional<int> width);

protected:
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void KeepAboveItsWindow();
    // Puts the caption of a bar that only floats in place, across its top
    // or along its side; done before it floats or while it is hidden, as the
    // toolkit takes a floating window off the screen to change its caption.
    void PlaceFloatingCaption();
    // The size the contents ask for, at `width` when given, no larger than
    // the screen, the window's frame included.
    QSize FittedSize(std::optional<int> width) const;

    int m_id;
    unsigned m_style;
    bool m_built = false;
    bool m_dockable = true;
    Qt::Orientation m_orientation = Qt::Horizontal;
    QPoint m_floatingPoint;
    std::optional<QPoint> m_hiddenAt;
    std::optional<int> m_floatingWidth;
    std::function<void()> m_pendingBuild;
    bool m_fitOnShow = false;
    FloatingCaption* m_caption = nullptr;
};

}  // namespace k52::ui
