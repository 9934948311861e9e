/*
 * Gives the view tests one application, made on first need, and an optional picture dump.
 */
#include "ViewsTestSupport.h"

#include <QApplication>
#include <QDir>

void EnsureApplication()
{
    if (QCoreApplication::instance())
        return;
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // QApplication keeps references to argc and argv, so these are static to outlive this call.
    static int argc = 1;
    static char name[] = "AppViews_tests";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
}

void SaveScreenshot(const QImage& image, const QString& name)
{
    const QString dir = qEnvironmentVariable("PELLAR_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    image.save(dir + QStringLiteral("/") + name + QStringLiteral(".png"));
}
