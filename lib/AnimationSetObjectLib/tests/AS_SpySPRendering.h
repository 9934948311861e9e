#pragma once

#include "AS_DopeSheetLevelObj.h"
#include "AS_DopeSheetRenderer.h"
#include "CGraphicOps.h"
#include "GR_PickableObj.h"

#include <string>
#include <vector>

// A stand-in for the scene-planning tools' renderer hook: it
// registers a pickable object per level with the context's picking
// transform, as the tools do, and logs every call ("pick:", "peg:",
// "camera:" and the level's name).
class AS_SpySPRendering : public AS_DopeSheetRenderer::SPRendering
{
public:
    // What a pick hands back: the level picked.
    struct Pickable : GR_PickableObj
    {
        explicit Pickable(AS_DopeSheetLevelObj* level)
            : m_level(level)
        { }
        AS_DopeSheetLevelObj* m_level;
    };

    GR_PickingColorTransform::Context CreatePickingObject(CGraphicOps& ops, AS_DopeSheetLevelObj* level) override
    {
        m_log.push_back("pick:" + Name(level));
        if (GR_PickingColorTransform* picking = ops.GetPickingTransform())
            return picking->BeginPickableObj(new Pickable(level));
        return SPRendering::CreatePickingObject(ops, level);
    }
    void DrawPeg(AS_DopeSheetRenderer&, const AS_DopeSheetRenderData::LevelInfo& entry) override
    {
        m_log.push_back("peg:" + Name(entry.m_level));
    }
    void DrawCamera(AS_DopeSheetRenderer&, const AS_DopeSheetRenderData::LevelInfo& entry) override
    {
        m_log.push_back("camera:" + Name(entry.m_level));
    }

    static std::string Name(const AS_DopeSheetLevelObj* level) { return level ? level->GetLevelName().utf8() : "-"; }

    std::vector<std::string> m_log;
};

// Installs the hook for the object's lifetime, as the scene-planning tools
// install theirs at start-up.
class ScopedSPRendering
{
public:
    explicit ScopedSPRendering(AS_SpySPRendering& hook)
        : m_previous(AS_DopeSheetRenderer::m_spRendering)
    {
        AS_DopeSheetRenderer::m_spRendering = &hook;
    }
    ~ScopedSPRendering() { AS_DopeSheetRenderer::m_spRendering = m_previous; }
    ScopedSPRendering(const ScopedSPRendering&) = delete;
    ScopedSPRendering& operator=(const ScopedSPRendering&) = delete;

private:
    AS_DopeSheetRenderer::SPRendering* m_previous;
};
