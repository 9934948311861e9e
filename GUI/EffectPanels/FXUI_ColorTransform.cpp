/*
 * Lets the user edit a colour transform effect: four multipliers and four addends, each with a
 * text field and a slider, plus buttons for keys and a check box for flattening. FinishCreate
 * finds the controls by name and connects them. Refresh stores the id of the current effect level
 * and loads the values at the current frame; the handlers look the level up again from that id. A
 * finished edit or slider change runs a command on the project and then refreshes, while a drag
 * changes only the panel's own values until the release. One channel number, 0 to 7, indexes the
 * names, controls, values and effect curves alike.
 */
#include "FXUI_ColorTransform.h"

#include "AS_CellIteratorObservable.h"
#include "AS_EffectLevel.h"
#include "CAnimationSetObj.h"
#include "CDopeSheetObj.h"
#include "CInterpolation.h"
#include "DC_AddColorTransformPointCommand.h"
#include "DC_DeleteColorTransformPointCommand.h"
#include "DC_UpdateColorTransformCommand.h"
#include "FXUI_PanelSupport.h"
#include "FX_ColorTransform.h"
#include "RM_GuiResource.h"
#include "UI_DialogController.h"
#include "UT_FormatMessage.h"
#include "UT_MessageHandler.h"
#include "signalBlockerHelper.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDoubleValidator>
#include <QIntValidator>
#include <QLineEdit>
#include <QLocale>
#include <QSlider>

#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace FXUI_PanelSupport;

namespace {

// The position in this list is the channel number: 0 to 3 are the multipliers, 4 to 7 the addends.
// The number is also cast to the effect's Channel and the command's data type, so all of these
// must keep the same order.
const char* const kCtEditNames[] = {"multRedEdit", "multGreenEdit", "multBlueEdit", "multAlphaEdit", "addRedEdit",
    "addGreenEdit", "addBlueEdit", "addAlphaEdit"};
// Same order as the edit names; ChannelOf searches both lists with one index.
const char* const kCtSliderNames[] = {"multRedSlider", "multGreenSlider", "multBlueSlider", "multAlphaSlider",
    "addRedSlider", "addGreenSlider", "addBlueSlider", "addAlphaSlider"};

// Toward zero, within the range of int.
int ctWhole(double value)
{
    // Clamping does not remove NaN, and converting NaN to int is undefined in C++.
    if (std::isnan(value))
        return 0;
    // The clamp comes before the cast because converting a double outside the range of int is
    // undefined. Fractions are dropped toward zero: 12.9 gives 12 and -3.7 gives -3.
    return static_cast<int>(std::trunc(std::clamp(value, -2147483648.0, 2147483647.0)));
}

} // namespace

FXUI_ColorTransform::FXUI_ColorTransform(QWidget* parent, const char* name)
    : GUT_BasePanelDlg(parent, name)
{ }

FXUI_ColorTransform::~FXUI_ColorTransform() = default;

void FXUI_ColorTransform::FinishCreate()
{
    UI_DialogController::LoadToolTips(this);
    const unsigned colour = palette().color(QPalette::Button).rgb();
    m_addKey = findChild<QAbstractButton*>(QStringLiteral("addPoint"));
    if (m_addKey) {
        connect(m_addKey, &QAbstractButton::clicked, this, &FXUI_ColorTransform::OnAddKeyFrame);
        m_addKey->setIcon(RM_GuiResource::RM_LoadFadeWhiteIconSet(UT_String("icons/add.png"), colour));
    }
    m_removeKey = findChild<QAbstractButton*>(QStringLiteral("removePoint"));
    if (m_removeKey) {
        connect(m_removeKey, &QAbstractButton::clicked, this, &FXUI_ColorTransform::OnRemoveKeyFrame);
        m_removeKey->setIcon(RM_GuiResource::RM_LoadFadeWhiteIconSet(UT_String("icons/delete.png"), colour));
    }
    for (int channel = 0; channel < kChannels; ++channel) {
        QLineEdit* edit = ConnectEdit(this, kCtEditNames[channel]);
        m_edits[channel] = edit;
        if (!edit)
            continue;
        if (channel < kMultipliers) {
            auto* validator = new QDoubleValidator(0.0, 2.0, 3, edit);
            // Standard notation refuses exponents such as 1e0.
            validator->setNotation(QDoubleValidator::StandardNotation);
            // The C locale fixes the decimal separator to a point, whatever the user's system
            // uses.
            validator->setLocale(QLocale::c());
            edit->setValidator(validator);
        } else {
            edit->setValidator(new QIntValidator(-255, 255, edit));
        }
    }
    for (int channel = 0; channel < kChannels; ++channel) {
        QSlider* slider = findChild<QSlider*>(QString::fromLatin1(kCtSliderNames[channel]));
        m_sliders[channel] = slider;
        if (!slider)
            continue;
        // Qt sends valueChanged for user and program changes alike, and also during a drag with
        // tracking on. The held flag separates drags from other changes, and program changes block
        // the signal.
        connect(slider, &QSlider::valueChanged, this, &FXUI_ColorTransform::OnSliderChange);
        connect(slider, &QSlider::sliderPressed, this, &FXUI_ColorTransform::OnSliderPressed);
        connect(slider, &QSlider::sliderMoved, this, &FXUI_ColorTransform::OnSliderMoved);
        connect(slider, &QSlider::sliderReleased, this, &FXUI_ColorTransform::OnSliderReleased);
    }
    m_flatten = findChild<QCheckBox*>(QStringLiteral("flattenCB"));
    if (m_flatten)
        connect(m_flatten, &QCheckBox::stateChanged, this, &FXUI_ColorTransform::OnFlattenStateChanged);
    for (int channel = 0; channel < kChannels; ++channel) {
        const bool multiplier = channel < kMultipliers;
        m_values[channel].SetUnit(static_cast<UT_Number::Units>(multiplier ? 2 : 0));
        const char* initial = multiplier ? "1.00" : "0";
        m_values[channel].InputValue(UT_String(initial));
        if (m_edits[channel]) {
            // Blocked so that filling in the starting text does not look like an edit by the user.
            signalBlockerHelper<QLineEdit> blocker(m_edits[channel]);
            m_edits[channel]->setText(QString::fromLatin1(initial));
        }
    }
    UI_DialogController::CorrectCustomFont(this);
}

// Searches by the stored id on each call, so the panel holds no level pointer between events. The
// result can be null.
AS_EffectLevel* FXUI_ColorTransform::Level() const
{
    return FindEffectLevel(Project(m_animationSet), m_levelId);
}

// Null when the level is not found or its effect is of another type, so the handlers need only
// this one test before they touch the effect.
FX_ColorTransform* FXUI_ColorTransform::Transform() const
{
    AS_EffectLevel* level = Level();
    return level ? dynamic_cast<FX_ColorTransform*>(level->GetEffect()) : nullptr;
}

void FXUI_ColorTransform::Refresh()
{
    AS_CellIteratorObservable& iterator = AS_GlobalCellIteratorObservable();
    AS_EffectLevel* level = iterator.GetCurrentEffectLevelPtr();
    // Without a current effect level or a project the panel keeps what it last showed.
    if (!level || !Project(m_animationSet))
        return;
    const int frame = iterator.GetCurrentFrame();
    // Stored before the effect's type is checked. If the effect is of another type, Transform
    // gives null from here on and the controls change no effect.
    m_levelId = level->GetLevelId();
    auto* transform = dynamic_cast<FX_ColorTransform*>(level->GetEffect());
    // The red multiplier's curve stands for all eight channels when deciding whether this frame is
    // a key and how long the animation is.
    CInterpolation* red = transform ? transform->GetFunction(FX_ColorTransform::kRedMul) : nullptr;
    if (!red)
        return;
    // Curves count frames from the start of the level: with a start at 10, sheet frame 14 is curve
    // frame 4.
    const int relative = frame - level->GetStartFrame();
    const bool key = red->IsKeyPoint(relative);
    if (m_flatten) {
        // Without the block, showing the model's state would come back through
        // OnFlattenStateChanged, which writes to the effect and sends a notice.
        signalBlockerHelper<QCheckBox> blocker(m_flatten);
        m_flatten->setChecked(transform->IsComposite());
    }
    // Values can be edited only on a key; between keys the controls show the curve's value but are
    // disabled.
    for (int channel = 0; channel < kChannels; ++channel) {
        if (m_edits[channel])
            m_edits[channel]->setEnabled(key);
        if (m_sliders[channel])
            m_sliders[channel]->setEnabled(key);
    }
    // No key is added or removed at the effect's first or last frame.
    const int duration = red->GetDuration();
    // With a duration of 10, curve frames 1 to 8 pass while 0 and 9 do not.
    const bool inside = relative > 0 && relative + 1 < duration;
    if (m_addKey)
        m_addKey->setEnabled(inside && !key);
    if (m_removeKey)
        m_removeKey->setEnabled(inside && key);
    // A value being dragged is the panel's until the release.
    if (!m_sliderHeld)
        for (int channel = 0; channel < kChannels; ++channel)
            if (CInterpolation* curve = transform->GetFunction(FX_ColorTransform::Channel(channel))) {
                const double value = curve->ValueAt(relative);
                SetChannel(channel, channel < kMultipliers ? value : ctWhole(value));
            }
    // SetChannel writes the fields only when a value differs, so this call is what resets the text
    // when nothing changed or a slider is held.
    UpdateData(false);
}

// Moves all eight values at once between the fields and m_values: true reads the text, false
// overwrites it.
void FXUI_ColorTransform::UpdateData(bool fromControls)
{
    for (int channel = 0; channel < kChannels; ++channel) {
        if (fromControls)
            ReadEdit(m_edits[channel], m_values[channel]);
        else
            WriteEdit(m_edits[channel], m_values[channel]);
    }
}

// Finds the channel by the sender's object name, for a field or a slider. A null sender or an
// unknown name gives -1, which callers must check before using it as an index.
int FXUI_ColorTransform::ChannelOf(QObject* sender) const
{
    if (!sender)
        return -1;
    const QString name = sender->objectName();
    for (int channel = 0; channel < kChannels; ++channel)
        if (name == QLatin1String(kCtEditNames[channel]) || name == QLatin1String(kCtSliderNames[channel]))
            return channel;
    return -1;
}

// The value last set by SetChannel or a slider. Reading the fields does not touch it, so it still
// holds the earlier number after a bad entry has replaced the one in m_values.
double FXUI_ColorTransform::Shown(int channel) const
{
    return channel < kMultipliers ? m_multipliers[channel] : m_addends[channel - kMultipliers];
}

// A multiplier's slider counts in steps of 0.002: position 500 is 1.0 and 1000 is 2.0. An addend's
// position is its value.
double FXUI_ColorTransform::SliderValue(int channel, int position)
{
    return channel < kMultipliers ? position / 1000.0 * 2.0 : position;
}

// The inverse of SliderValue, cut to a whole step: 1.5 gives 750, and 1.001 gives 500 rather than
// 500.5. Only the slider loses the fraction; the stored value keeps it.
int FXUI_ColorTransform::SliderPosition(int channel, double value)
{
    return channel < kMultipliers ? ctWhole(value * 0.5 * 1000.0) : ctWhole(value);
}

// Reads every field, not just the one asked for, so m_values changes for all channels. Code that
// needs the earlier value must take it before this call.
double FXUI_ColorTransform::Parsed(int channel)
{
    UpdateData(true);
    const double value = m_values[channel].GetValue();
    return channel < kMultipliers ? value : ctWhole(value);
}

// This getter and the seven after it go through Parsed, so each call also reloads m_values from
// the fields.
double FXUI_ColorTransform::GetRedMult()
{
    return Parsed(0);
}
double FXUI_ColorTransform::GetGreenMult()
{
    return Parsed(1);
}
double FXUI_ColorTransform::GetBlueMult()
{
    return Parsed(2);
}
double FXUI_ColorTransform::GetAlphaMult()
{
    return Parsed(3);
}
int FXUI_ColorTransform::GetRedAdd()
{
    return ctWhole(Parsed(4));
}
int FXUI_ColorTransform::GetGreenAdd()
{
    return ctWhole(Parsed(5));
}
int FXUI_ColorTransform::GetBlueAdd()
{
    return ctWhole(Parsed(6));
}
int FXUI_ColorTransform::GetAlphaAdd()
{
    return ctWhole(Parsed(7));
}
void FXUI_ColorTransform::SetRedMult(double value)
{
    SetChannel(0, value);
}
void FXUI_ColorTransform::SetGreenMult(double value)
{
    SetChannel(1, value);
}
void FXUI_ColorTransform::SetBlueMult(double value)
{
    SetChannel(2, value);
}
void FXUI_ColorTransform::SetAlphaMult(double value)
{
    SetChannel(3, value);
}
// The addends follow the four multipliers, so red is channel 4 and alpha is channel 7.
void FXUI_ColorTransform::SetRedAdd(int value)
{
    SetChannel(4, value);
}
void FXUI_ColorTransform::SetGreenAdd(int value)
{
    SetChannel(5, value);
}
void FXUI_ColorTransform::SetBlueAdd(int value)
{
    SetChannel(6, value);
}
void FXUI_ColorTransform::SetAlphaAdd(int value)
{
    SetChannel(7, value);
}

void FXUI_ColorTransform::SetChannel(int channel, double value)
{
    // An unchanged value leaves the slider and the text alone. After a slider commit MoveSlider
    // has already stored the value, so the Refresh that follows normally stops here.
    if (value == Shown(channel))
        return;
    if (QSlider* slider = m_sliders[channel]) {
        // The block breaks a loop: setValue would otherwise reach OnSliderChange, which runs a
        // command, which refreshes and comes back here.
        signalBlockerHelper<QSlider> blocker(slider);
        slider->setValue(SliderPosition(channel, value));
    }
    m_values[channel].SetValue(value);
    if (channel < kMultipliers)
        m_multipliers[channel] = value;
    else
        m_addends[channel - kMultipliers] = ctWhole(value);
    UpdateData(false);
}

bool FXUI_ColorTransform::IsDataChanged(const char* editName)
{
    const QString name = QString::fromLatin1(editName ? editName : "");
    int channel = -1;
    for (int c = 0; c < kChannels; ++c)
        if (name == QLatin1String(kCtEditNames[c]))
            channel = c;
    // An unknown or null name counts as changed; CommitEdit then drops it when ChannelOf finds no
    // channel.
    if (channel < 0)
        return true;
    // Taken before Parsed, which overwrites m_values with the text now in the field.
    const double kept = m_values[channel].GetValue();
    // The tolerance absorbs rounding between a value and its text: 1.0005 against 1.0 is no
    // change, 1.002 is one.
    return std::fabs(Parsed(channel) - kept) > 0.001;
}

bool FXUI_ColorTransform::IsValidEntry(double value, double min, double max)
{
    // Written as a negated comparison so that NaN, which fails every comparison, is refused as too
    // low.
    const bool low = !(value >= min);
    if (!low && value <= max)
        return true;
    char limit[64];
    // The message names the limit that was crossed, for example -255.000000.
    std::snprintf(limit, sizeof limit, "%f", low ? min : max);
    UT_WarningMessage(UT_FormatMessage(EffectText(low ? "IDS_FXUI_MIN_VALUE" : "IDS_FXUI_MAX_VALUE"), limit));
    return false;
}

void FXUI_ColorTransform::OnEditLostFocus()
{
    QLineEdit* edit = EditOf(sender());
    Guarded("FXUI_ColorTransform::OnEditLostFocus", [&] {
        if (edit)
            CommitEdit(edit);
    });
}

void FXUI_ColorTransform::CommitEdit(QLineEdit* edit)
{
    // This test has the side effect of loading the typed number into m_values, where the steps
    // below find it. When nothing changed, the field is rewritten from the value, which tidies the
    // text.
    if (!IsDataChanged(edit->objectName().toLatin1().constData())) {
        UpdateData(false);
        return;
    }
    const int channel = ChannelOf(edit);
    if (channel < 0)
        return;
    const double value = Parsed(channel);
    if (!IsValidEntry(value, -255.0, 255.0)) {
        // The refused number is already in m_values, so the last accepted one is put back before
        // the field is rewritten.
        m_values[channel].SetValue(Shown(channel));
        UpdateData(false);
    } else if (FX_ColorTransform* transform = Transform()) {
        // A transform was found through Level, so the level is not null here.
        AS_EffectLevel* level = Level();
        CInterpolation* curve = transform->GetFunction(FX_ColorTransform::Channel(channel));
        const int relative = AS_GlobalCellIteratorObservable().GetCurrentFrame() - level->GetStartFrame();
        // Away from the channel's keys there is nothing to change.
        if (curve && curve->IsKeyPoint(relative))
            RunUpdate(channel, m_values[channel].GetValue());
    }
    NotifyEffectChanged(Project(m_animationSet), Level());
}

void FXUI_ColorTransform::OnSliderPressed()
{
    // While this is set, OnSliderChange ignores positions and Refresh leaves the channel values
    // alone.
    m_sliderHeld = true;
}

void FXUI_ColorTransform::OnSliderMoved(int position)
{
    const int channel = ChannelOf(sender());
    Guarded("FXUI_ColorTransform::OnSliderMoved", [&] { MoveSlider(channel, position); });
}

// Changes the panel's own values and sends a notice, but runs no command and leaves the effect's
// curve as it is. A drag therefore ends in one command at the release instead of one for each
// position.
void FXUI_ColorTransform::MoveSlider(int channel, int position)
{
    AS_EffectLevel* level = Level();
    if (channel < 0 || !level)
        return;
    const double value = SliderValue(channel, position);
    if (channel < kMultipliers)
        m_multipliers[channel] = value;
    else
        m_addends[channel - kMultipliers] = ctWhole(value);
    m_values[channel].SetValue(value);
    NotifyEffectChanged(Project(m_animationSet), level);
}

void FXUI_ColorTransform::OnSliderReleased()
{
    // Cleared before the call below, since OnSliderChange returns at once while it is set.
    m_sliderHeld = false;
    // A plain function call leaves sender() pointing at this slider, which OnSliderChange needs to
    // find the channel.
    if (auto* slider = qobject_cast<QSlider*>(sender()))
        OnSliderChange(slider->value());
}

void FXUI_ColorTransform::OnSliderChange(int position)
{
    // While held, positions come through OnSliderMoved.
    if (m_sliderHeld)
        return;
    // Reached by changes without a drag, such as the keyboard or the wheel, and by the call from
    // OnSliderReleased.
    const int channel = ChannelOf(sender());
    Guarded("FXUI_ColorTransform::OnSliderChange", [&] { CommitSlider(channel, position); });
}

void FXUI_ColorTransform::CommitSlider(int channel, int position)
{
    MoveSlider(channel, position);
    // MoveSlider returns without a word on a bad channel, so it is tested again before the channel
    // is used as an index.
    if (channel < 0 || !Transform())
        return;
    const double value = SliderValue(channel, position);
    m_values[channel].SetValue(value);
    // MoveSlider changed the value but not the text, so the field catches up here.
    UpdateData(false);
    RunUpdate(channel, value);
    NotifyEffectChanged(Project(m_animationSet), Level());
}

// Shared by the fields and the sliders. It looks up the project, scene and curve again and does
// nothing if one of them is missing.
void FXUI_ColorTransform::RunUpdate(int channel, double value)
{
    CAnimationSetObj* set = Project(m_animationSet);
    FX_ColorTransform* transform = Transform();
    CDopeSheetObj* scene = set ? set->GetCurrentDopeSheet() : nullptr;
    CInterpolation* curve = transform ? transform->GetFunction(FX_ColorTransform::Channel(channel)) : nullptr;
    if (!scene || !curve)
        return;
    // Takes the sheet's current frame as it is, unlike the key commands in ChangeKey, which take a
    // frame counted from the level's start.
    const DC_UpdateColorTransformCommand::FunctionWithInfo function(
        AS_GlobalCellIteratorObservable().GetCurrentFrame(), value, *curve);
    DC_UpdateColorTransformCommand command(
        set, m_levelId, static_cast<DC_UpdateColorTransformCommand::enCTDataType>(channel), function, scene->GetId());
    RunCommand(set, command, EffectText("IDS_FXUI_CHANGE_COLORTRANSFORM"));
    // The fields show the model as it now is.
    Refresh();
}

void FXUI_ColorTransform::OnAddKeyFrame()
{
    Guarded("FXUI_ColorTransform::OnAddKeyFrame", [&] { ChangeKey(true); });
}

void FXUI_ColorTransform::OnRemoveKeyFrame()
{
    Guarded("FXUI_ColorTransform::OnRemoveKeyFrame", [&] { ChangeKey(false); });
}

void FXUI_ColorTransform::ChangeKey(bool add)
{
    CAnimationSetObj* set = Project(m_animationSet);
    AS_EffectLevel* level = Level();
    CDopeSheetObj* scene = set ? set->GetCurrentDopeSheet() : nullptr;
    // Transform is null whenever Level is, so the level needs no test of its own.
    if (!scene || !Transform())
        return;
    const int start = level->GetStartFrame();
    // With a start at 10 and a duration of 5, frames 10 to 14 pass; at 15 the clamp gives 14,
    // which is less than 15, so nothing happens. The first and last frames pass too: it is Refresh
    // that disables the buttons there.
    const int frame = AS_GlobalCellIteratorObservable().GetCurrentFrame();
    // Only frames of the effect's animation: not past its end, nor before
    // its start.
    if (frame < start || std::min(start + level->GetFunctionDuration() - 1, std::max(start, frame)) < frame)
        return;
    if (add) {
        DC_AddColorTransformPointCommand command(set, m_settings, m_levelId, frame - start, scene->GetId());
        RunCommand(set, command, EffectText("IDS_FXUI_ADD_CT_KEY"));
    } else {
        DC_DeleteColorTransformPointCommand command(set, m_settings, m_levelId, frame - start, scene->GetId());
        RunCommand(set, command, EffectText("IDS_FXUI_REMOVE_CT_KEY"));
    }
    Refresh();
}

// Sets the flag directly on the effect instead of through a command, then sends the notice itself.
void FXUI_ColorTransform::OnFlattenStateChanged(int state)
{
    Guarded("FXUI_ColorTransform::OnFlattenStateChanged", [&] {
        FX_ColorTransform* transform = Transform();
        if (!transform)
            return;
        // Only a full check turns it on; a partly checked box counts as off.
        transform->SetComposite(state == Qt::Checked);
        NotifyEffectChanged(Project(m_animationSet), Level());
    });
}
