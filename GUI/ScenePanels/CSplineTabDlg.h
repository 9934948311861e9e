#pragma once

#include "C3DPoint.h"
#include "DC_UpdateSplineCommand.h"
#include "DC_UpdateSplinePointCommand.h"
#include "DopeSheetLevelId.h"
#include "GUT_Angle.h"
#include "GUT_BasePanelDlg.h"
#include "GUT_Coordinate.h"
#include "GUT_Number.h"
#include "UT_String.h"

#include <array>
#include <cstdint>

class AS_PegLevelBase;
class C3DFunction;
class C3DFunctionPoint;
class CAnimationSetObj;
class QAbstractButton;
class QCheckBox;
class QLineEdit;
class QSlider;

// The motion-path point tab: the selected point of the current peg's motion
// path with the peg's rotation, pivot and scales at its frame, its time lock,
// constant interval and its tension, continuity and bias. Every edit is one
// undoable command; a slider previews while it is dragged and commits once.
class CSplineTabDlg : public GUT_BasePanelDlg
{
    Q_OBJECT

public:
    CSplineTabDlg(QWidget* parent, const char* name);
    ~CSplineTabDlg() override;

    // The project whose undo manager runs the commands; without one the open
    // project.
    void SetAnimationSet(CAnimationSetObj* set) { m_animationSet = set; }

    void FinishCreate() override;
    void Refresh() override;
    void OnEditLostFocus() override;

    void UpdateData(bool read);
    bool IsDataChanged(const char* name);
    void UpdateFieldUnits();

    // World units, degrees and plain factors; each Set shows every field.
    void SetOffsetEW(double value);
    void SetOffsetNS(double value);
    void SetOffsetFB(double value);
    void SetPivotEW(double value);
    void SetPivotNS(double value);
    void SetRotation(double degrees);
    void SetScaleEW(double factor);
    void SetScaleNS(double factor);
    double GetOffsetEW();
    double GetOffsetNS();
    double GetOffsetFB();
    double GetPivotEW();
    double GetPivotNS();
    double GetRotation();
    double GetScaleEW();
    double GetScaleNS();
    // The frame as the user counts it (from 1); whole frames show no decimals.
    void SetFrame(double frame);
    // The frame text as a number: a comma is the decimal point, a text with
    // no leading number reads 0 and one that is not finite reads NaN.
    double GetFrame();

    void SetTension(float value);
    void SetContinuity(float value);
    void SetBias(float value);
    float GetTension();
    float GetContinuity();
    float GetBias();

    // Selects the point nearest to the scene frame (from 0) within the peg.
    void SetNewFrame(double frame);
    // Adds a point at the scene frame as one command; the new point's index,
    // -1 when nothing was added.
    int16_t AddControlPoint(C3DPoint& point, double frame, bool lockedInTime);

    // The slider position that shows a tension, continuity or bias, and back.
    static int SliderPosition(float value);
    static float SliderValue(int position);

public Q_SLOTS:
    void OnAddControlPoint();
    void OnRemoveControlPoint();
    void OnNextControlPoint();
    void OnPreviousControlPoint();
    void OnLockInTime(bool checked);
    void OnConstantKeyFrame(bool checked);

    void OnTensionSliderPressed();
    void OnTensionSliderMoved(int position);
    void OnTensionSliderChange(int position);
    void OnTensionSliderReleased();
    void OnContinuitySliderPressed();
    void OnContinuitySliderMoved(int position);
    void OnContinuitySliderChange(int position);
    void OnContinuitySliderReleased();
    void OnBiasSliderPressed();
    void OnBiasSliderMoved(int position);
    void OnBiasSliderChange(int position);
    void OnBiasSliderReleased();

private:
    using PointKind = DC_UpdateSplinePointCommand::enSplinePointDataType;
    // One of tension, continuity and bias with its slider and field.
    struct Parameter
    {
        PointKind m_kind = DC_UpdateSplinePointCommand::kTension;
        QSlider* m_slider = nullptr;
        QLineEdit* m_edit = nullptr;
        GUT_Number m_value;
        float m_current = -2.0f;
        float m_saved = -2.0f;
    };
    enum ParameterIndex
    {
        kTensionIndex = 0,
        kContinuityIndex = 1,
        kBiasIndex = 2
    };

    AS_PegLevelBase* Peg() const;
    C3DFunction* Path() const;
    C3DFunctionPoint* SelectedPoint() const;
    double AbsoluteFrame(const C3DFunctionPoint& point) const;

    void CommitField(const QString& name);
    void CommitParameter(Parameter& parameter);
    void CommitScale(bool northSouth);
    void RunPoint(PointKind kind, bool allPoints, const DC_UpdateSplinePointCommand::splinePointData_t& data);
    void RunFunction(DC_UpdateSplineCommand::enSplineDataType kind, const DC_UpdateSplineCommand::unSplineData_t& data);
    void LockInTime(int16_t point, double frame, bool lock);
    void SelectPoint(int32_t index);
    void TriggerAction(const char* id);
    void EnableControls(bool pointEditable, const C3DFunctionPoint* point);

    void SetParameter(Parameter& parameter, float value);
    void SliderPressed();
    void SliderMoved(Parameter& parameter, int position);
    void SliderChange(Parameter& parameter, int position);
    void SliderReleased(Parameter& parameter);
    void CheckForMultiPointSlider(PointKind kind);
    void OnReleaseSlider(PointKind kind, DC_UpdateSplinePointCommand::splinePointData_t& record);
    void RestoreSavedPoint();
    void Preview();

    CAnimationSetObj* m_animationSet = nullptr;
    DopeSheetLevelId m_levelId;
    GUT_Coordinate m_offsetEW;
    GUT_Coordinate m_offsetNS;
    GUT_Coordinate m_offsetFB;
    GUT_Coordinate m_pivotNS;
    GUT_Coordinate m_pivotEW;
    GUT_Angle m_rotation;
    GUT_Number m_scaleEW;
    GUT_Number m_scaleNS;
    UT_String m_frameText;
    std::array<Parameter, 3> m_parameters;

    bool m_held = false;
    bool m_allPoints = false;
    DC_UpdateSplinePointCommand::AllPoints m_savedAll;

    QLineEdit* m_editFrame = nullptr;
    QLineEdit* m_editOffsetEW = nullptr;
    QLineEdit* m_editOffsetNS = nullptr;
    QLineEdit* m_editOffsetFB = nullptr;
    QLineEdit* m_editPivotEW = nullptr;
    QLineEdit* m_editPivotNS = nullptr;
    QLineEdit* m_editRotation = nullptr;
    QLineEdit* m_editScaleEW = nullptr;
    QLineEdit* m_editScaleNS = nullptr;
    QAbstractButton* m_addPoint = nullptr;
    QAbstractButton* m_removePoint = nullptr;
    QAbstractButton* m_nextPoint = nullptr;
    QAbstractButton* m_previousPoint = nullptr;
    QCheckBox* m_lockInTime = nullptr;
    QCheckBox* m_constantKeyFrame = nullptr;
};
