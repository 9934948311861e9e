/*
 * Keeps the panel's controls in step with one drop-shadow effect and turns user edits into
 * commands. Refresh copies the current level's effect into the value members, from there into the
 * controls, and stores the level's id. Commits run the other way: a handler fills a
 * DropShadowData, then Run looks the level up again by that id, executes the command and calls
 * Refresh. FinishCreate finds and connects the controls; one missing from the form stays null and
 * is skipped. m_sliderHeld and m_shownAlpha keep a drag from being overwritten or committed at
 * each step.
 */
#include "FXUI_DropShadow.h"

#include "AS_CellIteratorObservable.h"
#include "AS_EffectLevel.h"
#include "CAnimationSetObj.h"
#include "CDopeSheetObj.h"
#include "FXUI_PanelSupport.h"
#include "FX_DropShadow.h"
#include "PR_Preferences.h"
#include "UI_ColorLabel.h"
#include "UI_DialogController.h"
#include "VS_RGBA.h"
#include "signalBlockerHelper.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLineEdit>
#include <QSlider>

#include <algorithm>
#include <cmath>

using namespace FXUI_PanelSupport;

namespace {

// Indexed by Field, so the order must match the enum; IsDataChanged also uses it to turn an object
// name back into a field.
const char* const kDsEditNames[]
    = {"_xAxisXLE", "_xAxisYLE", "_yAxisXLE", "_yAxisYLE", "_originXLE", "_originYLE", "_alphaLineEdit"};

// Axis components are clamped to plus or minus this, both when compared and when committed.
constexpr double kDsAxisLimit = 9999.0;

// Toward zero, within 0 to 255.
int dsOpacity(double value)
{
    // NaN is caught first because clamp would let it through and its conversion to int is
    // undefined. 127.5 gives 127, 300 gives 255 and -4 gives 0.
    return std::isnan(value) ? 0 : static_cast<int>(std::trunc(std::clamp(value, 0.0, 255.0)));
}

} // namespace

FXUI_DropShadow::FXUI_DropShadow(QWidget* parent, const char* name)
    : GUT_BasePanelDlg(parent, name)
{ }

FXUI_DropShadow::~FXUI_DropShadow() = default;

GUT_NumericalData& FXUI_DropShadow::Value(int field)
{
    // The order follows Field, not the declaration order of the members, where Y comes before X.
    GUT_NumericalData* values[kFieldCount]
        = {&m_xAxisX, &m_xAxisY, &m_yAxisX, &m_yAxisY, &m_originX, &m_originY, &m_opacity};
    return *values[field];
}

void FXUI_DropShadow::FinishCreate()
{
    UI_DialogController::LoadToolTips(this);
    m_sliderHeld = false;
    // The geometry fields come all together or not at all.
    if (findChild<QLineEdit*>(QStringLiteral("_xAxisXLE")))
        for (int field = kXAxisX; field <= kOriginY; ++field)
            m_edits[field] = ConnectEdit(this, kDsEditNames[field]);
    m_alphaSlider = findChild<QSlider*>(QStringLiteral("_alphaSlider"));
    if (m_alphaSlider) {
        // The range is set before the signals are connected, so a value adjusted to fit it reaches
        // no slot.
        m_alphaSlider->setRange(0, 255);
        connect(m_alphaSlider, &QSlider::valueChanged, this, &FXUI_DropShadow::OnSliderChange);
        connect(m_alphaSlider, &QSlider::sliderPressed, this, &FXUI_DropShadow::OnSliderPressed);
        connect(m_alphaSlider, &QSlider::sliderMoved, this, &FXUI_DropShadow::OnSliderMoved);
        connect(m_alphaSlider, &QSlider::sliderReleased, this, &FXUI_DropShadow::OnSliderReleased);
    }
    m_edits[kAlpha] = ConnectEdit(this, kDsEditNames[kAlpha]);
    m_hideElements = findChild<QCheckBox*>(QStringLiteral("_hideElements"));
    if (m_hideElements)
        connect(m_hideElements, &QCheckBox::stateChanged, this, &FXUI_DropShadow::OnHideElementsStateChanged);
    m_colorLabel = findChild<UI_ColorLabel*>(QStringLiteral("_colorLabel"));
    if (m_colorLabel) {
        // Set before connecting, so the initial black cannot arrive in OnColorChanged as a user's
        // choice.
        m_colorLabel->SetColor(VS_RGBA::COLORREFToQColor(0));
        connect(m_colorLabel, &UI_ColorLabel::ColorChanged, this, &FXUI_DropShadow::OnColorChanged);
    }
    m_reset = findChild<QAbstractButton*>(QStringLiteral("_resetB"));
    if (m_reset)
        connect(m_reset, &QAbstractButton::pressed, this, &FXUI_DropShadow::OnReset);
    for (GUT_Number* axis : {&m_xAxisX, &m_xAxisY, &m_yAxisX, &m_yAxisY}) {
        axis->SetUnit(static_cast<UT_Number::Units>(1));
        axis->InputValue(UT_String("1.0"));
    }
    m_originX.SetUnit(UT_Coordinate::kEastWestFields);
    m_originY.SetUnit(UT_Coordinate::kNorthSouthFields);
    m_originX.InputValue(UT_String("0.0"));
    m_originY.InputValue(UT_String("0.0"));
    m_opacity.SetUnit(UT_Number::kInteger);
    m_opacity.InputValue(UT_String("255"));
    UI_DialogController::CorrectCustomFont(this);
    // Units are settled before UpdateData writes the first texts, so the origin appears in the
    // preferred unit at once.
    UpdateFieldUnits();
    UpdateData(false);
}

void FXUI_DropShadow::UpdateFieldUnits()
{
    const PR_Preferences& prefs = PR_Preferences::GetInstance();
    m_originX.ShowUnit(prefs.m_showUnits);
    m_originY.ShowUnit(prefs.m_showUnits);
    const int32_t unit = prefs.m_coordinateUnit;
    // Both origins share one unit in this range. Fields need the separate branch below because X
    // counts east-west and Y north-south; for other values the units stay as they were.
    if (unit >= UT_Coordinate::kCentimeters && unit <= UT_Coordinate::kWorldUnits) {
        m_originX.SetUnit(static_cast<UT_Coordinate::Units>(unit));
        m_originY.SetUnit(static_cast<UT_Coordinate::Units>(unit));
    } else if (unit == UT_Coordinate::kEastWestFields) {
        m_originX.SetUnit(UT_Coordinate::kEastWestFields);
        m_originY.SetUnit(UT_Coordinate::kNorthSouthFields);
    }
}

AS_EffectLevel* FXUI_DropShadow::Level() const
{
    return FindEffectLevel(Project(m_animationSet), m_levelId);
}

// Null when there is no project, scene or level, or when the level's effect is not a drop shadow;
// the commit paths test this before running a command.
FX_DropShadow* FXUI_DropShadow::Shadow() const
{
    AS_EffectLevel* level = Level();
    return level ? dynamic_cast<FX_DropShadow*>(level->GetEffect()) : nullptr;
}

void FXUI_DropShadow::Refresh()
{
    AS_EffectLevel* level = AS_GlobalCellIteratorObservable().GetCurrentEffectLevelPtr();
    if (!level || !Project(m_animationSet))
        return;
    UpdateFieldUnits();
    // Stored before the effect is checked, so after moving to a level with another effect Shadow()
    // gives null and Run does nothing, instead of changing the level shown before.
    m_levelId = level->GetLevelId();
    auto* shadow = dynamic_cast<FX_DropShadow*>(level->GetEffect());
    if (!shadow)
        return;
    m_xAxisY.SetValue(shadow->m_axis1Y);
    m_xAxisX.SetValue(shadow->m_axis1X);
    m_yAxisY.SetValue(shadow->m_axis2Y);
    m_yAxisX.SetValue(shadow->m_axis2X);
    m_originX.SetValue(shadow->m_originX, UT_Coordinate::kWorldUnits);
    m_originY.SetValue(shadow->m_originY, UT_Coordinate::kWorldUnits);
    if (m_colorLabel) {
        // Without the blocker, showing the model's colour could come back through OnColorChanged
        // as a new command, whose Run would call Refresh again. The check box below is blocked for
        // the same reason.
        signalBlockerHelper<UI_ColorLabel> blocker(m_colorLabel);
        m_colorLabel->SetColor(VS_RGBA::COLORREFToQColor(shadow->m_color.Packed() & 0xFFFFFFu));
    }
    if (m_hideElements) {
        signalBlockerHelper<QCheckBox> blocker(m_hideElements);
        m_hideElements->setChecked(shadow->m_shadowOnly);
    }
    // A value being dragged is the panel's until the release.
    SetAlpha(m_sliderHeld ? m_shownAlpha : dsOpacity(255.0 * shadow->m_opacity));
    // Still needed after SetAlpha, which returns before writing any field when the opacity is
    // unchanged.
    UpdateData(false);
}

void FXUI_DropShadow::SetAlpha(int alpha)
{
    // m_shownAlpha is the last opacity put on the slider. It starts at -1, which dsOpacity cannot
    // produce, so the first call gets past this test.
    if (alpha == m_shownAlpha)
        return;
    if (m_alphaSlider) {
        // setValue would otherwise emit valueChanged and lead through OnSliderChange to a commit.
        signalBlockerHelper<QSlider> blocker(m_alphaSlider);
        m_alphaSlider->setValue(alpha);
    }
    m_opacity.SetValue(alpha);
    m_shownAlpha = alpha;
    UpdateData(false);
}

void FXUI_DropShadow::UpdateData(bool fromControls)
{
    // Reading changes only the values whose edit the user has modified; writing replaces the text
    // of every edit present.
    for (int field = 0; field < kFieldCount; ++field) {
        if (fromControls)
            ReadEdit(m_edits[field], Value(field));
        else
            WriteEdit(m_edits[field], Value(field));
    }
}

double FXUI_DropShadow::Compared(int field)
{
    // Origins are compared in the unit they are shown in, so the tolerance in IsDataChanged
    // applies to the number the user sees.
    switch (field) {
    case kOriginX:
        return m_originX.GetValue(m_originX.GetUnit());
    case kOriginY:
        return m_originY.GetValue(m_originY.GetUnit());
    case kAlpha:
        return m_opacity.GetValue();
    default:
        // The cast holds because the remaining fields, the four axis components, are GUT_Number;
        // the GUT_Coordinate origins are handled above.
        return static_cast<GUT_Number&>(Value(field)).GetValue();
    }
}

bool FXUI_DropShadow::IsDataChanged(const char* editName)
{
    const QString name = QString::fromLatin1(editName ? editName : "");
    int field = -1;
    for (int f = 0; f < kFieldCount; ++f)
        if (name == QLatin1String(kDsEditNames[f]))
            field = f;
    // An unknown name counts as changed; CommitEdit then matches no branch and returns without a
    // command.
    if (field < 0)
        return true;
    // Must be read before UpdateData(true), which overwrites the stored value with the typed one.
    double kept = Compared(field);
    UpdateData(true);
    double typed = Compared(field);
    if (field == kAlpha) {
        // Both sides are reduced to whole steps as a commit would do: 128.6 typed over 128
        // compares as 128 and is no change.
        kept = std::trunc(kept);
        typed = dsOpacity(typed);
    } else if (field <= kYAxisY) {
        // The value keeps the component it commits, so that the same text
        // typed again is no change.
        typed = std::clamp(typed, -kDsAxisLimit, kDsAxisLimit);
        // With 1 kept, typing 12000 stores 9999 and reports a change; typing 12000 again compares
        // 9999 with 9999 and reports none.
        static_cast<GUT_Number&>(Value(field)).SetValue(typed);
    }
    return std::fabs(typed - kept) > 0.001;
}

void FXUI_DropShadow::OnEditLostFocus()
{
    // The sender is either the edit, on Return, or the relay that is its child, on focus loss;
    // EditOf resolves both.
    QLineEdit* edit = EditOf(sender());
    Guarded("FXUI_DropShadow::OnEditLostFocus", [&] {
        if (edit)
            CommitEdit(edit);
    });
}

void FXUI_DropShadow::CommitEdit(QLineEdit* edit)
{
    if (!IsDataChanged(edit->objectName().toLatin1().constData())) {
        // Rewrites the texts from the stored values, which also clears the modified flags that
        // ReadEdit checks.
        UpdateData(false);
        return;
    }
    using Command = FX_UpdateDropShadowCommand;
    Command::DropShadowData data;
    // Preset for the opacity edit, whose branch below therefore sets no type.
    Command::enDSDataType type = Command::kOpacity;
    const auto axis = [](const GUT_Number& value) { return std::clamp(value.GetValue(), -kDsAxisLimit, kDsAxisLimit); };
    const QString name = edit->objectName();
    if (name == u"_xAxisXLE") {
        type = Command::kAxis1X;
        data.m_axis1X = axis(m_xAxisX);
    } else if (name == u"_xAxisYLE") {
        type = Command::kAxis1Y;
        data.m_axis1Y = axis(m_xAxisY);
    } else if (name == u"_yAxisXLE") {
        type = Command::kAxis2X;
        data.m_axis2X = axis(m_yAxisX);
    } else if (name == u"_yAxisYLE") {
        type = Command::kAxis2Y;
        data.m_axis2Y = axis(m_yAxisY);
    } else if (name == u"_originXLE") {
        type = Command::kOriginX;
        // Converted from the displayed unit, because the effect keeps its origin in world units,
        // as Refresh reads it.
        data.m_originX = m_originX.GetValue(UT_Coordinate::kWorldUnits);
    } else if (name == u"_originYLE") {
        type = Command::kOriginY;
        data.m_originY = m_originY.GetValue(UT_Coordinate::kWorldUnits);
    } else if (name == u"_alphaLineEdit") {
        data.m_alpha = dsOpacity(m_opacity.GetValue());
    } else {
        return;
    }
    Run(type, data);
}

void FXUI_DropShadow::OnSliderPressed()
{
    m_sliderHeld = true;
}

void FXUI_DropShadow::OnSliderMoved(int position)
{
    // OnSliderChange calls this directly, and sender() is still the slider then. Outside a signal
    // from the slider it does nothing.
    if (!sender() || sender()->objectName() != u"_alphaSlider")
        return;
    Guarded("FXUI_DropShadow::OnSliderMoved", [&] {
        // Only the panel's value changes and observers are notified; no command runs, so dragging
        // adds no undo steps.
        m_opacity.SetValue(position);
        if (AS_EffectLevel* level = Level())
            NotifyEffectChanged(Project(m_animationSet), level);
    });
}

void FXUI_DropShadow::OnSliderReleased()
{
    // Cleared before the call below, since OnSliderChange returns at once while the flag is set
    // and the drag would never be committed.
    m_sliderHeld = false;
    if (auto* slider = qobject_cast<QSlider*>(sender()))
        OnSliderChange(slider->value());
}

void FXUI_DropShadow::OnSliderChange(int position)
{
    // While held, positions come through OnSliderMoved.
    if (m_sliderHeld)
        return;
    // Changes made without holding the slider, such as by keyboard, arrive here directly and take
    // the same notify and commit steps as a release.
    OnSliderMoved(position);
    Guarded("FXUI_DropShadow::OnSliderChange", [&] { CommitOpacity(position); });
}

void FXUI_DropShadow::CommitOpacity(int position)
{
    // Checked before the value and text change, so the field keeps its number when there is no
    // shadow to apply it to.
    if (!Shadow())
        return;
    m_opacity.SetValue(position);
    UpdateData(false);
    FX_UpdateDropShadowCommand::DropShadowData data;
    data.m_alpha = dsOpacity(position);
    Run(FX_UpdateDropShadowCommand::kOpacity, data);
}

void FXUI_DropShadow::OnHideElementsStateChanged(int state)
{
    Guarded("FXUI_DropShadow::OnHideElementsStateChanged", [&] {
        FX_UpdateDropShadowCommand::DropShadowData data;
        data.m_shadowOnly = state == Qt::Checked;
        Run(FX_UpdateDropShadowCommand::kShadowOnly, data);
    });
}

void FXUI_DropShadow::OnColorChanged(const QColor& colour)
{
    Guarded("FXUI_DropShadow::OnColorChanged", [&] {
        FX_UpdateDropShadowCommand::DropShadowData data;
        data.m_color = VS_RGBA::QColorToCOLORREF(colour);
        Run(FX_UpdateDropShadowCommand::kColor, data);
    });
}

void FXUI_DropShadow::OnReset()
{
    Guarded("FXUI_DropShadow::OnReset", [&] {
        FX_DropShadow* shadow = Shadow();
        if (!shadow)
            return;
        // The default slanted shadow; opacity, colour and hiding stay.
        FX_UpdateDropShadowCommand::DropShadowData data;
        data.m_axis1X = 1.0;
        data.m_axis1Y = 0.0;
        data.m_axis2X = 1.0;
        data.m_axis2Y = 1.0;
        // The command is sent as kAll, so the properties to keep are filled in from the effect
        // instead of staying at the defaults of DropShadowData.
        data.m_alpha = dsOpacity(255.0 * shadow->m_opacity);
        data.m_color = shadow->m_color.Packed() & 0xFFFFFFu;
        data.m_shadowOnly = shadow->m_shadowOnly;
        Run(FX_UpdateDropShadowCommand::kAll, data);
    });
}

void FXUI_DropShadow::Run(
    FX_UpdateDropShadowCommand::enDSDataType type, const FX_UpdateDropShadowCommand::DropShadowData& data)
{
    CAnimationSetObj* set = Project(m_animationSet);
    CDopeSheetObj* scene = set ? set->GetCurrentDopeSheet() : nullptr;
    // The effect is looked up anew, so a level that has gone since the last Refresh ends the
    // commit here.
    if (!scene || !Shadow())
        return;
    FX_UpdateDropShadowCommand command(set, m_levelId, type, data, scene->GetId());
    // The result is not tested: Refresh follows even when the command was refused.
    RunCommand(set, command, EffectText("IDS_FXUI_CHANGE_DROP_SHADOW"));
    // The fields show the model as it now is.
    Refresh();
}
