/*
 * Implements a colour whose per-style value is a marker list, and samples that list at positions
 * from 0 to 1. Sample defines the result; GetColors gives the same colours in bulk by finding the
 * marker pair once per run of samples and using MixRun on x86-64, so a change to the arithmetic
 * has to be made in all of them and in Mix. New markers draw ids from the counter m_nextMarkerId
 * through TakeMarkerId, and loading or copying values raises it. Gradient edits keep the markers
 * ascending, which sampling relies on. Constructors register a shader under a canvas id that the
 * destructor clears.
 */
#include "CM_Color.h"

#include "CPersistentType.h"
#include "DB_ClassIds.h"
#include "VS_CanvasObjManager.h"
#include "VS_Framework.h"
#include "VS_GradientShader.h"

#include <algorithm>
#include <cmath>
#include <limits>

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

template <> const uint16_t CPersistentType<CM_Color>::s_id = DB_ClassId::CM_Color;
static CPersistentType<CM_Color> s_colorType(DB_ClassName::CM_Color);

namespace {

constexpr CM_Rgba kNoColor(255, 0, 0, 255);
constexpr int32_t kMaxMarkerId = std::numeric_limits<int32_t>::max();

// Truncates rather than rounds: 200 to 100 at 0.25 gives 175. A fraction outside 0 to 1 wraps
// modulo 256, so 0 to 200 at 1.5 gives 300 and is returned as 44.
uint8_t Mix(uint8_t low, uint8_t high, double f)
{
    const double v = double(low) + (double(high) - double(low)) * f;
    // Positions read from files may be anything; a sample must still be a
    // colour.
    if (std::isnan(v))
        return low;
    // Bounding first keeps the integer conversion defined for huge or infinite sums.
    const double bounded = std::clamp(v, -2147483648.0, 2147483647.0);
    return static_cast<uint8_t>(static_cast<int64_t>(bounded) & 0xFF);
}

#if defined(__x86_64__)
// The vector loop writes two colours as eight raw bytes, which land on out[i] and out[i + 1] only
// when a colour takes four.
static_assert(sizeof(CM_Rgba) == 4, "four bytes a colour, red first");

// The samples of GetColors' run from i on, two at a time while both lie in
// the run and mix with a moderate fraction; returns where it stopped.
size_t MixRun(const double* t, size_t i, size_t count, double reached, double beyond, double lowPos, double d,
    const double base[4], const double span[4], CM_Rgba* out)
{
    const __m128d low = _mm_set1_pd(lowPos);
    const __m128d length = _mm_set1_pd(d);
    const __m128d baseRG = _mm_set_pd(base[1], base[0]), baseBA = _mm_set_pd(base[3], base[2]);
    const __m128d spanRG = _mm_set_pd(span[1], span[0]), spanBA = _mm_set_pd(span[3], span[2]);
    const __m128i byte = _mm_set1_epi32(0xFF);
    // A NaN position fails these comparisons and so ends the run.
    const auto inRun = [&](double v) { return v >= 0.0 && v <= 1.0 && v >= reached && v < beyond; };
    const auto mix = [&](__m128d f) {
        const __m128i rg = _mm_cvttpd_epi32(_mm_add_pd(baseRG, _mm_mul_pd(spanRG, f)));
        const __m128i ba = _mm_cvttpd_epi32(_mm_add_pd(baseBA, _mm_mul_pd(spanBA, f)));
        // Masking to the low byte wraps as Mix does, and keeps the lanes within 0 to 255 so that
        // the saturating packs below leave them unchanged.
        return _mm_and_si128(_mm_unpacklo_epi64(rg, ba), byte);
    };
    for (; i + 2 <= count && inRun(t[i]) && inRun(t[i + 1]); i += 2) {
        const __m128d f = _mm_div_pd(_mm_sub_pd(_mm_loadu_pd(t + i), low), length);
        const __m128d bound = _mm_set1_pd(1e6);
        // Clearing the sign bits gives the absolute value. Both fractions must pass the bound,
        // which NaN does not; with spans of at most 255 the sums then fit a 32-bit integer.
        const __m128d magnitude = _mm_andnot_pd(_mm_set1_pd(-0.0), f);
        if (_mm_movemask_pd(_mm_cmple_pd(magnitude, bound)) != 3)
            break;
        // Duplicates one fraction into both lanes, so red and green, then blue and alpha, are
        // mixed for a single sample.
        const __m128i first = mix(_mm_unpacklo_pd(f, f));
        const __m128i second = mix(_mm_unpackhi_pd(f, f));
        const __m128i words = _mm_packs_epi32(first, second);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(words, words));
    }
    return i;
}
#endif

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

// The canvas id is left alone: the cached shader was made for this object, and sharing the other's
// id would let one destructor remove the shader of a colour still alive.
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
    // The cached shader was created with a pointer to this colour, so its entry is removed as the
    // colour goes.
    VS_CanvasObjManager::Instance().DestroyAllCanvasObj(m_canvasObjId);
}

void CM_Color::RegisterShader()
{
    VS_CanvasObjManager& cache = VS_CanvasObjManager::Instance();
    m_canvasObjId = cache.GetUniqueId();
    // Without a framework the colour still gets its canvas id, but no shader is cached for it.
    if (VS_Framework* framework = VS_Framework::m_pInst)
        cache.AddCanvasObj(m_canvasObjId, SmPtr<VS_Shader>(framework->CreateGradientShader(this)), 0.0f);
}

void CM_Color::Store(CPersistentStore& store) const
{
    store << static_cast<int32_t>(m_colorType);
    CM_ColorVersion::Store(store);
    // Files from version 57 on carry the colour's scale table (empty here).
    if (store.GetFileVersion() >= 57)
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
        // A negative count would turn into a huge unsigned one in the size check that follows.
        if (count < 0)
            store.ThrowUnexpectedData();
        // An entry is a 4-byte scale and an 8-byte id, so a count of 3 needs 36 bytes; a count
        // beyond the data fails before the loop starts.
        store.RequireRemaining(uint64_t(count) * 12);
        for (int32_t i = 0; i < count; ++i) {
            float scale = 0.0f;
            // The entries are read only to move the stream past them; Store writes an empty table
            // in their place.
            UT_Id ignored(0);
            store >> scale >> ignored;
        }
    }
    RaiseNextMarkerId();
}

// With a highest held id of 7 and a lower counter, the counter becomes 8 and the next id handed
// out is 9, because TakeMarkerId increments before it returns.
void CM_Color::RaiseNextMarkerId()
{
    for (const auto& [style, markers] : GetVersions())
        for (const CM_GradientData& marker : markers)
            if (marker.m_markerId > m_nextMarkerId)
                m_nextMarkerId = marker.m_markerId == kMaxMarkerId ? kMaxMarkerId : marker.m_markerId + 1;
}

// The counter holds the last id handed out, so a new colour's first marker gets 1.
int32_t CM_Color::TakeMarkerId()
{
    if (m_nextMarkerId >= kMaxMarkerId) {
        // Ids read from a file reached the integer limit: number the markers
        // of each value afresh so new ids stay unique.
        int32_t highest = 0;
        // Values holding two and three markers become 1 to 2 and 1 to 3, the counter becomes 3 and
        // the caller receives 4. Ids are then unique within a value but repeat across styles, and
        // ids noted earlier may no longer match their markers.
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

// With red 0 at 0.25 and red 200 at 0.75, samples 0.375 and 0.5 share one run and give 50 and 100;
// a following 0.8 starts a new run past the last marker.
void CM_Color::GetColors(const CM_StyleId& style, const double* t, size_t count, CM_Rgba* out) const
{
    const CM_GradientValue& markers = GetVersion(style);
    const size_t m = markers.size();
    size_t i = 0;
    while (i < count) {
        const double first = t[i];
        // Positions outside 0 to 1, NaN included, belong to no run and are left to Sample one by
        // one.
        if (m == 0 || !(first >= 0.0 && first <= 1.0)) {
            out[i] = Sample(markers, first);
            ++i;
            continue;
        }
        // The run of samples that Sample places between the same two
        // markers: past every marker before the first one beyond the
        // sample, and short of that one.
        size_t k = 0;
        // The greatest position passed, not simply the last, so a run stays correct even if the
        // markers are out of order.
        double reached = 0.0;
        while (k < m && !(markers[k].m_position > first)) {
            reached = std::max(reached, markers[k].m_position);
            ++k;
        }
        // Samples in a run are at most 1.0, so 2.0 never ends the run when no marker lies beyond.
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
        // Markers this close would make the division meaningless; the fraction is then fixed at 1,
        // which selects the high colour.
        const bool flat = d >= -1e-6 && d <= 1e-6;
        const double base[4] = {double(low.m_red), double(low.m_green), double(low.m_blue), double(low.m_alpha)};
        const double span[4] = {double(high.m_red) - base[0], double(high.m_green) - base[1],
            double(high.m_blue) - base[2], double(high.m_alpha) - base[3]};
#if defined(__x86_64__)
        // Two samples at a time, with the same operations in the same order.
        if (!flat)
            i = MixRun(t, i, count, reached, beyond, lowPos, d, base, span, out);
#endif
        // Finishes what the vector loop left, such as an odd last sample. The marker search
        // guarantees that the run's first sample passes the test, so the outer loop always
        // advances.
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

// Before the first marker and after the last, low and high are the same colour, so the result
// there does not depend on the fraction.
CM_Rgba CM_Color::Sample(const CM_GradientValue& markers, double t)
{
    if (markers.empty())
        return kNoColor;
    if (t < 0.0)
        return markers.front().m_color;
    if (t > 1.0)
        return markers.back().m_color;
    // The strict comparison puts a sample lying exactly on a marker past it. With two markers at
    // 0.5, a sample of 0.5 takes the later one's colour, which gives a hard edge.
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
    // A last marker at 1.0 sampled at 1.0 has a length of 0; the fixed fraction avoids dividing by
    // it.
    const double f = (d >= -1e-6 && d <= 1e-6) ? 1.0 : (t - lowPos) / d;
    return CM_Rgba(Mix(low.m_red, high.m_red, f), Mix(low.m_green, high.m_green, f), Mix(low.m_blue, high.m_blue, f),
        Mix(low.m_alpha, high.m_alpha, f));
}

// The id in the passed marker is ignored. On a new solid colour one call adds ids 1 and 2, the
// second at 1.0, and returns 2; a gradient gets a single marker.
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
    // Inserts after markers at the same position, so equal positions keep the order of insertion.
    // The search needs the list to be ascending already.
    auto at = std::upper_bound(markers.begin(), markers.end(), copy, GradientDataLessThan);
    markers.insert(at, copy);
    return copy.m_markerId;
}

void CM_Color::RemoveColorMarker(const CM_StyleId& style, int32_t markerId)
{
    // Indexing the versions would create an empty value for an unknown style, hence the test
    // first.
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
    // Compared before the assignment overwrites the old position; a change of colour alone needs
    // no sorting.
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
    // A stable sort keeps markers at equal positions in order, and with them the direction of a
    // hard edge.
    std::stable_sort(markers.begin(), markers.end(), GradientDataLessThan);
}

// Copies the values but not the colour type, name or id. The counter moves past the source's, so 3
// against 8 becomes 9 and new ids cannot meet the copied ones.
void CM_Color::CopyValues(const CM_Color& other)
{
    CopyAllVersion(other);
    if (m_nextMarkerId < other.m_nextMarkerId)
        m_nextMarkerId = other.m_nextMarkerId == kMaxMarkerId ? kMaxMarkerId : other.m_nextMarkerId + 1;
}

void CM_Color::ModifyColor(const CM_StyleId& style, const CM_StyleId& sourceStyle, const CM_Color& source)
{
    // Copied before the change, so the value stays whole even when the source is this very colour.
    const CM_GradientValue value = source.GetVersion(sourceStyle);
    ModifyVersion(style, value);
    // The type is held once per colour, so this also changes the type under which its other styles
    // are used.
    m_colorType = source.m_colorType;
    if (m_nextMarkerId < source.m_nextMarkerId)
        m_nextMarkerId = source.m_nextMarkerId == kMaxMarkerId ? kMaxMarkerId : source.m_nextMarkerId + 1;
}

CM_BaseColorObj* CM_Color::CopyWithNewId() const
{
    // The type goes in here because CopyValues does not carry it; the -1 is ignored as a new id is
    // drawn. The caller owns the result.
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
