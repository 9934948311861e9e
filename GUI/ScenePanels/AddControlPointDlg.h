#pragma once

#include "UI_DialogController.h"

class QComboBox;
class QLineEdit;
class QWidget;

// Asks for the frame (counted from 1) and the type of a new motion-path
// point: 0 a control point free in time, 1 a keyframe locked in time.
class AddControlPointDlg : public UI_DialogController
{
    Q_OBJECT

public:
    AddControlPointDlg(QWidget* parent, double frame);
    ~AddControlPointDlg() override;

    double GetFrame() const { return m_frame; }
    int GetType() const { return m_type; }
    QLineEdit* FrameEdit() const { return m_frameEdit; }
    QComboBox* TypeCombo() const { return m_typeCombo; }

protected Q_SLOTS:
    void Accept() override;

private:
    double m_frame;
    int m_type = 0;
    QLineEdit* m_frameEdit = nullptr;
    QComboBox* m_typeCombo = nullptr;
};
