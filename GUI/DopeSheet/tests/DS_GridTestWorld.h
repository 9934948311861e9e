/*
 * Builds a small scene in memory that the exposure-sheet tests edit and inspect. SetUp registers a
 * ProductConfig, fills the scene inside m_set and publishes m_set through the static
 * CAnimationSetObj::s_pAS; TearDown withdraws both again. The helpers reach levels and lines
 * through the current scene, so they work only between those two calls. GridRecorder stands apart
 * from the scene and simply stores the grid notices it is handed.
 */
#pragma once

#include "AS_BitmapLevelObj.h"
#include "AS_CompositionOrder.h"
#include "AS_DopeSheetDrawingObj.h"
#include "AS_SPCompositionOrder.h"
#include "AS_SoundLevel.h"
#include "AS_VectorGraphicLevelObj.h"
#include "CAnimationSetObj.h"
#include "CDopeSheetObj.h"
#include "DS_WebQuibGridObservable.h"
#include "GR_Layer.h"
#include "GR_LayerNode.h"
#include "GR_StrokeData.h"
#include "GR_VectorDrawingObj.h"
#include "GUT_TestApp.h"
#include "UT_Config.h"
#include "UT_ConfigKeys.h"

#include <initializer_list>
#include <utility>
#include <vector>

namespace dstest {

// This product's exposure-sheet settings, with the fixed scene length
// switchable.
class ProductConfig : public UT_Config
{
public:
    // GridWorld passes just the first argument, so its scenes have a fixed length and the display
    // flag fed by cellText stays off.
    explicit ProductConfig(bool fixedLength = true, bool cellText = false)
        : m_fixedLength(fixedLength)
        , m_cellText(cellText)
    { }
    UT_String BuildProductName() const override { return UT_String(u"Test"); }
    UT_String BuildProductNameText() const override { return UT_String(u"Test"); }
    UT_String GetVersionText() const override { return UT_String(u"1.0"); }
    UT_String BuildRegistryHeader() const override { return UT_String(u"Test"); }
    UT_String Build_DD_MineType() const override { return UT_String(u"application/test"); }

protected:
    void OverwriteConfigs() override
    {
        namespace K = UT_ConfigKey;
        SetConfig(K::kFixedLengthScenes, m_fixedLength);
        SetConfig(K::kDopeSheetScrollBarMode, false);
        SetConfig(K::kDopeSheetDisplayFlag, m_cellText);
        SetConfig(K::kDopeSheetFocusMark, false);
        SetConfig(K::kSizedCellThumbnails, true);
        SetConfig(K::kFramesAddedWhenMissing, 4);
        SetConfig(K::kFramesPerScene, 4);
        SetConfig(K::kColumnWidth, 120);
        SetConfig(K::kCellThumbnailRowHeight, 98);
        SetConfig(K::kCellThumbnailWidth, 220);
        SetConfig(K::kCellThumbnailHeight, 160);
        // Comes last, so that the check sees the complete set of values.
        CheckConfigs();
    }

private:
    bool m_fixedLength;
    bool m_cellText;
};

// Every grid notice: code, the first index, the value and the text.
class GridRecorder : public DS_WebQuibGridObserverInterface
{
public:
    void OnUpdateWebQuibGrid(const DS_WebQuibGridUpdateData& data) override { m_notices.push_back(data); }
    // Keeps arrival order and repeats, so a test can compare the exact sequence of notices.
    std::vector<int> Codes() const
    {
        std::vector<int> codes;
        for (const auto& n : m_notices)
            codes.push_back(n.m_code);
        return codes;
    }
    // The notices of one code.
    std::vector<DS_WebQuibGridUpdateData> Of(int code) const
    {
        // Holds copies, so the result stays valid when later notices make m_notices grow.
        std::vector<DS_WebQuibGridUpdateData> found;
        for (const auto& n : m_notices)
            if (n.m_code == code)
                found.push_back(n);
        return found;
    }
    std::vector<DS_WebQuibGridUpdateData> m_notices;
};

// A project of one scene with the columns "Ink" (vector drawings "a", a
// cross, on frames 0-1 and "b", a triangle pointing up, on frame 2), "Sky" (a bitmap drawing
// without picture on frames 0-3) and "Voice" (an empty sound column).
class GridWorld : public guttest::GuiTest
{
protected:
    static constexpr int32_t kInk = 3001;
    static constexpr int32_t kSky = 3002;
    static constexpr int32_t kVoice = 3003;

    void SetUp() override
    {
        guttest::GuiTest::SetUp();
        // Registered before the scene exists, so that the scene is built under these settings.
        UT_Config::Register(new ProductConfig(true));
        auto* scene = new CDopeSheetObj;
        scene->Initialize(1, UT_String("Scene"), m_set.GetMainPaletteList());
        m_set.AddDopeSheet(scene, -1);
        m_set.SetCurrentDopeSheet(scene, CAnimationSetObj::kScene);
        // Points at a fixture member, so the static must be cleared before the fixture is
        // destroyed.
        CAnimationSetObj::s_pAS = &m_set;
        Scene()->AddLevel(AS_VectorGraphicLevelObj::BuildLevel(UT_String("Ink"), kInk));
        Scene()->AddLevel(AS_BitmapLevelObj::BuildLevel(UT_String("Sky"), kSky));
        Scene()->AddLevel(AS_SoundLevel::BuildLevel(UT_String("Voice"), kVoice));
        // Drawn at the camera's scale: thumbnails show the camera field.
        AddDrawing(kInk, "a", 0, 2, {{{-1800, -1200}, {1800, 1200}}, {{-1800, 1200}, {1800, -1200}}});
        // The last point repeats the first. That closes the triangle, which therefore has a face
        // that can be filled with a colour.
        AddDrawing(kInk, "b", 2, 1, {{{-1500, -1200}, {0, 1500}, {1500, -1200}, {-1500, -1200}}});
        // The drawing gets cells on four frames but no drawing object, so there is nothing in it
        // to picture.
        Level(kSky).SetCellDrawingId(Level(kSky).CreateDrawing(UT_String("sky")), 0, 4);
        // Has to follow the level additions: Row and the selection helpers look lines up in the
        // visible order.
        Order()->UpdateVisibleLevels();
    }
    void TearDown() override
    {
        // Runs while m_set still exists, since members are destroyed after TearDown.
        CAnimationSetObj::s_pAS = nullptr;
        UT_Config::Register(nullptr);
        guttest::GuiTest::TearDown();
    }

    CDopeSheetObj* Scene() { return m_set.GetCurrentDopeSheet(); }
    AS_SPCompositionOrder* Order() { return Scene()->GetSPCompositionOrder(); }
    // The level must exist and hold drawings; the cast to a reference throws std::bad_cast for
    // another kind of level.
    AS_DrawingLevelObj& Level(int32_t id) { return dynamic_cast<AS_DrawingLevelObj&>(*Scene()->GetLevelPtr(id)); }
    int Row(int32_t id) { return Order()->GetVisIdxFromLevelId(AS_COVisIdx::kColumnGroup, id).GetIndex(); }

    using Path = std::vector<std::pair<double, double>>;
    DopeSheetDrawingId AddDrawing(
        int32_t level, const char* name, unsigned frame, unsigned count, std::initializer_list<Path> strokes)
    {
        // The drawing is created without cells and exposed at the end; frame 0 with count 2 covers
        // frames 0 and 1.
        const DopeSheetDrawingId id = Level(level).CreateDrawing(UT_String(name));
        auto* content = new GR_VectorDrawingObj;
        auto* layer = new GR_Layer(content, GR_Layer::kBrush);
        content->InsertNodeAt(UT_NodePosition {0, 0}, *new GR_LayerNode(layer));
        for (const Path& points : strokes) {
            GR_StrokeData data;
            for (const auto& [x, y] : points)
                data.m_path.Append(GR_Point2d(x, y), true);
            // The built-in default colour, dark red.
            data.m_lineStyle = GR_LineStyle(GR_LineStyle::kThickLine, CM_ColorId_t(2), 150.0f);
            layer->Insert(data);
        }
        // Looked up by its id, not by a frame, because no cell shows the drawing yet.
        Level(level).GetDrawing(id)->SetDrawingObj(content);
        Level(level).SetCellDrawingId(id, frame, count);
        return id;
    }

    CAnimationSetObj m_set;
};

} // namespace dstest
