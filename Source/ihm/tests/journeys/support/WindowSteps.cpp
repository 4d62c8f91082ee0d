#include "WindowSteps.h"

#include <QAbstractButton>
#include <QWidget>
#include <QWindow>

#include "Journey.h"

namespace journey {

void CloseByItsFrame(Workshop& workshop, QWidget& window)
{
    for (QAbstractButton* button : workshop.Shown<QAbstractButton>(&window))
        if (button->objectName() == QStringLiteral("qt_dockwidget_closebutton")) {
            workshop.Click(button);
            return;
        }
    // The window system delivers the desktop's close box as its close
    // request to the window, as it does for a click on the frame.
    if (QWindow* handle = window.window()->windowHandle())
        handle->close();
}

}  // namespace journey
