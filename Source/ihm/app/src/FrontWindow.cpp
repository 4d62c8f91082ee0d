/*
 * Picks the modal window, else the active one, else the fallback, passing over windows shown
 * without activation in favour of the window that owns them.
 */
#include "app/FrontWindow.h"

#include <QApplication>
#include <QWidget>

namespace {

QWidget* LastingWindow(QWidget* window)
{
    // A passing window without a parent ends the climb with null, and the caller tries its next
    // choice.
    while (window && window->testAttribute(Qt::WA_ShowWithoutActivating))
        window = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    return window;
}

}  // namespace

QWidget* FrontWindow(QWidget* fallback)
{
    if (QWidget* modal = LastingWindow(QApplication::activeModalWidget()))
        return modal;
    if (QWidget* active = LastingWindow(QApplication::activeWindow()))
        return active;
    return fallback;
}
