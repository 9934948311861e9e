#pragma once

#include "CM_ColorVersion.h"
#include "CM_GradientData.h"
#include "VS_Shader.h"

// A solid or gradient colour: per style, a list of markers. A solid colour's
// value is two markers of one colour, the second at 1.0; a gradient's
// markers lie in ascending position. While the colour exists the canvas
// cache holds one gradient shader for it under (canvas object id, 0.0).
class CM_Color : public CM_ColorVersion<CM_GradientValue>
{
public:
    enum enColorType : int32_t
    {
        kSolid = 0,
        kLinearGradient = 1,
        kRadialGradient = 2,
    };

    // For the class registry: solid, one empty value under a new style.
    CM_Color();
    // One empty value under `style`; callers add the markers.
    CM_Color(const CM_StyleId& style, const UT_String& name, enColorType type, long long id, bool keepId);
    // The same name, id, type and values, with a shader of its own.
    CM_Color(const CM_Color& other);
    CM_Color& operator=(const CM_Color& other);
    ~CM_Color() override;

    void Load(CPersistentStore& store) override;
    void Store(CPersistentStore& store) const override;

    int GetKindOfColor() const override { return 0; }
    CM_BaseColorObj* CopyWithNewId() const override;
    bool TakeValueFrom(const CM_StyleId& style, const CM_StyleId& sourceStyle, const CM_BaseColorObj& source) override;
    // Every marker opaque (also when there is none).
    bool IsOpaque(const CM_StyleId& style) const override;

    enColorType GetColorType() const { return m_colorType; }
    void ChangeColorType(enColorType type) { m_colorType = type; }

    // The first marker's colour; opaque red when the value has no marker.
    CM_Rgba GetColor(const CM_StyleId& style) const;
    // The colour at position t of the style's gradient.
    CM_Rgba GetColor(const CM_StyleId& style, double t) const;
    // GetColor(style, t[i]) into out[i] for each of the `count` positions.
    void GetColors(const CM_StyleId& style, const double* t, size_t count, CM_Rgba* out) const;

    // Returns the id of the last marker added.
    int32_t AddColorMarker(const CM_StyleId& style, const CM_GradientData& marker);
    void RemoveColorMarker(const CM_StyleId& style, int32_t markerId);
    void ModifyColorMarker(const CM_StyleId& style, const CM_GradientData& marker, bool = false);
    // A default marker when the id is unknown.
    CM_GradientData GetColorMarker(const CM_StyleId& style, int32_t markerId) const;
    void Sort(const CM_StyleId& style);

    CM_GradientValue::const_iterator Begin(const CM_StyleId& style) const { return GetVersion(style).begin(); }
    CM_GradientValue::const_iterator End(const CM_StyleId& style) const { return GetVersion(style).end(); }
    CM_GradientValue::const_reverse_iterator RBegin(const CM_StyleId& style) const
    {
        return GetVersion(style).rbegin();
    }
    CM_GradientValue::const_reverse_iterator REnd(const CM_StyleId& style) const { return GetVersion(style).rend(); }
    // Create an empty value for a style the colour lacks.
    CM_GradientValue::iterator Begin(const CM_StyleId& style) { return MutableVersions()[style].begin(); }
    CM_GradientValue::iterator End(const CM_StyleId& style) { return MutableVersions()[style].end(); }
    size_t Size(const CM_StyleId& style) const { return GetVersion(style).size(); }

    void CopyValues(const CM_Color& other);
    // This colour's value of `style` becomes `source`'s value of
    // `sourceStyle`, with the source's colour type.
    void ModifyColor(const CM_StyleId& style, const CM_StyleId& sourceStyle, const CM_Color& source);

    VS_CanvasObjId GetCanvasObjId() const { return m_canvasObjId; }
    int32_t GetNextMarkerId() const { return m_nextMarkerId; }

private:
    // The colour at position t of the markers.
    static CM_Rgba Sample(const CM_GradientValue& markers, double t);
    void RegisterShader();
    // Raises the next marker id above every marker id held, without passing
    // the integer limit.
    void RaiseNextMarkerId();
    int32_t TakeMarkerId();

    enColorType m_colorType = kSolid;
    int32_t m_nextMarkerId = 0;
    VS_CanvasObjId m_canvasObjId = 0;
};

// a before b when a lies at a lower position.
inline bool GradientDataLessThan(const CM_GradientData& a, const CM_GradientData& b)
{
    return a.m_position < b.m_position;
}
