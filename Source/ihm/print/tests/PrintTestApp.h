// The one application of the printing tests: printers, dialogs and fonts
// need it before anything else.
#pragma once

#include <QApplication>

inline QApplication& PrintTestApp()
{
    static int argc = 1;
    static char name[] = "ihm_print_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = QApplication::instance() ? qobject_cast<QApplication*>(QApplication::instance())
                                                         : new QApplication(argc, argv);
    return *app;
}
