/*
 * Composes small hand-built scenes and checks the resulting list of entries: which levels get one,
 * in what order, and with which matrices, colours, shadows, mask flags and nested lists. A test
 * adds levels to a Scene by id, writes the tree over those ids, then composes a frame and looks
 * entries up by level id. Visibility is switched by node index, so it is set after the tree is
 * written. The fixture keeps one compositor and one list through a test, so whatever is kept
 * between compositions is exercised as well. Where that matters, the expected values come from a
 * new compositor given the same scene.
 */
#include "AS_DopeSheetCompositor.h"
#include "AS_BaseLevelElement.h"
#include "AS_CameraLevelObj.h"
#include "AS_CellIterator.h"
#include "AS_CommonLevel.h"
#include "AS_EffectLevel.h"
#include "AS_MediaLinkLevelObj.h"
#include "AS_ParamGroupLevel.h"
#include "AS_PegLevelObj.h"
#include "AS_SPCompositionOrder.h"
#include "AS_SoundLevel.h"
#include "AS_TestLevels.h"
#include "AS_TestTree.h"
#include "C3DInterpolation.h"
#include "CCatmullCurve.h"
#include "CDopeSheetObj.h"
#include "CInterpolation.h"
#include "CSpline.h"
#include "CVelocityFunctionAdapter.h"
#include "FX_ClipEffect.h"
#include "FX_ColorTransform.h"
#include "FX_DropShadow.h"
#include "GR_Box2d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using LevelInfo = AS_DopeSheetRenderData::LevelInfo;

// An element placed by its offsets, with a fixed 10 x 10 box.
class TestElement : public AS_TestElement
{
public:
    // The kind is passed separately from the class, so a test can make an element that claims
    // another level type, as the test of links that cannot be loaded does.
    TestElement(DopeSheetLevelId id, AS_DopeSheetLevelType kind = kVectorDrawingLevel)
        : AS_TestElement(new AS_CommonLevel(UT_String(u"E")), id, kind)
    { }
};

// A media-link level showing `scene` over [start, stop) from `offset` on.
AS_MediaLinkLevelObj* MediaLink(
    DopeSheetLevelId id, AS_MediaObj* media, uint32_t start, uint32_t stop, uint32_t offset = 0)
{
    // Level frame f shows scene frame f - start + offset: with start 4 and offset 2, frame 5 shows
    // frame 3. The level belongs to no scene yet, so the caller still has to add it.
    AS_MediaLinkLevelObj* level = AS_MediaLinkLevelObj::BuildLevel(UT_String(u"Link"), id);
    level->AddSequence(AS_MediaSequence(media, start, stop, offset));
    return level;
}

VS_Vector Origin(const VS_Matrix& m)
{
    // The zero vector picks up only the translation, so scale and rotation in the matrix do not
    // show here. Tests that care about them transform another point.
    return m.TransformVector(VS_Vector());
}

// A scene whose level tree the test writes out node by node.
class Scene
{
public:
    // A linked scene is given an id of its own, so that a nested list can be recognised by the
    // scene it names.
    explicit Scene(int32_t id = 1)
        : m_scene(AS_DopeSheetId(id))
    { }

    // The offsets go to EW, NS and FB in the order x, y, z. Adding under an id already in use
    // replaces the earlier level and deletes it, so pointers returned earlier for that id must not
    // be used again.
    TestElement* Element(DopeSheetLevelId id, float x = 0, float y = 0, float z = 0)
    {
        auto* element = new TestElement(id);
        element->SetOffsetEW(x);
        element->SetOffsetNS(y);
        element->SetOffsetFB(z);
        m_scene.AddLevel(element);
        return element;
    }
    // One scale serves both EW and NS; no scale is set along the depth axis, so the depth of the
    // levels below does not depend on it.
    AS_PegLevelObj* Peg(DopeSheetLevelId id, float x = 0, float y = 0, double scale = 1.0)
    {
        auto* peg = AS_PegLevelObj::BuildLevel(UT_String("P"), id);
        peg->SetOffsetEW(x);
        peg->SetOffsetNS(y);
        peg->SetPegStaticScaleEW(scale);
        peg->SetPegStaticScaleNS(scale);
        m_scene.AddLevel(peg);
        return peg;
    }
    // The caller keeps its pointer to the effect and may change the effect's fields after this
    // call; the drop shadow test does so to check that the next composition reads them.
    AS_EffectLevel* Effect(DopeSheetLevelId id, FX_Base* effect)
    {
        auto* level = AS_EffectLevel::BuildLevel(UT_String("Fx"), id, effect);
        m_scene.AddLevel(level);
        return level;
    }
    // Both curves hold one value at frames 0 and 9, so the frame composed has no bearing on the
    // result. Only red is set, which leaves the other channels free to show whether anything leaks
    // into them.
    FX_ColorTransform* Colors(DopeSheetLevelId id, float mul, float add, bool composite = false)
    {
        auto* effect = new FX_ColorTransform;
        effect->UpdateRedMultiplicative(new CInterpolation(mul, 0, mul, 9, mul));
        effect->UpdateRedAdditive(new CInterpolation(add, 0, add, 9, add));
        effect->SetComposite(composite);
        Effect(id, effect);
        return effect;
    }
    // Returns the level with its concrete type, so a test can create it, add it and go on setting
    // it up through one pointer.
    template <class T> T* Add(T* level)
    {
        m_scene.AddLevel(level);
        return level;
    }
    // The nodes in order, each as level id and depth.
    void Tree(const std::vector<std::pair<int32_t, int32_t>>& nodes) { AS_SetTestTree(*Order(), nodes); }
    // The index is looked up in the composition order, so the node has to be in the tree already.
    void SetSceneVisible(DopeSheetLevelId id, bool visible)
    {
        Order()->SetSceneVisible(Order()->GetIdxFromLevelId(id), visible);
    }
    AS_SPCompositionOrder* Order() { return m_scene.GetSPCompositionOrder(); }
    CDopeSheetObj& Get() { return m_scene; }

private:
    CDopeSheetObj m_scene;
};

// The tests fill this by position, as in {-1, true} for no current level with pegs and cameras.
// Putting a new field anywhere but at the end would silently shift the meaning of those lists.
struct Options
{
    // A hidden level is composed after all when it is the current one, and its effect survives a
    // bypass. The value -1 matches no level.
    DopeSheetLevelId current = -1;
    // Gives shown pegs and cameras entries of their own; a hidden peg needs allPegs too, or to be
    // the current level.
    bool pegsAndCameras = false;
    bool allPegs = false;
    bool bypassEffects = false;
    // The camera the scene is viewed through. Its own box is left out of the bounding cube, while
    // boxes of other cameras count.
    AS_CameraLevelObj* camera = nullptr;
};

// The entry of a level in a list, or null.
const LevelInfo* Find(const AS_DopeSheetRenderData& data, DopeSheetLevelId id)
{
    // Looks through this list only; a level inside a nested list has to be searched for in that
    // list's data. The result points into the list, so it is for use before the same data is
    // composed again.
    for (const LevelInfo& entry : data.GetRenderingList()) {
        if (entry.m_level && entry.m_level->GetLevelId() == id)
            return &entry;
    }
    return nullptr;
}

// Keeps the order of the list, so comparing against a vector checks the sorting as well as which
// levels are present. An entry without a level shows as -1.
std::vector<int32_t> Ids(const AS_DopeSheetRenderData& data)
{
    std::vector<int32_t> ids;
    for (const LevelInfo& entry : data.GetRenderingList())
        ids.push_back(entry.m_level ? int32_t(entry.m_level->GetLevelId()) : -1);
    return ids;
}

// Google Test builds a new fixture for each test, so what the compositor keeps lasts through one
// test and does not reach the next.
class CompositorTest : public ::testing::Test
{
protected:
    // Each call composes into the same m_data, replacing the entries of the call before. The last
    // two arguments are the same throughout these tests.
    void Compose(const Options& options = {}, int frame = 0)
    {
        m_compositor.Compose(&m_data, m_scene.Order(), frame, options.current, options.camera, options.pegsAndCameras,
            options.allPegs, options.bypassEffects, false, 0);
    }

    Scene m_scene;
    AS_DopeSheetRenderData m_data;
    AS_DopeSheetCompositor m_compositor;
};

} // namespace

TEST_F(CompositorTest, TransformationsReachTheLevelsBelowWhetherShownOrNot)
{
    // Level ids start at 10 while node indexes start at 0, so code that mixed up the two would not
    // pass by chance.
    enum : int32_t
    {
        P = 10,
        A,
        B,
        C,
        K,
        D
    };
    m_scene.Peg(P, 100, 0);
    m_scene.Element(A, 0, 10);
    // Depth 2 puts B in front of the others, so it sorts after them although its node comes before
    // C and D.
    m_scene.Element(B, 1, 0, 2);
    m_scene.Element(C, 5, 5);
    m_scene.Add(AS_CameraLevelObj::BuildLevel(UT_String("Cam"), K));
    m_scene.Element(D, 3, 0);
    // P [A [B]], C, K [D]: the camera's child takes the state above it.
    m_scene.Tree({{P, 1}, {A, 2}, {B, 3}, {C, 1}, {K, 1}, {D, 2}});
    m_scene.SetSceneVisible(A, false);
    m_scene.SetSceneVisible(P, false);

    // At equal depth the later node comes first, which gives D, C, A for the three at depth 0. B
    // at depth 2 follows, and the entries of pegs and cameras stand behind those of the elements,
    // P before K.
    const struct
    {
        const char* name;
        Options options;
        std::vector<int32_t> ids;
    } rows[] = {
        {"hidden element: no entry, its transformation passes", {}, {D, C, B}},
        {"the current level takes part when hidden", {A}, {D, C, A, B}},
        {"pegs and cameras: a hidden peg stays out", {-1, true}, {D, C, B, K}},
        {"all pegs adds the hidden peg", {-1, true, true}, {D, C, B, P, K}},
        {"the current peg takes part when hidden", {P, true}, {D, C, B, P, K}},
    };
    for (const auto& row : rows) {
        Compose(row.options);
        EXPECT_EQ(Ids(m_data), row.ids) << row.name;
    }

    // With A as current level and all pegs on, the hidden A and P have entries to look at. B adds
    // up the chain above it: x = 100 + 0 + 1, y = 0 + 10 + 0, z = 0 + 0 + 2. D keeps its own
    // offset of 3, although it hangs below the camera.
    Compose({A, true, true});
    ASSERT_NE(Find(m_data, B), nullptr);
    EXPECT_EQ(Origin(Find(m_data, B)->m_matrix), VS_Vector(101, 10, 2));
    EXPECT_EQ(Origin(Find(m_data, A)->m_matrix), VS_Vector(100, 10, 0));
    // A has neither rotation nor scale of its own, so its offsets alone place it where its full
    // matrix does. The product test below tells the two matrices apart.
    EXPECT_EQ(Origin(Find(m_data, A)->m_pegMatrix), VS_Vector(100, 10, 0));
    EXPECT_EQ(Origin(Find(m_data, P)->m_matrix), VS_Vector(100, 0, 0));
    EXPECT_EQ(Origin(Find(m_data, D)->m_matrix), VS_Vector(3, 0, 0)) << "a camera pushes nothing";
    EXPECT_EQ(Find(m_data, B)->m_frame, 0);
    EXPECT_EQ(Find(m_data, B)->m_nestedData, &m_data) << "an ordinary entry names its own list";
}

// An element's matrix and offsets are multiplied by the state above it in
// one pass: the same bits as the products, whatever the state holds.
TEST(CompositorProducts, AnElementsMatricesAreTheProductsWithTheStateAboveBitForBit)
{
    enum : int32_t
    {
        P = 10,
        A
    };
    // The rows push the state towards the edges of float: a zero that differs only in sign, 3e38
    // close to the largest value of about 3.4e38, and 1e-40 below the smallest normal value of
    // about 1.2e-38. A shortcut that reorders or skips terms is most likely to show there.
    const struct
    {
        const char* name;
        float x;
        float y;
        double scale;
    } parents[] = {
        {"ordinary", 100, -3, 1.5},
        {"negative zeros", -0.0f, -0.0f, 1.0},
        {"overflowing", 3e38f, 1, 1e30},
        {"denormal", 1e-40f, -1e-40f, 1e-38},
    };
    // Bit for bit, or both no number (a NaN made of infinities has no
    // payload to tell apart).
    const auto same = [](const VS_Matrix& a, const VS_Matrix& b) {
        for (int i = 0; i < 16; ++i) {
            const float x = a.m[i / 4][i % 4];
            const float y = b.m[i / 4][i % 4];
            // An ordinary == would call -0.0 and 0.0 equal and a NaN different from itself.
            // Comparing the bytes settles the first case, and the isnan pair the second.
            if (std::memcmp(&x, &y, sizeof x) != 0 && !(std::isnan(x) && std::isnan(y)))
                return false;
        }
        return true;
    };
    for (const auto& row : parents) {
        // Scene and compositor are made anew for each row, so no matrix kept from the previous
        // parent can take part.
        Scene scene;
        AS_PegLevelObj* peg = scene.Peg(P, row.x, row.y, row.scale);
        peg->SetPegStaticRotation(30.0);
        TestElement* element = scene.Element(A, 7, -0.0f, 2);
        // Turning the element by -45 degrees below a peg turned by 30 fills the off-diagonal
        // terms, so each product sums several rounded terms instead of copying one.
        element->SetPegStaticRotation(-45.0);
        scene.Tree({{P, 1}, {A, 2}});
        AS_DopeSheetCompositor compositor;
        AS_DopeSheetRenderData data;
        compositor.Compose(&data, scene.Order(), 0, -1, nullptr, false, false, false, false, 0);
        const LevelInfo* entry = Find(data, A);
        ASSERT_NE(entry, nullptr) << row.name;

        VS_Matrix pegOwn;
        peg->GetMatrix(pegOwn, 0);
        VS_Matrix state;
        // The state starts as the identity at the root and the peg is multiplied into it. The step
        // looks redundant but can change bits: a -0.0 in the peg's matrix may become 0.0, because
        // -0.0 + 0.0 is 0.0.
        state.MatrixMult(pegOwn, VS_Matrix::CreateIdentity());
        VS_Matrix own;
        element->GetMatrix(own, 0);
        // The peg matrix is built from the element's offsets alone, without its rotation, while
        // the entry's main matrix uses everything the element has.
        VS_Matrix offsets;
        element->GetStaticTranslationMatrix(offsets, 0);
        VS_Matrix matrix;
        // The level's own matrix comes first and the state above it second. Matrix products do not
        // commute, so swapping the operands would give another placement.
        matrix.MatrixMult(own, state);
        VS_Matrix pegMatrix;
        pegMatrix.MatrixMult(offsets, state);
        EXPECT_TRUE(same(entry->m_matrix, matrix)) << row.name;
        EXPECT_TRUE(same(entry->m_pegMatrix, pegMatrix)) << row.name;
    }
}

// A compositor kept from frame to frame composes what a new one composes,
// whatever changed in between: curves edited in place, offsets, a level
// replaced under its id, the tree rearranged.
TEST_F(CompositorTest, EditsBetweenCompositionsAreComposedAsByANewCompositor)
{
    enum : int32_t
    {
        P = 10,
        Q,
        A,
        B
    };
    AS_PegLevelObj* p = m_scene.Peg(P, 10, 0);
    // The rotation runs from 0 at frame 0 to 80 at frame 8, so the frames compared below differ
    // from each other and a matrix kept from the wrong frame is noticed.
    p->SetPegRotationAngle(new CSpline(0.0f, 0, 0.0, 8, 80.0, true));
    m_scene.Peg(Q, 0, 5, 2.0);
    TestElement* a = m_scene.Element(A, 1, 2, 3);
    m_scene.Element(B, 4, 0, 1);
    m_scene.Tree({{P, 1}, {Q, 2}, {A, 3}, {B, 2}});

    // Composes five passes with the long-lived compositor and with one made for this step, and
    // compares the two lists entry by entry. The new one has seen nothing from before the edit.
    const auto same = [&](const char* step) {
        AS_DopeSheetCompositor fresh;
        AS_DopeSheetRenderData expected;
        // Frame 8 first: it was composed just before the edit, so a matrix
        // kept for an unchanged frame would show here. The levels keep what
        // they last built whichever compositor asks, so the new compositor
        // alone does not witness that: frame 8 composed at the start must
        // also equal frame 8 composed again after other frames.
        std::vector<VS_Matrix> first;
        // Frame 4 comes twice in a row, which asks for the same frame with nothing changed in
        // between.
        const int frames[] = {8, 0, 4, 4, 8};
        for (std::size_t pass = 0; pass < std::size(frames); ++pass) {
            const int frame = frames[pass];
            Compose({-1, true}, frame);
            fresh.Compose(&expected, m_scene.Order(), frame, -1, nullptr, true, false, false, false, 0);
            // A failed ASSERT leaves only this lambda, so the test goes on with its next step. It
            // also has to come before the loop below, which indexes both lists by the size of
            // ours.
            ASSERT_EQ(Ids(m_data), Ids(expected)) << step << ", frame " << frame;
            for (std::size_t i = 0; i < Ids(m_data).size(); ++i) {
                const LevelInfo& ours = m_data.GetRenderingList()[i];
                const LevelInfo& theirs = expected.GetRenderingList()[i];
                EXPECT_TRUE(ours.m_matrix == theirs.m_matrix) << step << ", frame " << frame << ", entry " << i;
                EXPECT_TRUE(ours.m_pegMatrix == theirs.m_pegMatrix) << step << ", frame " << frame << ", entry " << i;
                if (pass == 0) {
                    first.push_back(ours.m_matrix);
                    first.push_back(ours.m_pegMatrix);
                } else if (pass + 1 == std::size(frames)) {
                    // Entry i of the first pass lies at 2 * i and 2 * i + 1, following the two
                    // pushes above; for i = 1 that is 2 for the matrix and 3 for the peg matrix.
                    EXPECT_TRUE(first[2 * i] == ours.m_matrix) << step << ", frame 8 at first, entry " << i;
                    EXPECT_TRUE(first[2 * i + 1] == ours.m_pegMatrix) << step << ", frame 8 at first, entry " << i;
                }
            }
        }
    };
    // A missing entry gives a point far outside these scenes instead of a null access. If A were
    // missing both before and after the edit, the two points would be equal and the EXPECT_NE
    // below would fail, as it should.
    const auto originOf = [&](DopeSheetLevelId id) {
        const LevelInfo* entry = Find(m_data, id);
        return entry ? Origin(entry->m_matrix) : VS_Vector(-1e9f, -1e9f, -1e9f);
    };

    same("first");
    Compose({-1, true}, 4);
    const VS_Vector before = originOf(A);

    // A key of the rotation moved in place, through the curve itself.
    double value = 40.0;
    double frame = 8.0;
    // Key 1 is the one at frame 8, whose value drops from 80 to 40. No setter of the peg is
    // called, so the change can only be noticed through the curve.
    p->GetPegRotationAngle()->MovePoint(1, value, frame);
    same("a key moved");
    // The helper ends on frame 8, so frame 4 is composed again to compare it with the origin taken
    // before the edit.
    Compose({-1, true}, 4);
    EXPECT_NE(originOf(A), before) << "the edited curve is read";

    a->SetOffsetEW(7);
    same("an offset");
    p->SetPegStaticScaleEW(0.5);
    same("a static scale");

    // The element replaced under its id: the old one is deleted.
    m_scene.Element(A, -3, 0, 0);
    same("a level replaced");
    m_scene.Tree({{P, 1}, {B, 2}, {Q, 2}, {A, 3}});
    same("the tree rearranged");
    // B and its place leave the tree while its level stays in the scene, and A moves out from
    // under both pegs. Entries or matrices kept by node position would now belong to the wrong
    // level.
    m_scene.Tree({{A, 1}, {P, 1}, {Q, 2}});
    same("a node dropped");

    // Each kind of curve edited through its own interface; every edit must
    // change what is composed at one of the frames.
    AS_PegLevelObj* q = m_scene.Peg(Q, 0, 5, 2.0);
    m_scene.Tree({{P, 1}, {Q, 2}, {A, 3}, {B, 2}});
    // The replacement further up deleted the element that `a` pointed to. The edits below change
    // this element through the pointer, so it has to be taken anew.
    a = m_scene.Element(A, -3, 0, 0);
    // Frames 0 and 8 are where most curves here have keys; 3 and 4 lie between them, so an edit
    // that only reshapes the curve between its keys still shows.
    const auto snapshot = [&] {
        std::vector<VS_Matrix> matrices;
        for (int frame : {0, 3, 4, 8}) {
            Compose({-1, true}, frame);
            for (const LevelInfo& entry : m_data.GetRenderingList()) {
                matrices.push_back(entry.m_matrix);
                matrices.push_back(entry.m_pegMatrix);
            }
        }
        return matrices;
    };
    const auto differ = [](const std::vector<VS_Matrix>& x, const std::vector<VS_Matrix>& y) {
        // A different number of matrices means that entries came or went, which counts as a change
        // too.
        if (x.size() != y.size())
            return true;
        for (std::size_t i = 0; i < x.size(); ++i)
            if (!(x[i] == y[i]))
                return true;
        return false;
    };
    // The path is tied to the velocity box of the peg passed in, so a path has to be built for the
    // very peg or element that receives it.
    const auto keyedPath = [](AS_PegLevelBase* peg) {
        return new CCatmullCurve(
            C3DPoint(), 0, C3DPoint(0, 0, 0), 8, C3DPoint(16, 0, 0), peg->GetPegVelocityBox(), false);
    };
    // The rows run in order on one scene and build on each other. The key removed in the third row
    // is the one added at frame 2 in the second, and the key cleared at frame 2 is there because
    // the shift by two frames moved it from 0. Reordering rows can leave an edit with nothing to
    // act on.
    const struct
    {
        const char* name;
        std::function<void()> edit;
    } edits[] = {
        {"a rotation key's value set on the key", [&] { p->GetPegRotationAngle()->GetKeyPoint(1)->SetValue(20.0); }},
        {"a rotation key added", [&] { p->GetPegRotationAngle()->AddPoint(false, false, 2.0, 50.0, false); }},
        {"a rotation key removed", [&] { p->GetPegRotationAngle()->RemovePoint(1); }},
        {"a rotation handle moved",
            [&] { p->GetPegRotationAngle()->MoveControlPoint(1, CFunctionBase::G0, 3.0, 60.0); }},
        {"a constant rotation key", [&] { p->GetPegRotationAngle()->SetConstantKeyFrame(0, true); }},
        {"the rotation offset in value", [&] { p->GetPegRotationAngle()->OffsetFunction(10.0); }},
        {"the rotation keys shifted in time", [&] { p->GetPegRotationAngle()->shiftAllKeyFrames(2); }},
        {"a rotation key cleared", [&] { p->GetPegRotationAngle()->ClearKeyPoint(2.0); }},
        {"a scale curve replaced", [&] { p->SetPegScaleEW(new CSpline(1.0f, 0, 1.0, 8, 3.0, true)); }},
        {"a scale key moved",
            [&] {
                // This is the curve put in by the row above: its key at frame 8 goes from 3 to 2.
                double value = 2.0;
                double frame = 8.0;
                p->GetPegScaleEW()->MovePoint(1, value, frame);
            }},
        {"a skew key made", [&] { p->GetPegSkewingAngle()->MakeKeyPoint(4, 15.0, false, 0.0, false); }},
        {"a range of keys inserted",
            [&] {
                CSpline source(1.0f, 0, 1.0, 4, 0.25, true);
                p->GetPegScaleNS()->InsertFunctionRange(&source, 0, 5, 0, true, true, 0.0f, 1.0f);
            }},
        {"a curve copied over",
            [&] {
                // The source is gone when the edit returns and the peg is composed only
                // afterwards, so the copied curve has to stand on its own.
                CSpline source(0.0f, 0, 5.0, 8, -5.0, true);
                p->GetPegSkewingAngle()->MakeCopy(&source, true);
            }},
        {"a motion path replaced", [&] { p->SetPegMotionPath(keyedPath(p)); }},
        // The path is timed by the velocity curve: a new one re-times it.
        {"the velocity curve replaced", [&] { p->SetPegVelocity(new CSpline(0.0f, 0, 0.0, 8, 100.0, false)); }},
        {"a path key moved",
            [&] {
                double frame = 8.0;
                p->GetPegMotionPath()->MovePoint(1, C3DPoint(0, 16, 0), frame);
            }},
        {"a path key added",
            [&] {
                // The new key at frame 4 falls between those at 0 and 8 and becomes key 1, which
                // is the key that a later row removes.
                int16_t number = 0;
                p->GetPegMotionPath()->AddPoint(false, C3DPoint(5, 5, 0), 4.0, number, false, false, 0.0);
            }},
        {"the path offset", [&] { p->GetPegMotionPath()->OffsetFunction(C3DPoint(1, 2, 0)); }},
        {"a path key removed", [&] { p->GetPegMotionPath()->RemovePoint(1); }},
        {"a pivot path replaced",
            [&] {
                p->SetPegPivotPoint(
                    new C3DInterpolation(C3DPoint(), 0, C3DPoint(3, 0, 0), 8, C3DPoint(0, 9, 0), false));
            }},
        {"a pivot key moved",
            [&] {
                double frame = 8.0;
                p->GetPegPivotPoint()->MovePoint(1, C3DPoint(9, 9, 0), frame);
            }},
        {"a nested peg's rotation", [&] { q->SetPegRotationAngle(new CSpline(0.0f, 0, 0.0, 8, -90.0, true)); }},
        {"an element's path", [&] { a->SetPegMotionPath(keyedPath(a)); }},
        {"an element's path key moved",
            [&] {
                double frame = 0.0;
                a->GetPegMotionPath()->MovePoint(0, C3DPoint(-4, 0, 0), frame);
            }},
        {"an element's rotation", [&] { a->SetPegRotationAngle(new CSpline(0.0f, 0, 30.0, 8, 0.0, true)); }},
        {"an element's rotation key value", [&] { a->GetPegRotationAngle()->GetKeyPoint(0)->SetValue(45.0); }},
        {"a start frame", [&] { p->SetStartFrame(1); }},
    };
    for (const auto& row : edits) {
        // The snapshot ends on frame 8 and the comparison starts with it, so the edit falls
        // between two compositions of the same frame. That is where a matrix kept by frame number
        // alone would be out of date.
        const std::vector<VS_Matrix> before = snapshot();
        row.edit();
        same(row.name);
        // Without this check, an edit that had no effect would pass the comparison above and prove
        // nothing.
        EXPECT_TRUE(differ(before, snapshot())) << row.name << ": the edit changed nothing composed";
    }
}

// A motion path is timed by its peg's velocity curve. However the velocity
// is edited in place (its keys and handles written through the writable
// accessors, its own members, the editor's adapter, its box handed another
// curve), the path follows at the next composition: what is composed equals
// a scene that had the same edit before its path was first sampled.
TEST(CompositorVelocity, VelocityEditedInPlaceRetimesThePath)
{
    enum : int32_t
    {
        P = 10,
        A
    };
    // The peg pointer refers to a level of the scene beside it, so a Built is filled in place
    // through a reference and not handed around by value.
    struct Built
    {
        Scene scene;
        AS_PegLevelObj* peg = nullptr;
    };
    const auto build = [](Built& b) {
        b.peg = b.scene.Peg(P);
        b.peg->SetPegVelocity(new CSpline(0.0f, 0, 0.0, 8, 100.0, true));
        // The middle key makes the curve pass 30 at frame 4. The keys are then 0, 4 and 8, so the
        // edits below that name key 1 act on the middle one.
        b.peg->GetPegVelocity()->AddPoint(true, false, 4.0, 30.0, false);
        b.peg->SetPegMotionPath(new CCatmullCurve(
            C3DPoint(), 0, C3DPoint(0, 0, 0), 8, C3DPoint(16, 0, 0), b.peg->GetPegVelocityBox(), false));
        b.scene.Element(A);
        b.scene.Tree({{P, 1}, {A, 2}});
    };
    // Each call uses a new compositor, so a stale result can only come from what the levels and
    // curves themselves keep. Frames 0 to 8 are all sampled because an edit may re-time only part
    // of the path.
    const auto compose = [](Built& b) {
        AS_DopeSheetCompositor compositor;
        AS_DopeSheetRenderData data;
        std::vector<VS_Vector> origins;
        for (int frame = 0; frame <= 8; ++frame) {
            compositor.Compose(&data, b.scene.Order(), frame, -1, nullptr, false, false, false, false, 0);
            const LevelInfo* entry = Find(data, A);
            origins.push_back(entry ? Origin(entry->m_matrix) : VS_Vector(-1e9f, -1e9f, -1e9f));
        }
        return origins;
    };
    Built plain;
    build(plain);
    const std::vector<VS_Vector> unedited = compose(plain);

    using Edit = std::function<void(CFunctionBase&, CFunctionBox&)>;
    // Unlike the edits of the previous test, each row acts on scenes built for it alone, so the
    // rows do not depend on their order.
    const struct
    {
        const char* name;
        Edit edit;
    } edits[] = {
        {"a key's value through GetKeyPoint",
            [](CFunctionBase& v, CFunctionBox&) { v.GetKeyPoint(1)->SetValue(80.0); }},
        {"a key through GetSegmentKeyPoint",
            [](CFunctionBase& v, CFunctionBox&) { v.GetSegmentKeyPoint(5.0)->SetPoint(4.0, 20.0); }},
        {"a key through GetFunctionPoint",
            [](CFunctionBase& v, CFunctionBox&) { v.GetFunctionPoint(1)->SetValue(90.0); }},
        {"a key through the writable key list",
            [](CFunctionBase& v, CFunctionBox&) { v.GetPointList()[1]->SetFrame(2.0); }},
        {"a handle through GetControlPoint",
            [](CFunctionBase& v, CFunctionBox&) { v.GetControlPoint(1)->SetPoint(3.0, 45.0); }},
        {"a handle's point by reference",
            [](CFunctionBase& v, CFunctionBox&) { v.GetKeyPoint(1)->GetLeftControlPoint()->GetPoint().SetNS(5.0); }},
        {"a key moved",
            [](CFunctionBase& v, CFunctionBox&) {
                double value = 10.0;
                double frame = 4.0;
                v.MovePoint(1, value, frame);
            }},
        {"a key added", [](CFunctionBase& v, CFunctionBox&) { v.AddPoint(true, false, 2.0, 40.0, false); }},
        {"a key removed", [](CFunctionBase& v, CFunctionBox&) { v.RemovePoint(1); }},
        {"a constant key", [](CFunctionBase& v, CFunctionBox&) { v.SetConstantKeyFrame(1, true); }},
        {"a segment reshaped", [](CFunctionBase& v, CFunctionBox&) { v.ReshapeOneSegment(0, 2); }},
        {"a curve copied over",
            [](CFunctionBase& v, CFunctionBox&) {
                CSpline source(0.0f, 0, 0.0, 8, 100.0, false);
                v.MakeCopy(&source, true);
            }},
        {"a key moved through the editor's adapter",
            [](CFunctionBase&, CFunctionBox& box) {
                // The adapter is given the box and not the curve or the peg, so this edit takes a
                // different way to the curve than the direct calls above.
                CVelocityFunctionAdapter adapter(&box);
                double value = 85.0;
                double frame = 4.0;
                adapter.MovePoint(1, value, frame);
            }},
        {"the box handed another curve",
            [](CFunctionBase&, CFunctionBox& box) { box.SetFunction(new CSpline(0.0f, 0, 0.0, 8, 100.0, false)); }},
    };
    for (const auto& row : edits) {
        Built kept;
        build(kept);
        // The result is dropped on purpose. The call makes the path work out its timing before the
        // edit, so that there is something to become out of date.
        compose(kept);
        row.edit(*kept.peg->GetPegVelocity(), *kept.peg->GetPegVelocityBox());
        const std::vector<VS_Vector> ours = compose(kept);

        Built fresh;
        build(fresh);
        row.edit(*fresh.peg->GetPegVelocity(), *fresh.peg->GetPegVelocityBox());
        // This path is told outright to work out its timing again, so it serves as the reference.
        // The kept scene gets no such call and has to notice the edit by itself.
        fresh.peg->GetPegMotionPath()->MakeDirty();
        const std::vector<VS_Vector> expected = compose(fresh);

        EXPECT_EQ(ours, expected) << row.name;
        EXPECT_NE(expected, unedited) << row.name << ": the edit does not change the timing";
    }
}

TEST_F(CompositorTest, CameraIsPlacedByItsPegAncestorsAndItsChildrenByTheStateAbove)
{
    enum : int32_t
    {
        P = 10,
        K,
        E,
        K2
    };
    // The scale of 2 tells the camera's placement from that of its child: the camera drops it and
    // the child does not.
    m_scene.Peg(P, 50, 0, 2.0);
    auto* camera = m_scene.Add(AS_CameraLevelObj::BuildLevel(UT_String("Cam"), K));
    m_scene.Element(E, 1, 0);
    auto* other = m_scene.Add(AS_CameraLevelObj::BuildLevel(UT_String("Cam2"), K2));
    other->SetPosition(0, 0, 0);
    m_scene.Tree({{P, 1}, {K, 2}, {E, 3}, {K2, 1}});
    AS_CameraLevelObj::SetBoundingCubeProvider([](AS_CameraLevelObj& c, SP_Cube& cube, int, int) {
        // Each camera's box sits at x equal to its level id, 11 for K and 13 for K2, so the
        // corners of the final cube tell which cameras were counted.
        cube.SetFromCorners(VS_Vector(float(c.GetLevelId()), 0, 0), VS_Vector(float(c.GetLevelId()), 1, 0));
    });

    Compose({-1, true, false, false, camera});
    // The provider is static and would otherwise stay in place for later tests. The cube read
    // below still holds the other camera's box, so the boxes are gathered during Compose.
    AS_CameraLevelObj::SetBoundingCubeProvider(nullptr);
    const LevelInfo* cam = Find(m_data, K);
    ASSERT_NE(cam, nullptr);
    EXPECT_EQ(Origin(cam->m_matrix), VS_Vector(50, 0, 0));
    EXPECT_EQ(cam->m_matrix.TransformVector(VS_Vector(1, 0, 0)), VS_Vector(51, 0, 0))
        << "translation and rotation only";
    // The offset of 1 is scaled by the peg and then shifted: 2 * 1 + 50 = 52. Had the camera
    // passed on its own unscaled matrix, the result would be 51.
    EXPECT_EQ(Origin(Find(m_data, E)->m_matrix), VS_Vector(52, 0, 0)) << "the peg's full matrix";
    SP_Cube cube;
    m_data.GetBoundingCube(cube);
    VS_Vector low;
    VS_Vector high;
    cube.GetMinCorner(low);
    cube.GetMaxCorner(high);
    // The box of E is 10 wide and starts at its origin, so its right edge lies at 50 + 2 * (1 +
    // 10) = 72.
    EXPECT_EQ(high.m_x, 72.0f) << "the element's box; the given camera's own box stays out";
    EXPECT_EQ(low.m_x, 13.0f) << "the other camera's box";
}

TEST_F(CompositorTest, ColourTransformsFoldInOrderAndBypassKeepsOnlyTheCurrentOne)
{
    enum : int32_t
    {
        T1 = 10,
        T2,
        A,
        B
    };
    m_scene.Colors(T1, 0.5f, 20.0f);
    m_scene.Colors(T2, 0.25f, 8.0f);
    m_scene.Element(A);
    m_scene.Element(B);
    m_scene.Tree({{T1, 1}, {T2, 2}, {A, 3}, {B, 1}});

    // The outer effect acts first: (0.5 c + 20) * 0.25 + 8 is 0.125 c + 13. Folding the other way
    // round would give the same factor but 8 * 0.5 + 20 = 24 as the added part, so the sum is what
    // checks the order.
    const struct
    {
        const char* name;
        Options options;
        float mul;
        float add;
    } rows[] = {
        {"nested folds give m1 m2 and a1 m2 + a2", {}, 0.5f * 0.25f, 20.0f * 0.25f + 8.0f},
        {"bypass: no effect", {-1, false, false, true}, 1.0f, 0.0f},
        {"bypass keeps the current effect", {T1, false, false, true}, 0.5f, 20.0f},
        {"bypass keeps the inner current effect", {T2, false, false, true}, 0.25f, 8.0f},
    };
    for (const auto& row : rows) {
        Compose(row.options);
        EXPECT_EQ(Ids(m_data), (std::vector<int32_t> {B, A})) << row.name << ": no entries of their own";
        const LevelInfo* a = Find(m_data, A);
        ASSERT_NE(a, nullptr) << row.name;
        EXPECT_FLOAT_EQ(a->m_colorMul[0], row.mul) << row.name;
        EXPECT_FLOAT_EQ(a->m_colorAdd[0], row.add) << row.name;
        // Channel 1 was not set by either effect and has to stay at 1.
        EXPECT_EQ(a->m_colorMul[1], 1.0f) << row.name;
        EXPECT_EQ(Find(m_data, B)->m_colorMul[0], 1.0f) << row.name << ": outside the effects";
        EXPECT_EQ(Find(m_data, B)->m_colorAdd[0], 0.0f) << row.name;
    }
    // Hiding the inner effect leaves the outer one in force, so A keeps the factor 0.5 of T1
    // alone.
    m_scene.SetSceneVisible(T2, false);
    Compose();
    EXPECT_FLOAT_EQ(Find(m_data, A)->m_colorMul[0], 0.5f) << "a hidden effect passes its levels unchanged";
}

TEST_F(CompositorTest, CompositeColourTransformOpensANestedList)
{
    enum : int32_t
    {
        T1 = 10,
        T2,
        G,
        A,
        B
    };
    m_scene.Colors(T1, 0.5f, 0.0f);
    m_scene.Colors(T2, 0.25f, 0.0f, true);
    // G comes before A in the tree but gets hidden below. If it were still taken for the effect's
    // first drawing, the effect would carry depth -7 and the order of element type 2.
    m_scene.Element(G, 0, 0, -7)->SetElementType(AS_BaseLevelElement::kElementType2);
    m_scene.Element(A, 4, 0)->SetElementType(AS_BaseLevelElement::kElementType1);
    m_scene.Element(B);
    // T1 [T2 [G (hidden), A]], B
    m_scene.Tree({{T1, 1}, {T2, 2}, {G, 3}, {A, 3}, {B, 1}});
    m_scene.SetSceneVisible(G, false);
    Compose();

    // T1 is not composite, so it has no entry and only passes its colours down; T2 is composite
    // and stands in the outer list for the levels it covers.
    EXPECT_EQ(Ids(m_data), (std::vector<int32_t> {B, T2})) << "the effect sorts as its first shown drawing";
    const LevelInfo* effect = Find(m_data, T2);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->m_primeOrder, 4) << "element type 1 of the first shown vector drawing";
    EXPECT_EQ(effect->m_nodeIndex, 1);
    EXPECT_FLOAT_EQ(effect->m_colorMul[0], 0.5f) << "the colours above the effect, not its own";
    EXPECT_EQ(Origin(effect->m_matrix), VS_Vector(4, 0, 0)) << "the matrix of that drawing";
    ASSERT_NE(effect->m_nestedData, nullptr);
    ASSERT_NE(effect->m_nestedData, &m_data);
    EXPECT_EQ(m_data.CountNestedRenderData(), 1u);
    const AS_DopeSheetRenderData& nested = *effect->m_nestedData;
    EXPECT_EQ(Ids(nested), (std::vector<int32_t> {A}));
    // Inside the list both effects are folded, 0.5 * 0.25 = 0.125, whereas the entry of T2 holds
    // only the 0.5 from above it. Folding T2 into its own entry as well would apply it twice.
    EXPECT_FLOAT_EQ(Find(nested, A)->m_colorMul[0], 0.125f);
    EXPECT_EQ(Find(nested, A)->m_nestedData, &nested);
}

TEST_F(CompositorTest, DropShadowOffsetIsGivenInTheSpaceOfTheEffectsParent)
{
    enum : int32_t
    {
        P = 10,
        S,
        A,
        B
    };
    // The peg's shift of 10 must not enter the shadow. The offset is a direction, so (5, 3) is
    // only scaled to (10, 6) and not carried on to (20, 6).
    AS_PegLevelObj* p = m_scene.Peg(P, 10, 0, 2.0);
    auto* shadow = new FX_DropShadow;
    // With this at zero the shadow comes out as a plain shift. The check below relies on that, as
    // it expects two different points to move by the same amount.
    shadow->m_axis2X = 0.0;
    shadow->m_originX = 5.0;
    shadow->m_originY = 3.0;
    m_scene.Effect(S, shadow);
    m_scene.Element(A);
    m_scene.Element(B, 0, 0, 1);
    m_scene.Tree({{P, 1}, {S, 2}, {A, 3}, {B, 1}});
    Compose();

    const LevelInfo* effect = Find(m_data, S);
    ASSERT_NE(effect, nullptr);
    ASSERT_NE(effect->m_nestedData, nullptr);
    // The parent scales by 2, so the offset (5, 3) becomes (10, 6).
    for (const VS_Vector& p : {VS_Vector(0, 0, 0), VS_Vector(7, -2, 0)})
        EXPECT_EQ(effect->m_shadowMatrix.TransformVector(p), p + VS_Vector(10, 6, 0));
    const LevelInfo* covered = Find(*effect->m_nestedData, A);
    ASSERT_NE(covered, nullptr);
    EXPECT_EQ(covered->m_shadowMatrix, effect->m_shadowMatrix) << "the covered levels carry it";
    EXPECT_EQ(Find(m_data, B)->m_shadowMatrix, effect->m_shadowMatrix) << "until another effect sets one";

    // Composed again by the same compositor over more frames than it keeps
    // shadows for, and after the offset or the parent changed: the shadow a
    // new compositor works out.
    p->SetPegRotationAngle(new CSpline(0.0f, 0, 0.0, 8, 80.0, true));
    const auto sameAsNew = [&](int frame, const char* step) {
        Compose({}, frame);
        AS_DopeSheetCompositor fresh;
        AS_DopeSheetRenderData expected;
        fresh.Compose(&expected, m_scene.Order(), frame, -1, nullptr, false, false, false, false, 0);
        const LevelInfo* ours = Find(m_data, S);
        const LevelInfo* theirs = Find(expected, S);
        ASSERT_TRUE(ours && theirs) << step;
        EXPECT_TRUE(ours->m_shadowMatrix == theirs->m_shadowMatrix) << step << ", frame " << frame;
    };
    // Frame 0 returns after five other frames, so its shadow may have been dropped in the meantime
    // and has to come out the same when worked out again.
    for (int frame : {0, 1, 2, 3, 4, 5, 0, 8})
        sameAsNew(frame, "the parent rotating");
    // The frame stays at 8 while the effect's own field changes, so a shadow kept by frame number
    // alone would be out of date here.
    shadow->m_originX = -2.0;
    sameAsNew(8, "the offset moved");
    p->SetPegStaticScaleEW(0.5);
    sameAsNew(8, "the parent scaled");

    shadow->m_enabled = false;
    Compose();
    EXPECT_EQ(Ids(m_data), (std::vector<int32_t> {A, B})) << "a disabled shadow passes its levels through";

    // The effect level replaced under its id by one of each other kind: the
    // node is composed as its new effect.
    const auto nestedUnder = [&](DopeSheetLevelId id) {
        // An ordinary entry names its own list as nested data, so a non-null pointer is not
        // enough: it has to differ from the outer list too.
        const LevelInfo* entry = Find(m_data, id);
        return entry && entry->m_nestedData && entry->m_nestedData != &m_data;
    };
    // This replaces the level that carried the shadow, so `shadow` is not used from here on. The
    // tree is not written again; node S simply finds another level under its id.
    m_scene.Colors(S, 0.5f, 0.0f, true);
    Compose();
    ASSERT_TRUE(nestedUnder(S)) << "a composite colour transform";
    EXPECT_FLOAT_EQ(Find(*Find(m_data, S)->m_nestedData, A)->m_colorMul[0], 0.5f);
    m_scene.Effect(S, new FX_DropShadow);
    Compose();
    EXPECT_TRUE(nestedUnder(S)) << "a shadow again";
    // A factor of 0.5 here would mean that the colours of the replaced effect were still in use.
    EXPECT_FLOAT_EQ(Find(*Find(m_data, S)->m_nestedData, A)->m_colorMul[0], 1.0f);
    m_scene.Colors(S, 0.25f, 0.0f);
    Compose();
    EXPECT_EQ(Ids(m_data), (std::vector<int32_t> {A, B})) << "a colour transform without a list";
    EXPECT_FLOAT_EQ(Find(m_data, A)->m_colorMul[0], 0.25f);
}

TEST_F(CompositorTest, ClipMaskGroupsItsMaskAndShowsItOnlyWhenAsked)
{
    enum : int32_t
    {
        X = 10,
        G,
        M,
        A
    };
    m_scene.Effect(X, new FX_ClipEffect);
    m_scene.Add(AS_ParamGroupLevel::BuildLevel(UT_String("Mask"), G));
    m_scene.Element(M);
    // By depth alone, A at -50 would come before M at 0, so finding M first shows that the mask's
    // place does not come from sorting by depth.
    m_scene.Element(A, 0, 0, -50);
    // X [G [M], A]: the mask is drawn first inside the effect's list.
    m_scene.Tree({{X, 1}, {G, 2}, {M, 3}, {A, 2}});

    // Hiding masks on the compositor overrides everything else. Otherwise the mask shows when its
    // group is visible or when the mask itself is the current level.
    const struct
    {
        const char* name;
        bool hideMasks;
        bool groupVisible;
        DopeSheetLevelId current;
        bool showMask;
    } rows[] = {
        {"masks hidden", true, true, -1, false},
        {"a hidden parameter group hides the mask", false, false, -1, false},
        {"a shown parameter group shows it", false, true, -1, true},
        {"the mask as current level shows it", false, false, M, true},
        {"the current mask under hidden masks", true, true, M, false},
    };
    for (const auto& row : rows) {
        m_compositor.SetHideMasks(row.hideMasks);
        // Scene and compositor carry over from row to row, so both switches are set each time and
        // not only where they change.
        m_scene.SetSceneVisible(G, row.groupVisible);
        Compose({row.current});
        const LevelInfo* effect = Find(m_data, X);
        ASSERT_NE(effect, nullptr) << row.name;
        // The flag sits on the effect's entry. The mask's own entry is in the nested list either
        // way, since it is needed for clipping even when it is not shown.
        EXPECT_EQ(effect->m_showMask, row.showMask) << row.name;
        ASSERT_NE(effect->m_nestedData, nullptr) << row.name;
        const AS_DopeSheetRenderData& nested = *effect->m_nestedData;
        EXPECT_EQ(Ids(nested), (std::vector<int32_t> {M, A})) << row.name << ": the mask first, whatever its depth";
        EXPECT_EQ(Find(nested, M)->m_maskGroup, 1) << row.name;
        EXPECT_EQ(Find(nested, A)->m_maskGroup, 0) << row.name;
    }

    // Without the effect's list, M loses its special place: both levels go to the outer list and
    // sort by depth, A at -50 before M at 0.
    m_scene.SetSceneVisible(X, false);
    Compose();
    EXPECT_EQ(Ids(m_data), (std::vector<int32_t> {A, M})) << "a hidden clip effect opens no list";
    EXPECT_EQ(Find(m_data, M)->m_maskGroup, 0);
}

TEST_F(CompositorTest, SoundLevelsOnlyOnRequest)
{
    enum : int32_t
    {
        P = 10,
        S,
        A
    };
    m_scene.Peg(P, 30, 0);
    m_scene.Add(AS_SoundLevel::BuildLevel(UT_String("Voice"), S));
    m_scene.Element(A);
    m_scene.Tree({{P, 1}, {S, 2}, {A, 1}});
    Compose();
    EXPECT_EQ(Find(m_data, S), nullptr);

    m_compositor.SetIncludeSoundLevels(true);
    Compose();
    const LevelInfo* sound = Find(m_data, S);
    ASSERT_NE(sound, nullptr);
    // The sound hangs below a peg shifted by 30, yet its matrix stays the identity:
    // transformations above do not reach sound levels.
    EXPECT_EQ(sound->m_matrix, VS_Matrix::CreateIdentity());
    EXPECT_EQ(Ids(m_data).back(), S) << "sound sorts last";

    m_scene.Order()->SetConsidered(m_scene.Order()->GetIdxFromLevelId(S), false);
    Compose();
    EXPECT_NE(Find(m_data, S), nullptr) << "the considered flag plays no part";
    // For elements and pegs, being the current level outweighs being hidden; for sound it does
    // not.
    m_scene.SetSceneVisible(S, false);
    Compose({S});
    EXPECT_EQ(Find(m_data, S), nullptr) << "nor the current level";
}

TEST_F(CompositorTest, LinkedSceneIsFlattenedAndCutAtTheCameraDistance)
{
    const float distance = AS_DopeSheetCompositor::LinkedSceneCameraDistance();
    EXPECT_FLOAT_EQ(distance, 9330.127f);

    enum : int32_t
    {
        Near = 20,
        Far,
        Beyond,
        Flat,
        L = 10
    };
    // Far lies exactly at the camera distance, which pins down the limit: an entry at that depth
    // is dropped, not only those beyond it.
    Scene linked(5);
    linked.Element(Near, 10, 0, 1000);
    linked.Element(Far, 0, 0, distance);
    linked.Element(Beyond, 0, 0, 20000);
    linked.Element(Flat, 2, 2, 0);
    linked.Tree({{Near, 1}, {Far, 1}, {Beyond, 1}, {Flat, 1}});
    AS_MediaLinkLevelObj* link = m_scene.Add(MediaLink(L, new AS_MediaObj(&linked.Get()), 4, 30, 2));
    link->SetOffsetEW(100);
    m_scene.Tree({{L, 1}});

    Compose({}, 5);
    const LevelInfo* entry = Find(m_data, L);
    ASSERT_NE(entry, nullptr);
    ASSERT_NE(entry->m_nestedData, nullptr);
    const AS_DopeSheetRenderData& nested = *entry->m_nestedData;
    EXPECT_EQ(int32_t(nested.GetScene()), 5);
    EXPECT_EQ(nested.GetFrame(), 3) << "level frame 5 shows linked frame 5 - 4 + 2";
    EXPECT_EQ(Ids(nested), (std::vector<int32_t> {Flat, Near})) << "entries at or beyond the camera are dropped";
    const LevelInfo* near = Find(nested, Near);
    // Perspective enlarges what is nearer to the camera: at depth 1000 the factor is 9330.127 /
    // 8330.127, about 1.12, so the offset of 10 ends up near 11.2.
    const float s = distance / (distance - 1000.0f);
    EXPECT_FLOAT_EQ(near->m_matrix.m[3][0], 10.0f * s);
    EXPECT_FLOAT_EQ(near->m_matrix.m[0][0], s);
    EXPECT_EQ(near->m_matrix.m[2][2], 1.0f);
    EXPECT_EQ(near->m_matrix.m[3][2], 0.0f) << "projected onto z = 0";
    // Flat is node 3 of the linked tree. With Far and Beyond gone it becomes 1, while Near stays
    // at 0.
    EXPECT_EQ(Find(nested, Flat)->m_nodeIndex, 1) << "renumbered from the back, order kept";
    EXPECT_EQ(near->m_nodeIndex, 0);

    SP_Cube cube;
    m_data.GetBoundingCube(cube);
    VS_Vector high;
    cube.GetMaxCorner(high);
    EXPECT_GT(high.m_x, 100.0f) << "the linked scene's cube placed by the link";

    // The sequence covers frames 4 up to 30, so at frame 40 the link has nothing to show.
    Compose({}, 40);
    EXPECT_EQ(Find(m_data, L), nullptr) << "no sequence at the frame: no entry";
    m_compositor.SetMediaPlaceholders(true);
    Compose({}, 40);
    ASSERT_NE(Find(m_data, L), nullptr) << "a placeholder when asked";
    EXPECT_EQ(Find(m_data, L)->m_nestedData, nullptr);
}

// A link whose animation cannot be loaded composes nothing, nor does an
// element of kind 5 that is no media-link level.
TEST_F(CompositorTest, LinkedSceneThatCannotBeLoadedComposesNothing)
{
    // The sequence covers frame 0, so the entry is absent because there is no scene to compose and
    // not because of the frame.
    m_scene.Add(MediaLink(10, new AS_MediaObj(nullptr), 0, 30));
    // The level type alone does not make a level a media link. This element reports the kind
    // without having the class, so the compositor cannot rely on the kind when it treats a level
    // as a link.
    m_scene.Add(new TestElement(11, kMediaLinkLevel));
    m_scene.Tree({{10, 1}, {11, 1}});
    Compose();
    EXPECT_TRUE(m_data.GetRenderingList().empty());
}

TEST_F(CompositorTest, FlatCompositionFollowsTheIteratorsLevels)
{
    enum : int32_t
    {
        P = 10,
        A,
        S,
        B
    };
    m_scene.Peg(P, 10, 10);
    m_scene.Element(A, 5, 5);
    m_scene.Add(AS_SoundLevel::BuildLevel(UT_String("Voice"), S));
    m_scene.Element(B);
    m_scene.Tree({{P, 1}, {A, 2}, {S, 1}, {B, 1}});
    AS_CellIterator iterator(&m_scene.Get(), m_scene.Order());
    // Visited as B, A, P, S: counted 1 to 4.
    iterator.SetSelection(AS_COVisIdx(AS_COVisIdx::kAllGroup, 3));
    // The numbers are places in the tree: 3, selected above, is B, and 1, 0 and 2 are A, P and S.
    for (int index : {1, 0, 2})
        iterator.AddToSelection(AS_COVisIdx(AS_COVisIdx::kAllGroup, index));
    m_compositor.ComposeDM(&m_data, &iterator, 2);
    EXPECT_EQ(m_data.GetFrame(), 2);
    std::vector<std::pair<int32_t, int32_t>> got;
    for (const LevelInfo& entry : m_data.GetRenderingList()) {
        got.emplace_back(int32_t(entry.m_level->GetLevelId()), entry.m_nodeIndex);
        // A has offsets of its own and a peg above it, yet this composition applies neither.
        EXPECT_EQ(entry.m_matrix, VS_Matrix::CreateIdentity());
        EXPECT_EQ(entry.m_nestedData, &m_data);
    }
    // The node index is the position in the visit and the higher one sorts first, so A with 2
    // comes before B with 1. P used up number 3 without getting an entry, which leaves 4 for the
    // sound.
    EXPECT_EQ(got, (std::vector<std::pair<int32_t, int32_t>> {{A, 2}, {B, 1}, {S, 4}})) << "no peg, sound last";
}

TEST_F(CompositorTest, SceneLinkingToItselfStopsAtTheNestingLimit)
{
    // The link shows the very scene that holds it, so composing it would go on for ever without a
    // limit on the nesting.
    m_scene.Add(MediaLink(10, new AS_MediaObj(&m_scene.Get()), 0, 30));
    m_scene.Tree({{10, 1}});
    Compose();

    int depth = 0;
    // Counts the non-empty lists on the way down, following the first entry of each. This ends
    // only because the sole level is a link: an ordinary entry names its own list and would keep
    // the loop in place.
    for (const AS_DopeSheetRenderData* list = &m_data; list && !list->GetRenderingList().empty(); ++depth) {
        const LevelInfo& entry = *list->GetRenderingList().begin();
        list = entry.m_nestedData;
    }
    EXPECT_EQ(depth, AS_DopeSheetCompositor::kMaxLinkedSceneNesting) << "each level of nesting holds the link once";
}

// A linked template that shows itself is composed once inside itself: the
// template id is met again further out.
TEST_F(CompositorTest, TemplateLinkingToItselfIsNotComposedInsideItself)
{
    auto* media = new AS_MediaObj(&m_scene.Get());
    // The id is the one difference from the test above. With it, the recursion stops at the first
    // repetition instead of running to the nesting limit.
    media->SetGuid(UT_Id(7));
    m_scene.Add(MediaLink(10, media, 0, 30));
    m_scene.Tree({{10, 1}});
    Compose();

    int nested = 0;
    for (const AS_DopeSheetRenderData* list = &m_data; list && !list->GetRenderingList().empty(); ++nested) {
        const LevelInfo& entry = *list->GetRenderingList().begin();
        list = entry.m_nestedData;
    }
    EXPECT_EQ(nested, 1) << "the scene's own link, with nothing under its nested list";
}
