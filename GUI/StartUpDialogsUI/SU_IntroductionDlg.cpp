/*
 * Runs the welcome dialog's four choices. The constructor sets only the title, icon and window
 * flags; FinishCreate must run once the content exists, because it looks the buttons up among the
 * dialog's children. Two choices end the dialog with a result code, while the video and the guide
 * are handed to the application and the desktop.
 */
#include "SU_IntroductionDlg.h"

#include "RM_CoreResource.h"
#include "UT_Config.h"
#include "UT_ConfigKeys.h"
#include "UT_LoadString.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QIcon>
#include <QMetaObject>
#include <QUrl>

namespace {

UT_String ConfigText(UT_ConfigKey::String key)
{
    const UT_Config* config = UT_Config::Instance();
    return config ? config->GetConfig(key) : UT_String();
}

// The user guide's file; empty when it is not installed.
QString GuidePath()
{
    // The path is tested for a real file, so an empty setting, a missing guide and a folder all
    // count as not installed.
    const QString guide = RM_CoreResource::RM_GetResourcePath(ConfigText(UT_ConfigKey::kFullHelpPage)).ToQString();
    return !guide.isEmpty() && QFileInfo(guide).isFile() ? guide : QString();
}

} // namespace

SU_IntroductionDlg::SU_IntroductionDlg(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(UT_LoadString(UT_String(u"IDS_INTRODUCTION_KVO")).ToQString());
    const UT_String icon = RM_CoreResource::RM_GetResourcePath(ConfigText(UT_ConfigKey::kAppIconSmall));
    if (!icon.empty())
        setWindowIcon(QIcon(icon.ToQString()));
    setWindowFlags(IntroWindowFlags());
}

Qt::WindowFlags SU_IntroductionDlg::IntroWindowFlags()
{
    // CustomizeWindowHint switches off the default decorations, leaving those named here; with no
    // close hint given, no close button is requested.
    return Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint;
}

void SU_IntroductionDlg::FinishCreate()
{
    // Pairs an object name with its slot, so a further button needs one more row here.
    const struct
    {
        const char* name;
        void (SU_IntroductionDlg::*slot)();
    } buttons[] = {
        {"OnBtnQuickStartVideo", &SU_IntroductionDlg::OnBtnQuickStartVideo},
        {"OnBtnOpenSampleProject", &SU_IntroductionDlg::OnBtnOpenSampleProject},
        {"OnBtnStartNew", &SU_IntroductionDlg::OnBtnStartNew},
        {"OnBtnUserGuide", &SU_IntroductionDlg::OnBtnUserGuide},
    };
    for (const auto& button : buttons) {
        // findChild searches nested widgets too. UniqueConnection keeps a second FinishCreate from
        // making one click run a slot twice.
        if (auto* found = findChild<QAbstractButton*>(QString::fromLatin1(button.name)))
            connect(found, &QAbstractButton::clicked, this, button.slot, Qt::UniqueConnection);
    }
    // A guide button that could open nothing is not offered.
    if (auto* guide = findChild<QAbstractButton*>(QStringLiteral("OnBtnUserGuide")); guide && GuidePath().isEmpty())
        guide->hide();
}

void SU_IntroductionDlg::OnBtnQuickStartVideo()
{
    // The application plays the video; it answers the slot by name.
    QObject* application = QCoreApplication::instance();
    // indexOfSlot gives -1 for an unknown slot; the click then does nothing. Going through the
    // meta-object spares this file the application's class.
    if (application && application->metaObject()->indexOfSlot("ShowQuickStartVideo()") >= 0)
        QMetaObject::invokeMethod(application, "ShowQuickStartVideo");
}

void SU_IntroductionDlg::OnBtnUserGuide()
{
    // Looked up again at the click, since the file may have gone after the button was shown.
    if (const QString guide = GuidePath(); !guide.isEmpty())
        QDesktopServices::openUrl(QUrl::fromLocalFile(guide));
}

void SU_IntroductionDlg::OnBtnOpenSampleProject()
{
    // done() closes the dialog and makes 21 the result of exec(), distinct from Qt's Rejected (0)
    // and Accepted (1).
    done(kOpenSampleProject);
}

void SU_IntroductionDlg::OnBtnStartNew()
{
    done(kStartNew);
}
