#pragma once

#include "DC_UpdateElementCommand.h"
#include "DopeSheetLevelId.h"
#include "GUT_Angle.h"
#include "GUT_BasePanelDlg.h"
#include "GUT_Coordinate.h"
#include "GUT_Number.h"

class AS_BaseLevelElement;
class CAnimationSetObj;
class QCheckBox;
class QComboBox;
class QLineEdit;

// The element tab: the current element's static placement (offsets, pivots,
// scales, rotation, skew), keep proportions and element type, each edit one
// undoable command. Its form supplies the children, found by name.
class CElementTabDlg : public GUT_BasePanelDlg
{
    Q_OBJECT

public:
    CElementTabDlg(QWidget* parent, const char* name);
    ~CElementTabDlg() override;

    // The project whose undo manager runs the commands; without one the open
    // project.
    void SetAnimationSet(CAnimationSetObj* set) { m_animationSet = set; }

    void FinishCreate() override;
    void Refresh() override;
    void OnEditLostFocus() override;

    void UpdateData(bool read);
    bool IsDataChanged(const char* name);
    void UpdateFieldUnits();

public Q_SLOTS:
    void OnSelchangeElemType(int index);
    void OnPropScaling(bool checked);

private:
    enum Field
    {
        kOffsetNS,
        kOffsetEW,
        kOffsetFB,
        kRotPivotNS,
        kRotPivotEW,
        kScalePivotNS,
        kScalePivotEW,
        kScaleNS,
        kScaleEW,
        kRotation,
        kSkew,
        kFieldCount
    };

    AS_BaseLevelElement* Element() const;
    GUT_NumericalData& Value(int field);
    // The field's number as the tab compares it: coordinates and angles in
    // their display unit, scales as factors.
    double Shown(int field);
    int FieldOf(const QString& name) const;
    void CommitField(const QString& name);
    void Run(DC_UpdateElementCommand::enElementDataType kind, const DC_UpdateElementCommand::stElementData_t& data);

    CAnimationSetObj* m_animationSet = nullptr;
    DopeSheetLevelId m_elementId;
    GUT_Coordinate m_offsetNS;
    GUT_Coordinate m_offsetEW;
    GUT_Coordinate m_offsetFB;
    GUT_Coordinate m_rotPivotNS;
    GUT_Coordinate m_rotPivotEW;
    GUT_Coordinate m_scalePivotNS;
    GUT_Coordinate m_scalePivotEW;
    GUT_Number m_scaleNS;
    GUT_Number m_scaleEW;
    GUT_Angle m_rotation;
    GUT_Angle m_skew;
    QLineEdit* m_edits[kFieldCount] = {};
    QCheckBox* m_propScale = nullptr;
    QComboBox* m_elementType = nullptr;
};
