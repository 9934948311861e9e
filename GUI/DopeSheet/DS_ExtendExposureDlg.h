#pragma once

#include "DS_ExtendExposureDlgInterface.h"
#include "UI_DialogController.h"

class QSpinBox;
class QWidget;

// Asks up to which frame (one-based) the selected levels are extended;
// frames before the first allowed one are refused with a message and the
// dialog stays open.
class DS_ExtendExposureDlg : public UI_DialogController, public DS_ExtendExposureDlgInterface
{
public:
    static constexpr int kMaxFrame = 16000;

    DS_ExtendExposureDlg(int firstFrame, QWidget* parent);

    int Exec() override { return UI_DialogController::Exec(); }
    int Result() const override { return UI_DialogController::Result(); }
    void Show() override { UI_DialogController::Show(); }
    void Hide() override { UI_DialogController::Hide(); }
    bool IsVisible() override { return UI_DialogController::IsVisible(); }

    int GetFrame() override;
    void SetFrame(int frame) override;
    // `frame` is zero-based; the first allowed one-based frame is the next.
    void setFirstFrame(int frame) override;
    // 0 counts as 1, anything over 16000 as 16000.
    void setMaxValue(unsigned value) override;
    int GetFirstFrame() const { return m_firstFrame; }

protected:
    void Accept() override;

private:
    QSpinBox* m_frameEdit = nullptr;
    int m_firstFrame = 1;
};
