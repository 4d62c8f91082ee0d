/*
 * Gives all the dialog tests of a process one shared QApplication, made on the first call and kept
 * until the process ends.
 */
#pragma once

#include <QApplication>

inline QApplication& DialogTestApp()
{
    /* Static because QApplication keeps a reference to `argc` and uses `argv` for as long as it
       lives. */
    static int argc = 1;
    static char name[] = "ihm_dialogs_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = QApplication::instance() ? qobject_cast<QApplication*>(QApplication::instance())
                                                         : new QApplication(argc, argv);
    return *app;
}
