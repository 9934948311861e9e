#pragma once

#include "DC_UpdatePegCommand.h"
#include "DopeSheetLevelId.h"
#include "GUT_Angle.h"
#include "GUT_BasePanelDlg.h"
#include "GUT_Number.h"

class AS_PegLevelBase;
class CAnimationSetObj;
class QButtonGroup;
class QCheckBox;
class QLineEdit;

// The peg tab: the current peg's (or element's peg part's) static rotation,
// skew and scales and its flags, each edit one undoable command. Its form
// supplies the children, found by name; the form connects the group-on-export
// and add-composite boxes and the north-south scale's text, when it has them.
class CPegTabDlg : public GUT_BasePanelDlg
{
    Q_OBJECT

public:
    CPegTabDlg(QWidget* parent, const char* name);
    ~CPegTabDlg() override;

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
    void OnPropScaling(bool checked);
    void OnConstantZ();
    void OnTogglePivotAppliesToScaling(int id);
    void OnGroupOnExport(bool on);
    void OnAddCompositeForGroup(bool on);
    // With keep proportions on, the east-west scale shows the same text.
    void OnChangeScaleNS(const QString& text);

private:
    AS_PegLevelBase* Peg() const;
    void CommitField(const QString& name);
    void RunFlag(DC_UpdatePegCommand::enPegDataType kind, bool flag);
    void Run(DC_UpdatePegCommand::enPegDataType kind, const DC_UpdatePegCommand::stPegData_t& data);

    CAnimationSetObj* m_animationSet = nullptr;
    DopeSheetLevelId m_pegId;
    GUT_Angle m_rotation;
    GUT_Angle m_skew;
    GUT_Number m_scaleEW;
    GUT_Number m_scaleNS;
    QLineEdit* m_editRotation = nullptr;
    QLineEdit* m_editSkew = nullptr;
    QLineEdit* m_editScaleEW = nullptr;
    QLineEdit* m_editScaleNS = nullptr;
    QCheckBox* m_propScale = nullptr;
    QCheckBox* m_constantZ = nullptr;
    QButtonGroup* m_pivotGroup = nullptr;
};
