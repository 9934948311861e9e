#pragma once

#include "AS_DopeSheetRenderData.h"
#include "AS_KeptLookups.h"
#include "DopeSheetLevelId.h"
#include "VS_Matrix.h"

#include <cstdint>
#include <cstring>
#include <typeinfo>
#include <vector>

class AS_CameraLevelObj;
class AS_CellIterator;
class AS_CompositionOrder;
class AS_DopeSheetLevelObj;
class AS_EffectLevel;
class AS_MediaObj;
class CDopeSheetObj;
class FX_Base;
class FX_ColorTransform;

// Turns one frame of a scene into a render list: walks the level tree from
// the first node to the last with a stack of states that accumulate the
// transformations of pegs and elements and the colour transforms of effect
// levels, and adds one entry per level that takes part. It also grows the
// frame's bounding cube from the drawings, the motion paths and the cameras.
// A linked scene is composed by a second compositor into a nested list and
// flattened onto the plane z = 0.
class AS_DopeSheetCompositor
{
public:
    // What the levels below a node inherit.
    struct RenderState
    {
        // Identity and neutral colours without a parent, else the parent's
        // matrix and colours; child depth 1 and mask group 0 either way.
        void Init(const RenderState* parent);

        VS_Matrix m_matrix;
        float m_colorMul[4];
        float m_colorAdd[4];
        // The depth of the nodes this state applies to; the walk drops the
        // state at the first node less deep.
        int32_t m_childDepth = 1;
        int32_t m_maskGroup = 0;
        // Set in the state an effect pushes after opening a nested list.
        bool m_openedNestedList = false;
        // The list entries composed under this state go to. Not owned.
        AS_DopeSheetRenderData* m_target = nullptr;
    };

    // How deep linked scenes are composed inside linked scenes; a link
    // deeper than this (a template that links to itself, directly or in a
    // cycle) is treated as one that cannot be composed.
    static constexpr int kMaxLinkedSceneNesting = 16;

    // The distance of the camera that a flattened linked scene is seen by:
    // 2500 / tan(15 degrees), in single precision.
    static float LinkedSceneCameraDistance();

    AS_DopeSheetCompositor() = default;
    virtual ~AS_DopeSheetCompositor();

    // Clears `data` and fills it with the frame. `current` takes part even
    // when hidden; `camera`'s own box stays out of the cube; pegs and
    // cameras get entries when `pegsAndCameras` is on, hidden pegs too with
    // `allPegs`; `bypassEffects` lets every effect but the current level's
    // pass its levels unchanged. `reserved` is not read; `viewType` goes to
    // the cameras' cubes.
    void Compose(AS_DopeSheetRenderData* data, AS_CompositionOrder* order, int frame, const DopeSheetLevelId& current,
        AS_CameraLevelObj* camera, bool pegsAndCameras, bool allPegs, bool bypassEffects, bool reserved, int viewType);
    // A flat list in the order of the iterator's levels (drawing, sound and
    // media-link levels), without transformations or effects.
    void ComposeDM(AS_DopeSheetRenderData* data, AS_CellIterator* iterator, int frame);
    // Projects a linked scene's list onto the plane z = 0 as the camera at
    // LinkedSceneCameraDistance() sees it, dropping the entries at or behind
    // the camera, and renumbers the entries from the back.
    void FlattenAndClipMediaList(AS_DopeSheetRenderData* data) const;
    // The colours and the mask group of the state on top of the stack.
    void ApplyRenderState(AS_DopeSheetRenderData::LevelInfo& entry) const
    {
        if (m_live == 0)
            return;
        const RenderState& top = m_stack[m_live - 1];
        std::memcpy(entry.m_colorMul, top.m_colorMul, sizeof entry.m_colorMul);
        std::memcpy(entry.m_colorAdd, top.m_colorAdd, sizeof entry.m_colorAdd);
        entry.m_maskGroup = top.m_maskGroup;
    }

    bool IsNested() const { return m_nested; }
    void SetNested(bool nested) { m_nested = nested; }
    bool HasMediaPlaceholders() const { return m_mediaPlaceholders; }
    void SetMediaPlaceholders(bool on) { m_mediaPlaceholders = on; }
    bool GetIncludeSoundLevels() const { return m_includeSoundLevels; }
    void SetIncludeSoundLevels(bool on) { m_includeSoundLevels = on; }
    bool GetHideMasks() const { return m_hideMasks; }
    void SetHideMasks(bool on) { m_hideMasks = on; }

private:
    // What one composition reads everywhere.
    struct Walk;

    // `top` is the state above the node, `cur` the one it passes on, built
    // in place on the stack above `top`.
    void ComposeElement(Walk& walk, int node, AS_DopeSheetLevelObj& level, const RenderState& top, RenderState& cur);
    void ComposePeg(Walk& walk, int node, AS_DopeSheetLevelObj& level, const RenderState& top, RenderState& cur);
    void ComposeCamera(Walk& walk, int node, AS_DopeSheetLevelObj& level, const RenderState& top);
    void ComposeEffect(Walk& walk, int node, AS_DopeSheetLevelObj& level, RenderState& cur);
    void OpenNestedList(Walk& walk, int node, AS_DopeSheetLevelObj& level, RenderState& cur, bool parameterGroups);
    // Composes the linked scene of a media-link level into a new nested list
    // of `top` and inserts `work`, pointing to it, into `target`; with `cube`
    // the linked scene's cube extends top's. False, nothing inserted, when
    // the level shows no linked scene at the frame.
    bool ComposeLinkedScene(AS_DopeSheetRenderData& top, AS_DopeSheetRenderData& target,
        AS_DopeSheetRenderData::LevelInfo& work, AS_DopeSheetLevelObj& level, int frame,
        const DopeSheetLevelId& current, int viewType, bool cube);
    // Drops the states the node at `depth` is not under and readies the one
    // above the rest with their top's colours, mask group, flag and target.
    RenderState& NextState(int depth);
    // Keeps `cur`, the state NextState gave, for the nodes below.
    void Push(RenderState& cur, int depth);
    // Readies the node caches for a composition of `order`.
    void PrepareNodeCaches(const AS_CompositionOrder& order);
    // The level of node i, looked up once while the scene's levels stay.
    AS_DopeSheetLevelObj* LevelAt(const AS_CompositionOrder& order, int i);
    // The own matrix of node i at the frame being composed, evaluated once
    // per composition.
    const VS_Matrix& OwnMatrix(int i, AS_DopeSheetLevelObj& level, int frame);
    // inverse(parent) x offset x parent, the drop shadow of node i in scene
    // space.
    const VS_Matrix& ShadowMatrix(int node, const VS_Matrix& parent, const VS_Matrix& offset);

    // The states, the first m_live of them in use; the rest keep their
    // storage for the next node and composition.
    std::vector<RenderState> m_stack;
    std::size_t m_live = 0;
    // The ancestors met while looking for the first drawing an effect
    // covers: their depths and accumulated matrices.
    struct SearchStep
    {
        int32_t m_depth;
        VS_Matrix m_matrix;
    };
    std::vector<SearchStep> m_search;
    // The level each node named when last looked up, valid while the scene
    // and its level-map revision stay the ones recorded here; a node whose
    // id changed since is looked up again.
    struct NodeLevel
    {
        DopeSheetLevelId m_id;
        AS_DopeSheetLevelObj* m_level = nullptr;
        bool m_known = false;
    };
    std::vector<NodeLevel> m_nodeLevels;
    const CDopeSheetObj* m_nodeLevelsScene = nullptr;
    uint64_t m_nodeLevelsRevision = 0;
    // Each node's own matrix in the current composition: valid where its
    // stamp equals the composition's.
    std::vector<VS_Matrix> m_ownMatrices;
    std::vector<uint32_t> m_ownStamps;
    uint32_t m_composeStamp = 0;
    // A drop shadow's offset in scene space and what it was worked out
    // from (the state's matrix and the effect's offset, compared bit for
    // bit): a frame that gives both as one of the last few did skips the
    // inverse.
    struct KeptShadow
    {
        VS_Matrix m_parent;
        VS_Matrix m_offset;
        VS_Matrix m_shadow;
    };
    // A power of two.
    static constexpr int kKeptShadows = 4;
    struct KeptShadows
    {
        KeptShadow m_kept[kKeptShadows];
        int32_t m_count = 0;
        // The entry found or made last, and the one the next replaces.
        int32_t m_last = 0;
        int32_t m_next = 0;
        AS_KeptLookups m_lookups;
    };
    // What each effect node's effect was last cast to, looked up again when
    // the node holds another effect object or one of another class.
    enum class EffectCast : uint8_t
    {
        kColors,
        kShadow
    };
    // A power of two.
    static constexpr int kKeptColors = 4;
    struct NodeEffect
    {
        const FX_Base* m_effect = nullptr;
        const std::type_info* m_type = nullptr;
        EffectCast m_cast = EffectCast::kColors;
        void* m_result = nullptr;
        // A colour transform's factors at the last few effect frames read
        // (a strip shows four), each named by the frame and the animation
        // revision it was read at (0: none kept), which covers every change
        // of the factors.
        struct KeptColors
        {
            uint64_t m_revision = 0;
            int32_t m_frame = 0;
            float m_mul[4] = {};
            float m_add[4] = {};
        };
        KeptColors m_colors[kKeptColors];
        // The one found or read last, and the one the next replaces.
        int32_t m_lastColors = 0;
        int32_t m_nextColors = 0;
        // Whether the factors are the same at every frame, told once per
        // animation revision (m_revision, 0 before), and then the factors
        // (m_frame unused): a moving frame finds them without the effect
        // frame.
        KeptColors m_constantColors;
        bool m_constant = false;
    };
    std::vector<NodeEffect> m_nodeEffects;
    // The factors of `colors`, the effect of `level` kept in `kept`, at the
    // scene frame: the kept ones while nothing of the animation changed.
    const NodeEffect::KeptColors& ColorsAt(
        NodeEffect& kept, const FX_ColorTransform& colors, const AS_EffectLevel& level, int frame);
    // `effect`, of node `node`, as the class `cast` names, or null.
    void* EffectAs(int node, FX_Base* effect, EffectCast cast);
    // The shadow slot of each node, -1 for none yet.
    std::vector<int32_t> m_shadowSlots;
    std::vector<KeptShadows> m_keptShadows;
    // The shadow matrix worked out while the kept ones are passed over.
    VS_Matrix m_unkeptShadow;
    bool m_nested = false;
    // How many linked scenes this composition lies inside.
    int m_linkDepth = 0;
    // The compositor of the scene that links to this one, and the media
    // object it composes here; a template already composed further out is
    // not composed again inside itself.
    const AS_DopeSheetCompositor* m_linkParent = nullptr;
    const AS_MediaObj* m_linkMedia = nullptr;
    bool m_mediaPlaceholders = false;
    bool m_includeSoundLevels = false;
    bool m_hideMasks = true;
};
