#include "QZMain.h"

#include "GUT_MessageHandler.h"
#include "KVOApplication.h"
#include "KVOCanvasGL.h"
#include "PR_Config.h"
#include "QZApplication.h"
#include "QZConfig.h"
#include "UT_ConfigKeys.h"
#include "UT_FormatMessage.h"
#include "UT_LoadString.h"
#include "UT_MessageHandler.h"
#include "UserSettings.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDebug>
#include <QSurfaceFormat>

#include <exception>

namespace {

// Whether the user asks for full-scene anti-aliasing, as the preferences
// will read it once the application exists.
bool StoredOpenGLFSAA()
{
    const UT_String header = UT_Config::Instance()->GetConfig(UT_ConfigKey::kRegistryHeader);
    const bool byDefault = PR_ConfigBool(UT_ConfigKey::kOpenGLFSAADefault, false);
    return UserSettings::PL_ReadUserSetting(
               UserSettings::kUserScope, header, UT_String(u"Renderer"), UT_String(u"OpenGLFSAA"), byDefault ? 1 : 0)
        == 1;
}

// The canvases draw with the fixed-function pipeline and share one context.
// The toolkit takes the default format, anti-aliasing included, when the
// application object is made; a later change only earns a warning.
void SetUpOpenGL()
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QSurfaceFormat format;
    format.setSamples(KVOCanvasGL::SamplesFor(StoredOpenGLFSAA()));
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

void QZPrepareStart()
{
    UT_Config::Register(new QZConfig([] {
        const KVOApplication* application = KVOApplication::Instance();
        return application ? application->GetPhase() : 0;
    }));
    SetUpOpenGL();
}

int QZRun(int argc, char** argv)
{
    GUT_MessageHandler handler;
    UT_MsgHandlerSetter setter(&handler);
    QZPrepareStart();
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
