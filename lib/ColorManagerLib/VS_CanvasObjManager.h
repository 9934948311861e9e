#pragma once

#include "VS_Shader.h"

#include <map>
#include <utility>

// The process-wide cache of canvas objects: owning shader handles keyed by
// (canvas-object id, scale). Main thread only.
class VS_CanvasObjManager
{
public:
    static VS_CanvasObjManager& Instance();

    // A new id; the first is 1.
    VS_CanvasObjId GetUniqueId() { return ++m_lastId; }
    // Keeps its own owning handle of `shader`; false, storing nothing, when
    // the key is taken.
    bool AddCanvasObj(VS_CanvasObjId id, const SmPtr<VS_Shader>& shader, float scale);
    // The object of `id` whose scale lies in [scale / factor, scale * factor]:
    // the one at exactly `scale` first, else the nearest; empty when none.
    SmPtr<VS_Shader> GetCanvasObj(VS_CanvasObjId id, float scale, float factor) const;
    // Drops every object of `id`, whatever its scale.
    void DestroyAllCanvasObj(VS_CanvasObjId id);

    size_t GetCount() const { return m_objects.size(); }

private:
    VS_CanvasObjManager() = default;

    VS_CanvasObjId m_lastId = 0;
    std::map<std::pair<VS_CanvasObjId, float>, SmPtr<VS_Shader>> m_objects;
};
