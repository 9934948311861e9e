#pragma once

#include "DopeSheetLevelId.h"
#include "FX_UpdateDropShadowCommand.h"
#include "GUT_BasePanelDlg.h"
#include "GUT_Coordinate.h"
#include "GUT_Number.h"

#include <QColor>

#include <cstdint>

class AS_EffectLevel;
class CAnimationSetObj;
class FX_DropShadow;
class QAbstractButton;
class QCheckBox;
class QLineEdit;
class QSlider;
class UI_ColorLabel;

// The drop-shadow effect panel: the shadow's axes and origin (when the form
// has their fields), opacity as a field and a slider, colour, hide elements
// and a reset of the geometry. Every change is one undoable command; the
// opacity slider previews while held and commits once on release.
class FXUI_DropShadow : public GUT_BasePanelDlg
{
    Q_OBJECT

public:
    FXUI_DropShadow(QWidget* parent, const char* name);
    ~FXUI_DropShadow() override;

    // The open project; without one the open project, and with none the
    // panel shows and commits nothing.
    void SetAnimationSet(CAnimationSetObj* set) { m_animationSet = set; }

    void FinishCreate() override;
    void Refresh() override;
    void OnEditLostFocus() override;

    void UpdateData(bool fromControls);
    bool IsDataChanged(const char* editName);
    void UpdateFieldUnits();
    void SetAlpha(int alpha);

public Q_SLOTS:
    void OnSliderChange(int position);
    void OnSliderPressed();
    void OnSliderMoved(int position);
    void OnSliderReleased();
    void OnHideElementsStateChanged(int state);
    void OnColorChanged(const QColor& colour);
    void OnReset();

private:
    enum Field
    {
        kXAxisX,
        kXAxisY,
        kYAxisX,
        kYAxisY,
        kOriginX,
        kOriginY,
        kAlpha,
        kFieldCount
    };

    AS_EffectLevel* Level() const;
    FX_DropShadow* Shadow() const;
    GUT_NumericalData& Value(int field);
    double Compared(int field);
    void CommitEdit(QLineEdit* edit);
    void CommitOpacity(int position);
    void Run(FX_UpdateDropShadowCommand::enDSDataType type, const FX_UpdateDropShadowCommand::DropShadowData& data);

    CAnimationSetObj* m_animationSet = nullptr;
    DopeSheetLevelId m_levelId;
    GUT_Number m_xAxisY;
    GUT_Number m_xAxisX;
    GUT_Number m_yAxisY;
    GUT_Number m_yAxisX;
    GUT_Coordinate m_originY;
    GUT_Coordinate m_originX;
    GUT_Number m_opacity;
    QLineEdit* m_edits[kFieldCount] = {};
    QSlider* m_alphaSlider = nullptr;
    QCheckBox* m_hideElements = nullptr;
    UI_ColorLabel* m_colorLabel = nullptr;
    QAbstractButton* m_reset = nullptr;
    // Outside 0 to 255, so that the first refresh always shows the opacity.
    int32_t m_shownAlpha = -1;
    bool m_sliderHeld = false;
};
