#pragma once

#include <QDialog>

// The modal dialog that welcomes the user over the first new project:
// open the sample project (result kOpenSampleProject), start a new one
// (kStartNew), watch the quick-start video or read the user guide (both
// leave it open). Its content comes from an XML view; FinishCreate then
// connects the buttons it finds by object name.
class SU_IntroductionDlg : public QDialog
{
    Q_OBJECT

public:
    enum Result
    {
        kOpenSampleProject = 21,
        kStartNew = 22
    };

    explicit SU_IntroductionDlg(QWidget* parent);

    // Connects the buttons named "OnBtnQuickStartVideo",
    // "OnBtnOpenSampleProject", "OnBtnStartNew" and "OnBtnUserGuide" to the
    // slots of the same name; a missing button is left out. The guide's
    // button hides while the guide is not installed.
    void FinishCreate();

    // A dialog with a title bar and a system menu only.
    static Qt::WindowFlags IntroWindowFlags();

public Q_SLOTS:
    void OnBtnQuickStartVideo();
    void OnBtnUserGuide();
    void OnBtnOpenSampleProject();
    void OnBtnStartNew();
};
