/*
 * Checks the drawing-to-PDF export on two levels. Most cases give PDFExportInternal a factory for
 * a sink that only records its calls, then compare the recorded page, colours, paths and gradients
 * with numbers worked out beforehand. The fixture owns the palettes, the drawing and the call log;
 * a case adds layers, takes an exporter, exports and then reads the log. The cases built on
 * PdfFile drive PDFExport to a path in a temporary folder and look at the disk or the rasterised
 * page. Expected positions rest on one scale: 5000 drawing units across 12 inches of 72 points
 * give 864 / 5000 = 0.1728 points a unit.
 */
#include "PDFExport.h"
#include "PDFExportInternal.h"
#include "PDF_Framework.h"

#include "BM_PixelMap.h"
#include "CGraphicOps.h"
#include "CM_Color.h"
#include "CM_Palette.h"
#include "CM_PaletteList.h"
#include "CM_Texture.h"
#include "EX_TestSupport.h"
#include "FM_StubFontSource.h"
#include "GR_Color.h"
#include "GR_DrawingAccess.h"
#include "GR_StrokeData.h"
#include "GR_TextLayer.h"
#include "GR_TextNode.h"
#include "GR_VectorDrawingObj.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// What the export asked the sink to do, one entry per call.
struct PdfCall
{
    explicit PdfCall(std::string kind, std::vector<QPointF> at = {}, std::vector<int> colour = {}, double w = 0.0)
        : op(std::move(kind))
        , points(std::move(at))
        , rgba(std::move(colour))
        , width(w)
    { }
    std::string op;
    std::vector<QPointF> points;
    std::vector<int> rgba;
    double width = 0.0;
    // The constructor takes no name, radial flag or stops; the two gradient methods of the sink
    // fill these in before they log the call.
    QString name;
    bool radial = false;
    std::vector<PDF_Sink::GradientStop> stops;
};

// Appends to a vector it does not own, so the log can still be read after the exporter has
// destroyed its sink. The vector must outlive the sink.
class RecordingSink : public PDF_Sink
{
public:
    explicit RecordingSink(std::vector<PdfCall>& calls, bool opens)
        : m_calls(calls)
        , m_opens(opens)
    { }
    // The attempt is logged even when the answer is false, so a refused export still leaves an
    // "open" entry.
    bool Open(const QString&) override
    {
        m_calls.push_back(PdfCall("open"));
        return m_opens;
    }
    void NewPage(double width, double height) override { m_calls.push_back(PdfCall("page", {QPointF(width, height)})); }
    bool Close() override
    {
        m_calls.push_back(PdfCall("close"));
        return true;
    }
    void SetFillColor(int r, int g, int b, int a) override
    {
        m_calls.push_back(PdfCall("fillcolor", {}, {r, g, b, a}));
    }
    void SetLineColor(int r, int g, int b, int a) override
    {
        m_calls.push_back(PdfCall("linecolor", {}, {r, g, b, a}));
    }
    void SetLineWidth(double width) override { m_calls.push_back(PdfCall("width", {}, {}, width)); }
    void SetRoundCapsAndJoins() override { m_calls.push_back(PdfCall("round")); }
    void MoveTo(const QPointF& p) override { m_calls.push_back(PdfCall("move", {p})); }
    void LineTo(const QPointF& p) override { m_calls.push_back(PdfCall("line", {p})); }
    // The end point is stored first and the control points after it, because Paths() takes
    // points[0] of a line and a cubic alike as the point reached.
    void CubicTo(const QPointF& e, const QPointF& c1, const QPointF& c2) override
    {
        m_calls.push_back(PdfCall("cubic", {e, c1, c2}));
    }
    void ClosePath() override { m_calls.push_back(PdfCall("closepath")); }
    void EndPath() override { m_calls.push_back(PdfCall("endpath")); }
    void StrokePath() override { m_calls.push_back(PdfCall("stroke")); }
    void FillPath() override { m_calls.push_back(PdfCall("fill")); }
    void DefineGradient(const QString& name, bool radial, const std::vector<GradientStop>& stops) override
    {
        PdfCall call("define");
        call.name = name;
        call.radial = radial;
        call.stops = stops;
        m_calls.push_back(call);
    }
    // The transform is not recorded, so these logs cannot show where a gradient lies; the
    // rasterised page test covers that.
    void FillWithGradient(const QString& name, const QTransform&) override
    {
        PdfCall call("gradientfill");
        call.name = name;
        m_calls.push_back(call);
    }

private:
    std::vector<PdfCall>& m_calls;
    bool m_opens;
};

// The ids only have to differ from each other, but 901 also matters as text: the gradient's name
// in the PDF is this id in hexadecimal.
constexpr long long kRed = 900;
constexpr long long kGradient = 901;
constexpr long long kWideGradient = 902;
constexpr long long kTexture = 903;
constexpr long long kHalfBlue = 904;

// Nothing closes the path here; a closed outline has to repeat its first point at the end, as
// PdfSquare does.
GR_BezierPath2d PdfPolyline(std::initializer_list<GR_Point2d> points)
{
    GR_BezierPath2d path;
    for (const GR_Point2d& p : points)
        path.Append(p, true);
    return path;
}

// A counter-clockwise square: its left side (side 0) faces the inside.
GR_BezierPath2d PdfSquare(double x, double y, double size)
{
    return PdfPolyline({{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}, {x, y}});
}

// Shoelace formula; the sign tells the direction of travel. The closing edge is not added, so the
// list must end on its first point: (0,0), (2,0), (2,2), (0,2), (0,0) sums to 8 and gives 4, and
// the same points backwards give -4.
double PdfSignedArea(const std::vector<QPointF>& p)
{
    double sum = 0.0;
    for (size_t i = 0; i + 1 < p.size(); ++i)
        sum += p[i].x() * p[i + 1].y() - p[i + 1].x() * p[i].y();
    return sum / 2.0;
}

// GoogleTest builds a new fixture for each test, so palettes, drawing and log start afresh; a test
// that loops over cases has to clear the log itself.
class PdfExport : public ::testing::Test
{
protected:
    PdfExport()
    {
        ex::test::EnsureApplication();
        auto palette = std::make_unique<CM_Palette>(UT_String(u"P"), UT_String(u"T"));
        const CM_StyleId style = palette->GetCurrentStyleId();
        auto* red = new CM_Color(style, UT_String(u"red"), CM_Color::kSolid, kRed, true);
        red->AddColorMarker(style, CM_GradientData(0.0, CM_Rgba(200, 10, 20, 255)));
        palette->AddColor(red);
        auto* half = new CM_Color(style, UT_String(u"half"), CM_Color::kSolid, kHalfBlue, true);
        half->AddColorMarker(style, CM_GradientData(0.0, CM_Rgba(0, 0, 255, 128)));
        palette->AddColor(half);
        auto* gradient = new CM_Color(style, UT_String(u"g"), CM_Color::kLinearGradient, kGradient, true);
        gradient->AddColorMarker(style, CM_GradientData(0.0, CM_Rgba(0, 0, 0, 255)));
        gradient->AddColorMarker(style, CM_GradientData(1.0, CM_Rgba(255, 255, 255, 255)));
        palette->AddColor(gradient);
        auto* wide = new CM_Color(style, UT_String(u"w"), CM_Color::kRadialGradient, kWideGradient, true);
        // Ten stops, two more than the export passes on, with positions 0, 1/9, 2/9 up to 1 and
        // reds 0, 20, 40 up to 180, so each stop can be told from its neighbours.
        for (int i = 0; i < 10; ++i)
            wide->AddColorMarker(style, CM_GradientData(i / 9.0, CM_Rgba(uint8_t(i * 20), 0, 0, 255)));
        palette->AddColor(wide);
        palette->AddColor(
            new CM_Texture(style, UT_String(u"t"), new BM_PixelMap<BM_PixelBgra32>(2, 2), true, kTexture));
        // The unique_ptr gives the palette up here, so this function must not use it afterwards.
        m_list.Insert(palette.release(), 0);
        m_ops.AttachPalettes(&m_list, 0);
        m_access.SetCurrentDrawing(&m_drawing);
    }

    // One batch into a new layer; the first stroke data's side 0 faces the
    // filled inside.
    void AddLayer(std::vector<GR_StrokeData> strokes, GR_DrawingAccess::FillType fill = GR_DrawingAccess::kTopological)
    {
        m_access.BeginOperations(fill);
        GR_Layer* layer = m_access.CreateLayerAbove(GR_Layer::kDefault, nullptr);
        for (const GR_StrokeData& data : strokes)
            m_access.Insert(data, layer);
        m_access.EndOperations(true);
    }

    // Colours side 0 only, so a counter-clockwise path is filled on its inside. The kType2 line
    // style draws no stroke, which leaves the fill calls alone in the log.
    static GR_StrokeData Filled(const GR_BezierPath2d& path, long long colour)
    {
        GR_StrokeData data;
        data.m_path = path;
        data.m_color0 = GR_Color::CreateWith(CM_ColorId_t(colour));
        data.m_lineStyle = GR_LineStyle(GR_LineStyle::kType2, CM_ColorId_t(0), 1.0f);
        return data;
    }

    // Sets no side colour, so only the line itself can reach the sink. The line takes kRed, whose
    // 200, 10, 20 the width test looks for.
    static GR_StrokeData Line(const GR_BezierPath2d& path, GR_LineStyle::LineType type, float thickness)
    {
        GR_StrokeData data;
        data.m_path = path;
        data.m_lineStyle = GR_LineStyle(type, CM_ColorId_t(kRed), thickness);
        return data;
    }

    // Yields an exporter with the palettes and scene already set; passing false makes its sink
    // refuse to open.
    std::unique_ptr<PDFExportInternal> Internal(bool opens = true)
    {
        // The factory makes a new sink each time it runs, but they all write to the fixture's
        // m_calls. It holds a pointer to the fixture, so the exporter must not outlive the test
        // object.
        auto internal = std::make_unique<PDFExportInternal>(
            [this, opens] { return std::unique_ptr<PDF_Sink>(new RecordingSink(m_calls, opens)); });
        internal->setPaletteList(&m_list);
        internal->setSceneId(AS_DopeSheetId(0));
        return internal;
    }

    // The pointers lead into m_calls and go stale as soon as another export appends to it or the
    // log is cleared, so call this again after each export.
    std::vector<const PdfCall*> Calls(const std::string& op) const
    {
        std::vector<const PdfCall*> found;
        for (const PdfCall& call : m_calls)
            if (call.op == op)
                found.push_back(&call);
        return found;
    }

    // The points of every path written, one list per move.
    std::vector<std::vector<QPointF>> Paths() const
    {
        std::vector<std::vector<QPointF>> paths;
        for (const PdfCall& call : m_calls) {
            if (call.op == "move")
                paths.push_back({call.points[0]});
            else if ((call.op == "line" || call.op == "cubic") && !paths.empty())
                paths.back().push_back(call.points[0]);
        }
        return paths;
    }

    // Members are destroyed in reverse order, so m_access goes before the drawing and the
    // CGraphicOps it points to. Keep it declared last.
    std::vector<PdfCall> m_calls;
    CM_PaletteList m_list {false};
    CGraphicOps m_ops;
    GR_VectorDrawingObj m_drawing;
    GR_DrawingAccess m_access {&m_ops};
};

// The line runs from corner to corner of a 5000 by 3750 field, so its two ends pin down both scale
// and origin: 5000 * 0.1728 = 864 and 3750 * 0.1728 = 648.
TEST_F(PdfExport, PageIsTwelveInchesAcrossWithTheFieldFillingIt)
{
    AddLayer({Line(PdfPolyline({{-2500, -1875}, {2500, 1875}}), GR_LineStyle::kColoredLine, 0.0f)});
    const auto internal = Internal();
    ASSERT_TRUE(internal->ExportArt(&m_drawing, QStringLiteral("x.pdf"), 12.0));
    ASSERT_EQ(Calls("page").size(), 1u);
    EXPECT_EQ(Calls("page")[0]->points[0], QPointF(864, 648));
    const auto paths = Paths();
    ASSERT_EQ(paths.size(), 1u);
    ASSERT_EQ(paths[0].size(), 2u);
    // Bottom left of the field is the page's bottom left; the page's y runs down.
    EXPECT_NEAR(paths[0][0].x(), 0.0, 1e-9);
    EXPECT_NEAR(paths[0][0].y(), 648.0, 1e-9);
    EXPECT_NEAR(paths[0][1].x(), 864.0, 1e-9);
    EXPECT_NEAR(paths[0][1].y(), 0.0, 1e-9);
}

// Puts the fixture's drawing back as the current one when a case ends.
struct PdfDrawingScope
{
    GR_DrawingAccess& access;
    GR_DrawingObj* fixtureDrawing;
    // Being a destructor, this also runs when a failed ASSERT returns from the test in the middle
    // of a case.
    ~PdfDrawingScope() { access.SetCurrentDrawing(fixtureDrawing); }
};

// Thickness 10 gives 10 * 2 * 0.1728 = 3.456 points and thickness 2 gives 0.6912, so rounding to
// whole points would show at once. A coloured line stays 1 point wide even at thickness 10.
TEST_F(PdfExport, PointsAndLineWidthsKeepTheirFractions)
{
    struct Case
    {
        const char* name;
        GR_LineStyle::LineType type;
        float thickness;
        int strokes;
        double width;
    };
    const Case cases[] = {
        // The width drawn is twice the thickness, as on screen.
        {"thick line 10 at size 12", GR_LineStyle::kThickLine, 10.0f, 1, 3.456},
        {"thin thick line", GR_LineStyle::kThickLine, 2.0f, 1, 0.6912},
        {"coloured line", GR_LineStyle::kColoredLine, 10.0f, 1, 1.0},
        {"invisible line draws nothing of its own", GR_LineStyle::kType2, 10.0f, 0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_calls.clear();
        // Declared before the scope guard and so destroyed after it: the access has already let go
        // when this drawing dies.
        GR_VectorDrawingObj drawing;
        m_access.SetCurrentDrawing(&drawing);
        // The access must not keep the case's drawing past its scope.
        const PdfDrawingScope scope {m_access, &m_drawing};
        AddLayer({Line(PdfPolyline({{0.3, 0.0}, {100.0, 0.0}}), c.type, c.thickness)});
        const auto internal = Internal();
        ASSERT_TRUE(internal->ExportArt(&drawing, QStringLiteral("x.pdf"), 12.0));
        EXPECT_EQ(int(Calls("stroke").size()), c.strokes);
        // With no stroke there is no width, colour or move to check, so the case ends here.
        if (c.strokes == 0)
            continue;
        ASSERT_EQ(Calls("width").size(), 1u);
        EXPECT_NEAR(Calls("width")[0]->width, c.width, 1e-6);
        EXPECT_EQ(Calls("round").size(), 1u);
        ASSERT_EQ(Calls("linecolor").size(), 1u);
        EXPECT_EQ(Calls("linecolor")[0]->rgba, (std::vector<int> {200, 10, 20, 255}));
        ASSERT_EQ(Calls("move").size(), 1u);
        // The path starts at x = 0.3, which is 2500.3 units from the left edge and lands at
        // 432.05184 points. Dropping the fraction would give 432, far outside the tolerance.
        EXPECT_NEAR(Calls("move")[0]->points[0].x(), 2500.3 * 0.1728, 1e-4);
    }
    m_access.SetCurrentDrawing(&m_drawing);
}

// Each colour is tried on a single square, which must give one plain fill, one fill colour and no
// gradient definition.
TEST_F(PdfExport, FillColoursByKind)
{
    struct Case
    {
        const char* name;
        long long colour;
        bool withPalettes;
        std::vector<int> rgba;
    };
    // The last case uses the half-transparent blue on purpose: pure opaque red can then come
    // neither from the palette's own red, 200, 10, 20, nor from its alpha of 128.
    const Case cases[] = {
        {"solid colour", kRed, true, {200, 10, 20, 255}},
        {"its alpha kept", kHalfBlue, true, {0, 0, 255, 128}},
        {"texture is yellow", kTexture, true, {255, 255, 0, 255}},
        {"no palette list is red", kHalfBlue, false, {255, 0, 0, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_calls.clear();
        GR_VectorDrawingObj drawing;
        m_access.SetCurrentDrawing(&drawing);
        // The access must not keep the case's drawing past its scope.
        const PdfDrawingScope scope {m_access, &m_drawing};
        AddLayer({Filled(PdfSquare(0, 0, 100), c.colour)});
        const auto internal = Internal();
        // Internal() has already attached the list, so this case takes it away again before
        // exporting.
        if (!c.withPalettes)
            internal->setPaletteList(nullptr);
        ASSERT_TRUE(internal->ExportArt(&drawing, QStringLiteral("x.pdf"), 12.0));
        ASSERT_EQ(Calls("fill").size(), 1u);
        ASSERT_EQ(Calls("fillcolor").size(), 1u);
        EXPECT_EQ(Calls("fillcolor")[0]->rgba, c.rgba);
        EXPECT_TRUE(Calls("define").empty());
    }
    m_access.SetCurrentDrawing(&m_drawing);
}

// Two separate layers share one gradient colour, so the log must hold one definition and two fills
// that use it.
TEST_F(PdfExport, AGradientIsDefinedOncePerDocument)
{
    AddLayer({Filled(PdfSquare(0, 0, 100), kGradient)});
    AddLayer({Filled(PdfSquare(500, 0, 100), kGradient)});
    const auto internal = Internal();
    ASSERT_TRUE(internal->ExportArt(&m_drawing, QStringLiteral("a.pdf"), 12.0));
    ASSERT_EQ(Calls("define").size(), 1u);
    // The name is the colour id as sixteen hexadecimal digits: 901 = 3 * 256 + 8 * 16 + 5, hence
    // 385 after the zeros.
    EXPECT_EQ(Calls("define")[0]->name, QStringLiteral("0000000000000385"));
    EXPECT_FALSE(Calls("define")[0]->radial);
    EXPECT_EQ(Calls("gradientfill").size(), 2u);
    EXPECT_TRUE(Calls("fill").empty());
    EXPECT_TRUE(Calls("fillcolor").empty()) << "a gradient sets no plain colour";

    // The next document defines it again.
    ASSERT_TRUE(internal->ExportArt(&m_drawing, QStringLiteral("b.pdf"), 12.0));
    // The log is not cleared between the two exports, so these are running totals: one definition
    // and two fills from each document.
    EXPECT_EQ(Calls("define").size(), 2u);
    EXPECT_EQ(Calls("gradientfill").size(), 4u);
}

// The colour has ten stops; the export keeps the first eight and drops the last two rather than
// spreading eight over the whole range.
TEST_F(PdfExport, AGradientPassesAtMostEightStops)
{
    AddLayer({Filled(PdfSquare(0, 0, 100), kWideGradient)});
    const auto internal = Internal();
    ASSERT_TRUE(internal->ExportArt(&m_drawing, QStringLiteral("a.pdf"), 12.0));
    ASSERT_EQ(Calls("define").size(), 1u);
    const PdfCall& define = *Calls("define")[0];
    EXPECT_TRUE(define.radial);
    ASSERT_EQ(define.stops.size(), 8u);
    // Index 7 is the eighth stop, with red 7 * 20 = 140 at position 7/9. Had the last stop been
    // kept in its place, red would be 180.
    EXPECT_EQ(define.stops[7].red, 140) << "the first eight, in order";
    EXPECT_FLOAT_EQ(define.stops[7].position, float(7 / 9.0));
}

// A 40-unit square inside a 100-unit one must come out as two subpaths of a single fill. Opposite
// directions make their signed areas differ in sign, so the product is negative.
TEST_F(PdfExport, HolesRunTheOtherWayRoundFromTheirOutline)
{
    GR_StrokeData hole = Filled(PdfSquare(30, 30, 40), kRed);
    // Moves the colour from side 0 to side 1, which puts it outside the small square and leaves
    // the inside without one.
    std::swap(hole.m_color0, hole.m_color1);
    AddLayer({Filled(PdfSquare(0, 0, 100), kRed), hole}, GR_DrawingAccess::kNoFill);
    const auto internal = Internal();
    ASSERT_TRUE(internal->ExportArt(&m_drawing, QStringLiteral("a.pdf"), 12.0));
    ASSERT_EQ(Calls("fill").size(), 1u) << "the ring is one filled area";
    const auto paths = Paths();
    ASSERT_EQ(paths.size(), 2u);
    const double outer = PdfSignedArea(paths[0]);
    const double inner = PdfSignedArea(paths[1]);
    // Areas scale with the square of 0.1728: about 298.6 square points for the outline and 47.8
    // for the hole.
    EXPECT_NEAR(std::abs(outer), 100 * 100 * 0.1728 * 0.1728, 1e-3);
    EXPECT_NEAR(std::abs(inner), 40 * 40 * 0.1728 * 0.1728, 1e-3);
    EXPECT_LT(outer * inner, 0.0);
}

TEST_F(PdfExport, ATextOnlyDrawingWritesItsGlyphsWhereTheTextStands)
{
    FM_StubFontScope fonts;
    auto* text = new GR_TextLayer;
    // Doubles the text's size and moves its origin to (-1000, 500), so an export that ignored the
    // layer's transform would miss the box compared below.
    text->setTransform(GR_Matrix2x3(GR_Vector2d(2, 0), GR_Vector2d(0, 2), GR_Point2d(-1000, 500)));
    text->setFillColor(kRed);
    ASSERT_TRUE(text->insertString(UT_String(u"ab")));
    ASSERT_TRUE(m_drawing.InsertTextNodeAt(UT_NodePosition {0, 0}, *new GR_TextNode(text)));
    const auto internal = Internal();
    ASSERT_TRUE(internal->ExportArt(&m_drawing, QStringLiteral("t.pdf"), 12.0));
    // The string has two glyphs, and a glyph may need more than one fill, so only a lower bound is
    // checked.
    EXPECT_GE(Calls("fill").size(), 2u) << "a filled outline a glyph at least";
    for (const PdfCall* colour : Calls("fillcolor"))
        EXPECT_EQ(colour->rgba, (std::vector<int> {200, 10, 20, 255}));

    // On the page where the placed glyphs stand in the drawing, once.
    const GR_Box2d placed = text->getTransfoDrawing()->GetBox();
    ASSERT_FALSE(placed.IsEmpty());
    const GR_Point2d lo = internal->GetPageTransform().Transform(placed.m_min);
    const GR_Point2d hi = internal->GetPageTransform().Transform(placed.m_max);
    // Grows to cover every written point. Each point goes in as a tiny rectangle because QRectF
    // leaves a null rectangle out of a union, and a zero-sized one would be lost.
    QRectF written;
    for (const auto& path : Paths())
        for (const QPointF& p : path)
            written |= QRectF(p, QSizeF(1e-9, 1e-9));
    // The page's y runs down, so the box's lower corner has the larger page y; min and max put the
    // corners in order before comparing.
    EXPECT_NEAR(written.left(), std::min(lo.m_x, hi.m_x), 0.5);
    EXPECT_NEAR(written.right(), std::max(lo.m_x, hi.m_x), 0.5);
    EXPECT_NEAR(written.top(), std::min(lo.m_y, hi.m_y), 0.5);
    EXPECT_NEAR(written.bottom(), std::max(lo.m_y, hi.m_y), 0.5);
}

// Two ways to fail: the sink refuses to open, or there is no drawing.
TEST_F(PdfExport, NothingWrittenGivesFalse)
{
    AddLayer({Filled(PdfSquare(0, 0, 100), kRed)});
    const auto refused = Internal(false);
    EXPECT_FALSE(refused->ExportArt(&m_drawing, QStringLiteral("a.pdf"), 12.0));
    // A sink that never opened must not be closed either.
    EXPECT_TRUE(Calls("close").empty());
    const auto internal = Internal();
    EXPECT_FALSE(internal->ExportArt(nullptr, QStringLiteral("a.pdf"), 12.0));
}

// The file as QPdfWriter writes it.
class PdfFile : public PdfExport
{
protected:
    static bool HasTool(const char* name) { return !QStandardPaths::findExecutable(QLatin1String(name)).isEmpty(); }

    // Answers the program's output, or an empty string when it does not start, takes over 30
    // seconds or exits with an error. The checks on the text then fail by themselves.
    static QString Run(const QString& program, const QStringList& arguments)
    {
        QProcess process;
        process.start(program, arguments);
        if (!process.waitForFinished(30000) || process.exitCode() != 0)
            return QString();
        return QString::fromUtf8(process.readAllStandardOutput());
    }

    // Removes the folder and its contents when the test object is destroyed.
    QTemporaryDir m_dir;
};

TEST_F(PdfFile, AnUnwritablePathLeavesNoFileAndAnswersFalse)
{
    AddLayer({Filled(PdfSquare(0, 0, 100), kRed)});
    ASSERT_TRUE(PDF_Framework::initFramework("pdf"));
    PDFExport exporter;
    exporter.setPaletteList(&m_list);
    const QString path = m_dir.filePath(QStringLiteral("missing/folder/a.pdf"));
    EXPECT_FALSE(exporter.ExportXRV(&m_drawing, path, 12.0));
    EXPECT_FALSE(QFile::exists(path));
    // The folder must still be empty: the export may not create the missing parent folders either.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size(), 0);
}

// Needs the poppler tools pdfinfo and pdftoppm and is skipped without them. It samples single
// pixels, which covers what the recording sink cannot: how holes and gradients really look.
TEST_F(PdfFile, PageRasterisedShowsFillsHolesAndGradients)
{
    if (!HasTool("pdfinfo") || !HasTool("pdftoppm"))
        GTEST_SKIP() << "poppler-utils are not installed";
    // A red ring on the left, a black-to-white gradient on the right.
    GR_StrokeData hole = Filled(PdfSquare(-1500, -500, 1000), kRed);
    // As in the hole test above, the colour goes to the outside of the inner square, which leaves
    // the middle of the ring unpainted.
    std::swap(hole.m_color0, hole.m_color1);
    AddLayer({Filled(PdfSquare(-2000, -1000, 2000), kRed), hole}, GR_DrawingAccess::kNoFill);
    GR_StrokeData gradient = Filled(PdfSquare(500, -1000, 1500), kGradient);
    // Stretches the gradient's 0 to 1 range over 1500 units and then moves it to x = 500, so it
    // runs exactly across the square, from 500 to 2000.
    GR_Matrix2x3 across = GR_Matrix2x3::CreateScale(GR_Vector2d(1500, 1500));
    across.Translate(GR_Vector2d(500, 0));
    gradient.m_color0 = GR_Color::CreateWith(CM_ColorId_t(kGradient), across);
    AddLayer({gradient});
    ASSERT_TRUE(PDF_Framework::initFramework("pdf"));
    PDFExport exporter;
    exporter.setPaletteList(&m_list);
    exporter.setSceneId(AS_DopeSheetId(0));
    const QString path = m_dir.filePath(QStringLiteral("drawing.pdf"));
    ASSERT_TRUE(exporter.ExportXRV(&m_drawing, path, 12.0));

    const QString info = Run(QStringLiteral("pdfinfo"), {path});
    EXPECT_TRUE(info.contains(QStringLiteral("864 x 648 pts"))) << info.toStdString();
    // The word boundary after the 1 keeps a count such as 10 from matching.
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\b")))) << info.toStdString();

    // One pixel a point.
    const QString base = m_dir.filePath(QStringLiteral("page"));
    // With -singlefile the tool adds no page number, so the image is exactly base plus ".png". The
    // result of Run is not looked at: a failed run leaves no image, and the size check below
    // catches it.
    Run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"), QStringLiteral("-singlefile"), path,
            base});
    const QImage page(base + QStringLiteral(".png"));
    ASSERT_EQ(page.size(), QSize(864, 648));
    // Drawing point (x, y) is page pixel ((x + 2500) * 0.1728, (1875 - y) * 0.1728).
    const auto at = [&page](double x, double y) {
        return QColor(page.pixel(int((x + 2500) * 0.1728), int((1875 - y) * 0.1728)));
    };
    struct Probe
    {
        const char* name;
        double x, y;
        QColor expected;
        int tolerance;
    };
    // The grey values follow from the distance along the gradient: x = 550 is 50 / 1500 of the
    // way, about 8 of 255; 1250 is halfway, 127; 1950 gives about 247. The ring probe at -1750
    // lies between the outer edge at -2000 and the hole's at -1500.
    const Probe probes[] = {
        {"ring", -1750, 0, QColor(200, 10, 20), 3},
        {"hole", -1000, 0, QColor(Qt::white), 3},
        {"outside", -2300, 1500, QColor(Qt::white), 3},
        {"gradient start", 550, 0, QColor(8, 8, 8), 12},
        {"gradient middle", 1250, 0, QColor(127, 127, 127), 12},
        {"gradient end", 1950, 0, QColor(247, 247, 247), 12},
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(p.name);
        const QColor c = at(p.x, p.y);
        EXPECT_NEAR(c.red(), p.expected.red(), p.tolerance);
        EXPECT_NEAR(c.green(), p.expected.green(), p.tolerance);
        EXPECT_NEAR(c.blue(), p.expected.blue(), p.tolerance);
    }
}

} // namespace
