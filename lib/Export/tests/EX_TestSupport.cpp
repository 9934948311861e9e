/*
 * Gives tests that need Qt a QApplication, made at most once and never deleted here.
 */
#include "EX_TestSupport.h"

#include <QApplication>

namespace ex::test {

void EnsureApplication()
{
    if (qApp)
        return;
    // QApplication keeps references to argc and argv, so they must live as long as it does.
    static int argc = 1;
    static char name[] = "Export_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* application = new QApplication(argc, argv);
    (void)application;
}

} // namespace ex::test
