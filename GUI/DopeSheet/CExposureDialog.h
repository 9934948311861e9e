#pragma once

#include "UI_DialogController.h"

class QSpinBox;
class QWidget;

// Asks how many frames (1 to 999) an exposure lasts.
class CExposureDialog : public UI_DialogController
{
public:
    explicit CExposureDialog(QWidget* parent);

    void SetFrames(int frames);
    int GetFrames() const;

private:
    QSpinBox* m_framesEdit = nullptr;
};
