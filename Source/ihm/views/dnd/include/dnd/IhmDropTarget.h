// The drop target: hands the drag events of the window it is registered on
// to that window's drop handlers, with the record's data and the key state.
#pragma once

#include <QObject>
#include <QPoint>

#include <cstdint>

class QMimeData;
class QWidget;

// The four handlers of a window that takes drops. Enter and over answer the
// drop effect (0 refuses); drop answers whether the data landed. The drop
// comes once the desktop's drag has ended, with the record alone: it may
// ask the person.
class IIhmDropHandler {
public:
    virtual ~IIhmDropHandler() = default;
    virtual std::uint32_t OnDragEnter(const QMimeData* data, std::uint32_t keyState, QPoint point) = 0;
    virtual std::uint32_t OnDragOver(std::uint32_t keyState, QPoint point) = 0;
    virtual void OnDragLeave() = 0;
    virtual bool OnDrop(const QMimeData* data, std::uint32_t effect, QPoint point) = 0;
};

class CIhmDropTarget : public QObject {
    Q_OBJECT
public:
    CIhmDropTarget();
    ~CIhmDropTarget() override;

    // Takes drops on `window` for `handler` from now on; false when already
    // registered or either is null.
    bool Register(QWidget* window, IIhmDropHandler* handler);
    void Revoke();
    QWidget* GetWindow() const { return m_window; }

    // The key state of a drag event: left 1, right 2, Shift 4, Ctrl 8, Alt 0x20.
    static std::uint32_t KeyState(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_window = nullptr;
    IIhmDropHandler* m_handler = nullptr;
};
