#include "SR_TestRender.h"

#include <QImage>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <utility>
#include <vector>

using namespace SR_Test;

namespace {

const SR_Colour kRed = Premultiplied(255, 0, 0, 1);
const SR_Colour kBlue = Premultiplied(0, 0, 255, 1);
const SR_Colour kHalfRed = Premultiplied(255, 0, 0, 0.5f);
const SR_Colour kHalfBlue = Premultiplied(0, 0, 255, 0.5f);

struct Target
{
    explicit Target(VS_RGBA background, unsigned width = 12, unsigned height = 8)
        : map(width, height)
    {
        canvas.SetRenderTarget(map);
        canvas.SetBackground(background);
        canvas.BeginDraw(false, true, false);
    }
    const BM_PixelRgba32& At(unsigned x, unsigned y) const { return *map.GetPixelAt(x, y); }

    BM_PixelMap<BM_PixelRgba32> map;
    SR_BitMapCanvasBitmap canvas;
};

// How many pixels of the top-left width x height differ between two targets.
int DifferingPixels(const Target& a, const Target& b, unsigned width, unsigned height)
{
    int differing = 0;
    for (unsigned y = 0; y < height; ++y)
        for (unsigned x = 0; x < width; ++x)
            differing += std::memcmp(&a.At(x, y), &b.At(x, y), sizeof(BM_PixelRgba32)) != 0;
    return differing;
}

void ExpectPixel(const BM_PixelRgba32& p, int r, int g, int b, int a, int tolerance, const char* what)
{
    EXPECT_NEAR(p.r, r, tolerance) << what;
    EXPECT_NEAR(p.g, g, tolerance) << what;
    EXPECT_NEAR(p.b, b, tolerance) << what;
    EXPECT_NEAR(p.a, a, tolerance) << what;
}

// Counts the pixels it is asked for.
class CountingShader : public SR_Shader
{
public:
    explicit CountingShader(int* count)
        : m_count(count)
    { }
    void Shade(const GR_Point2d&, SR_Colour& colour) const override
    {
        ++*m_count;
        colour = SR_Colour(0, 255, 0, 1);
    }

private:
    int* m_count;
};

} // namespace

TEST(Composition, FrontLayerKeepsTheOverlap)
{
    Target target({0, 0, 0, 255});
    SR_LayerContainer root;
    root.Add(LayerOf({MakeRect(0, 0, 8, 4, kBlue)}));
    root.Add(LayerOf({MakeRect(4, 0, 12, 4, kRed)}));
    Render(root, target.canvas);
    ExpectPixel(target.At(2, 1), 0, 0, 255, 255, 0, "back only");
    ExpectPixel(target.At(6, 1), 255, 0, 0, 255, 0, "overlap");
    ExpectPixel(target.At(2, 6), 0, 0, 0, 255, 0, "untouched");
}

TEST(Composition, RegionBehindCoveredPixelsStillColoursTheFreeOnes)
{
    // The front rectangle covers whole pixels; the region behind reaches one
    // free column beside it (to its right, or to its left, by a fraction or
    // up to the column's edge): that column takes what the region alone gives
    // it, whatever the front covers.
    struct Case
    {
        float frontLeft, frontRight;
        std::initializer_list<std::pair<float, float>> back;
        unsigned column;
    };
    const Case kCases[] = {
        {0, 5, {{1.0f, 0.0f}, {5.25f, 0.0f}, {5.25f, 4.0f}, {1.0f, 4.0f}}, 5},
        {0, 5, {{1.0f, 0.0f}, {5.99f, 0.0f}, {5.99f, 4.0f}, {1.0f, 4.0f}}, 5},
        {0, 5, {{1.0f, 0.0f}, {6.0f, 0.0f}, {6.0f, 4.0f}, {1.0f, 4.0f}}, 5},
        {0, 5, {{1.0f, 0.0f}, {4.0f, 0.0f}, {5.6f, 4.0f}, {1.0f, 4.0f}}, 5},
        {3, 12, {{2.75f, 0.0f}, {8.0f, 0.0f}, {8.0f, 4.0f}, {2.75f, 4.0f}}, 2},
        {3, 12, {{2.0f, 0.0f}, {8.0f, 0.0f}, {8.0f, 4.0f}, {2.0f, 4.0f}}, 2},
        {3, 12, {{3.5f, 0.0f}, {8.0f, 0.0f}, {8.0f, 4.0f}, {2.3f, 4.0f}}, 2},
    };
    for (const Case& c : kCases) {
        Target alone({0, 0, 0, 255}), behind({0, 0, 0, 255});
        SR_LayerContainer aloneRoot, behindRoot;
        aloneRoot.Add(LayerOf({MakePolygon(c.back, kBlue)}));
        behindRoot.Add(LayerOf({MakePolygon(c.back, kBlue)}));
        behindRoot.Add(LayerOf({MakeRect(c.frontLeft, 0, c.frontRight, 4, kRed)}));
        Render(aloneRoot, alone.canvas);
        Render(behindRoot, behind.canvas);
        for (unsigned y = 0; y < 4; ++y) {
            const BM_PixelRgba32& expected = alone.At(c.column, y);
            ExpectPixel(behind.At(c.column, y), expected.r, expected.g, expected.b, expected.a, 0, "free column");
        }
        EXPECT_GT(alone.At(c.column, 2).b, 0) << "the region reaches the column";
    }
}

TEST(Composition, TransparencyExactAndDithered)
{
    struct Case
    {
        const char* name;
        bool exact;
        bool alphaOutput;
        std::vector<SR_Colour> backToFront;
        bool flatten;
        int r, g, b, a;
        int tolerance;
    };
    const Case cases[] = {
        {"half red over blue, exact", true, false, {kBlue, kHalfRed}, false, 127, 0, 127, 0, 1},
        {"half red over blue, dithered", false, false, {kBlue, kHalfRed}, false, 127, 0, 127, 0, 2},
        {"two halves, exact", true, true, {kHalfBlue, kHalfRed}, false, 170, 0, 85, 191, 1},
        {"flatten of two halves, exact", true, true, {kHalfRed, kHalfRed}, true, 255, 0, 0, 127, 1},
        {"flatten of two halves, dithered", false, true, {kHalfRed, kHalfRed}, true, 255, 0, 0, 127, 1},
    };
    for (const Case& c : cases) {
        ResetNewOrder();
        Target target({0, 0, 0, 0});
        SR_LayerContainer root;
        SR_LayerContainer* into = &root;
        SR_FlattenLayer* flatten = nullptr;
        if (c.flatten) {
            flatten = new SR_FlattenLayer;
            into = flatten;
        }
        int x = 0;
        for (const SR_Colour& colour : c.backToFront) {
            into->Add(LayerOf({MakeRect(float(x), 0, float(x) + 8, 4, colour)}));
            x += 4;
        }
        if (flatten)
            root.Add(flatten);
        RenderFlags flags;
        flags.exact = c.exact;
        flags.options.m_alphaOutput = c.alphaOutput;
        Render(root, target.canvas, flags);
        const BM_PixelRgba32& overlap = target.At(6, 2);
        ExpectPixel(overlap, c.r, c.g, c.b, c.alphaOutput ? c.a : 0, c.tolerance, c.name);
    }
}

TEST(Composition, DitheredRenderingRepeatsAfterACounterReset)
{
    std::vector<uint8_t> first;
    for (int run = 0; run < 2; ++run) {
        ResetNewOrder();
        Target target({255, 255, 255, 255});
        SR_LayerContainer root;
        root.Add(
            LayerOf({MakePolygon({{0.3f, 0.2f}, {11.7f, 3.1f}, {2.2f, 7.9f}}, Premultiplied(20, 200, 90, 0.37f))}));
        RenderFlags flags;
        flags.exact = false;
        Render(root, target.canvas, flags);
        const auto* bytes = reinterpret_cast<const uint8_t*>(&target.At(0, 0));
        std::vector<uint8_t> image(bytes, bytes + target.map.GetBytesPerRow() * target.map.GetHeight());
        if (run == 0)
            first = image;
        else
            EXPECT_EQ(first, image);
    }
}

TEST(Composition, OpaqueInteriorsMatchTheMaskedWay)
{
    // Opaque constant rows lay their interiors down without masks; inside a
    // stencil that covers everything every pixel goes through its mask. Both
    // must draw the same image, over transparent shapes in front (dithered
    // ones cover pixels whole without marking them) and partial pixels.
    std::mt19937 random(3);
    std::uniform_real_distribution<float> coordinate(-4.0f, 44.0f), size(0.5f, 20.0f);
    std::uniform_int_distribution<int> channel(0, 255), kind(0, 2);
    std::vector<std::vector<std::pair<float, float>>> shapes;
    std::vector<SR_Colour> colours;
    for (int i = 0; i < 60; ++i) {
        const float x = coordinate(random), y = coordinate(random), w = size(random), h = size(random);
        shapes.push_back({{x, y}, {x + w, y + 0.3f * h}, {x + 0.7f * w, y + h}, {x - 0.2f * w, y + 0.8f * h}});
        colours.push_back(Premultiplied(
            float(channel(random)), float(channel(random)), float(channel(random)), kind(random) == 0 ? 0.5f : 1.0f));
    }
    const auto layerOfShapes = [&](std::size_t first, std::size_t end) {
        auto* layer = new SR_DrawingLayer;
        for (std::size_t i = first; i < end; ++i) {
            auto* polygon = new SR_Polygon(false, new SR_ConstantShader(colours[i]));
            for (const auto& [x, y] : shapes[i])
                polygon->Add(x, y);
            polygon->CloseOutline();
            layer->Polygons().Add(polygon);
        }
        return layer;
    };
    for (const bool exact : {true, false}) {
        Target direct({10, 20, 30, 255}, 40, 40), masked({10, 20, 30, 255}, 40, 40);
        SR_LayerContainer plain;
        for (std::size_t first = 0; first < shapes.size(); first += 10)
            plain.Add(layerOfShapes(first, first + 10));
        RenderFlags flags;
        flags.exact = exact;
        ResetNewOrder();
        Render(plain, direct.canvas, flags);

        SR_LayerContainer root;
        auto* stencil = new SR_StencilLayer;
        stencil->Add(LayerOf({MakeRect(-10, -10, 50, 50, kRed)}));
        stencil->EndStencil();
        for (std::size_t first = 0; first < shapes.size(); first += 10)
            stencil->Add(layerOfShapes(first, first + 10));
        root.Add(stencil);
        ResetNewOrder();
        Render(root, masked.canvas, flags);
        EXPECT_EQ(DifferingPixels(direct, masked, 40, 40), 0) << (exact ? "exact" : "dithered");
    }
}

// A layer is passed over on the rows outside its polygons' and strokes'
// (SR_Layer::Rows): on its first and last rows, beside layers that fill
// rows whole and with layers empty, exact, dithered and without
// anti-aliasing, the image must be the one drawn when every layer is asked
// on every row.
TEST(Composition, LayersPassedOverOutsideTheirRowsDrawTheSame)
{
    class EveryRow : public SR_DrawingLayer
    {
    public:
        void Rows(int& lowest, int& highest) const override
        {
            lowest = INT_MIN;
            highest = INT_MAX;
        }
    };
    const auto stroke = [](std::initializer_list<SR_Point> points, float halfWidth) {
        auto* line = new SR_PolyLine(halfWidth, nullptr);
        for (const SR_Point& p : points)
            line->Add(p);
        return line;
    };
    const auto scene = [&](SR_LayerContainer& root, bool everyRow) {
        const auto layer = [&]() -> SR_DrawingLayer* {
            SR_DrawingLayer* made = everyRow ? new EveryRow : new SR_DrawingLayer;
            root.Add(made);
            return made;
        };
        layer()->Polygons().Add(MakeRect(0, 0, 40, 24, Premultiplied(20, 40, 60, 1)));
        layer()->PolyLines(1, Premultiplied(200, 10, 10, 1)).Add(stroke({{2, 3.3f}, {30, 7.6f}}, 1.5f));
        layer()->Polygons().Add(MakeRect(3.5f, 10.5f, 33.2f, 15.5f, kHalfBlue));
        SR_DrawingLayer* both = layer();
        both->PolyLines(2, Premultiplied(10, 200, 10, 1)).Add(stroke({{5, 17.2f}, {25, 19.9f}, {35, 16.1f}}, 1.2f));
        both->Polygons().Add(MakeRect(20.3f, 2.6f, 27.7f, 4.4f, kHalfRed));
        layer();
        layer()->Polygons().Add(MakeRect(-1, 18, 41, 20, Premultiplied(90, 90, 0, 1)));
        layer()->PolyLines(3, Premultiplied(0, 0, 255, 0.5f)).Add(stroke({{1, 0.5f}, {38, 23.5f}}, 2.0f));
        layer()->Polygons().Add(MakeRect(8.25f, 21.75f, 12.5f, 23.0f, kRed));
    };
    for (const bool exact : {true, false})
        for (const bool antialias : {true, false}) {
            Target passed({255, 255, 255, 255}, 40, 24), asked({255, 255, 255, 255}, 40, 24);
            RenderFlags flags;
            flags.exact = exact;
            flags.antialias = antialias;
            SR_LayerContainer skipping, every;
            scene(skipping, false);
            scene(every, true);
            ResetNewOrder();
            Render(skipping, passed.canvas, flags);
            ResetNewOrder();
            Render(every, asked.canvas, flags);
            EXPECT_EQ(DifferingPixels(passed, asked, 40, 24), 0)
                << (exact ? "exact" : "dithered") << (antialias ? "" : ", aliased");
        }
}

TEST(Composition, StencilDrawsOnlyInsideItsMaskRows)
{
    Target target({0, 0, 0, 255});
    SR_LayerContainer root;
    auto* stencil = new SR_StencilLayer;
    stencil->Add(LayerOf({MakeRect(0, 0, 6, 3, kBlue)}));
    stencil->EndStencil();
    stencil->Add(LayerOf({MakeRect(0, 0, 12, 8, kRed)}));
    root.Add(stencil);
    Render(root, target.canvas);
    ExpectPixel(target.At(2, 1), 255, 0, 0, 255, 0, "inside the mask");
    ExpectPixel(target.At(8, 1), 0, 0, 0, 255, 0, "beside the mask's pixels");
    ExpectPixel(target.At(2, 5), 0, 0, 0, 255, 0, "a row where the mask covers nothing");
}

TEST(Composition, AlphaOutputClearsUncoveredPixelsOfTouchedRowsOnly)
{
    Target target({10, 20, 30, 200});
    SR_LayerContainer root;
    root.Add(LayerOf({MakeRect(0, 0, 4, 2, kRed)}));
    RenderFlags flags;
    flags.options.m_alphaOutput = true;
    Render(root, target.canvas, flags);
    ExpectPixel(target.At(1, 1), 255, 0, 0, 255, 0, "covered");
    ExpectPixel(target.At(8, 1), 10, 20, 30, 0, 0, "uncovered in a touched row");
    ExpectPixel(target.At(8, 5), 10, 20, 30, 200, 0, "a row nothing was added to");
}

TEST(Composition, FullRowsNeverShadeTheLayersBehind)
{
    int count = 0;
    Target target({0, 0, 0, 255});
    SR_LayerContainer root;
    auto* hidden = new SR_DrawingLayer;
    hidden->Polygons().Add(new SR_Polygon(false, new CountingShader(&count)));
    auto* behind = new SR_Polygon(false, new CountingShader(&count));
    for (auto [x, y] : {std::pair {1.f, 0.f}, {5.f, 0.f}, {5.f, 3.f}, {1.f, 3.f}})
        behind->Add(x, y);
    hidden->Polygons().Add(behind);
    root.Add(hidden);
    root.Add(LayerOf({MakeRect(-1, -1, 13, 4, kRed)}));
    Render(root, target.canvas);
    EXPECT_EQ(count, 0);
}

TEST(Composition, PolygonHiddenOnItsLastRowGivesItsLinesBack)
{
    // The back rectangle shows on rows 0 to 2 only; the front one covers its
    // columns (not the whole row) from row 3 to its last, 6.
    Target target({0, 0, 0, 255});
    SR_LayerContainer root;
    SR_Polygon* const back = MakeRect(1, 0, 5, 6.5f, kBlue);
    root.Add(LayerOf({back}));
    root.Add(LayerOf({MakeRect(0, 3, 7, 8, kRed)}));
    Render(root, target.canvas);
    EXPECT_EQ(back->ScanLines(), nullptr);
    ExpectPixel(target.At(2, 1), 0, 0, 255, 255, 0, "back");
    ExpectPixel(target.At(2, 5), 255, 0, 0, 255, 0, "front");
    ExpectPixel(target.At(9, 6), 0, 0, 0, 255, 0, "free");
}

TEST(Composition, SixteenBitTargetsSpanTo32767)
{
    BM_PixelMap<BM_PixelRgba64> map(4, 2);
    SR_BitMapCanvasBitmap canvas;
    canvas.SetRenderTarget(map);
    EXPECT_EQ(canvas.BytesPerPixel(), 4u);
    EXPECT_EQ(canvas.BitsPerChannel(), 16u);
    canvas.SetBackground({255, 255, 255, 255});
    canvas.BeginDraw(false, true, false);
    EXPECT_EQ(map.GetPixelAt(3, 1)->r, 32767);
    EXPECT_EQ(map.GetPixelAt(3, 1)->a, 32767);

    SR_LayerContainer root;
    root.Add(LayerOf({MakeRect(0, 0, 2, 2, Premultiplied(128, 128, 128, 0.5f))}));
    Render(root, canvas);
    const double expected = (255.0 * 0.5 + 64.0) / 255.0 * 32767.0;
    EXPECT_NEAR(map.GetPixelAt(1, 1)->g, expected, 3.0);
    EXPECT_EQ(map.GetPixelAt(3, 1)->g, 32767);
}

TEST(Canvas, TargetsOfOtherFormatsLeaveNoTarget)
{
    BM_PixelMap<BM_PixelBgra16> unsupported(2, 2);
    BM_PixelMap<BM_PixelArgb32> argb(2, 2);
    SR_BitMapCanvasBitmap canvas;
    canvas.SetRenderTarget(argb);
    EXPECT_EQ(canvas.GetRenderTarget(), &argb);
    canvas.SetRenderTarget(unsupported);
    EXPECT_EQ(canvas.GetRenderTarget(), nullptr);
    EXPECT_TRUE(canvas.BeginDraw(false, true, false));
}

TEST(Canvas, QImageOf24BitsWarnsAndUses32)
{
    static int warnings = 0;
    warnings = 0;
    const QtMessageHandler previous
        = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
              if (type == QtWarningMsg && text.contains(QStringLiteral("24 bit depth")))
                  ++warnings;
          });
    SR_BitMapCanvasQImage canvas;
    EXPECT_EQ(canvas.GetImage(), nullptr);
    EXPECT_TRUE(canvas.Create(5, 3, 24));
    qInstallMessageHandler(previous);
    EXPECT_EQ(warnings, 1);
    ASSERT_NE(canvas.GetImage(), nullptr);
    EXPECT_EQ(canvas.GetImage()->depth(), 32);
    EXPECT_EQ(canvas.Width(), 5u);
    EXPECT_EQ(canvas.BytesPerPixel(), 4u);

    canvas.SetBackground({1, 2, 3, 255});
    canvas.BeginDraw(false, true, false);
    EXPECT_EQ(canvas.GetImage()->pixel(4, 2), qRgba(1, 2, 3, 255));
    EXPECT_FALSE(canvas.Create(0, 0, 32));
    EXPECT_EQ(canvas.GetRenderTarget(), nullptr);
}

TEST(TransparencyPool, CountsSlotsPastSixteenBits)
{
    SR_TSP_MemoryPool pool(70000);
    SR_SamplingMask mask;
    mask.SetFull();
    for (int i = 0; i < 70000; ++i)
        pool.Allocate(mask, kHalfRed);
    EXPECT_EQ(pool.BlockCount(), 1u);
    pool.Allocate(mask, kHalfRed);
    EXPECT_EQ(pool.BlockCount(), 2u);
    pool.Reset();
    pool.Allocate(mask, kHalfRed);
    EXPECT_EQ(pool.BlockCount(), 2u);
}

// A reset empties every pixel, whichever way it was written and in whichever
// word of the row it lies.
TEST(Sampling, ResetEmptiesThePixelsOfEveryWayOfAdding)
{
    SR_SamplingMask full;
    full.SetFull();
    SR_SamplingMask half;
    half.SetBits(0x00FF00FFu);
    struct Case
    {
        const char* name;
        bool exact;
        std::function<void(SR_Sampling&, int)> add;
    };
    const std::vector<Case> cases = {
        {"opaque full mask", false,
            [&](SR_Sampling& s, int p) {
                SR_SamplingMask m = full;
                s.AddNoAlpha(p, m, kRed);
            }},
        {"opaque partial mask", false,
            [&](SR_Sampling& s, int p) {
                SR_SamplingMask m = half;
                s.AddNoAlpha(p, m, kRed);
            }},
        {"opaque with alpha", false,
            [&](SR_Sampling& s, int p) {
                SR_SamplingMask m = half;
                s.AddWithAlpha(p, m, kRed);
            }},
        {"dithered transparency", false,
            [&](SR_Sampling& s, int p) {
                SR_SamplingMask m = full;
                s.AddWithAlpha(p, m, kHalfRed);
            }},
        {"exact transparency, then opaque", true,
            [&](SR_Sampling& s, int p) {
                SR_SamplingMask m = full;
                s.AddWithAlpha(p, m, kHalfRed);
                m = half;
                s.AddNoAlpha(p, m, kBlue);
            }},
        {"line of masks", false,
            [&](SR_Sampling& s, int p) {
                SR_MaskLine& line = s.PolygonLine();
                line.Reset(s.Row());
                line.Touch(p - 1, p);
                line[p - 1] = half;
                line[p] = full;
                s.AddNoAlphaLine(line, p - 1, p, kRed);
            }},
        {"line of interior bits", false,
            [&](SR_Sampling& s, int p) {
                SR_MaskLine& line = s.PolygonLine();
                line.Reset(s.Row());
                line.Touch(p, p);
                line.InteriorBits()[p >> 6] |= uint64_t(1) << (p & 63);
                s.AddNoAlphaLine(line, p, p, kRed);
            }},
    };
    constexpr int kWidth = 200;
    for (const Case& c : cases) {
        SR_TSP_MemoryPool pool(kWidth);
        SR_Sampling sampling(kWidth, 0, c.exact, true, &pool);
        // Far apart on the first row, elsewhere on the second: a reset that
        // keeps either leaves colour or coverage behind.
        for (const int p : {3, 130, 199})
            c.add(sampling, p);
        sampling.Reset(1);
        c.add(sampling, 70);
        sampling.Reset(2);
        EXPECT_TRUE(sampling.NothingAdded()) << c.name;
        int left = -1;
        for (int i = 0; i < kWidth && left < 0; ++i) {
            const SR_SubPixel& pixel = sampling.Pixel(i);
            if (!pixel.m_mask.IsEmpty() || pixel.m_colour.m_alpha != 0.0f || pixel.m_colour.m_red != 0.0f
                || pixel.m_colour.m_blue != 0.0f || sampling.NextUncovered(i) != i)
                left = i;
        }
        EXPECT_EQ(left, -1) << c.name << ": the first pixel left written";
        EXPECT_FALSE(sampling.Full()) << c.name;
    }
}

// Exact transparency splits a pixel into regions by the layers over them:
// its colour must be each sub-sample's colour composed front to back,
// averaged. Random stacks of full, striped and random masks, transparent and
// opaque, against that sub-sample by sub-sample reference.
TEST(Sampling, ExactTransparencyComposesEverySubSampleFrontToBack)
{
    std::mt19937 random(62);
    const float alphas[] = {0.25f, 0.5f, 0.75f, 1.0f};
    std::uniform_int_distribution<int> channel(0, 255), layers(1, 9), kind(0, 3), alphaIndex(0, 3);
    SR_TSP_MemoryPool pool(4);
    SR_Sampling sampling(4, 0, true, true, &pool);
    for (int trial = 0; trial < 400; ++trial) {
        sampling.Reset(0);
        float reference[256][4] = {};
        const int count = layers(random);
        for (int layer = 0; layer < count; ++layer) {
            SR_SamplingMask mask;
            switch (kind(random)) {
            case 0:
                mask.SetFull();
                break;
            case 1:
                mask.SetBits(0x00FF00FFu << (layer % 9));
                break;
            default:
                mask.SetBits(0);
                for (uint32_t& w : mask.m_words)
                    w = uint32_t(random()) & uint32_t(random());
                mask.NormalizeEmpty();
            }
            const float alpha = alphas[alphaIndex(random)];
            const SR_Colour colour
                = Premultiplied(float(channel(random)), float(channel(random)), float(channel(random)), alpha);
            for (int s = 0; s < 256; ++s) {
                const bool in = mask.IsFull() || (mask.IsPartial() && (mask.m_words[s / 32] >> (s % 32) & 1u));
                if (!in)
                    continue;
                float* r = reference[s];
                const float keep = 1.0f - r[3];
                r[0] += keep * colour.m_red;
                r[1] += keep * colour.m_green;
                r[2] += keep * colour.m_blue;
                r[3] += keep * colour.m_alpha;
            }
            sampling.AddWithAlpha(1, mask, colour);
        }
        float expected[4] = {};
        for (const auto& r : reference)
            for (int c = 0; c < 4; ++c)
                expected[c] += r[c] / 256.0f;
        const SR_Colour got = sampling.ColourOf(1);
        EXPECT_NEAR(got.m_red, expected[0], 0.05f) << "trial " << trial;
        EXPECT_NEAR(got.m_green, expected[1], 0.05f) << "trial " << trial;
        EXPECT_NEAR(got.m_blue, expected[2], 0.05f) << "trial " << trial;
        EXPECT_NEAR(got.m_alpha, expected[3], 0.001f) << "trial " << trial;
    }
}

namespace {

// Composes the sampling's row over random backgrounds in the word order
// (blue, green, red) and in a channel order: both must give the same
// channels and keep every fourth byte.
void ExpectWordCompositionMatchesChannels(
    const SR_Sampling& sampling, int width, std::mt19937& random, const char* mode)
{
    std::uniform_int_distribution<int> channel(0, 255);
    std::vector<uint8_t> bgra(4 * std::size_t(width)), rgba(4 * std::size_t(width));
    for (int p = 0; p < width; ++p) {
        const uint8_t b = uint8_t(channel(random)), g = uint8_t(channel(random)), r = uint8_t(channel(random));
        std::memcpy(&bgra[4 * std::size_t(p)], std::array<uint8_t, 4> {b, g, r, uint8_t(p)}.data(), 4);
        std::memcpy(&rgba[4 * std::size_t(p)], std::array<uint8_t, 4> {r, g, b, uint8_t(p)}.data(), 4);
    }
    SR_Options options;
    sampling.Compose<unsigned char>(options, bgra.data(), 4, 2, 1, 0, 3);
    sampling.Compose<unsigned char>(options, rgba.data(), 4, 0, 1, 2, 3);
    for (int p = 0; p < width; ++p) {
        const uint8_t* w = &bgra[4 * std::size_t(p)];
        const uint8_t* c = &rgba[4 * std::size_t(p)];
        ASSERT_EQ(w[0], c[2]) << mode << " pixel " << p;
        ASSERT_EQ(w[1], c[1]) << mode << " pixel " << p;
        ASSERT_EQ(w[2], c[0]) << mode << " pixel " << p;
        ASSERT_EQ(w[3], uint8_t(p)) << mode << " pixel " << p;
    }
}

// Runs `body` on a fresh sampling of `width` pixels in every way of
// composing: exact and dithered, with and without AVX2 (where the processor
// has it), the processor's choice restored after.
template <class Body> void ForEachCompositionWay(int width, Body&& body)
{
    const bool hadAvx2 = SR_UseAvx2();
    const std::pair<bool, bool> modes[] = {{true, true}, {true, false}, {false, true}, {false, false}};
    for (const auto& [exact, avx2] : modes) {
        SR_SetUseAvx2(avx2 && hadAvx2);
        SR_TSP_MemoryPool pool(width);
        SR_Sampling sampling(width, 0, exact, true, &pool);
        body(sampling, exact, avx2);
    }
    SR_SetUseAvx2(hadAvx2);
}

} // namespace

// Blue, green and red in the first three bytes are written a word a pixel;
// every other order a channel at a time: both must give the same channels
// (and keep the fourth byte), with and without transparent regions, and
// where one colour lies over pixels of different backgrounds.
TEST(Sampling, WordCompositionMatchesChannelComposition)
{
    constexpr int kWidth = 150;
    std::mt19937 random(9);
    std::uniform_int_distribution<int> channel(0, 255), kind(0, 4);
    const float alphas[] = {0.3f, 0.5f, 1.0f};
    // Dithered rows without regions blend two pixels at a time where the
    // processor has AVX2, rows with regions take the three-operand encoding
    // there: those ways and the 128-bit ones are all held to the channel way.
    ForEachCompositionWay(kWidth, [&](SR_Sampling& sampling, bool exact, bool) {
        ResetNewOrder();
        // One transparent colour over a run of pixels.
        for (int p = 100; p < 120; ++p) {
            SR_SamplingMask mask;
            mask.SetFull();
            sampling.AddWithAlpha(p, mask, kHalfBlue);
        }
        for (int layer = 0; layer < 6; ++layer)
            for (int p = 0; p < kWidth; ++p) {
                if (p >= 100 && p < 120)
                    continue;
                SR_SamplingMask mask;
                switch (kind(random)) {
                case 0:
                    continue;
                case 1:
                    mask.SetBits(0x0F0F0F0Fu);
                    break;
                default:
                    mask.SetFull();
                }
                const float alpha = alphas[std::size_t(layer + p) % 3];
                sampling.AddWithAlpha(p, mask,
                    Premultiplied(float(channel(random)), float(channel(random)), float(channel(random)), alpha));
            }
        ExpectWordCompositionMatchesChannels(sampling, kWidth, random, exact ? "exact" : "dithered");
    });
}

// Rows without transparent regions: pixels copied (full, or of alpha 1),
// blended (partly covered), and left alone (empty, or of alpha 0) in random
// order, over an odd width, added as a small polygon's short rows are. The
// word ways (each pixel's word chosen without a branch where such rows come
// close, with AVX2) must give the channel way's bytes and keep every fourth
// byte.
TEST(Sampling, OpaqueRowWordCompositionMatchesChannelComposition)
{
    constexpr int kWidth = 151, kRow = 4;
    std::mt19937 random(17);
    std::uniform_int_distribution<int> channel(0, 255), kind(0, 2), lineKind(0, 3);
    ForEachCompositionWay(kWidth, [&](SR_Sampling& sampling, bool exact, bool avx2) {
        SR_MaskLine& line = sampling.PolygonLine();
        for (int layer = 0; layer < 3; ++layer)
            for (int first = 0; first < kWidth; first += kRow) {
                const int last = std::min(first + kRow - 1, kWidth - 1);
                line.Reset(sampling.Row());
                line.Touch(first, last);
                SR_Colour colour
                    = Premultiplied(float(channel(random)), float(channel(random)), float(channel(random)), 1.0f);
                switch (lineKind(random)) {
                case 0:
                    // Full pixels of a colour that is not opaque: copied all
                    // the same.
                    colour.m_alpha = 0.5f;
                    break;
                case 1:
                    // Channels of alpha 0: pixels with nothing else left alone.
                    colour.m_alpha = 0.0f;
                    break;
                default:
                    break;
                }
                for (int p = first; p <= last; ++p) {
                    switch (kind(random)) {
                    case 0:
                        break;
                    case 1:
                        line[p].SetBits(0x0F0F0F0Fu << layer);
                        break;
                    default:
                        line[p].SetFull();
                    }
                }
                if (sampling.AddNoAlphaLine(line, first, last, colour))
                    line.ForgetRange();
            }
        ASSERT_FALSE(sampling.ListsInUse());
        ExpectWordCompositionMatchesChannels(sampling, kWidth, random,
            exact ? (avx2 ? "exact, AVX2" : "exact") : (avx2 ? "dithered, AVX2" : "dithered"));
    });
}

namespace {

// The row composed over a background of every shade, blue, green and red
// in the first three bytes of each pixel (a word a pixel).
std::vector<uint8_t> ComposedRow(const SR_Sampling& sampling, int width)
{
    std::vector<uint8_t> row(4 * std::size_t(width));
    for (std::size_t i = 0; i < row.size(); ++i)
        row[i] = uint8_t(i * 37u);
    sampling.Compose<unsigned char>(SR_Options(), row.data(), 4, 2, 1, 0, 3);
    return row;
}

} // namespace

// A transparent row added a line at a time chooses each pixel's way once:
// over pixels in every state (free, partly and wholly covered, with whole,
// partial or no regions), from masks and interior bits, it must leave what
// adding the row pixel by pixel leaves, bit for bit, and take the same
// dither orders.
TEST(Sampling, TransparentLineMatchesPixelByPixel)
{
    constexpr int kWidth = 150;
    struct Layer
    {
        std::vector<int> kinds; // 0 none, 1 interior bit, 2 full mask, 3 random bits, 4 no bits
        std::vector<SR_SamplingMask> masks;
        SR_Colour colour;
    };
    std::mt19937 random(62);
    std::uniform_int_distribution<int> channel(0, 255), kind(0, 4);
    const float alphas[] = {0.25f, 0.5f, 0.75f, 1.0f, 0.001f};
    // The dithered line has an AVX2 way and a 128-bit one, the exact line an
    // AVX2 encoding and the plain one: all are held to the pixel-by-pixel
    // result.
    const bool hadAvx2 = SR_UseAvx2();
    const std::pair<bool, bool> modes[] = {{true, true}, {true, false}, {false, true}, {false, false}};
    for (const auto& [exact, avx2] : modes) {
        SR_SetUseAvx2(avx2 && hadAvx2);
        std::vector<Layer> layers;
        for (int l = 0; l < 14; ++l) {
            Layer layer;
            // Every other layer opaque, by pixel masks: partly and wholly
            // covered pixels in front of the transparent ones.
            layer.colour = Premultiplied(
                float(channel(random)), float(channel(random)), float(channel(random)), alphas[std::size_t(l % 5)]);
            for (int p = 0; p < kWidth; ++p) {
                int k = (p / 9 + l) % 7 == 0 ? 0 : kind(random);
                SR_SamplingMask mask;
                if (k == 3) {
                    mask.SetBits(0);
                    for (uint32_t& w : mask.m_words)
                        w = uint32_t(random()) & uint32_t(random()) & (l % 2 ? 0xFFFFFFFFu : uint32_t(random()));
                } else if (k == 4) {
                    mask.SetBits(0);
                } else if (k == 2) {
                    mask.SetFull();
                }
                layer.kinds.push_back(k);
                layer.masks.push_back(mask);
            }
            layers.push_back(layer);
        }
        SR_TSP_MemoryPool linePool(kWidth), pixelPool(kWidth);
        SR_Sampling byLine(kWidth, 0, exact, true, &linePool), byPixel(kWidth, 0, exact, true, &pixelPool);
        const auto opaque = [](SR_Sampling& s, const Layer& layer) {
            for (int p = 0; p < kWidth; ++p)
                if (layer.kinds[std::size_t(p)] >= 2 && p % 4 != 0) {
                    SR_SamplingMask mask = layer.masks[std::size_t(p)];
                    s.AddNoAlpha(p, mask, layer.colour);
                }
        };
        ResetNewOrder();
        for (std::size_t l = 0; l < layers.size(); ++l) {
            const Layer& layer = layers[l];
            if (l % 3 == 2) {
                opaque(byLine, layer);
                continue;
            }
            SR_MaskLine& line = byLine.PolygonLine();
            line.Reset(0);
            line.Touch(0, kWidth - 1);
            for (int p = 0; p < kWidth; ++p) {
                if (byLine.IsCovered(p))
                    continue;
                if (layer.kinds[std::size_t(p)] == 1)
                    line.InteriorBits()[p >> 6] |= uint64_t(1) << (p & 63);
                else
                    line[p] = layer.masks[std::size_t(p)];
            }
            if (byLine.AddWithAlphaLine(line, 0, kWidth - 1, layer.colour)) {
                for (int p = 0; p < kWidth; ++p)
                    ASSERT_TRUE(line[p].IsEmpty()) << "layer " << l << " pixel " << p << " left in the line";
                line.ForgetRange();
            }
            for (int w = 0; w < (kWidth + 63) / 64; ++w)
                ASSERT_EQ(line.InteriorBits()[w], 0u) << "layer " << l;
        }
        const int lineOrder = GetNewOrder();
        ResetNewOrder();
        for (std::size_t l = 0; l < layers.size(); ++l) {
            const Layer& layer = layers[l];
            if (l % 3 == 2) {
                opaque(byPixel, layer);
                continue;
            }
            for (int p = byPixel.NextUncovered(0); p < kWidth; p = byPixel.NextUncovered(p + 1)) {
                SR_SamplingMask mask = layer.masks[std::size_t(p)];
                if (layer.kinds[std::size_t(p)] == 1)
                    mask.SetFull();
                if (!mask.IsEmpty())
                    byPixel.AddWithAlpha(p, mask, layer.colour);
            }
        }
        const char* mode
            = exact ? (SR_UseAvx2() ? "exact, AVX2" : "exact") : (SR_UseAvx2() ? "dithered, AVX2" : "dithered");
        EXPECT_EQ(GetNewOrder(), lineOrder) << mode << ": dither orders taken";
        EXPECT_EQ(byLine.NothingAdded(), byPixel.NothingAdded()) << mode;
        for (int p = 0; p < kWidth; ++p) {
            const SR_Colour a = byLine.ColourOf(p), b = byPixel.ColourOf(p);
            EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << mode << " pixel " << p;
            EXPECT_TRUE(byLine.Pixel(p).m_mask == byPixel.Pixel(p).m_mask) << mode << " pixel " << p;
            EXPECT_EQ(byLine.IsCovered(p), byPixel.IsCovered(p)) << mode << " pixel " << p;
            EXPECT_EQ(byLine.NextUncovered(p), byPixel.NextUncovered(p)) << mode << " pixel " << p;
        }
        EXPECT_EQ(ComposedRow(byLine, kWidth), ComposedRow(byPixel, kWidth)) << mode;
    }
    SR_SetUseAvx2(hadAvx2);
}

// An opaque row added a line at a time: over pixels free, partly covered
// (by few or by almost all sub-samples) and wholly covered, from full
// masks, interior bits, partial masks, masks without bits and nothing, it
// must leave what adding the row pixel by pixel leaves, bit for bit, with
// the line emptied on the way.
TEST(Sampling, OpaqueLineMatchesPixelByPixel)
{
    constexpr int kWidth = 150;
    // A polygon's short row has an AVX2 way, with no branch on a pixel's
    // state, beside the plain one: every other layer is added in pieces of
    // 1 to 16 pixels, the others whole, and both ways are held to the
    // pixel-by-pixel result.
    const bool hadAvx2 = SR_UseAvx2();
    for (const bool avx2 : {true, false}) {
        SR_SetUseAvx2(avx2 && hadAvx2);
        const char* const way = SR_UseAvx2() ? "AVX2, " : "";
        std::mt19937 random(33);
        std::uniform_int_distribution<int> channel(0, 255), kind(0, 6);
        SR_Sampling byLine(kWidth, 0, false, true, nullptr), byPixel(kWidth, 0, false, true, nullptr);
        for (int l = 0; l < 12; ++l) {
            const SR_Colour colour
                = Premultiplied(float(channel(random)), float(channel(random)), float(channel(random)), 1);
            // 0 nothing, 1 interior bit, 2 full mask, 3 random bits, 4 no bits,
            // 5 every bit but one, 6 every bit (a partial mask).
            std::vector<int> kinds;
            std::vector<SR_SamplingMask> masks;
            for (int p = 0; p < kWidth; ++p) {
                const int k = (p / 7 + l) % 5 == 0 ? 0 : kind(random);
                SR_SamplingMask mask;
                if (k == 2) {
                    mask.SetFull();
                } else if (k == 3) {
                    mask.SetBits(0);
                    for (uint32_t& w : mask.m_words)
                        w = uint32_t(random()) & (l % 2 ? 0xFFFFFFFFu : uint32_t(random()));
                } else if (k == 4) {
                    mask.SetBits(0);
                } else if (k == 5) {
                    mask.SetBits(0xFFFFFFFFu);
                    mask.m_words[std::size_t(p % 8)] &= ~(uint32_t(1) << (p % 32));
                } else if (k == 6) {
                    mask.SetBits(0xFFFFFFFFu);
                }
                kinds.push_back(k);
                masks.push_back(mask);
            }
            SR_MaskLine& line = byLine.PolygonLine();
            line.Reset(0);
            line.Touch(0, kWidth - 1);
            for (int p = 0; p < kWidth; ++p) {
                if (byLine.IsCovered(p))
                    continue;
                if (kinds[std::size_t(p)] == 1)
                    line.InteriorBits()[p >> 6] |= uint64_t(1) << (p & 63);
                else
                    line[p] = masks[std::size_t(p)];
            }
            for (int from = 0, piece = 0; from < kWidth; ++piece) {
                const int to = l % 2 ? kWidth - 1 : std::min(kWidth - 1, from + (piece * 7) % 16);
                ASSERT_TRUE(byLine.AddNoAlphaLine(line, from, to, colour)) << way << "layer " << l;
                from = to + 1;
            }
            for (int p = 0; p < kWidth; ++p)
                ASSERT_TRUE(line[p].IsEmpty()) << way << "layer " << l << " pixel " << p << " left in the line";
            for (int w = 0; w < (kWidth + 63) / 64; ++w)
                ASSERT_EQ(line.InteriorBits()[w], 0u) << way << "layer " << l;
            line.ForgetRange();
            for (int p = byPixel.NextUncovered(0); p < kWidth; p = byPixel.NextUncovered(p + 1)) {
                SR_SamplingMask mask = masks[std::size_t(p)];
                if (kinds[std::size_t(p)] == 1)
                    mask.SetFull();
                if (!mask.IsEmpty())
                    byPixel.AddNoAlpha(p, mask, colour);
            }
            EXPECT_EQ(byLine.NothingAdded(), byPixel.NothingAdded()) << way << "layer " << l;
            for (int p = 0; p < kWidth; ++p) {
                const SR_Colour a = byLine.ColourOf(p), b = byPixel.ColourOf(p);
                ASSERT_EQ(std::memcmp(&a, &b, sizeof a), 0) << way << "layer " << l << " pixel " << p;
                ASSERT_TRUE(byLine.Pixel(p).m_mask == byPixel.Pixel(p).m_mask)
                    << way << "layer " << l << " pixel " << p;
                ASSERT_EQ(byLine.IsCovered(p), byPixel.IsCovered(p)) << way << "layer " << l << " pixel " << p;
            }
        }
        EXPECT_EQ(ComposedRow(byLine, kWidth), ComposedRow(byPixel, kWidth)) << way;
    }
    SR_SetUseAvx2(hadAvx2);
}

// Interior pixels are taken a run at a time: runs that start and end inside
// a word of 64 pixels, fill one, or run on into the next, over pixels with
// one whole region, several, partial opaque coverage or nothing, must leave
// what adding them pixel by pixel leaves, bit for bit.
TEST(Sampling, InteriorRunsMatchPixelByPixel)
{
    constexpr int kWidth = 150;
    struct Run
    {
        int first, last;
        float alpha;
    };
    const Run runs[] = {{10, 140, 0.5f}, {0, 63, 0.25f}, {60, 130, 0.75f}, {64, 127, 0.5f}, {0, 149, 0.5f},
        {100, 149, 0.25f}, {1, 62, 0.75f}, {65, 149, 0.5f}, {0, 149, 0.3f}};
    std::mt19937 random(7);
    std::uniform_int_distribution<int> channel(0, 255);
    SR_TSP_MemoryPool linePool(kWidth), pixelPool(kWidth);
    SR_Sampling byLine(kWidth, 0, true, true, &linePool), byPixel(kWidth, 0, true, true, &pixelPool);
    for (std::size_t r = 0; r < std::size(runs); ++r) {
        const Run& run = runs[r];
        const SR_Colour colour
            = Premultiplied(float(channel(random)), float(channel(random)), float(channel(random)), run.alpha);
        // Partial masks at both ends of the run, where there is room.
        SR_SamplingMask edge;
        edge.SetBits(0);
        for (uint32_t& w : edge.m_words)
            w = uint32_t(random());
        SR_MaskLine& line = byLine.PolygonLine();
        line.Reset(0);
        line.Touch(0, kWidth - 1);
        for (int p = run.first; p <= run.last; ++p)
            if (!byLine.IsCovered(p))
                line.InteriorBits()[p >> 6] |= uint64_t(1) << (p & 63);
        for (const int p : {run.first - 1, run.last + 1})
            if (p >= 0 && p < kWidth && !byLine.IsCovered(p))
                line[p] = edge;
        ASSERT_TRUE(byLine.AddWithAlphaLine(line, 0, kWidth - 1, colour)) << "run " << r;
        line.ForgetRange();
        for (int p = byPixel.NextUncovered(0); p < kWidth; p = byPixel.NextUncovered(p + 1)) {
            SR_SamplingMask mask;
            if (p >= run.first && p <= run.last)
                mask.SetFull();
            else if (p == run.first - 1 || p == run.last + 1)
                mask = edge;
            if (!mask.IsEmpty())
                byPixel.AddWithAlpha(p, mask, colour);
        }
        // Partial opaque coverage in the middle of the later runs.
        if (r == 2) {
            SR_SamplingMask half;
            half.SetBits(0x0000FFFFu);
            const SR_Colour opaque = Premultiplied(10.0f, 200.0f, 30.0f, 1.0f);
            for (int p = 70; p <= 80; ++p) {
                SR_SamplingMask a = half, b = half;
                byLine.AddNoAlpha(p, a, opaque);
                byPixel.AddNoAlpha(p, b, opaque);
            }
        }
    }
    for (int p = 0; p < kWidth; ++p) {
        const SR_Colour a = byLine.ColourOf(p), b = byPixel.ColourOf(p);
        EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << "pixel " << p;
        EXPECT_TRUE(byLine.Pixel(p).m_mask == byPixel.Pixel(p).m_mask) << "pixel " << p;
    }
    EXPECT_EQ(ComposedRow(byLine, kWidth), ComposedRow(byPixel, kWidth));
}

// Pixels known to hold one whole region and nothing else are composed from
// the region alone: whatever comes over them afterwards (opaque coverage,
// partial or whole, a further transparent line, an edge splitting the
// region) must leave the word composition equal to the channel one, which
// asks every pixel its colour.
TEST(Sampling, WholeRegionPixelsComposeAsTheirColours)
{
    constexpr int kWidth = 140;
    enum Step
    {
        kLine, // a transparent line: interior bits over 10-129, full masks at 5-9
        kEdges, // a transparent line of partial masks over every third pixel
        kOpaqueHalf, // opaque, half of each of 20-59
        kOpaqueFull, // opaque, the whole of 40-49 and 100-104
        kOpaqueLine, // an opaque line, half of each of 60-89
    };
    struct Case
    {
        const char* name;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"one line", {kLine}},
        {"two lines", {kLine, kLine}},
        {"partial opaque over whole regions", {kLine, kOpaqueHalf}},
        {"whole opaque over whole regions", {kLine, kOpaqueFull, kLine}},
        {"opaque line over whole regions", {kLine, kOpaqueLine, kLine}},
        {"edges over whole regions", {kLine, kEdges, kLine}},
        {"opaque first", {kOpaqueHalf, kLine, kOpaqueFull, kLine}},
    };
    std::mt19937 random(11);
    std::uniform_int_distribution<int> channel(0, 255);
    const bool hadAvx2 = SR_UseAvx2();
    for (const bool avx2 : {true, false}) {
        SR_SetUseAvx2(avx2 && hadAvx2);
        for (const Case& c : cases) {
            SR_TSP_MemoryPool pool(kWidth);
            SR_Sampling sampling(kWidth, 0, true, true, &pool);
            const auto colour = [&](float alpha) {
                return Premultiplied(float(channel(random)), float(channel(random)), float(channel(random)), alpha);
            };
            for (const Step step : c.steps) {
                SR_SamplingMask half;
                half.SetBits(0x0000FFFFu);
                if (step == kOpaqueHalf || step == kOpaqueFull) {
                    const SR_Colour opaque = colour(1.0f);
                    for (int p = 0; p < kWidth; ++p) {
                        SR_SamplingMask mask;
                        if (step == kOpaqueHalf && p >= 20 && p < 60)
                            mask = half;
                        else if (step == kOpaqueFull && ((p >= 40 && p < 50) || (p >= 100 && p < 105)))
                            mask.SetFull();
                        if (!mask.IsEmpty() && !sampling.IsCovered(p))
                            sampling.AddNoAlpha(p, mask, opaque);
                    }
                    continue;
                }
                SR_MaskLine& line = sampling.PolygonLine();
                line.Reset(0);
                line.Touch(0, kWidth - 1);
                for (int p = 0; p < kWidth; ++p) {
                    if (sampling.IsCovered(p))
                        continue;
                    if (step == kLine && p >= 10 && p < 130)
                        line.InteriorBits()[p >> 6] |= uint64_t(1) << (p & 63);
                    else if (step == kLine && p >= 5 && p < 10)
                        line[p].SetFull();
                    else if (step == kEdges && p % 3 == 0)
                        line[p].SetBits(0x00FF00FFu);
                    else if (step == kOpaqueLine && p >= 60 && p < 90)
                        line[p] = half;
                }
                const bool emptied = step == kOpaqueLine ? sampling.AddNoAlphaLine(line, 0, kWidth - 1, colour(1.0f))
                                                         : sampling.AddWithAlphaLine(line, 0, kWidth - 1, colour(0.6f));
                if (emptied)
                    line.ForgetRange();
                else
                    for (int p = 0; p < kWidth; ++p)
                        line[p].SetEmpty();
            }
            std::vector<uint8_t> bgra(4 * kWidth), rgba(4 * kWidth);
            for (int p = 0; p < kWidth; ++p) {
                const uint8_t b = uint8_t(channel(random)), g = uint8_t(channel(random)), r = uint8_t(channel(random));
                std::memcpy(&bgra[4 * std::size_t(p)], std::array<uint8_t, 4> {b, g, r, 7}.data(), 4);
                std::memcpy(&rgba[4 * std::size_t(p)], std::array<uint8_t, 4> {r, g, b, 7}.data(), 4);
            }
            sampling.Compose<unsigned char>(SR_Options(), bgra.data(), 4, 2, 1, 0, 3);
            sampling.Compose<unsigned char>(SR_Options(), rgba.data(), 4, 0, 1, 2, 3);
            for (int p = 0; p < kWidth; ++p) {
                const uint8_t* w = &bgra[4 * std::size_t(p)];
                const uint8_t* ch = &rgba[4 * std::size_t(p)];
                ASSERT_TRUE(w[0] == ch[2] && w[1] == ch[1] && w[2] == ch[0] && w[3] == 7)
                    << c.name << (SR_UseAvx2() ? ", AVX2" : "") << ": pixel " << p;
            }
        }
    }
    SR_SetUseAvx2(hadAvx2);
}

// Coverage of a pixel's own arriving by every way (opaque by pixel and by
// line, whole and partial, an opaque colour through the transparent ways),
// before or after the row's first regions, must be seen by the exact
// transparent lines that follow, as adding pixel by pixel sees it.
TEST(Sampling, ExactLinesSeeOpaqueCoverageFromEveryWay)
{
    constexpr int kWidth = 100;
    enum Way
    {
        kNoAlphaFull,
        kNoAlphaHalf,
        kNoAlphaLineHalf,
        kWithAlphaOpaque,
        kWithAlphaLineOpaque,
    };
    const Way ways[] = {kNoAlphaFull, kNoAlphaHalf, kNoAlphaLineHalf, kWithAlphaOpaque, kWithAlphaLineOpaque};
    std::mt19937 random(31);
    std::uniform_int_distribution<int> channel(0, 255);
    SR_SamplingMask half, quarter;
    half.SetBits(0x0000FFFFu);
    quarter.SetBits(0x000000FFu);
    for (const Way way : ways)
        for (const bool regionsFirst : {false, true}) {
            SR_TSP_MemoryPool linePool(kWidth), pixelPool(kWidth);
            SR_Sampling byLine(kWidth, 0, true, true, &linePool), byPixel(kWidth, 0, true, true, &pixelPool);
            const auto colour = [&](float alpha) {
                return Premultiplied(float(channel(random)), float(channel(random)), float(channel(random)), alpha);
            };
            // A transparent line over 10-89: interior bits, partial masks at
            // 10-14 and 85-89.
            const auto transparent = [&] {
                const SR_Colour c = colour(0.5f);
                SR_MaskLine& line = byLine.PolygonLine();
                line.Reset(0);
                line.Touch(0, kWidth - 1);
                for (int p = 10; p < 90; ++p) {
                    if (byLine.IsCovered(p))
                        continue;
                    if (p < 15 || p >= 85)
                        line[p] = quarter;
                    else
                        line.InteriorBits()[p >> 6] |= uint64_t(1) << (p & 63);
                }
                ASSERT_TRUE(byLine.AddWithAlphaLine(line, 0, kWidth - 1, c));
                line.ForgetRange();
                for (int p = byPixel.NextUncovered(10); p < 90; p = byPixel.NextUncovered(p + 1)) {
                    SR_SamplingMask mask = quarter;
                    if (p >= 15 && p < 85)
                        mask.SetFull();
                    byPixel.AddWithAlpha(p, mask, c);
                }
            };
            // Coverage of their own over 5-14 and 40-59.
            const auto opaque = [&] {
                const SR_Colour c = colour(1.0f);
                const bool line = way == kNoAlphaLineHalf || way == kWithAlphaLineOpaque;
                SR_MaskLine& maskLine = byLine.PolygonLine();
                maskLine.Reset(0);
                maskLine.Touch(0, kWidth - 1);
                for (int p = 0; p < kWidth; ++p) {
                    if (!((p >= 5 && p < 15) || (p >= 40 && p < 60)))
                        continue;
                    SR_SamplingMask mask = half;
                    if (way == kNoAlphaFull)
                        mask.SetFull();
                    SR_SamplingMask other = mask;
                    if (line) {
                        if (!byLine.IsCovered(p))
                            maskLine[p] = mask;
                    } else if (way == kWithAlphaOpaque) {
                        byLine.AddWithAlpha(p, mask, c);
                    } else {
                        byLine.AddNoAlpha(p, mask, c);
                    }
                    if (way == kWithAlphaOpaque || way == kWithAlphaLineOpaque)
                        byPixel.AddWithAlpha(p, other, c);
                    else
                        byPixel.AddNoAlpha(p, other, c);
                }
                if (line) {
                    if (way == kNoAlphaLineHalf ? byLine.AddNoAlphaLine(maskLine, 0, kWidth - 1, c)
                                                : byLine.AddWithAlphaLine(maskLine, 0, kWidth - 1, c))
                        maskLine.ForgetRange();
                    else
                        for (int p = 0; p < kWidth; ++p)
                            maskLine[p].SetEmpty();
                }
            };
            if (regionsFirst)
                transparent();
            opaque();
            transparent();
            transparent();
            int differing = -1;
            for (int p = 0; p < kWidth && differing < 0; ++p) {
                const SR_Colour a = byLine.ColourOf(p), b = byPixel.ColourOf(p);
                if (std::memcmp(&a, &b, sizeof a) != 0)
                    differing = p;
            }
            EXPECT_EQ(differing, -1) << "way " << int(way) << (regionsFirst ? ", regions first" : "")
                                     << ": first differing pixel";
            EXPECT_EQ(ComposedRow(byLine, kWidth), ComposedRow(byPixel, kWidth))
                << "way " << int(way) << (regionsFirst ? ", regions first" : "");
        }
}

// Renders `count` polygons from `polygonAt` once as one layer and once in
// layers of `group`, front to back alike (the first polygon of a layer lies
// in front, as does the last layer), and answers how many pixels differ.
template <class PolygonAt>
int DifferingAsOneLayerAndInGroups(const PolygonAt& polygonAt, int width, int height, int count, int group, bool exact)
{
    Target together({255, 255, 255, 255}, width, height), split({255, 255, 255, 255}, width, height);
    RenderFlags flags;
    flags.exact = exact;
    SR_LayerContainer one, many;
    auto* layer = new SR_DrawingLayer;
    for (int k = 0; k < count; ++k)
        layer->Polygons().Add(polygonAt(k));
    one.Add(layer);
    for (int first = count - group; first >= 0; first -= group) {
        auto* part = new SR_DrawingLayer;
        for (int k = first; k < first + group; ++k)
            part->Polygons().Add(polygonAt(k));
        many.Add(part);
    }
    ResetNewOrder();
    Render(one, together.canvas, flags);
    ResetNewOrder();
    Render(many, split.canvas, flags);
    return DifferingPixels(together, split, width, height);
}

// A layer's polygons are found for each row from a table made at Prepare,
// a word of bits for every 64 of them. Many small polygons in one layer
// (three words, some of them above, below or beside the image, without a
// shader or with an outline dropped) must draw what the same polygons draw
// one to a layer, in the same order from front to back.
TEST(Composition, PolygonsOfOneLayerDrawAsOneToALayer)
{
    constexpr int kWidth = 48, kHeight = 32, kCount = 150;
    const auto polygonAt = [](int k) {
        std::mt19937 random(unsigned(1000 + k));
        std::uniform_real_distribution<float> x(-12.0f, kWidth + 12.0f), y(-12.0f, kHeight + 12.0f), size(0.3f, 9.0f),
            channel(0.0f, 255.0f), alpha(0.3f, 1.0f);
        const float x0 = x(random), y0 = y(random), w = size(random), h = size(random);
        const SR_Colour colour = Premultiplied(channel(random), channel(random), channel(random), alpha(random));
        auto* polygon = new SR_Polygon(false, k % 17 == 5 ? nullptr : new SR_ConstantShader(colour));
        polygon->OpenOutline();
        polygon->Add(x0, y0);
        polygon->Add(x0 + w, y0 + 0.3f * h);
        if (k % 23 != 7) {
            polygon->Add(x0 + 0.7f * w, y0 + h);
            polygon->Add(x0 - 0.2f * w, y0 + 0.8f * h);
        }
        polygon->CloseOutline();
        return polygon;
    };
    for (const bool exact : {true, false})
        EXPECT_EQ(DifferingAsOneLayerAndInGroups(polygonAt, kWidth, kHeight, kCount, 1, exact), 0)
            << (exact ? "exact" : "dithered");
}

// The extremes of a polygon's points are worked out a few points at a time
// once an outline closes: whichever point holds an extreme, however many
// points there are, dropped outlines and points brought within the limit
// included, the rows and columns Prepare gives are those of every point.
TEST(Composition, PolygonRowsAndColumnsSpanEveryPoint)
{
    constexpr int kWidth = 400, kHeight = 300;
    const SR_Options options;
    for (int count = 3; count <= 11; ++count)
        for (int at = 0; at < count; ++at) {
            // A small ring with one point far out, in turn each way.
            const float far[4][2] = {{-7.5f, 60.0f}, {350.25f, 80.0f}, {90.0f, -3.5f}, {120.0f, 277.75f}};
            for (const auto& [fx, fy] : far) {
                SR_Polygon polygon(false, new SR_ConstantShader(kRed));
                polygon.OpenOutline();
                float left = 1e9f, right = -1e9f, top = 1e9f, bottom = -1e9f;
                for (int k = 0; k < count; ++k) {
                    const float angle = 6.2831853f * float(k) / float(count);
                    const float x = k == at ? fx : 150.0f + 20.0f * std::cos(angle);
                    const float y = k == at ? fy : 140.0f + 20.0f * std::sin(angle);
                    polygon.Add(x, y);
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
                polygon.CloseOutline();
                ASSERT_TRUE(polygon.Prepare(kHeight, kWidth, options));
                EXPECT_EQ(polygon.Lowest(), int(std::floor(top))) << count << " points, far one at " << at;
                EXPECT_EQ(polygon.Highest(), int(std::floor(bottom))) << count << " points, far one at " << at;
                EXPECT_EQ(polygon.FirstColumn(), left < 0.0f ? 0 : int(left)) << count << " points, at " << at;
                EXPECT_EQ(polygon.LastColumn(), int(right)) << count << " points, far one at " << at;
            }
        }

    // An outline of two points is dropped, yet its points count; a huge
    // coordinate counts at the limit, one not finite not at all; the second
    // outline's points count as the first's.
    SR_Polygon polygon(false, new SR_ConstantShader(kRed));
    polygon.OpenOutline();
    polygon.Add(-50.0f, 10.0f);
    polygon.Add(-40.0f, 12.0f);
    polygon.CloseOutline();
    polygon.OpenOutline();
    for (const auto& [x, y] : {std::pair {10.0f, 20.0f}, {30.0f, 20.0f}, {30.0f, 1e30f}, {20.0f, NAN}})
        polygon.Add(x, y);
    polygon.CloseOutline();
    polygon.OpenOutline();
    for (const auto& [x, y] :
        {std::pair {100.0f, 5.5f}, {120.0f, 6.0f}, {110.0f, 9.0f}, {105.0f, 8.0f}, {101.0f, 7.0f}})
        polygon.Add(x, y);
    polygon.CloseOutline();
    ASSERT_TRUE(polygon.Prepare(kHeight, kWidth, options));
    EXPECT_EQ(polygon.Lowest(), 5);
    EXPECT_EQ(polygon.Highest(), int(kSR_CoordinateLimit));
    EXPECT_EQ(polygon.FirstColumn(), 0);
    EXPECT_EQ(polygon.LastColumn(), 120);
    ASSERT_EQ(polygon.Outlines().size(), 2u);
    ASSERT_EQ(polygon.Outlines()[0].size(), 3u);
    EXPECT_EQ(polygon.Outlines()[0][2].m_y, kSR_CoordinateLimit);

    // Points are looked at many at a time: wherever among them one not
    // finite or huge lies, an open outline read shows the others, in order.
    for (int at = 0; at < 9; ++at)
        for (const float bad : {NAN, INFINITY, -INFINITY, -3e9f}) {
            SR_Polygon open(false, new SR_ConstantShader(kRed));
            open.OpenOutline();
            for (int k = 0; k < 9; ++k)
                open.Add(k == at && bad == -3e9f ? bad : float(k), k == at && bad != -3e9f ? bad : float(2 * k));
            const auto outlines = open.Outlines();
            ASSERT_EQ(outlines.size(), 1u);
            const std::size_t kept = bad == -3e9f ? 9u : 8u;
            ASSERT_EQ(outlines[0].size(), kept) << at << " " << bad;
            for (std::size_t k = 0, j = 0; k < 9; ++k) {
                if (kept == 8u && int(k) == at)
                    continue;
                EXPECT_EQ(outlines[0][j].m_x, int(k) == at ? -kSR_CoordinateLimit : float(k)) << at << " " << bad;
                EXPECT_EQ(outlines[0][j].m_y, float(2 * k)) << at << " " << bad;
                ++j;
            }
        }
}

// A layer whose row table would be too large (8,256 polygons over 8,200
// rows: more than 2^20 words) finds its polygons row by row instead; it must
// draw what the same polygons draw 64 to a layer, each of those with a table.
TEST(Composition, LayerTooLargeForARowTableDrawsAsLayersOf64)
{
    constexpr int kWidth = 6, kHeight = 8200, kCount = 8256;
    const auto polygonAt = [](int k) {
        std::mt19937 random(unsigned(7 + k));
        std::uniform_real_distribution<float> x(-2.0f, kWidth + 1.0f), size(0.4f, 4.0f), channel(0.0f, 255.0f);
        const float x0 = x(random), y0 = float(k) + 0.25f * float(k % 4) - 2.0f, w = size(random), h = size(random);
        auto* polygon = new SR_Polygon(
            false, new SR_ConstantShader(Premultiplied(channel(random), channel(random), channel(random), 1.0f)));
        polygon->OpenOutline();
        polygon->Add(x0, y0);
        polygon->Add(x0 + w, y0 + 0.4f * h);
        polygon->Add(x0 + 0.5f * w, y0 + h);
        polygon->CloseOutline();
        return polygon;
    };
    EXPECT_EQ(DifferingAsOneLayerAndInGroups(polygonAt, kWidth, kHeight, kCount, 64, false), 0);
}

// Prepare lays out what a row reads of each polygon (its columns, the
// polygon, a constant shader's colour) in a block of the layer's own, kept
// from one Prepare to the next while large enough. A layer drawn, given many
// more polygons (shaders constant or not, two words of the row table) and
// drawn again must draw what the same polygons draw in a layer drawn once.
TEST(Composition, LayerPreparedAgainWithMorePolygonsDrawsAsOnePreparedOnce)
{
    constexpr int kWidth = 40, kHeight = 30, kFirst = 10, kCount = 100;
    // The colour of SR_ConstantShader by the general way of shading.
    class OtherShader : public SR_Shader
    {
    public:
        explicit OtherShader(const SR_Colour& colour)
            : m_colour(colour)
        { }
        void Shade(const GR_Point2d&, SR_Colour& colour) const override { colour = m_colour; }

    private:
        SR_Colour m_colour;
    };
    const auto polygonAt = [](int k) {
        std::mt19937 random(unsigned(300 + k));
        std::uniform_real_distribution<float> x(-4.0f, kWidth + 4.0f), y(-4.0f, kHeight + 4.0f), size(0.5f, 12.0f),
            channel(0.0f, 255.0f), alpha(0.4f, 1.0f);
        const float x0 = x(random), y0 = y(random), w = size(random), h = size(random);
        const SR_Colour colour = Premultiplied(channel(random), channel(random), channel(random), alpha(random));
        SR_Shader* const shader = k % 3 == 1 ? static_cast<SR_Shader*>(new OtherShader(colour))
                                             : static_cast<SR_Shader*>(new SR_ConstantShader(colour));
        auto* polygon = new SR_Polygon(false, shader);
        polygon->OpenOutline();
        polygon->Add(x0, y0);
        polygon->Add(x0 + w, y0 + 0.2f * h);
        polygon->Add(x0 + 0.6f * w, y0 + h);
        polygon->CloseOutline();
        return polygon;
    };
    for (const bool exact : {true, false}) {
        RenderFlags flags;
        flags.exact = exact;
        Target first({255, 255, 255, 255}, kWidth, kHeight), again({255, 255, 255, 255}, kWidth, kHeight),
            once({255, 255, 255, 255}, kWidth, kHeight);
        SR_LayerContainer grown, whole;
        auto* layer = new SR_DrawingLayer;
        grown.Add(layer);
        for (int k = 0; k < kFirst; ++k)
            layer->Polygons().Add(polygonAt(k));
        ResetNewOrder();
        Render(grown, first.canvas, flags);
        for (int k = kFirst; k < kCount; ++k)
            layer->Polygons().Add(polygonAt(k));
        ResetNewOrder();
        Render(grown, again.canvas, flags);
        auto* all = new SR_DrawingLayer;
        whole.Add(all);
        for (int k = 0; k < kCount; ++k)
            all->Polygons().Add(polygonAt(k));
        ResetNewOrder();
        Render(whole, once.canvas, flags);
        EXPECT_EQ(DifferingPixels(again, once, kWidth, kHeight), 0) << (exact ? "exact" : "dithered");
        EXPECT_GT(DifferingPixels(first, once, kWidth, kHeight), 0) << "the polygons added show";
    }
}
