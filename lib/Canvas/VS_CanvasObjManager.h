#pragma once

#include "VS_Shader.h"

#include <map>

// The process-wide cache of canvas objects: owning shader handles keyed by
// canvas-object id and scale. Layer display lists sit at their sampling
// scale, gradient and texture shaders at scale 0. Main thread only.
class VS_CanvasObjManager
{
public:
    struct Key
    {
        VS_CanvasObjId m_id;
        float m_scale;
        // Ids compare as signed 32-bit values, then scales.
        bool operator<(const Key& o) const
        {
            if (int32_t(m_id) != int32_t(o.m_id))
                return int32_t(m_id) < int32_t(o.m_id);
            return m_scale < o.m_scale;
        }
    };

    static VS_CanvasObjManager& Instance();

    // A new id; the first is 1.
    VS_CanvasObjId GetUniqueId() { return VS_CanvasObjId(++m_counter); }
    // Keeps its own owning handle of `shader`; false, storing nothing, when
    // the key is taken.
    bool AddCanvasObj(VS_CanvasObjId id, const SmPtr<VS_Shader>& shader, float scale);
    // The object of `id` whose scale lies in [scale / tolerance, scale x
    // tolerance]: the one at exactly `scale` first, else the nearest (the
    // smaller scale on a tie); empty when none.
    SmPtr<VS_Shader> GetCanvasObj(VS_CanvasObjId id, float scale, float tolerance) const;
    // Both drop every object of `id`, whatever its scale.
    void RemoveCanvasObj(VS_CanvasObjId id);
    void DestroyAllCanvasObj(VS_CanvasObjId id);
    void MarkAllCanvasObjAsDirty(const VS_CanvasObjId& id);
    void MarkAllCanvasObjColorsDirty();

    size_t GetCount() const { return m_objects.size(); }

private:
    VS_CanvasObjManager() = default;

    std::map<Key, SmPtr<VS_Shader>> m_objects;
    int32_t m_counter = 0;
};
