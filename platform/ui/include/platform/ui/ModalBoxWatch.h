// Follows the modal windows that show while a wait is on screen: a box of
// the work waited for (its error, a question, a progress of its own) is what
// the person looks at, and the wait window must not stand beside or under it
// looking as if its Cancel still answered. The owner hides its wait window
// when the first box shows, and may show it again once the last has gone.
#pragma once

#include <functional>
#include <vector>

#include <QObject>
#include <QPointer>

class QWidget;

namespace k52::ui {

class ModalBoxWatch : public QObject {
public:
    // `own`: the owner's own windows, which are no boxes (its wait window,
    // the window the work started from). `firstShown` runs when a box shows
    // while none was up; `lastGone` when the last box up has gone.
    ModalBoxWatch(std::function<bool(const QWidget*)> own, std::function<void()> firstShown,
                  std::function<void()> lastGone);
    ~ModalBoxWatch() override;
    ModalBoxWatch(const ModalBoxWatch&) = delete;
    ModalBoxWatch& operator=(const ModalBoxWatch&) = delete;

    // The watch runs between Start and Stop; Stop forgets the boxes.
    void Start();
    void Stop();
    // Whether a box is up; a box deleted or hidden without notice is gone.
    bool BoxUp();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Shown(QWidget* window);
    void Gone(QWidget* window);

    std::function<bool(const QWidget*)> m_own;
    std::function<void()> m_firstShown;
    std::function<void()> m_lastGone;
    bool m_watching = false;
    std::vector<QPointer<QWidget>> m_boxes;
};

}  // namespace k52::ui
