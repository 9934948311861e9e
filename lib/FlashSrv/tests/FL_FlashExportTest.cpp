/*
 * Checks how drawings and whole scenes become a Flash movie, from one placement matrix up to the
 * written SWF file. The helpers build their input in code: a two-colour palette, polylines turned
 * into strokes, and a vector level with one drawing cell. FeTestConverter wires the drawing
 * converter to a movie without an exporter, while FeTestProject makes a full animation set and
 * drives the exporter in its required order: prepare the scenes, begin with the frame total,
 * export the scenes, then end. Results are read back from the movie's characters and frames, from
 * the size report or from the bytes on disk.
 */
#include "FL_FlashExport.h"
#include "AS_DopeSheetDrawingObj.h"
#include "AS_SceneExportIterator.h"
#include "AS_VectorGraphicLevelObj.h"
#include "CAnimationSetObj.h"
#include "CDopeSheetObj.h"
#include "CGraphicOps.h"
#include "CM_Color.h"
#include "CM_Palette.h"
#include "CM_PaletteList.h"
#include "FL_ExportBitmap.h"
#include "FL_ExportDrawing.h"
#include "FL_ExportMatrix.h"
#include "FL_SizeReporter.h"
#include "FlashSrvTestSupport.h"
#include "GR_Color.h"
#include "GR_DrawingAccess.h"
#include "GR_Layer.h"
#include "GR_VectorDrawingObj.h"
#include "PL_FilePath.h"
#include "UT_Command.h"
#include "VL_DrawingView.h"
#include "flaCharacterInfo.h"
#include "flaColorXForm.h"
#include "flaFrame.h"
#include "flaGeometry.h"
#include "flaMatrix.h"
#include "flaMovie.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {
// The path is closed only when the last point repeats the first, as the gradient test does to get
// an area that can be filled.
GR_BezierPath2d FeTestPolyline(std::initializer_list<std::pair<double, double>> points)
{
    GR_BezierPath2d path;
    for (const auto& p : points)
        path.Append(GR_Point2d(p.first, p.second), true);
    return path;
}

// A line of colour 1, optionally with fills of colour `fill` on both sides.
GR_StrokeData FeTestStroke(const GR_BezierPath2d& path, int fill = 0)
{
    // With `fill` at 0 both side colours keep their defaults, so only the line is drawn. Setting
    // the same colour on both sides means a closed path is filled whichever way its points run.
    GR_StrokeData data;
    data.m_path = path;
    data.m_lineStyle = GR_LineStyle(GR_LineStyle::kThickLine, CM_ColorId_t(1), 4.0f);
    if (fill) {
        data.m_color0 = GR_Color::CreateWith(CM_ColorId_t(fill));
        data.m_color1 = GR_Color::CreateWith(CM_ColorId_t(fill));
    }
    return data;
}

// Colours 1 (solid red), 2 (a linear gradient of ten stops) in one palette.
void FeTestFillPalette(CM_PaletteList& palettes)
{
    // The palette is filled first and then released into the list, so the unique_ptr no longer
    // owns it. The ids 1 and 2 given to the colours are what FeTestStroke refers to.
    auto palette = std::make_unique<CM_Palette>(UT_String(u"Basic"), UT_String(u"T"));
    const CM_StyleId style = palette->GetCurrentStyleId();
    auto* red = new CM_Color(style, UT_String(u"Red"), CM_Color::kSolid, 1, true);
    red->AddColorMarker(style, CM_GradientData(0.0, CM_Rgba(255, 0, 0, 255)));
    palette->AddColor(red);
    auto* ramp = new CM_Color(style, UT_String(u"Ramp"), CM_Color::kLinearGradient, 2, true);
    // Stop i sits at i / 9 with red i * 25, so the ten stops run from 0.0 to 1.0 and red ends at
    // 225, still inside a byte. Each stop differs from the others, which lets a test tell by value
    // which ones were kept.
    for (int i = 0; i < 10; ++i)
        ramp->AddColorMarker(style, CM_GradientData(i / 9.0, CM_Rgba(uint8_t(i * 25), 0, 0, 255)));
    palette->AddColor(ramp);
    palettes.Insert(palette.release(), 0);
}

// Fills a drawing with one layer of the strokes, fills kept as given.
void FeTestDraw(GR_VectorDrawingObj& drawing, const CM_PaletteList& palettes, const std::vector<GR_StrokeData>& strokes)
{
    // The order matters: the access works on the current drawing, so that is set before the
    // operations begin, and the layer has to exist before strokes go into it. The drawing is
    // detached again at the end because it outlives this local access. An empty stroke list still
    // creates the layer, which gives a cell with a drawing but nothing to show.
    CGraphicOps ops(CGraphicOps::DefaultRenderer());
    ops.AttachPalettes(&palettes, AS_DopeSheetId(1));
    GR_DrawingAccess access(&ops);
    access.SetCurrentDrawing(&drawing);
    access.BeginOperations(GR_DrawingAccess::kNoFill);
    GR_Layer* layer = access.CreateLayerAbove(GR_Layer::kDefault, nullptr);
    for (const GR_StrokeData& s : strokes)
        access.Insert(s, layer);
    access.EndOperations(false);
    access.SetCurrentDrawing(nullptr);
}

// A cell of its own level with the strokes drawn in it.
struct FeTestCell
{
    // The id comes from CreateDrawing and is used both to expose the drawing in the cell and to
    // look the cell up again. `cell` is a plain pointer obtained from `level`, so it is to be used
    // only while this struct is alive.
    FeTestCell(const CM_PaletteList& palettes, const std::vector<GR_StrokeData>& strokes)
    {
        level.reset(AS_VectorGraphicLevelObj::BuildLevel(UT_String(u"Ink"), 4100));
        const DopeSheetDrawingId id = level->CreateDrawing(UT_String(u"1"));
        level->SetCellDrawingId(id, 0, 1);
        cell = level->GetDrawing(id);
        auto* drawing = new GR_VectorDrawingObj;
        cell->SetDrawingObj(drawing);
        FeTestDraw(*drawing, palettes, strokes);
    }
    std::unique_ptr<AS_VectorGraphicLevelObj> level;
    AS_DopeSheetDrawingObj* cell = nullptr;
};

// The converter and what it needs, without an FL_FlashExport. Members are constructed in the order
// they are declared, and `bitmaps` and `drawings` are built from the movie, stage matrix, reporter
// and palettes, so those have to stay above them.
struct FeTestConverter
{
    explicit FeTestConverter(int width = 500, int height = 500)
        : stage(Stage(width, height))
    {
        FeTestFillPalette(palettes);
        movie.SetFrameSize(width, height);
    }
    static VS_Matrix Stage(int width, int height)
    {
        // Maps drawing units to stage units in which the stage is 1 wide: 5000 units span the
        // width, y is flipped, and the origin moves to the centre. On a square stage the point
        // (1000, 0) lands at (1000 / 5000 + 0.5, 0.5) = (0.7, 0.5). The height is divided by the
        // width because both axes share the width as their unit, so a 4:3 stage has its centre at
        // y = 0.375.
        VS_Matrix m = VS_Matrix::CreateIdentity();
        m.Scale(1.0f / 5000.0f, -1.0f / 5000.0f, 1.0f);
        m.Translate(0.5f, 0.5f * float(height) / float(width), 0.0f);
        return m;
    }
    CM_PaletteList palettes {false};
    flaMovie movie;
    FL_SizeReporter reporter {flTestExport()};
    VS_Matrix stage;
    FL_ExportBitmap bitmaps {movie, 80, stage, reporter};
    FL_ExportDrawing drawings {movie, bitmaps, palettes, stage, reporter, AS_DopeSheetId(1)};
};

// Sums over the sub-geometries, so the count does not depend on how the shape was divided into
// them.
size_t FeTestRuns(const flaGeometry& shape)
{
    size_t runs = 0;
    for (const auto& sub : shape.GetSubGeometries())
        runs += sub->GetStrokes().size();
    return runs;
}
} // namespace

TEST(FL_ExportMatrix, DrawingViewPlacesTheOriginAtTheStageCentreAndDropsWhatIsBehind)
{
    struct Case
    {
        const char* name;
        double aspect;
        VS_Matrix world;
        bool placed;
        float x, y; // where the scene origin lands
    };
    // Half of the 5000 units that span the stage, so the origin goes from 0.5 to 0.5 + 2500 / 5000
    // = 1.0.
    VS_Matrix moved = VS_Matrix::CreateIdentity();
    moved.Translate(2500.0f, 0.0f, 0.0f);
    VS_Matrix behind = VS_Matrix::CreateIdentity();
    // Element [3][3] is the homogeneous weight. At 0.01 it is below the 0.05 limit, and the
    // drawing has to be dropped instead of being divided by a tiny number.
    behind.m[3][3] = 0.01f;
    VS_Matrix broken = VS_Matrix::CreateIdentity();
    broken.m[3][0] = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"identity, square stage", 1.0, VS_Matrix::CreateIdentity(), true, 0.5f, 0.5f},
        {"identity, 4:3 stage", 4.0 / 3.0, VS_Matrix::CreateIdentity(), true, 0.5f, 0.375f},
        {"half a stage to the right", 1.0, moved, true, 1.0f, 0.5f},
        {"weight under 0.05", 1.0, behind, false, 0, 0},
        {"not a number", 1.0, broken, false, 0, 0},
    };
    VL_DrawingView view;
    for (const Case& c : cases) {
        const FL_ExportMatrix builder(nullptr, nullptr, c.aspect);
        std::unique_ptr<flaMatrix> m(builder.BuildMatrix(c.world, view));
        // A null result is the signal for "do not place", so it is compared with the expectation
        // before anything is read through the pointer.
        ASSERT_EQ(m != nullptr, c.placed) << c.name;
        if (!m)
            continue;
        // A shape point at the scene origin sits at (0.5, 0.5 / aspect).
        const double ox = 0.5, oy = 0.5 / c.aspect;
        // Applies the matrix by hand: x' = a * x + c * y + tx and y' = b * x + d * y + ty. For the
        // shifted case a = 1 and tx = 0.5 take x from 0.5 to 1.0.
        EXPECT_NEAR(m->a * ox + m->c * oy + m->tx, c.x, 1e-4) << c.name;
        EXPECT_NEAR(m->b * ox + m->d * oy + m->ty, c.y, 1e-4) << c.name;
        // The placed worlds only move the drawing, so no rotation or skew may appear in b and c.
        EXPECT_NEAR(m->b, 0.0, 1e-6) << c.name;
        EXPECT_NEAR(m->c, 0.0, 1e-6) << c.name;
    }
}

// The converter must recognise a cell it has already converted. Ten separate frames are used so
// that reuse shows up as one character in the movie referenced from ten places.
TEST(FL_ExportDrawing, ACellShownInTenFramesIsDefinedOnceAndPlacedInEach)
{
    FeTestConverter f;
    FeTestCell cell(f.palettes, {FeTestStroke(FeTestPolyline({{0, 0}, {1000, 0}, {1000, 1000}}))});
    std::vector<std::unique_ptr<flaFrame>> frames;
    for (int i = 0; i < 10; ++i) {
        frames.push_back(std::make_unique<flaFrame>(500, 1.0));
        // `depth` goes in as the depth to use and comes back as the next free one. It is reset to
        // 3 for each frame, since depths are counted per frame.
        int depth = 3;
        ASSERT_TRUE(f.drawings.ExportDrawing(
            *frames.back(), depth, cell.cell, flaMatrix(), 7, flaColorXForm(), 0, 1.0f, false));
        EXPECT_EQ(depth, 4);
    }
    ASSERT_EQ(f.movie.GetCharacters().size(), 1u);
    for (const auto& frame : frames) {
        ASSERT_NE(frame->GetCharacterByDepth(3), nullptr);
        EXPECT_EQ(frame->GetCharacterByDepth(3)->GetCharacter(), f.drawings.GetShape(cell.cell));
    }
    // The thick line keeps its width on the stage: 4 units x 2 / 5000.
    const flaGeometry& shape = *f.drawings.GetShape(cell.cell);
    ASSERT_FALSE(shape.GetSubGeometries().empty());
    const flaColorList& lines = shape.GetSubGeometries().front()->GetLineStyles();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NEAR(lines.front()->m_lineWidth, 8.0 / 5000.0, 1e-7);
    EXPECT_EQ(lines.front()->m_colour.red, 255);
}

// The second stroke leaves at a right angle from `secondStart` while the first ends at x = 1000. A
// gap of a single unit, 1000 to 1001, is already enough to need a new run, so ends are not snapped
// together at that distance.
TEST(FL_ExportDrawing, StrokesMeetingEndToEndStayInOneRunAndAGapStartsAnother)
{
    struct Case
    {
        const char* name;
        double secondStart;
        size_t runs;
    };
    const Case cases[] = {{"meeting", 1000, 1}, {"one unit apart", 1001, 2}, {"far apart", 3000, 2}};
    for (const Case& c : cases) {
        FeTestConverter f;
        FeTestCell cell(f.palettes,
            {FeTestStroke(FeTestPolyline({{0, 0}, {1000, 0}})),
                FeTestStroke(FeTestPolyline({{c.secondStart, 0}, {c.secondStart, 1500}}))});
        flaFrame frame(500, 1.0);
        int depth = 1;
        ASSERT_TRUE(f.drawings.ExportDrawing(frame, depth, cell.cell, flaMatrix(), 0, flaColorXForm(), 0, 1.0f, false))
            << c.name;
        EXPECT_EQ(FeTestRuns(*f.drawings.GetShape(cell.cell)), c.runs) << c.name;
    }
}

TEST(FL_ExportDrawing, AWideDrawingIsStoredShrunkAndPlacedEnlarged)
{
    struct Case
    {
        const char* name;
        int stageWidth;
        double span; // drawing units from the origin
        double enlarged; // placement scale, 1 when the drawing fits
    };
    // The expected scale is the drawing's extent over a limit of 32000. At 500 pixels a drawing
    // unit counts double: 15000 gives 30000 and fits, while 20000 gives 40000 and is enlarged by
    // 1.25. At 200 pixels a unit counts as one, so 40000 again gives 1.25 and 30000 fits.
    const Case cases[] = {
        {"fits at 500 pixels", 500, 15000, 1.0},
        {"twice the units at 500 pixels", 500, 20000, 40000.0 / 32000.0},
        {"200-pixel stage still guarded", 200, 40000, 40000.0 / 32000.0},
        {"200-pixel stage that fits", 200, 30000, 1.0},
    };
    for (const Case& c : cases) {
        FeTestConverter f(c.stageWidth, c.stageWidth);
        FeTestCell cell(f.palettes, {FeTestStroke(FeTestPolyline({{0, 0}, {c.span, 0}, {c.span, 100}}))});
        flaFrame frame(c.stageWidth, 1.0);
        int depth = 1;
        ASSERT_TRUE(f.drawings.ExportDrawing(frame, depth, cell.cell, flaMatrix(), 0, flaColorXForm(), 0, 1.0f, false))
            << c.name;
        const flaCharacterInfo* placed = frame.GetCharacterByDepth(1);
        ASSERT_NE(placed, nullptr) << c.name;
        EXPECT_NEAR(placed->GetMatrix().a, c.enlarged, 1e-4) << c.name;
        // Stored shape times placement gives back where the drawing is.
        const flaBoundingBox& box = f.drawings.GetShape(cell.cell)->GetBoundingBox();
        // Undoes the shrinking through the placement, so a wrong scale or a wrong offset would
        // both show here. For a span of 20000 the right edge must come back at 0.5 + 20000 / 5000
        // = 4.5 stage widths.
        const double right = box.xmax * placed->GetMatrix().a + placed->GetMatrix().tx;
        EXPECT_NEAR(right, 0.5 + c.span / 5000.0, 2e-3) << c.name;
    }
}

// The palette's ramp has ten stops, two more than the eight that are stored. The surplus is cut
// from the end and the rest is not spread out again, so the last stored stop is the one at 7 / 9
// and not the one at 1.0.
TEST(FL_ExportDrawing, GradientsKeepTheirFirstEightStops)
{
    FeTestConverter f;
    FeTestCell cell(f.palettes, {FeTestStroke(FeTestPolyline({{0, 0}, {1000, 0}, {1000, 1000}, {0, 0}}), 2)});
    flaFrame frame(500, 1.0);
    int depth = 1;
    ASSERT_TRUE(f.drawings.ExportDrawing(frame, depth, cell.cell, flaMatrix(), 0, flaColorXForm(), 0, 1.0f, false));
    const flaColorList& fills = f.drawings.GetShape(cell.cell)->GetSubGeometries().front()->GetFillStyles();
    ASSERT_FALSE(fills.empty());
    const flaColor& ramp = *fills.front();
    EXPECT_EQ(ramp.m_type, flaColor::linearGradient);
    ASSERT_EQ(ramp.m_steps.count, 8);
    EXPECT_EQ(ramp.m_steps.ratios[0], 0);
    // Positions are scaled to a byte and truncated: 255.9999 * 7 / 9 is about 199.1, stored as
    // 199. The matching red is 7 * 25 = 175.
    EXPECT_EQ(ramp.m_steps.ratios[7], uint8_t(255.9999 * 7 / 9.0));
    EXPECT_EQ(ramp.m_steps.colours[7].red, 175);
}

TEST(FL_ExportDrawing, EmptyCellsAndUnplaceableMatricesPlaceNothing)
{
    FeTestConverter f;
    // This cell does have a drawing with a layer, only no strokes, so it tests the empty content
    // and not an absent drawing.
    FeTestCell empty(f.palettes, {});
    FeTestCell line(f.palettes, {FeTestStroke(FeTestPolyline({{0, 0}, {1000, 0}}))});
    flaFrame frame(500, 1.0);
    int depth = 1;
    EXPECT_FALSE(f.drawings.ExportDrawing(frame, depth, empty.cell, flaMatrix(), 0, flaColorXForm(), 0, 1.0f, false));
    flaMatrix broken;
    broken.tx = std::numeric_limits<float>::infinity();
    EXPECT_FALSE(f.drawings.ExportDrawing(frame, depth, line.cell, broken, 0, flaColorXForm(), 0, 1.0f, false));
    // Both refused calls must leave the depth and the frame as they were. The mask placed next
    // therefore still gets depth 1.
    EXPECT_EQ(depth, 1);
    EXPECT_EQ(frame.GetCharacterCount(), 0);
    // A mask clips the depths it was given.
    ASSERT_TRUE(f.drawings.ExportDrawing(frame, depth, line.cell, flaMatrix(), 0, flaColorXForm(), 3, 1.0f, true));
    EXPECT_EQ(frame.GetCharacterByDepth(1)->GetClipDepth(), 3);
}

namespace {
// A progress that cancels itself after a set number of calls. Steps and pumps count alike towards
// `m_cancelAfter`: with 2, Cancelled() turns true after two steps, two pumps or one of each. A
// negative value means it does not cancel, and 0 cancels from the start. The last upper range is
// kept so a test can see which total was announced.
class FeTestProgress : public UT_Progress
{
public:
    explicit FeTestProgress(int cancelAfter)
        : m_cancelAfter(cancelAfter)
    { }
    void SetRange(unsigned, unsigned upper, unsigned) override { m_upper = upper; }
    void NextStep() override { ++m_steps; }
    bool Cancelled() const override { return m_cancelAfter >= 0 && m_pumps + m_steps >= m_cancelAfter; }
    void SetPos(unsigned) override { }
    void PeekAndPump() override { ++m_pumps; }
    void SetMsg(const UT_String&) override { }
    void setCaption(const UT_String&) override { }
    void Show() override { }
    int m_cancelAfter;
    int m_pumps = 0;
    int m_steps = 0;
    unsigned m_upper = 0;
};

// Scenes of the given lengths, each with one ink level showing one drawing
// cell in every frame.
class FeTestProject
{
public:
    // Scene ids count up from 1 and level ids from 4001, so two scenes do not share either. Each
    // scene gets its own drawing, which is why the tests expect as many shapes as scenes. The cell
    // is exposed from frame 0 over the whole length, and that exposure is what gives the scene its
    // frames.
    void MakeScenes(const std::vector<int>& lengths)
    {
        FeTestFillPalette(*m_set.GetMainPaletteList());
        int id = 1;
        for (int length : lengths) {
            auto* scene = new CDopeSheetObj;
            scene->Initialize(AS_DopeSheetId(id), UT_String(u"Scene ") + UT_String(std::to_string(id).c_str()),
                m_set.GetMainPaletteList());
            AS_VectorGraphicLevelObj* ink = AS_VectorGraphicLevelObj::BuildLevel(
                UT_String(u"Ink ") + UT_String(std::to_string(id).c_str()), 4000 + id);
            scene->AddLevel(ink);
            const DopeSheetDrawingId drawing = ink->CreateDrawing(UT_String(u"1"));
            ink->SetCellDrawingId(drawing, 0, unsigned(length));
            auto* vector = new GR_VectorDrawingObj;
            ink->GetDrawing(drawing)->SetDrawingObj(vector);
            FeTestDraw(*vector, *m_set.GetMainPaletteList(),
                {FeTestStroke(FeTestPolyline({{0, 0}, {1000, 0}, {1000, 1000}}))});
            m_set.AddDopeSheet(scene, -1);
            // Only the first scene is made current; the export walk is still expected to reach the
            // later ones.
            if (id == 1)
                m_set.SetCurrentDopeSheet(scene, CAnimationSetObj::kScene);
            ++id;
        }
    }

    // Both passes over every scene, as the exporter drives them; false
    // when cancelled.
    bool Run(FL_FlashExport& exporter, UT_Progress* progress = nullptr)
    {
        // An iterator lives until the walk gives the next one: each pass
        // walks the scenes again.
        for (int pass = 0; pass < 2; ++pass) {
            // Created inside the loop, so the second pass starts again at the first scene and not
            // where the first pass ended.
            AS_SceneExportIterator walk;
            walk.InitIterator(&m_set);
            AS_CellIterator it;
            while (walk.GetNextIterator(it)) {
                // This asks the progress passed to Run, which is separate from the one given to
                // the exporter in Make. With none passed, the walk runs to its end.
                if (progress && progress->Cancelled())
                    return false;
                if (pass == 0)
                    exporter.PrepareScene(it);
                else
                    exporter.ExportScene(it);
            }
            // The frame total is complete only once the first pass has prepared all scenes, and
            // BeginExport has to come before the first ExportScene. For scenes of 3 and 4 frames
            // it is called once, with 7.
            if (pass == 0)
                exporter.BeginExport(int(exporter.GetFrameTotal()));
        }
        return true;
    }

    // The exporter is given the palette list inside `m_set`. The tests declare the exporter after
    // the project, so it is destroyed first and the list is still there.
    std::unique_ptr<FL_FlashExport> Make(bool compression = false, UT_Progress* progress = nullptr)
    {
        return std::make_unique<FL_FlashExport>(false, 12, 320, 240, false, false, 80, compression,
            *m_set.GetMainPaletteList(), AS_DopeSheetId(1), nullptr, progress);
    }

    std::vector<std::string> ItemNames(const FL_SizeReporter& reporter) const
    {
        std::vector<std::string> names;
        for (auto it = reporter.BeginItems(); it != reporter.EndItems(); ++it)
            names.push_back(it->GetName().utf8());
        return names;
    }

    CAnimationSetObj m_set;
    QTemporaryDir m_dir;
};
} // namespace

TEST(FL_FlashExport, ScenesFollowEachOtherInTheMovieWithOneShapePerCell)
{
    struct Case
    {
        std::vector<int> lengths;
        int frames;
    };
    const Case cases[] = {{{1}, 1}, {{3, 4}, 7}};
    for (const Case& c : cases) {
        FeTestProject p;
        p.MakeScenes(c.lengths);
        auto exporter = p.Make();
        ASSERT_TRUE(p.Run(*exporter));
        flaMovie& movie = *exporter->GetMovie();
        ASSERT_EQ(movie.GetFrameCount(), c.frames);
        // One shape a scene's cell, in every frame of its scene.
        EXPECT_EQ(movie.GetCharacters().size(), c.lengths.size());
        for (int i = 0; i < c.frames; ++i) {
            const flaFrame& frame = *movie.GetFrame(i);
            ASSERT_EQ(frame.GetCharacterCount(), 1) << i;
            const flaCharacterInfo* placed = frame.GetCharacterByDepth(1);
            ASSERT_NE(placed, nullptr) << i;
            // Tells which scene movie frame i belongs to. With lengths 3 and 4, frames 0 to 2 use
            // the first character and 3 to 6 the second. With one scene the bound is the frame
            // count, which i does not reach.
            const bool second = i >= (c.lengths.size() > 1 ? c.lengths[0] : c.frames);
            EXPECT_EQ(placed->GetCharacter(), movie.GetCharacters()[second ? 1 : 0].get()) << i;
        }
        // Frames are reported 1-based within their scene.
        const std::vector<std::string> names = p.ItemNames(*exporter->GetSizeReporter());
        std::vector<std::string> frames;
        for (const std::string& n : names)
            if (n.rfind("Frame ", 0) == 0)
                frames.push_back(n);
        // The numbering restarts per scene: lengths 3 and 4 give Frame 1 to Frame 3 and then Frame
        // 1 to Frame 4, in the order the report lists them.
        std::vector<std::string> expected;
        for (int length : c.lengths)
            for (int i = 1; i <= length; ++i)
                expected.push_back("Frame " + std::to_string(i));
        EXPECT_EQ(frames, expected);
    }
}

TEST(FL_FlashExport, TheWrittenFileGetsTheReportHeaderAndCompressionOnlyWhenSmaller)
{
    FeTestProject p;
    p.MakeScenes({2});
    auto exporter = p.Make(true);
    ASSERT_TRUE(p.Run(*exporter));
    const std::string path = p.m_dir.filePath(QStringLiteral("movie.swf")).toStdString();
    exporter->EndExport(PL_FileSpec(UT_String(path.c_str())));
    // EndExport gives up the movie, so whatever a caller wants from it has to be read before this
    // call.
    EXPECT_EQ(exporter->GetMovie(), nullptr);
    EXPECT_TRUE(exporter->GetWarnings()->empty());
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // An SWF file opens with eight bytes: a three-letter signature, a version byte and a four-byte
    // length. CWS marks a body compressed with zlib and FWS a plain one.
    ASSERT_GE(bytes.size(), 8u);
    // The flag tells how the file went out.
    EXPECT_EQ(bytes.substr(0, 3), exporter->IsCompressed() ? "CWS" : "FWS");
    // The report counts bits, hence the division by 8. The total is compared with the file's
    // length only when the file is plain, because compression changes the length on disk.
    const unsigned total = exporter->GetSizeReporter()->GetTotalSize() / 8;
    EXPECT_EQ(exporter->GetSizeReporter()->GetHeader().utf8(),
        path + ": " + std::to_string(total) + " bytes, 320 x 240 pixels, 12 frames per second\r\n");
    if (!exporter->IsCompressed()) {
        EXPECT_EQ(total, bytes.size());
    }
}

TEST(FL_FlashExport, AFailedWriteIsAWarningAndLeavesTheHeaderOut)
{
    FeTestProject p;
    p.MakeScenes({1});
    auto exporter = p.Make(true);
    ASSERT_TRUE(p.Run(*exporter));
    // A plain file where the folder should be: no user can write there.
    const std::string folder = p.m_dir.filePath(QStringLiteral("plain")).toStdString();
    // The temporary stream is closed at the end of this statement, so the file is in place before
    // EndExport tries to use its name as a folder.
    std::ofstream(folder) << "x";
    const std::string path = folder + "/movie.swf";
    exporter->EndExport(PL_FileSpec(UT_String(path.c_str())));
    ASSERT_EQ(exporter->GetWarnings()->size(), 1u);
    EXPECT_EQ(exporter->GetWarnings()->front().utf8(),
        "The SWF file \u201c" + path
            + "\u201d could not be written. Check that the folder exists, is writable and has enough free space.");
    // Compression was asked for, but nothing was written, so the flag must not claim it. The
    // report likewise keeps its default header text.
    EXPECT_FALSE(exporter->IsCompressed());
    EXPECT_EQ(exporter->GetSizeReporter()->GetHeader().utf8(), "No size report header.");
}

TEST(FL_FlashExport, CancellingEndsTheSceneAfterTheFrameInProgress)
{
    FeTestProject p;
    p.MakeScenes({5});
    // The scene has five frames, but the progress reports cancelled from its second call on. The
    // total and the announced range must then both stop at the 2 frames counted, not at 5.
    FeTestProgress progress(2);
    auto exporter = p.Make(false, &progress);
    AS_SceneExportIterator walk;
    walk.InitIterator(&p.m_set);
    AS_CellIterator it;
    ASSERT_TRUE(walk.GetNextIterator(it));
    exporter->PrepareScene(it);
    EXPECT_EQ(exporter->GetFrameTotal(), 2u);
    EXPECT_EQ(progress.m_upper, 2u);
}
