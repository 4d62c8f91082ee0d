// The one application object of the configuration tests' program.
#pragma once

#include <QApplication>

namespace config_test {

inline QApplication& App()
{
    static int argc = 1;
    static char name[] = "ihm_config_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = QApplication::instance() ? qobject_cast<QApplication*>(QApplication::instance())
                                                         : new QApplication(argc, argv);
    return *app;
}

}  // namespace config_test
