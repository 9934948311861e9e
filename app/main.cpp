// The program's entry point.
#include "GUT_MessageHandler.h"
#include "KVOApplication.h"
#include "QZApplication.h"
#include "QZConfig.h"
#include "UT_FormatMessage.h"
#include "UT_LoadString.h"
#include "UT_MessageHandler.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDebug>
#include <QSurfaceFormat>

#include <exception>

namespace {

// The canvases draw with the fixed-function pipeline and share one context.
void SetUpOpenGL()
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setVersion(2, 1);
    format.setAlphaBufferSize(8);
    format.setStencilBufferSize(8);
    format.setDepthBufferSize(24);
    QSurfaceFormat::setDefaultFormat(format);
}

// A failure that left before the application could say anything: said now
// with an application of its own.
void ShowFailure(int argc, char** argv, const char* reason)
{
    if (QCoreApplication::instance())
        return;
    QApplication application(argc, argv);
    UT_ErrorMessage(UT_FormatMessage(UT_LoadString(UT_String(u"IDS_APP_START_FAILED")), UT_String(reason)));
}

} // namespace

int main(int argc, char** argv)
{
    SetUpOpenGL();
    GUT_MessageHandler handler;
    UT_MsgHandlerSetter setter(&handler);
    UT_Config::Register(new QZConfig([] {
        const KVOApplication* application = KVOApplication::Instance();
        return application ? application->GetPhase() : 0;
    }));
    try {
        QZApplication application(argc, argv);
        return application.exec();
    } catch (const KVOStartUpFailure& failure) {
        qDebug() << failure.what();
        return -1;
    } catch (const std::exception& error) {
        qDebug() << error.what();
        ShowFailure(argc, argv, error.what());
        return -1;
    } catch (...) {
        return -1;
    }
}
