/*
 * Turns a level tree at one frame into a render list of entries with matrices and colours. Compose
 * walks the nodes in pre-order over a stack of render states: NextState drops the states the node
 * is not under and copies the colours of its parent's, the method for the node's kind fills in the
 * rest and inserts entries, and Push keeps the state for the children. Some effects send their
 * subtree to a nested list; linked scenes go through a second compositor and are flattened. One
 * working entry and the caches sized by PrepareNodeCaches serve all these steps.
 */
#include "AS_DopeSheetCompositor.h"

#include "AS_BaseLevelElement.h"
#include "AS_CameraLevelObj.h"
#include "AS_CellIterator.h"
#include "AS_EffectLevel.h"
#include "AS_MediaLinkLevelObj.h"
#include "AS_PegLevelBase.h"
#include "AS_SPCompositionOrder.h"
#include "AS_SameBlocks.h"
#include "CDopeSheetObj.h"
#include "FX_ColorTransform.h"
#include "FX_DropShadow.h"
#include "GR_Box2d.h"
#include "SP_AnimationRevision.h"
#include "SP_Cube.h"
#include "SP_Utils.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <type_traits>
#include <typeinfo>

namespace {

using LevelInfo = AS_DopeSheetRenderData::LevelInfo;

// The depth of the plane a matrix puts the model's origin on.
float OriginDepth(const VS_Matrix& matrix)
{
    return matrix.TransformVector(VS_Vector()).m_z;
}

VS_Vector AtDepth(const VS_Vector& v, float z)
{
    return VS_Vector(v.m_x, v.m_y, z);
}

// The prime order an effect entry takes from the vector drawing it covers;
// -1 leaves the entry's own.
int32_t PrimeOrderOfElementType(const AS_DopeSheetLevelObj& level)
{
    const AS_BaseLevelElement* element = level.AsLevelElement();
    if (!element)
        return -1;
    switch (element->GetElementType()) {
    case AS_BaseLevelElement::kElementType0:
        return 1;
    case AS_BaseLevelElement::kElementType1:
        return 4;
    case AS_BaseLevelElement::kElementType2:
        return 0;
    }
    return -1;
}

} // namespace

struct AS_DopeSheetCompositor::Walk
{
    AS_DopeSheetRenderData& data;
    AS_CompositionOrder& order;
    int frame;
    DopeSheetLevelId current;
    AS_CameraLevelObj* camera;
    bool pegsAndCameras;
    bool allPegs;
    // Counts each effect as hidden, except one that is the current level.
    bool bypassEffects;
    int viewType;
    // The working entry: each entry is a copy of it, and fields an entry
    // does not set keep what the previous one left.
    LevelInfo work;

    bool IsCurrent(const AS_DopeSheetLevelObj& level) const { return level.GetLevelId() == current; }
    // The current level passes whatever its flags say. Only the node's own flags count: a child of
    // a hidden node can still be taken.
    bool IsTaken(int node, const AS_DopeSheetLevelObj& level) const
    {
        return (order.IsSceneVisible(node) && order.IsConsidered(node)) || IsCurrent(level);
    }
    VS_Matrix ParentMatrix(const AS_DopeSheetLevelObj& level, int kind) const
    {
        VS_Matrix parent = VS_Matrix::CreateIdentity();
        // Only cameras ask, so the order's kind is found here.
        if (auto* spOrder = dynamic_cast<AS_SPCompositionOrder*>(&order))
            SP_Utils::GetParentMatrix(spOrder, frame, level.GetLevelId(), kind, parent, DopeSheetLevelId(-1));
        return parent;
    }
};

// Without a parent the state is neutral: identity matrix, colours times 1 plus 0. The target list
// and the nested-list flag are not set here; Compose sets both.
void AS_DopeSheetCompositor::RenderState::Init(const RenderState* parent)
{
    if (parent) {
        m_matrix = parent->m_matrix;
        for (int c = 0; c < 4; ++c) {
            m_colorMul[c] = parent->m_colorMul[c];
            m_colorAdd[c] = parent->m_colorAdd[c];
        }
    } else {
        m_matrix.IdentityMatrix();
        for (int c = 0; c < 4; ++c) {
            m_colorMul[c] = 1.0f;
            m_colorAdd[c] = 0.0f;
        }
    }
    m_childDepth = 1;
    m_maskGroup = 0;
}

float AS_DopeSheetCompositor::LinkedSceneCameraDistance()
{
    // 2500 / tan(15 degrees) is about 9330.13, worked out once on the first call.
    static const float distance = static_cast<float>(2500.0 / std::tan(15.0 * 3.141592653589793 / 180.0));
    return distance;
}

AS_DopeSheetCompositor::~AS_DopeSheetCompositor() = default;

// Returns the slot just above the parent's state without counting it in m_live; unless Push
// follows, the next node writes over it. The initial state must already be at index 0, and the
// slot's matrix is stale until the caller sets it.
inline AS_DopeSheetCompositor::RenderState& AS_DopeSheetCompositor::NextState(int depth)
{
    // The states above the node's parent are done with.
    std::size_t live = m_live;
    const RenderState* states = m_stack.data();
    // Suppose the states await children at depths 1, 2 and 3: a node of depth 2 drops the last and
    // builds on the second. The initial state is never dropped.
    while (live > 1 && depth < states[live - 1].m_childDepth)
        --live;
    m_live = live;
    // Growing the stack can move the states, so neither the pointer above nor a caller's older
    // reference may be used afterwards.
    if (live == m_stack.size())
        m_stack.emplace_back();
    RenderState& next = m_stack[live];
    const RenderState& top = m_stack[live - 1];
    // Everything but the matrix, which each kind of node sets itself: the
    // colours and the fields after them.
    static_assert(std::is_standard_layout_v<RenderState>);
    constexpr std::size_t kFrom = offsetof(RenderState, m_colorMul);
    std::memcpy(reinterpret_cast<char*>(&next) + kFrom, reinterpret_cast<const char*>(&top) + kFrom,
        sizeof(RenderState) - kFrom);
    return next;
}

inline void AS_DopeSheetCompositor::Push(RenderState& cur, int depth)
{
    cur.m_childDepth = depth + 1;
    ++m_live;
}

// Readies the caches for one walk. Level pointers are dropped when the scene or its level map
// revision changes; the other caches survive that and are checked where they are used.
void AS_DopeSheetCompositor::PrepareNodeCaches(const AS_CompositionOrder& order)
{
    const CDopeSheetObj* scene = order.GetDopeSheet();
    const uint64_t revision = scene ? scene->GetLevelMapRevision() : 0;
    if (scene != m_nodeLevelsScene || revision != m_nodeLevelsRevision) {
        m_nodeLevels.clear();
        m_nodeLevelsScene = scene;
        m_nodeLevelsRevision = revision;
    }
    const std::size_t count = std::size_t(order.GetSize());
    // The caches grow and shrink together; the levels' alone is emptied
    // above.
    if (m_nodeLevels.size() != count || m_ownMatrices.size() != count) {
        m_nodeLevels.resize(count);
        m_ownMatrices.resize(count);
        m_ownStamps.resize(count, 0);
        m_shadowSlots.resize(count, -1);
        m_nodeEffects.resize(count);
    }
    // A raised stamp makes each kept own matrix stale without touching it. Stamp 0 means never
    // computed, so when the counter wraps, the old stamps are cleared and counting restarts at 1.
    if (++m_composeStamp == 0) {
        std::fill(m_ownStamps.begin(), m_ownStamps.end(), 0);
        m_composeStamp = 1;
    }
}

// Looks a level up once and keeps the answer, null included. The id is compared because a
// reordered tree can have another level at the same index.
inline AS_DopeSheetLevelObj* AS_DopeSheetCompositor::LevelAt(const AS_CompositionOrder& order, int i)
{
    NodeLevel& slot = m_nodeLevels[std::size_t(i)];
    const DopeSheetLevelId id = order.GetLevelId(i);
    if (!slot.m_known || int32_t(slot.m_id) != int32_t(id)) {
        slot.m_id = id;
        slot.m_level = order.GetLevelPtr(i);
        slot.m_known = true;
    }
    return slot.m_level;
}

// Asks the level for its matrix at most once per composition, although OpenNestedList looks ahead
// at nodes the main walk reaches later. The frame is not checked, so it must be the one being
// composed.
const VS_Matrix& AS_DopeSheetCompositor::OwnMatrix(int i, AS_DopeSheetLevelObj& level, int frame)
{
    VS_Matrix& own = m_ownMatrices[std::size_t(i)];
    uint32_t& stamp = m_ownStamps[std::size_t(i)];
    if (stamp != m_composeStamp) {
        level.GetMatrix(own, frame);
        stamp = m_composeStamp;
    }
    return own;
}

// Computes inverse(parent) * offset * parent, which applies the offset within the parent's space.
// If the parent scales by 2 and the offset shifts by 10, the result shifts by 20. Copy the result
// at once: the next call may overwrite it or move the kept slots.
const VS_Matrix& AS_DopeSheetCompositor::ShadowMatrix(int node, const VS_Matrix& parent, const VS_Matrix& offset)
{
    int32_t& slot = m_shadowSlots[std::size_t(node)];
    if (slot < 0) {
        slot = int32_t(m_keptShadows.size());
        m_keptShadows.emplace_back();
    }
    KeptShadows& shadows = m_keptShadows[std::size_t(slot)];
    // Kept only after a search: while the searches are passed over, a
    // moving frame's shadows would only replace kept ones never read again.
    const bool keep = shadows.m_lookups.ShouldSearch();
    const int count = keep ? shadows.m_count : 0;
    for (int k = 0; k < count; ++k) {
        const int i = (shadows.m_last + k) & (kKeptShadows - 1);
        const KeptShadow& kept = shadows.m_kept[i];
        if (AS_SameBlocks<sizeof parent.m>(kept.m_parent.m, parent.m)
            && AS_SameBlocks<sizeof offset.m>(kept.m_offset.m, offset.m)) {
            shadows.m_last = i;
            shadows.m_lookups.Found();
            return kept.m_shadow;
        }
    }
    shadows.m_lookups.Missed();
    VS_Matrix inverse = VS_Matrix::CreateIdentity();
    inverse.MatrixInverse(parent);
    if (!keep) {
        m_unkeptShadow = inverse * offset * parent;
        return m_unkeptShadow;
    }
    // The slots form a ring: once all are filled, the oldest is overwritten. The mask needs
    // kKeptShadows to be a power of two.
    const int i = shadows.m_next;
    shadows.m_next = (i + 1) & (kKeptShadows - 1);
    shadows.m_count = std::min(shadows.m_count + 1, int32_t(kKeptShadows));
    shadows.m_last = i;
    KeptShadow& kept = shadows.m_kept[i];
    kept.m_parent = parent;
    kept.m_offset = offset;
    kept.m_shadow = inverse * offset * parent;
    return kept.m_shadow;
}

// Fills data from scratch for one frame; without an order it ends up empty but carries the frame.
// The stack relies on pre-order: when a node comes up, the states of its ancestors are still
// there.
void AS_DopeSheetCompositor::Compose(AS_DopeSheetRenderData* data, AS_CompositionOrder* order, int frame,
    const DopeSheetLevelId& current, AS_CameraLevelObj* camera, bool pegsAndCameras, bool allPegs, bool bypassEffects,
    bool, int viewType)
{
    m_live = 0;
    if (!data)
        return;
    data->Clear();
    data->SetFrame(frame);
    if (!order)
        return;

    Walk walk {*data, *order, frame, current, camera, pegsAndCameras, allPegs, bypassEffects, viewType, LevelInfo()};
    walk.work.m_frame = frame;
    walk.work.m_showMask = false;

    if (m_stack.empty())
        m_stack.emplace_back();
    RenderState& initial = m_stack[0];
    initial.Init(nullptr);
    initial.m_openedNestedList = false;
    initial.m_target = data;
    m_live = 1;

    PrepareNodeCaches(*order);
    const int count = order->GetSize();
    for (int i = 0; i < count; ++i) {
        AS_DopeSheetLevelObj* level = LevelAt(*order, i);
        if (!level)
            continue;
        const int depth = order->GetLevelDepth(i);
        // The child's state is built in place above its parent's and kept
        // only by the kinds that pass a state on.
        RenderState& cur = NextState(depth);
        // Taken only after NextState, which may have moved the states.
        const RenderState& top = m_stack[m_live - 1];

        switch (level->GetLevelType()) {
        case kVectorDrawingLevel:
        case kBitmapDrawingLevel:
        case kMediaLinkLevel:
            ComposeElement(walk, i, *level, top, cur);
            Push(cur, depth);
            break;
        case kSoundLevel:
            if (m_includeSoundLevels && order->IsSceneVisible(i)) {
                walk.work.m_matrix.IdentityMatrix();
                walk.work.m_level = level;
                walk.work.m_nodeIndex = i;
                walk.work.m_nestedData = top.m_target;
                top.m_target->Insert(walk.work);
            }
            break;
        case kPegLevel:
            ComposePeg(walk, i, *level, top, cur);
            Push(cur, depth);
            break;
        case kCameraLevel:
            // No Push: nodes below a camera build on the state the camera stands in.
            ComposeCamera(walk, i, *level, top);
            break;
        case kParamGroupLevel:
            cur.m_matrix = top.m_matrix;
            // The number counts nesting, not order: under an effect that opened a list, two
            // sibling groups both get 1 and a group directly inside either gets 2.
            if (cur.m_openedNestedList)
                cur.m_maskGroup += 1;
            Push(cur, depth);
            break;
        case kEffectLevel:
            cur.m_matrix = top.m_matrix;
            ComposeEffect(walk, i, *level, cur);
            Push(cur, depth);
            break;
        }
    }
}

// Adds the entry and leaves the element's matrix in cur for the children. The bounds go to the
// list Compose was given, even when the entry goes to a nested one.
void AS_DopeSheetCompositor::ComposeElement(
    Walk& walk, int node, AS_DopeSheetLevelObj& level, const RenderState& top, RenderState& cur)
{
    AS_BaseLevelElement* element = level.AsLevelElement();
    const VS_Matrix& own = OwnMatrix(node, level, walk.frame);
    // The levels below inherit the element's own transformation, whether it
    // takes part or not.
    if (!walk.IsTaken(node, level)) {
        cur.m_matrix.MatrixMult(own, top.m_matrix);
        return;
    }
    LevelInfo& w = walk.work;
    // The entry's fields first, its matrices after: the entry is copied
    // into the list in wide blocks, which wait for narrower stores still
    // under way into them.
    ApplyRenderState(w);
    w.m_nodeIndex = node;
    w.m_level = &level;
    w.m_nestedData = cur.m_target;
    // The element's matrix, which the levels below inherit, and its
    // offsets, both under the state above it.
    if (element) {
        VS_Matrix offsets;
        element->GetStaticTranslationMatrix(offsets, walk.frame);
        // Makes two products: own * parent for the entry and the children, and offsets * parent
        // for the peg matrix, which leaves out the element's own matrix.
        VS_Matrix::MatrixMultTwo(own, offsets, top.m_matrix, w.m_matrix, w.m_pegMatrix);
        cur.m_matrix = w.m_matrix;
    } else {
        w.m_matrix.MatrixMult(own, top.m_matrix);
        w.m_pegMatrix = top.m_matrix;
        cur.m_matrix = w.m_matrix;
    }
    if (level.GetLevelType() == kMediaLinkLevel) {
        // ComposeLinkedScene inserts the entry itself when it succeeds and returns false only
        // before inserting, so a placeholder never doubles it. The placeholder's bounds are a 200
        // by 200 square around the level's origin.
        if (!ComposeLinkedScene(walk.data, *cur.m_target, w, level, walk.frame, walk.current, walk.viewType, true)
            && m_mediaPlaceholders) {
            w.m_nestedData = nullptr;
            cur.m_target->Insert(w);
            walk.data.UpdateBoundingCube(w.m_matrix.TransformVector(VS_Vector(-100.0f, -100.0f, 0.0f)),
                w.m_matrix.TransformVector(VS_Vector(100.0f, 100.0f, 0.0f)));
        }
    } else {
        cur.m_target->Insert(w, element);
        if (element) {
            const GR_Box2d box = element->GetTransformedBBox(walk.frame, w.m_matrix);
            if (!box.m_empty) {
                const float z0 = OriginDepth(w.m_matrix);
                walk.data.UpdateBoundingCube(VS_Vector(float(box.m_min.m_x), float(box.m_min.m_y), z0),
                    VS_Vector(float(box.m_max.m_x), float(box.m_max.m_y), z0));
            }
        }
    }
    if (element) {
        SP_Cube path;
        element->GetBoundingCube(path, w.m_pegMatrix);
        walk.data.UpdateBoundingCube(path);
    }
}

// The entry holds only offsets * parent, while the children get the peg's own matrix. They get it
// even when the peg is not listed, because a hidden peg still moves them.
void AS_DopeSheetCompositor::ComposePeg(
    Walk& walk, int node, AS_DopeSheetLevelObj& level, const RenderState& top, RenderState& cur)
{
    if (walk.pegsAndCameras && (walk.allPegs || walk.IsTaken(node, level))) {
        AS_PegLevelBase* peg = level.AsPegLevel();
        LevelInfo& w = walk.work;
        ApplyRenderState(w);
        VS_Matrix offsets = VS_Matrix::CreateIdentity();
        if (peg)
            peg->GetStaticTranslationMatrix(offsets, walk.frame);
        w.m_pegMatrix.MatrixMult(offsets, top.m_matrix);
        w.m_matrix = w.m_pegMatrix;
        w.m_nodeIndex = node;
        w.m_level = &level;
        w.m_nestedData = top.m_target;
        top.m_target->Insert(w);
        if (peg) {
            SP_Cube path;
            peg->GetBoundingCube(path, w.m_pegMatrix);
            walk.data.UpdateBoundingCube(path);
        }
    }
    cur.m_matrix.MatrixMult(OwnMatrix(node, level, walk.frame), top.m_matrix);
}

// The matrix is asked for with kTranslationRotation instead of being taken from the state above,
// which holds the full product of the ancestors.
void AS_DopeSheetCompositor::ComposeCamera(Walk& walk, int node, AS_DopeSheetLevelObj& level, const RenderState& top)
{
    if (!walk.pegsAndCameras || !walk.IsTaken(node, level))
        return;
    LevelInfo& w = walk.work;
    ApplyRenderState(w);
    w.m_matrix = walk.ParentMatrix(level, SP_Utils::kTranslationRotation);
    w.m_nodeIndex = node;
    w.m_level = &level;
    w.m_nestedData = top.m_target;
    top.m_target->Insert(w);
    auto* camera = dynamic_cast<AS_CameraLevelObj*>(&level);
    if (camera && camera != walk.camera) {
        SP_Cube cube;
        camera->GetBoundingCube(cube, walk.frame, walk.viewType);
        walk.data.UpdateBoundingCube(cube);
    }
}

// Keeps the result of a dynamic_cast per node. The caller must cast the void pointer back to the
// very class that cast names, and effect must not be null, since typeid reads the object.
void* AS_DopeSheetCompositor::EffectAs(int node, FX_Base* effect, EffectCast cast)
{
    NodeEffect& kept = m_nodeEffects[std::size_t(node)];
    // The same object of the same class casts the same way.
    const std::type_info& type = typeid(*effect);
    // The class is compared too, because a new effect can be created at the address of a deleted
    // one.
    if (kept.m_effect != effect || kept.m_type != &type || kept.m_cast != cast) {
        kept.m_effect = effect;
        kept.m_type = &type;
        kept.m_cast = cast;
        kept.m_result = cast == EffectCast::kColors ? static_cast<void*>(dynamic_cast<FX_ColorTransform*>(effect))
                                                    : static_cast<void*>(dynamic_cast<FX_DropShadow*>(effect));
        for (NodeEffect::KeptColors& colors : kept.m_colors)
            colors.m_revision = 0;
        kept.m_constantColors.m_revision = 0;
    }
    return kept.m_result;
}

// Returns the effect's factors, read again only when no kept ones match the animation revision and
// effect frame. Scene frames that map to one effect frame share a slot. The reference holds until
// a later read reuses the slot.
const AS_DopeSheetCompositor::NodeEffect::KeptColors& AS_DopeSheetCompositor::ColorsAt(
    NodeEffect& kept, const FX_ColorTransform& colors, const AS_EffectLevel& level, int frame)
{
    const uint64_t revision = SP_AnimationRevision::Current();
    // Factors the same at every frame need no effect frame.
    NodeEffect::KeptColors& constant = kept.m_constantColors;
    if (constant.m_revision != revision) {
        kept.m_constant = colors.IsConstantInTime(constant.m_mul, constant.m_add);
        // Telling is no change; a raise meanwhile leaves the answer unnamed.
        constant.m_revision = SP_AnimationRevision::Current() == revision ? revision : 0;
    }
    if (kept.m_constant && constant.m_revision == revision)
        return constant;
    const int effectFrame = level.GetEffectiveFrameNumber(frame);
    // From the one found or read last: a still frame finds it first.
    for (int k = 0; k < kKeptColors; ++k) {
        const int slot = (kept.m_lastColors + k) & (kKeptColors - 1);
        const NodeEffect::KeptColors& found = kept.m_colors[slot];
        if (found.m_revision == revision && found.m_frame == effectFrame) {
            kept.m_lastColors = slot;
            return found;
        }
    }
    const int slot = kept.m_nextColors;
    kept.m_nextColors = (slot + 1) & (kKeptColors - 1);
    kept.m_lastColors = slot;
    NodeEffect::KeptColors& read = kept.m_colors[slot];
    colors.GetColorTransform(read.m_mul, read.m_add, effectFrame);
    read.m_frame = effectFrame;
    // Reading is no change; a raise meanwhile leaves the factors unnamed.
    read.m_revision = SP_AnimationRevision::Current() == revision ? revision : 0;
    return read;
}

// Decides what the subtree inherits. A hidden effect, another type or a level without an effect
// leaves matrix, colours and target as they were above.
void AS_DopeSheetCompositor::ComposeEffect(Walk& walk, int node, AS_DopeSheetLevelObj& level, RenderState& cur)
{
    AS_EffectLevel* effectLevel = level.AsEffectLevel();
    FX_Base* effect = effectLevel ? effectLevel->GetEffect() : nullptr;
    const bool hidden = (walk.bypassEffects || !(walk.order.IsSceneVisible(node) && walk.order.IsConsidered(node)))
        && !walk.IsCurrent(level);
    const int32_t type = effect ? effect->GetEffectType() : -1;

    switch (type) {
    case FX_Base::kColorTransformEffect: {
        auto* colors = static_cast<FX_ColorTransform*>(EffectAs(node, effect, EffectCast::kColors));
        if (hidden || !colors) {
            cur.m_maskGroup = 0;
            return;
        }
        const NodeEffect::KeptColors& factors
            = ColorsAt(m_nodeEffects[std::size_t(node)], *colors, *effectLevel, walk.frame);
        const float* m = factors.m_mul;
        const float* a = factors.m_add;
        // The effect acts after the transforms above it.
        for (int c = 0; c < 4; ++c) {
            // With multiplier 1 and addend 0.2 above, an effect of 0.5 and 0.1 gives multiplier
            // 0.5 and addend 0.2 * 0.5 + 0.1 = 0.2. A value of 0.6 becomes 0.5 either way.
            cur.m_colorAdd[c] = cur.m_colorAdd[c] * m[c] + a[c];
            cur.m_colorMul[c] = cur.m_colorMul[c] * m[c];
        }
        if (colors->IsComposite())
            OpenNestedList(walk, node, level, cur, false);
        else
            cur.m_maskGroup = 0;
        return;
    }
    case FX_Base::kDropShadowEffect: {
        auto* shadow = static_cast<FX_DropShadow*>(EffectAs(node, effect, EffectCast::kShadow));
        if (hidden || !shadow || !shadow->m_enabled) {
            cur.m_maskGroup = 0;
            return;
        }
        // The shadow offset is given in the space of the effect's parent.
        walk.work.m_shadowMatrix = ShadowMatrix(node, cur.m_matrix, shadow->GetMatrix());
        OpenNestedList(walk, node, level, cur, false);
        return;
    }
    case FX_Base::kClipMaskEffect:
        if (hidden) {
            // Clears the inherited flag, so parameter groups below a hidden mask do not raise the
            // mask group.
            cur.m_openedNestedList = false;
            cur.m_maskGroup = 0;
            return;
        }
        OpenNestedList(walk, node, level, cur, true);
        return;
    default:
        cur.m_maskGroup = 0;
        return;
    }
}

// Inserts one entry for the effect in the current list and sends the subtree to a new list the
// entry points to. If no shown vector drawing is found below, matrix and prime order stay what the
// working entry held.
void AS_DopeSheetCompositor::OpenNestedList(
    Walk& walk, int node, AS_DopeSheetLevelObj& level, RenderState& cur, bool parameterGroups)
{
    LevelInfo& w = walk.work;
    // The entry carries the colours of the state above the effect.
    ApplyRenderState(w);
    AS_DopeSheetRenderData* nested = walk.data.CreateNestedRenderData();
    cur.m_openedNestedList = true;
    w.m_nodeIndex = node;
    w.m_level = &level;
    w.m_nestedData = nested;
    cur.m_maskGroup = 0;

    // The entry sorts where the first shown vector drawing it covers sorts,
    // and takes that drawing's matrix. Its ancestors' matrices are gathered
    // on the way down: below the effect (whose own matrix is the identity)
    // they build on the state the effect stands in, the same product as the
    // ancestor walk of the level tree gives.
    m_search.clear();
    const int depth = walk.order.GetLevelDepth(node);
    const int count = walk.order.GetSize();
    for (int j = node + 1; j < count; ++j) {
        const int jDepth = walk.order.GetLevelDepth(j);
        if (jDepth <= depth)
            break;
        AS_DopeSheetLevelObj* covered = LevelAt(walk.order, j);
        if (!covered)
            continue;
        // Leaves only ancestors of node j on the search stack. For an effect at depth 2, a peg at
        // 3 and a drawing at 4, the drawing builds on the peg; a later node at 3 pops the peg and
        // builds on the effect's state.
        while (!m_search.empty() && m_search.back().m_depth >= jDepth)
            m_search.pop_back();
        const VS_Matrix& parent = m_search.empty() ? cur.m_matrix : m_search.back().m_matrix;
        const bool taken = walk.IsTaken(j, *covered);
        // Each group met overwrites the flag, so the last one before the drawing decides, unless
        // that drawing is the current level.
        if (parameterGroups && covered->GetLevelType() == kParamGroupLevel)
            w.m_showMask = taken && !m_hideMasks;
        const VS_Matrix& own = OwnMatrix(j, *covered, walk.frame);
        if (taken && covered->GetLevelType() == kVectorDrawingLevel) {
            const int32_t prime = PrimeOrderOfElementType(*covered);
            if (prime >= 0)
                w.m_primeOrder = prime;
            if (walk.IsCurrent(*covered))
                w.m_showMask = !m_hideMasks;
            w.m_matrix = own * parent;
            break;
        }
        // Nodes not taken are pushed too, since their matrices still move what is below them.
        m_search.push_back({jDepth, own * parent});
    }

    // The order matters: the effect's entry belongs to the outer list, and only its subtree goes
    // to the nested one.
    cur.m_target->Insert(w);
    cur.m_target = nested;
}

// Composes the scene behind a media link into a nested list and inserts work pointing to it. Each
// false return comes before the insertion, so a failure leaves the target unchanged.
bool AS_DopeSheetCompositor::ComposeLinkedScene(AS_DopeSheetRenderData& top, AS_DopeSheetRenderData& target,
    LevelInfo& work, AS_DopeSheetLevelObj& level, int frame, const DopeSheetLevelId& current, int viewType, bool cube)
{
    if (m_linkDepth >= kMaxLinkedSceneNesting)
        return false;
    const auto* link = dynamic_cast<const AS_MediaLinkLevelObj*>(&level);
    const AS_MediaSequence* sequence = link ? link->GetMediaSequenceUnderSeq(frame, 1) : nullptr;
    const AS_MediaObj* media = sequence ? sequence->GetMediaObj() : nullptr;
    if (media && media->HasTemplateId()) {
        // Walks out through the compositors at work, this one included, to stop a scene that links
        // back to itself: if A shows B and B shows A, the second A is refused. Media without a
        // template id are bounded by the nesting limit alone.
        for (const AS_DopeSheetCompositor* outer = this; outer; outer = outer->m_linkParent) {
            if (outer->m_linkMedia && outer->m_linkMedia->HasTemplateId()
                && outer->m_linkMedia->GetGuid() == media->GetGuid())
                return false;
        }
    }
    AS_CellIterator iterator;
    if (!media || !media->GetCellIterator(iterator))
        return false;

    // A second compositor has its own stack and caches, so the walk under way in this one is not
    // disturbed.
    AS_DopeSheetCompositor linked;
    linked.m_nested = true;
    linked.m_linkDepth = m_linkDepth + 1;
    linked.m_linkParent = this;
    linked.m_linkMedia = media;
    linked.m_includeSoundLevels = m_includeSoundLevels;
    AS_DopeSheetRenderData* nested = top.CreateNestedRenderData();
    nested->SetPaletteList(media->GetPaletteList());
    nested->SetScene(media->GetDopeSheetId());
    work.m_nestedData = nested;
    // The nested list is still empty here; the entry holds a pointer, so it sees what is composed
    // below.
    target.Insert(work);

    int linkFrame = 0;
    sequence->ConvertLevelIndexToLinkIndex(frame, linkFrame);
    linked.Compose(
        nested, iterator.GetCompositionOrder(), linkFrame, current, nullptr, false, false, false, true, viewType);
    FlattenAndClipMediaList(nested);

    if (cube) {
        SP_Cube bounds;
        nested->GetBoundingCube(bounds);
        if (!bounds.IsEmpty()) {
            VS_Vector low;
            VS_Vector high;
            bounds.GetMinCorner(low);
            bounds.GetMaxCorner(high);
            const float z0 = OriginDepth(work.m_matrix);
            top.UpdateBoundingCube(
                AtDepth(work.m_matrix.TransformVector(high), z0), AtDepth(work.m_matrix.TransformVector(low), z0));
        }
    }
    return true;
}

// Projects the entries onto the plane z = 0 as seen from the linked-scene distance, nested lists
// included. The result is built apart and swapped in at the end.
void AS_DopeSheetCompositor::FlattenAndClipMediaList(AS_DopeSheetRenderData* data) const
{
    if (!data)
        return;
    const float distance = LinkedSceneCameraDistance();
    AS_DopeSheetRenderData::RenderingList& list = data->GetRenderingList();
    AS_DopeSheetRenderData::RenderingList flat;
    flat.reserve(list.size());
    int32_t k = 0;
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        LevelInfo e = *it;
        // Entries at or beyond the camera are dropped, which also keeps the divisor below above
        // zero.
        if (OriginDepth(e.m_matrix) >= distance)
            continue;
        // With the distance d, an entry at depth 0 keeps its size, one at d / 2 doubles and one at
        // -d halves. The depth is zeroed only after this reads it.
        const float s = distance / (distance - e.m_matrix.m[3][2]);
        e.m_matrix.Scale(s, s, 1.0f);
        e.m_matrix.m[3][2] = 0.0f;
        // The walk starts at the end of the list, so the last entry kept gets 0 and the one before
        // it 1, without gaps.
        e.m_nodeIndex = k++;
        flat.insert(e);
        // Ordinary entries point to the list they stand in, so without the second test this would
        // recurse without end.
        if (e.m_nestedData && e.m_nestedData != data)
            FlattenAndClipMediaList(e.m_nestedData);
    }
    list.swap(flat);
}

// Lists the levels an iterator yields, with no tree walk; each entry keeps the default matrix. The
// caller's iterator is moved.
void AS_DopeSheetCompositor::ComposeDM(AS_DopeSheetRenderData* data, AS_CellIterator* iterator, int frame)
{
    m_live = 0;
    if (!iterator || !data)
        return;
    LevelInfo w;
    w.m_frame = frame;
    data->Clear();
    data->SetFrame(frame);
    int32_t count = 0;
    for (bool more = iterator->FirstLevel(); more; more = iterator->NextLevel()) {
        // Counted before any test, so the index is the level's position in the walk, from 1, with
        // gaps where nothing is listed.
        ++count;
        AS_DopeSheetLevelObj* level = iterator->GetCurrentLevelPtr();
        if (!level)
            continue;
        w.m_nodeIndex = count;
        w.m_level = level;
        w.m_nestedData = data;
        w.m_primeOrder = 0;
        switch (level->GetLevelType()) {
        case kVectorDrawingLevel:
        case kBitmapDrawingLevel:
        case kSoundLevel:
            data->Insert(w);
            break;
        case kMediaLinkLevel:
            if (!ComposeLinkedScene(*data, *data, w, *level, frame, DopeSheetLevelId(-1), 1, false)
                && m_mediaPlaceholders) {
                w.m_nestedData = nullptr;
                data->Insert(w);
            }
            break;
        default:
            break;
        }
    }
}
