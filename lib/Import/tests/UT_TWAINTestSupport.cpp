/*
 * Creates the QApplication that widgets and timers need, once, and keeps it until the process
 * ends.
 */
#include "UT_TWAINTestSupport.h"

#include <QApplication>

namespace twaintest {

void EnsureApplication()
{
    if (qApp)
        return;
    // QApplication keeps references to argc and argv, so they must live as long as it does.
    static int argc = 1;
    static char name[] = "Import_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* application = new QApplication(argc, argv);
    (void)application;
}

} // namespace twaintest
