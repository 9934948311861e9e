#pragma once

#include "DC_UpdateCameraCommand.h"
#include "DopeSheetLevelId.h"
#include "GUT_Angle.h"
#include "GUT_BasePanelDlg.h"
#include "GUT_Coordinate.h"
#include "UT_String.h"

class AS_CameraLevelObj;
class CAnimationSetObj;
class QButtonGroup;
class QLineEdit;

// The camera tab: the current camera's position and field of view, each edit
// one undoable command. Its form supplies the children, found by name.
class CCameraTabDlg : public GUT_BasePanelDlg
{
    Q_OBJECT

public:
    CCameraTabDlg(QWidget* parent, const char* name);
    ~CCameraTabDlg() override;

    // The project whose undo manager runs the commands; without one the open
    // project.
    void SetAnimationSet(CAnimationSetObj* set) { m_animationSet = set; }

    void FinishCreate() override;
    void Refresh() override;
    void OnEditLostFocus() override;

    void UpdateData(bool read);
    bool IsDataChanged(const char* name);
    void UpdateFieldUnits();

    void SetName(const UT_String& name);
    void SetResolution(int width, int height);
    // World units.
    void SetOffsetNS(double value);
    void SetOffsetEW(double value);
    void SetOffsetFB(double value);
    double GetOffsetNS();
    double GetOffsetEW();
    double GetOffsetFB();
    // Degrees.
    void SetStaticAngle(double value);
    double GetStaticAngle();

public Q_SLOTS:
    // 0: the static angle; any other id: the animated field of view.
    void OnChangeFOVType(int id);

private:
    AS_CameraLevelObj* Camera() const;
    void CommitField(const QString& name);
    void ChangeFOVType(int id);
    // Under the command's own label when `label` is null.
    void Run(DC_UpdateCameraCommand::enCameraDataType kind, DC_UpdateCameraCommand::stCAMERA_DATA_t data,
        const UT_String* label);

    CAnimationSetObj* m_animationSet = nullptr;
    DopeSheetLevelId m_cameraId;
    GUT_Coordinate m_offsetEW;
    GUT_Coordinate m_offsetNS;
    GUT_Coordinate m_offsetFB;
    GUT_Angle m_staticAngle;
    QLineEdit* m_editNS = nullptr;
    QLineEdit* m_editEW = nullptr;
    QLineEdit* m_editFB = nullptr;
    QLineEdit* m_editFOV = nullptr;
    QButtonGroup* m_modeGroup = nullptr;
};
