/*
 * Runs one edit on an element level and returns a new command that undoes it. Execute finds the
 * element, checks the data, saves the present values in fresh data, calls the setters, sends a
 * notice and hands the saved values to a command of the same kind. Running that one therefore
 * yields the redo. The exception is a scale change under proportional scaling: it touches both
 * scales, so its reverse is a DC_UpdateElementProportionalScaling, which from then on produces
 * reverses of its own type.
 */
#include "DC_UpdateElementCommand.h"

#include "AS_BaseLevelElement.h"
#include "DC_SceneCommandUtils.h"
#include "DC_UpdateElementProportionalScaling.h"

#include <cmath>
#include <string_view>

using namespace DC_SceneCommandUtils;

namespace {

// GetLabel indexes this table with the kind, so the entries must stay in the order of
// enElementDataType: 13 and 14, the two scale kinds, share one label.
constexpr std::string_view kLabels[DC_UpdateElementCommand::kKindCount] = {
    "IDS_SC_MOVE_DRAWING",
    "IDS_SC_ROTATE_DRAWING",
    "IDS_SC_MOVE_ROTATION_PIVOT",
    "IDS_SC_MOVE_ROTATION_PIVOT",
    "IDS_SC_MOVE_ROTATION_PIVOT",
    "IDS_SC_MOVE_ROTATION_PIVOT",
    "IDS_SC_MOVE_SCALING_PIVOT",
    "IDS_SC_MOVE_SCALING_PIVOT",
    "IDS_SC_MOVE_SCALING_PIVOT",
    "IDS_SC_MOVE_SCALING_PIVOT",
    "IDS_SC_MOVE_PEG_GHOST",
    "IDS_SC_FLIP_VERTICAL",
    "IDS_SC_FLIP_HORIZONTAL",
    "IDS_SC_SCALE_DRAWING",
    "IDS_SC_SCALE_DRAWING",
    "IDS_SC_CHANGE_ELEMENT_TYPE",
    "IDS_SC_KEEP_PROPORTIONS",
    "",
    "IDS_SC_SHEAR_PEG",
};

// -1 for a negative value, +1 otherwise.
double Sign(double value)
{
    // Zero counts as positive. A scale of 0 thus still gives a usable factor when the new size is
    // multiplied by it.
    return value < 0.0 ? -1.0 : 1.0;
}

// Changes one coordinate (0 x, 1 y, 2 z) or, for -1, all three of a point.
C3DPoint Changed(C3DPoint point, int coordinate, const DC_UpdateElementCommand::stElementData_t& d)
{
    // The single-coordinate cases read m_value4 and the full point reads m_value1 to m_value3, the
    // same slots that Capture fills. The point is a copy, so the caller has to set the result on
    // the element.
    switch (coordinate) {
    case 0:
        point.SetX(static_cast<float>(d.m_value4));
        break;
    case 1:
        point.SetY(static_cast<float>(d.m_value4));
        break;
    case 2:
        point.SetZ(static_cast<float>(d.m_value4));
        break;
    default:
        point
            = C3DPoint(static_cast<float>(d.m_value1), static_cast<float>(d.m_value2), static_cast<float>(d.m_value3));
        break;
    }
    return point;
}

// The point's present values in the data of a reverse of the same kind.
void Capture(const C3DPoint& point, int coordinate, DC_UpdateElementCommand::stElementData_t& r)
{
    // Must run before the setter, while the point still holds the old coordinates. The index is 0
    // to 2, or negative for the whole point.
    const float values[3] = {point.GetX(), point.GetY(), point.GetZ()};
    if (coordinate >= 0) {
        r.m_value4 = values[coordinate];
        return;
    }
    r.m_value1 = values[0];
    r.m_value2 = values[1];
    r.m_value3 = values[2];
}

} // namespace

DC_UpdateElementCommand::DC_UpdateElementCommand(CAnimationSetObj* set, DopeSheetLevelId element,
    enElementDataType kind, const stElementData_t& data, const AS_DopeSheetId& scene)
    : m_animationSet(set)
    , m_levelId(element)
    , m_kind(kind)
    , m_data(data)
    , m_sceneId(scene)
{ }

DC_UpdateElementCommand::~DC_UpdateElementCommand() = default;

void DC_UpdateElementCommand::RestoreContext()
{
    RestoreScene(m_animationSet, m_sceneId);
}

UT_String DC_UpdateElementCommand::GetLabel() const
{
    return m_kind >= 0 && m_kind < kKindCount ? Label(kLabels[m_kind]) : UT_String();
}

bool DC_UpdateElementCommand::ValidName(const UT_String& name) const
{
    return DC_SceneCommandUtils::ValidName(m_animationSet, name);
}

bool DC_UpdateElementCommand::DataFits() const
{
    // The default case tests all four doubles, including those the kind does not use, so a NaN in
    // m_value1 also refuses a rotation. Flips read no data and pass at once.
    const stElementData_t& d = m_data;
    switch (m_kind) {
    case kRename:
        return ValidName(d.m_name);
    case kElementType:
        return d.m_integer2 >= AS_BaseLevelElement::kElementType0 && d.m_integer2 <= AS_BaseLevelElement::kElementType2;
    case kFlipVertical:
    case kFlipHorizontal:
        return true;
    default:
        return m_kind >= 0 && m_kind < kKindCount && AllFinite({d.m_value1, d.m_value2, d.m_value3, d.m_value4});
    }
}

UT_Command* DC_UpdateElementCommand::ScaleProportionally(AS_BaseLevelElement& element)
{
    // Both scales change: the reverse sets both back exactly.
    const double ew = element.GetPegStaticScaleEW();
    const double ns = element.GetPegStaticScaleNS();
    // A plain reverse of the same kind would come back through this method and force both scales
    // to one size. With east-west -2 and north-south 1, setting north-south to 3 gives -3 and 3;
    // setting it back to 1 would leave east-west at -1 instead of -2.
    auto* reverse = new DC_UpdateElementProportionalScaling(m_animationSet, m_levelId, ew, ns, m_sceneId);
    const double value = m_data.m_value4;
    if (m_kind == kScaleNS) {
        element.SetElementScaleNS(value);
        element.SetElementScaleEW(std::fabs(value) * Sign(ew));
    } else {
        element.SetElementScaleEW(value);
        element.SetElementScaleNS(std::fabs(value) * Sign(ns));
    }
    // Execute returns this method's result directly, past its own notice, so the notice has to be
    // sent here.
    SendNotice(m_animationSet, &element, AS_DopeSheetUpdateData::kElementTransformationChanged);
    return reverse;
}

UT_Command* DC_UpdateElementCommand::Execute()
{
    AS_BaseLevelElement* element = FindElement(m_animationSet, m_levelId);
    if (!element || !DataFits())
        return NothingChanged();
    const stElementData_t& d = m_data;
    stElementData_t r;
    // Both scales are read before the switch because the flip, scale and proportion cases need the
    // old values after or while they set new ones.
    const double ew = element->GetPegStaticScaleEW();
    const double ns = element->GetPegStaticScaleNS();
    switch (m_kind) {
    case kMove:
        r.m_value1 = element->GetOffsetEW();
        r.m_value2 = element->GetOffsetNS();
        r.m_value3 = element->GetOffsetFB();
        element->SetElementOffsetEW(d.m_value1);
        element->SetElementOffsetNS(d.m_value2);
        element->SetElementOffsetFB(d.m_value3);
        break;
    case kRotate:
        r.m_value4 = element->GetPegStaticRotation();
        element->SetElementRotationAngle(d.m_value4);
        break;
    case kRotationPivotY:
    case kRotationPivotX:
    case kRotationPivotZ:
    case kRotationPivot: {
        // The kinds run Y, X, Z, whole point, while coordinates are numbered x, y, z.
        // kRotationPivotZ is 4, 4 - 2 = 2, and entry 2 is coordinate 2.
        static constexpr int kCoordinates[] = {1, 0, 2, -1};
        const int coordinate = kCoordinates[m_kind - kRotationPivotY];
        Capture(element->GetPivotPoint(), coordinate, r);
        element->SetPivotPoint(Changed(element->GetPivotPoint(), coordinate, d));
        break;
    }
    case kScalingPivotY:
    case kScalingPivotX:
    case kScalingPivotZ:
    case kScalingPivot: {
        // The same mapping from another base: kScalingPivot is 9, 9 - 6 = 3, which selects -1, the
        // whole point.
        static constexpr int kCoordinates[] = {1, 0, 2, -1};
        const int coordinate = kCoordinates[m_kind - kScalingPivotY];
        Capture(element->GetScalePivotPoint(), coordinate, r);
        element->SetScalePivotPoint(Changed(element->GetScalePivotPoint(), coordinate, d));
        break;
    }
    case kPegGhost:
        Capture(element->GetThirdPoint(), -1, r);
        element->SetThirdPoint(Changed(element->GetThirdPoint(), -1, d));
        break;
    case kFlipVertical:
        element->SetElementScaleNS(-ns);
        break;
    case kFlipHorizontal:
        element->SetElementScaleEW(-ew);
        break;
    case kScaleNS:
    case kScaleEW:
        if (element->GetProportionalScaling())
            return ScaleProportionally(*element);
        r.m_value4 = m_kind == kScaleNS ? ns : ew;
        if (m_kind == kScaleNS)
            element->SetElementScaleNS(d.m_value4);
        else
            element->SetElementScaleEW(d.m_value4);
        break;
    case kElementType:
        r.m_integer2 = element->GetElementType();
        // DataFits has already checked the number against the first and last element type, so the
        // cast yields a listed value.
        element->SetElementType(static_cast<AS_BaseLevelElement::enElementType_t>(d.m_integer2));
        break;
    case kKeepProportions:
        r.m_flag = element->GetProportionalScaling();
        // Switching on gives east-west the size of north-south but keeps its own sign. East-west
        // -2 and north-south 1.5 become -1.5 and 1.5; the reverse holds -2 with the flag off and
        // computes 2 times -1, which is -2 again. A reverse that switches the flag on does not
        // read m_value4, so 1.0 is a mere filler.
        r.m_value4 = r.m_flag ? 1.0 : ew;
        element->SetElementProportionalScaling(d.m_flag);
        element->SetElementScaleEW((d.m_flag ? std::fabs(ns) : std::fabs(d.m_value4)) * Sign(ew));
        break;
    case kRename:
        r.m_name = element->GetLevelName();
        element->SetLevelName(d.m_name);
        break;
    case kSkew:
        r.m_value4 = element->GetPegStaticSkewing();
        element->SetElementSkewAngle(d.m_value4);
        break;
    case kKindCount:
        break;
    }
    // A flip is its own reverse.
    const stElementData_t& reverseData = m_kind == kFlipVertical || m_kind == kFlipHorizontal ? d : r;
    SendNotice(m_animationSet, element, AS_DopeSheetUpdateData::kElementTransformationChanged);
    return new DC_UpdateElementCommand(m_animationSet, m_levelId, m_kind, reverseData, m_sceneId);
}

DC_UpdateElementProportionalScaling::DC_UpdateElementProportionalScaling(
    CAnimationSetObj* set, DopeSheetLevelId element, double scaleEW, double scaleNS, const AS_DopeSheetId& scene)
    : m_animationSet(set)
    , m_levelId(element)
    , m_scaleEW(scaleEW)
    , m_scaleNS(scaleNS)
    , m_sceneId(scene)
{ }

DC_UpdateElementProportionalScaling::~DC_UpdateElementProportionalScaling() = default;

void DC_UpdateElementProportionalScaling::RestoreContext()
{
    RestoreScene(m_animationSet, m_sceneId);
}

UT_String DC_UpdateElementProportionalScaling::GetLabel() const
{
    return Label("IDS_SC_SCALE_DRAWING");
}

UT_Command* DC_UpdateElementProportionalScaling::Execute()
{
    AS_BaseLevelElement* element = FindElement(m_animationSet, m_levelId);
    if (!element || !AllFinite({m_scaleEW, m_scaleNS}))
        return NothingChanged();
    // Both present scales are read before either setter runs. The stored values are written as
    // they are, signs included, without the sign handling of ScaleProportionally.
    auto* reverse = new DC_UpdateElementProportionalScaling(
        m_animationSet, m_levelId, element->GetPegStaticScaleEW(), element->GetPegStaticScaleNS(), m_sceneId);
    element->SetElementScaleEW(m_scaleEW);
    element->SetElementScaleNS(m_scaleNS);
    SendNotice(m_animationSet, element, AS_DopeSheetUpdateData::kCameraMoved);
    return reverse;
}
