// One QApplication for the tests that need widgets or an event loop. It is
// never destroyed: destroyed among the statics at exit it would outlive
// the input devices that the platform registered.
#pragma once

#include <QApplication>

inline QApplication& TestApplication()
{
    static int argc = 1;
    static char name[] = "ihm_app_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}
