// Ostrane: the workshop's program. Until the application shell is built it
// shows its main window and ends when the window is closed, or when the session
// asks it to end (logout, Ctrl-C in its terminal).
#include <QApplication>
#include <QMainWindow>

#include "platform/TerminationSignals.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ostrane"));
    k52::platform::OnTerminationSignal(&app, [] { QApplication::closeAllWindows(); });

    QMainWindow frame;
    frame.setWindowTitle(QStringLiteral("vexa"));
    frame.resize(1024, 768);
    frame.show();
    return QApplication::exec();
}
