/*
 * Looks up cached shaders in one ordered map whose keys sort by id and then by scale, so the
 * scales of an id lie side by side. Lookup and removal both start at the lowest possible key of
 * the id and walk until the id changes.
 */
#include "VS_CanvasObjManager.h"

#include <cmath>

VS_Framework* VS_Framework::m_pInst = nullptr;

VS_CanvasObjManager& VS_CanvasObjManager::Instance()
{
    static VS_CanvasObjManager s_instance;
    return s_instance;
}

bool VS_CanvasObjManager::AddCanvasObj(VS_CanvasObjId id, const SmPtr<VS_Shader>& shader, float scale)
{
    return m_objects.emplace(std::make_pair(id, scale), shader).second;
}

SmPtr<VS_Shader> VS_CanvasObjManager::GetCanvasObj(VS_CanvasObjId id, float scale, float factor) const
{
    const float low = scale / factor;
    const float high = scale * factor;
    SmPtr<VS_Shader> best;
    float bestDistance = 0.0f;
    for (auto it = m_objects.lower_bound({id, -HUGE_VALF}); it != m_objects.end() && it->first.first == id; ++it) {
        const float s = it->first.second;
        // min and max keep the range valid when a factor below 1 swaps its ends.
        if (s < std::min(low, high) || s > std::max(low, high))
            continue;
        const float distance = std::fabs(s - scale);
        if (best.IsEmpty() || distance < bestDistance) {
            best = it->second;
            bestDistance = distance;
        }
    }
    return best;
}

void VS_CanvasObjManager::DestroyAllCanvasObj(VS_CanvasObjId id)
{
    auto it = m_objects.lower_bound({id, -HUGE_VALF});
    while (it != m_objects.end() && it->first.first == id)
        it = m_objects.erase(it);
}
