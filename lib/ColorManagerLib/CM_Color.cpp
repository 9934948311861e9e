#include "CM_Color.h"

#include "CPersistentType.h"
#include "DB_ClassIds.h"
#include "VS_CanvasObjManager.h"
#include "VS_Framework.h"
#include "VS_GradientShader.h"

#include <algorithm>
#include <cmath>
#include <limits>

template <> const uint16_t CPersistentType<CM_Color>::s_id = DB_ClassId::CM_Color;
static CPersistentType<CM_Color> s_colorType(DB_ClassName::CM_Color);

namespace {

constexpr CM_Rgba kNoColor(255, 0, 0, 255);
constexpr int32_t kMaxMarkerId = std::numeric_limits<int32_t>::max();

uint8_t Mix(uint8_t low, uint8_t high, double f)
{
    const double v = double(low) + (double(high) - double(low)) * f;
    // Positions read from files may be anything; a sample must still be a
    // colour.
    if (std::isnan(v))
        return low;
    const double bounded = std::clamp(v, -2147483648.0, 2147483647.0);
    return static_cast<uint8_t>(static_cast<int64_t>(bounded) & 0xFF);
}

} // namespace

CM_Color::CM_Color()
{
    MutableVersions()[CM_StyleId()];
    RegisterShader();
}

CM_Color::CM_Color(const CM_StyleId& style, const UT_String& name, enColorType type, long long id, bool keepId)
    : CM_ColorVersion(name, id, keepId)
    , m_colorType(type)
{
    MutableVersions()[style];
    RegisterShader();
}

CM_Color::CM_Color(const CM_Color& other)
    : CM_ColorVersion(other)
    , m_colorType(other.m_colorType)
    , m_nextMarkerId(other.m_nextMarkerId)
{
    RegisterShader();
}

CM_Color& CM_Color::operator=(const CM_Color& other)
{
    if (this != &other) {
        CM_ColorVersion::operator=(other);
        m_colorType = other.m_colorType;
        m_nextMarkerId = other.m_nextMarkerId;
    }
    return *this;
}

CM_Color::~CM_Color()
{
    VS_CanvasObjManager::Instance().DestroyAllCanvasObj(m_canvasObjId);
}

void CM_Color::RegisterShader()
{
    VS_CanvasObjManager& cache = VS_CanvasObjManager::Instance();
    m_canvasObjId = cache.GetUniqueId();
    if (VS_Framework* framework = VS_Framework::m_pInst)
        cache.AddCanvasObj(m_canvasObjId, SmPtr<VS_Shader>(framework->CreateGradientShader(this)), 0.0f);
}

void CM_Color::Store(CPersistentStore& store) const
{
    store << static_cast<int32_t>(m_colorType);
    CM_ColorVersion::Store(store);
    store << int32_t(0);
}

void CM_Color::Load(CPersistentStore& store)
{
    int32_t type = 0;
    store >> type;
    m_colorType = static_cast<enColorType>(type);
    CM_ColorVersion::Load(store);
    if (store.GetFileVersion() >= 57) {
        int32_t count = 0;
        store >> count;
        if (count < 0)
            store.ThrowUnexpectedData();
        store.RequireRemaining(uint64_t(count) * 12);
        for (int32_t i = 0; i < count; ++i) {
            float scale = 0.0f;
            UT_Id ignored(0);
            store >> scale >> ignored;
        }
    }
    RaiseNextMarkerId();
}

void CM_Color::RaiseNextMarkerId()
{
    for (const auto& [style, markers] : GetVersions())
        for (const CM_GradientData& marker : markers)
            if (marker.m_markerId > m_nextMarkerId)
                m_nextMarkerId = marker.m_markerId == kMaxMarkerId ? kMaxMarkerId : marker.m_markerId + 1;
}

int32_t CM_Color::TakeMarkerId()
{
    if (m_nextMarkerId >= kMaxMarkerId) {
        // Ids read from a file reached the integer limit: number the markers
        // of each value afresh so new ids stay unique.
        int32_t highest = 0;
        for (auto& [style, markers] : MutableVersions()) {
            int32_t id = 0;
            for (CM_GradientData& marker : markers)
                marker.m_markerId = ++id;
            highest = std::max(highest, id);
        }
        m_nextMarkerId = highest;
    }
    return ++m_nextMarkerId;
}

bool CM_Color::IsOpaque(const CM_StyleId& style) const
{
    const CM_GradientValue& markers = GetVersion(style);
    return std::all_of(
        markers.begin(), markers.end(), [](const CM_GradientData& m) { return m.m_color.m_alpha == 255; });
}

CM_Rgba CM_Color::GetColor(const CM_StyleId& style) const
{
    const CM_GradientValue& markers = GetVersion(style);
    return markers.empty() ? kNoColor : markers.front().m_color;
}

CM_Rgba CM_Color::GetColor(const CM_StyleId& style, double t) const
{
    return Sample(GetVersion(style), t);
}

void CM_Color::GetColors(const CM_StyleId& style, const double* t, size_t count, CM_Rgba* out) const
{
    const CM_GradientValue& markers = GetVersion(style);
    const size_t m = markers.size();
    size_t i = 0;
    while (i < count) {
        const double first = t[i];
        if (m == 0 || !(first >= 0.0 && first <= 1.0)) {
            out[i] = Sample(markers, first);
            ++i;
            continue;
        }
        // The run of samples that Sample places between the same two
        // markers: past every marker before the first one beyond the
        // sample, and short of that one.
        size_t k = 0;
        double reached = 0.0;
        while (k < m && !(markers[k].m_position > first)) {
            reached = std::max(reached, markers[k].m_position);
            ++k;
        }
        const double beyond = k < m ? markers[k].m_position : 2.0;
        CM_Rgba low, high;
        double lowPos, highPos;
        if (k == 0) {
            low = high = markers[0].m_color;
            lowPos = 0.0;
            highPos = markers[0].m_position;
        } else if (k == m) {
            low = high = markers.back().m_color;
            lowPos = markers.back().m_position;
            highPos = 1.0;
        } else {
            high = markers[k].m_color;
            highPos = markers[k].m_position;
            low = markers[k - 1].m_color;
            lowPos = markers[k - 1].m_position;
        }
        const double d = highPos - lowPos;
        const bool flat = d >= -1e-6 && d <= 1e-6;
        const double base[4] = {double(low.m_red), double(low.m_green), double(low.m_blue), double(low.m_alpha)};
        const double span[4] = {double(high.m_red) - base[0], double(high.m_green) - base[1],
            double(high.m_blue) - base[2], double(high.m_alpha) - base[3]};
        for (; i < count; ++i) {
            const double v = t[i];
            if (!(v >= 0.0 && v <= 1.0 && v >= reached && v < beyond))
                break;
            const double f = flat ? 1.0 : (v - lowPos) / d;
            // Mix's sum; a finite fraction of moderate size gives a value
            // that is neither NaN nor clamped.
            if (std::fabs(f) <= 1e6) {
                out[i] = CM_Rgba(uint8_t(int32_t(base[0] + span[0] * f)), uint8_t(int32_t(base[1] + span[1] * f)),
                    uint8_t(int32_t(base[2] + span[2] * f)), uint8_t(int32_t(base[3] + span[3] * f)));
            } else {
                out[i] = CM_Rgba(Mix(low.m_red, high.m_red, f), Mix(low.m_green, high.m_green, f),
                    Mix(low.m_blue, high.m_blue, f), Mix(low.m_alpha, high.m_alpha, f));
            }
        }
    }
}

CM_Rgba CM_Color::Sample(const CM_GradientValue& markers, double t)
{
    if (markers.empty())
        return kNoColor;
    if (t < 0.0)
        return markers.front().m_color;
    if (t > 1.0)
        return markers.back().m_color;
    auto it = std::find_if(markers.begin(), markers.end(), [t](const CM_GradientData& m) { return m.m_position > t; });
    CM_Rgba low, high;
    double lowPos, highPos;
    if (it == markers.begin()) {
        low = high = it->m_color;
        lowPos = 0.0;
        highPos = it->m_position;
    } else if (it == markers.end()) {
        low = high = markers.back().m_color;
        lowPos = markers.back().m_position;
        highPos = 1.0;
    } else {
        high = it->m_color;
        highPos = it->m_position;
        low = (it - 1)->m_color;
        lowPos = (it - 1)->m_position;
    }
    const double d = highPos - lowPos;
    const double f = (d >= -1e-6 && d <= 1e-6) ? 1.0 : (t - lowPos) / d;
    return CM_Rgba(Mix(low.m_red, high.m_red, f), Mix(low.m_green, high.m_green, f), Mix(low.m_blue, high.m_blue, f),
        Mix(low.m_alpha, high.m_alpha, f));
}

int32_t CM_Color::AddColorMarker(const CM_StyleId& style, const CM_GradientData& marker)
{
    MutableVersions()[style];
    CM_GradientData copy = marker;
    copy.m_markerId = TakeMarkerId();
    CM_GradientValue& markers = MutableVersions()[style];
    if (m_colorType == kSolid) {
        markers.push_back(copy);
        CM_GradientData end = copy;
        end.m_markerId = TakeMarkerId();
        end.m_position = 1.0;
        markers.push_back(end);
        return end.m_markerId;
    }
    auto at = std::upper_bound(markers.begin(), markers.end(), copy, GradientDataLessThan);
    markers.insert(at, copy);
    return copy.m_markerId;
}

void CM_Color::RemoveColorMarker(const CM_StyleId& style, int32_t markerId)
{
    if (!HasStyle(style))
        return;
    CM_GradientValue& markers = MutableVersions()[style];
    auto it = std::find_if(
        markers.begin(), markers.end(), [markerId](const CM_GradientData& m) { return m.m_markerId == markerId; });
    if (it != markers.end())
        markers.erase(it);
}

void CM_Color::ModifyColorMarker(const CM_StyleId& style, const CM_GradientData& marker, bool)
{
    if (!HasStyle(style))
        return;
    CM_GradientValue& markers = MutableVersions()[style];
    auto it = std::find_if(markers.begin(), markers.end(),
        [&marker](const CM_GradientData& m) { return m.m_markerId == marker.m_markerId; });
    if (it == markers.end())
        return;
    const bool moved = it->m_position != marker.m_position;
    *it = marker;
    if (moved)
        Sort(style);
}

CM_GradientData CM_Color::GetColorMarker(const CM_StyleId& style, int32_t markerId) const
{
    const CM_GradientValue& markers = GetVersion(style);
    auto it = std::find_if(
        markers.begin(), markers.end(), [markerId](const CM_GradientData& m) { return m.m_markerId == markerId; });
    return it == markers.end() ? CM_GradientData() : *it;
}

void CM_Color::Sort(const CM_StyleId& style)
{
    if (!HasStyle(style))
        return;
    CM_GradientValue& markers = MutableVersions()[style];
    std::stable_sort(markers.begin(), markers.end(), GradientDataLessThan);
}

void CM_Color::CopyValues(const CM_Color& other)
{
    CopyAllVersion(other);
    if (m_nextMarkerId < other.m_nextMarkerId)
        m_nextMarkerId = other.m_nextMarkerId == kMaxMarkerId ? kMaxMarkerId : other.m_nextMarkerId + 1;
}

void CM_Color::ModifyColor(const CM_StyleId& style, const CM_StyleId& sourceStyle, const CM_Color& source)
{
    const CM_GradientValue value = source.GetVersion(sourceStyle);
    ModifyVersion(style, value);
    m_colorType = source.m_colorType;
    if (m_nextMarkerId < source.m_nextMarkerId)
        m_nextMarkerId = source.m_nextMarkerId == kMaxMarkerId ? kMaxMarkerId : source.m_nextMarkerId + 1;
}

CM_BaseColorObj* CM_Color::CopyWithNewId() const
{
    auto* copy = new CM_Color(GetFirstStyle(), GetName(), m_colorType, -1, false);
    copy->CopyValues(*this);
    return copy;
}

bool CM_Color::TakeValueFrom(const CM_StyleId& style, const CM_StyleId& sourceStyle, const CM_BaseColorObj& source)
{
    const auto* colour = dynamic_cast<const CM_Color*>(&source);
    if (!colour)
        return false;
    ModifyColor(style, sourceStyle, *colour);
    return true;
}
