/*
 * Keeps shader handles in one ordered map, sorted by id and then by scale, so all entries of an id
 * sit side by side. Lookup, removal and marking each start from a lower bound and walk that run,
 * while colour marking passes over the whole map. Marking leaves entries in place and only sets a
 * flag on the shader.
 */
#include "VS_CanvasObjManager.h"

#include <cmath>
#include <limits>

namespace {

// Sorts before every finite scale, so a lower bound with it lands on the first entry of an id.
constexpr float kLowest = -std::numeric_limits<float>::infinity();

} // namespace

VS_CanvasObjManager& VS_CanvasObjManager::Instance()
{
    static VS_CanvasObjManager s_instance;
    return s_instance;
}

bool VS_CanvasObjManager::AddCanvasObj(VS_CanvasObjId id, const SmPtr<VS_Shader>& shader, float scale)
{
    return m_objects.emplace(Key {id, scale}, shader).second;
}

SmPtr<VS_Shader> VS_CanvasObjManager::GetCanvasObj(VS_CanvasObjId id, float scale, float tolerance) const
{
    const Key low {id, scale / tolerance};
    const Key high {id, scale * tolerance};
    // A scale or tolerance that is not a number would give bounds no key
    // lies between; nothing is found then.
    if (std::isnan(low.m_scale) || std::isnan(high.m_scale))
        return {};
    auto best = m_objects.end();
    for (auto it = m_objects.lower_bound(low); it != m_objects.end() && !(high < it->first); ++it) {
        if (it->first.m_id != id)
            continue;
        if (it->first.m_scale == scale)
            return it->second;
        // The strict comparison keeps the earlier, smaller scale on a tie. With scale 2 and
        // tolerance 2 the range is 1 to 4; entries at 1 and 3 are equally near, and 1 is returned.
        if (best == m_objects.end() || std::fabs(it->first.m_scale - scale) < std::fabs(best->first.m_scale - scale))
            best = it;
    }
    if (best == m_objects.end() || best->first.m_scale > high.m_scale)
        return {};
    return best->second;
}

void VS_CanvasObjManager::RemoveCanvasObj(VS_CanvasObjId id)
{
    auto it = m_objects.lower_bound(Key {id, kLowest});
    while (it != m_objects.end() && it->first.m_id == id)
        it = m_objects.erase(it);
}

void VS_CanvasObjManager::DestroyAllCanvasObj(VS_CanvasObjId id)
{
    RemoveCanvasObj(id);
}

void VS_CanvasObjManager::MarkAllCanvasObjAsDirty(const VS_CanvasObjId& id)
{
    for (auto it = m_objects.lower_bound(Key {id, kLowest}); it != m_objects.end() && it->first.m_id == id; ++it)
        if (VS_Shader* shader = it->second.Get())
            shader->SetDirty(true);
}

void VS_CanvasObjManager::MarkAllCanvasObjColorsDirty()
{
    for (auto& entry : m_objects)
        if (VS_Shader* shader = entry.second.Get())
            shader->SetColorDirty(true);
}
