#pragma once

#include "DopeSheetLevelId.h"
#include "GUT_BasePanelDlg.h"
#include "GUT_Number.h"

#include <cstdint>

class AS_EffectLevel;
class CAnimationSetObj;
class FX_ColorTransform;
class QAbstractButton;
class QCheckBox;
class QLineEdit;
class QSlider;
class SPO_SettingsMgr;

// The colour-transform effect panel: the four multipliers and four addends of
// the current effect level at the current frame, each a field and a slider
// enabled on the channel's key frames, the key-frame buttons and the flatten
// box. A slider previews while held and commits once on release; every value
// change is one undoable command. Its form supplies the children by name.
class FXUI_ColorTransform : public GUT_BasePanelDlg
{
    Q_OBJECT

public:
    FXUI_ColorTransform(QWidget* parent, const char* name);
    ~FXUI_ColorTransform() override;

    // The open project and its scene-planning settings; without a project
    // the open one, and with none the panel shows and commits nothing.
    void SetAnimationSet(CAnimationSetObj* set) { m_animationSet = set; }
    void SetSettingsManager(SPO_SettingsMgr* settings) { m_settings = settings; }

    void FinishCreate() override;
    void Refresh() override;
    void OnEditLostFocus() override;

    void UpdateData(bool fromControls);
    bool IsDataChanged(const char* editName);
    // Warns with the limit and gives false when the value is outside it.
    bool IsValidEntry(double value, double min, double max);

    double GetRedMult();
    double GetGreenMult();
    double GetBlueMult();
    double GetAlphaMult();
    int GetRedAdd();
    int GetGreenAdd();
    int GetBlueAdd();
    int GetAlphaAdd();
    void SetRedMult(double value);
    void SetGreenMult(double value);
    void SetBlueMult(double value);
    void SetAlphaMult(double value);
    void SetRedAdd(int value);
    void SetGreenAdd(int value);
    void SetBlueAdd(int value);
    void SetAlphaAdd(int value);

public Q_SLOTS:
    void OnAddKeyFrame();
    void OnRemoveKeyFrame();
    void OnSliderChange(int position);
    void OnSliderPressed();
    void OnSliderMoved(int position);
    void OnSliderReleased();
    void OnFlattenStateChanged(int state);

private:
    static constexpr int kChannels = 8;
    static constexpr int kMultipliers = 4;

    AS_EffectLevel* Level() const;
    FX_ColorTransform* Transform() const;
    // The channel of the sender's object name; -1 for none.
    int ChannelOf(QObject* sender) const;
    double Shown(int channel) const;
    // The value a slider position stands for, and back.
    static double SliderValue(int channel, int position);
    static int SliderPosition(int channel, double value);
    // The channel's getter: all eight edits parsed, the channel's value.
    double Parsed(int channel);
    void SetChannel(int channel, double value);
    void MoveSlider(int channel, int position);
    void CommitSlider(int channel, int position);
    void CommitEdit(QLineEdit* edit);
    void RunUpdate(int channel, double value);
    void ChangeKey(bool add);

    bool m_sliderHeld = false;
    SPO_SettingsMgr* m_settings = nullptr;
    CAnimationSetObj* m_animationSet = nullptr;
    DopeSheetLevelId m_levelId;
    GUT_Number m_values[kChannels];
    double m_multipliers[kMultipliers] = {-3.0, -3.0, -3.0, -3.0};
    int32_t m_addends[kChannels - kMultipliers] = {-300, -300, -300, -300};
    QLineEdit* m_edits[kChannels] = {};
    QSlider* m_sliders[kChannels] = {};
    QAbstractButton* m_addKey = nullptr;
    QAbstractButton* m_removeKey = nullptr;
    QCheckBox* m_flatten = nullptr;
};
