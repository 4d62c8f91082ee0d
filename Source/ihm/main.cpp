// Ostrane: the workshop's program. Until the application shell is built it
// shows its main window and ends when the window is closed.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ostrane"));

    QMainWindow frame;
    frame.setWindowTitle(QStringLiteral("vexa"));
    frame.resize(1024, 768);
    frame.show();
    return QApplication::exec();
}
