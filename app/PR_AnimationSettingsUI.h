#pragma once

#include "UI_DialogController.h"

#include <QPointer>

class PR_Preferences;
class QLineEdit;
class QPushButton;

// The project's frame rate (1 to 100) and camera size (1 to 2048 each).
// "Set as Default" makes the typed values the preferences' animation
// settings, which new projects start from and which are stored with the
// other preferences; a rate of 0 becomes 1 and an empty size is left as it
// was.
class PR_AnimationSettingsUI : public UI_DialogController
{
    Q_OBJECT

public:
    PR_AnimationSettingsUI(PR_Preferences* preferences, QWidget* parent);

    // The edits' values; an empty or invalid text reads 0.
    void SetFrameRate(int rate);
    int GetFrameRate() const;
    void SetCameraWidth(int width);
    int GetCameraWidth() const;
    void SetCameraHeight(int height);
    int GetCameraHeight() const;

public Q_SLOTS:
    void OnSetAsDefault();

private:
    PR_Preferences* m_preferences;
    QPointer<QLineEdit> m_frameRateEdit;
    QPointer<QLineEdit> m_cameraWidthEdit;
    QPointer<QLineEdit> m_cameraHeightEdit;
    QPointer<QPushButton> m_setAsDefaultButton;
};
