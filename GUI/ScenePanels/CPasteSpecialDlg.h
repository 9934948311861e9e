#pragma once

#include "CPasteSpecialDlgIntr.h"

#include <QDialog>

class AS_PegLevelBase;
class QCheckBox;
class QDialogButtonBox;
struct SP_SplinePointPasteSpec;

// The scene-planning paste-special dialog for motion-path points: which
// attributes of the copied point to paste. The choices are remembered for the
// rest of the run, also when the dialog is cancelled.
class CPasteSpecialDlg : public QDialog, public CPasteSpecialDlgIntr
{
    Q_OBJECT

public:
    explicit CPasteSpecialDlg(QWidget* parent);

    void SetPars(SP_SplinePointPasteSpec* spec, AS_PegLevelBase* peg, bool isKeyFrame) override;
    int Exec() override;
    int Result() const override;
    void Show() override;
    void Hide() override;
    bool IsVisible() override;

    // The choices remembered for the rest of the run, in the order the
    // dialog lists its check boxes.
    static bool m_shouldPasteMotionX;
    static bool m_shouldPasteMotionY;
    static bool m_shouldPasteMotionZ;
    static bool m_shouldPasteTension;
    static bool m_shouldPasteContinuity;
    static bool m_shouldPasteBias;
    static bool m_shouldPastePivotPoint;
    static bool m_shouldPasteRotation;
    static bool m_shouldPasteScaleX;
    static bool m_shouldPasteScaleY;

public Q_SLOTS:
    void Accept();
    void Reject();
    void onChClicked();
    void accept() override;
    void reject() override;

private:
    void Init();
    void SetIsKeyFrame(bool isKeyFrame);
    bool IsDataValid() const;
    void AdjustControls();
    void saveIntoStatic();
    bool PivotAppliesToScaling() const;
    QCheckBox* Box(const char* name) const;
    static void SetChecked(QCheckBox* box, bool checked);

    SP_SplinePointPasteSpec* m_spec = nullptr;
    AS_PegLevelBase* m_peg = nullptr;
    bool m_isKeyFrame = false;
    QDialogButtonBox* m_buttons = nullptr;
};
