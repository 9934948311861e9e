/*
 * Draws a reference grid by recording its lines and labels and replaying the recording on later
 * repaints. Draw turns the context's scale into a key, looks up a recording under the control's id
 * and that key, and calls BuildGeometry when none is found. Changes to the geometry clear
 * m_cacheValid, which makes the next visible Draw discard the old recordings first; changes to
 * visibility or layering leave them alone. Coordinates are centred on the origin, with y growing
 * towards the N label.
 */
#include "CGridControl.h"

#include "CCanvas.h"
#include "CGraphicOps.h"
#include "GUT_CmdUI.h"
#include "UT_FormatMessage.h"
#include "UT_LoadString.h"
#include "VS_Canvas.h"
#include "VS_CanvasObj.h"
#include "VS_CanvasObjBuilder.h"
#include "VS_CanvasObjManager.h"
#include "VS_Font.h"

#include <memory>
#include <string>

namespace {

// The pass mask the grid is replayed with: normal and overlay passes.
constexpr unsigned char kReplayPasses = 9;

VS_Vector At(double x, double y)
{
    return VS_Vector(float(x), float(y), 0.0f);
}

void Line(VS_CanvasObjBuilder& b, double x0, double y0, double x1, double y1)
{
    b.AddVertice(At(x0, y0));
    b.AddVertice(At(x1, y1));
}

UT_String ShowHideText(bool hide, const char* feature)
{
    const UT_String format = UT_LoadString(UT_String(hide ? "IDS_COMMON_SHOWHIDE_HIDE" : "IDS_COMMON_SHOWHIDE_SHOW"));
    return UT_FormatMessage(format, UT_LoadString(UT_String(feature)));
}

// The built-in outline font with its metrics at factor 1; restores factor 1
// when done.
class Labels
{
public:
    // Takes the metrics at factor 1 whatever factor the font was left at, so h() and c() stay
    // fixed afterwards. Callers multiply them by the factor in use, whereas Width() already
    // follows it.
    explicit Labels(VS_CanvasObjBuilder& builder)
        : m_builder(builder)
        , m_font(*VS_Font::GetFont(VS_Font::kOutlineFont))
    {
        m_font.SetScale(1.0f);
        m_height = m_font.GetAscent();
        m_charWidth = m_font.GetWidestAdvance();
    }
    // The font is held by reference and not owned, so a factor left on it could carry over to its
    // next user.
    ~Labels() { m_font.SetScale(1.0f); }
    Labels(const Labels&) = delete;
    Labels& operator=(const Labels&) = delete;

    void SetFactor(float factor) { m_font.SetScale(factor); }
    // The text's width at the current factor.
    double Width(const char* text) const
    {
        VS_Vector size;
        m_font.GetStringWidth(text, size);
        return size.m_x;
    }
    void Draw(double x, double y, const char* text) { m_font.DrawText(&m_builder, At(x, y), text, 0.0f); }
    double h() const { return m_height; }
    double c() const { return m_charWidth; }

private:
    VS_CanvasObjBuilder& m_builder;
    VS_Font& m_font;
    double m_height = 0.0;
    double m_charWidth = 0.0;
};

std::string Number(int n)
{
    return std::to_string(n);
}

} // namespace

CGridControl::CGridControl()
    : m_canvasObjId(VS_CanvasObjManager::Instance().GetUniqueId())
{ }

CGridControl::~CGridControl()
{
    VS_CanvasObjManager::Instance().RemoveCanvasObj(m_canvasObjId);
    m_canvas = nullptr;
}

// Marks the recordings stale on a real change but asks for no repaint: the new size shows at the
// next Draw.
void CGridControl::SetWorldSize(int size)
{
    if (size != m_worldSize)
        m_cacheValid = false;
    m_worldSize = size;
}

double CGridControl::GetAspectRatio() const
{
    return m_gridType == kFieldGrid ? 1.3333333333333333 : 1.0;
}

// Each threshold belongs to the finer band: 0.05 gives 16, 0.04 gives 4 and 0.02 gives 1.
// BuildFieldGrid compares the key with 4, 16 and 64 to choose its labels, so the two methods must
// change together.
float CGridControl::ScaleKey(double scale) const
{
    if (m_gridType == kPixelGrid)
        return 0.0f;
    if (scale >= 0.1)
        return 64.0f;
    if (scale >= 0.05)
        return 16.0f;
    if (scale >= 0.025)
        return 4.0f;
    return 1.0f;
}

void CGridControl::Draw(CGraphicOps& ops)
{
    if (!m_shown)
        return;
    VS_CanvasObjBuilder* builder = ops.GetVisualBuilder();
    if (!builder)
        return;
    const float key = ScaleKey(ops.GetDiscretizationScale());
    VS_CanvasObjManager& cache = VS_CanvasObjManager::Instance();
    // Keys do not encode the field count, world size or optional lines, so stale recordings must
    // go before the lookup or they could be found and replayed.
    if (!m_cacheValid)
        cache.RemoveCanvasObj(m_canvasObjId);
    SmPtr<VS_Shader> object = cache.GetCanvasObj(m_canvasObjId, key, 2.0f);
    if (!object.Get()) {
        // Set before building: if End() yields nothing, no recording is added, so a later Draw can
        // miss and build again. While the flag stays true, a new scale band is built without
        // removing the others.
        m_cacheValid = true;
        builder->Begin(false);
        BuildGeometry(*builder, key);
        object = SmPtr<VS_Shader>(builder->End());
        if (!object.Get())
            return;
        cache.AddCanvasObj(m_canvasObjId, object, key);
    }
    object->Draw(ops, nullptr, false, VS_Vector(), VS_Vector(), kReplayPasses);
}

void CGridControl::DrawUnderlay(CGraphicOps& ops)
{
    if (m_overlay == 0)
        Draw(ops);
}

void CGridControl::DrawOverlay(CGraphicOps& ops)
{
    if (m_overlay == 1)
        Draw(ops);
}

void CGridControl::BuildGeometry(VS_CanvasObjBuilder& builder, float key) const
{
    if (m_gridType == kPixelGrid)
        BuildPixelGrid(builder);
    else
        BuildFieldGrid(builder, key);
}

void CGridControl::BuildFieldGrid(VS_CanvasObjBuilder& b, float key) const
{
    const int n = m_fieldCount;
    // World size 1200 gives a frame of ±600 by ±450 with 12 fields. With 16 the width is
    // int(1599.9996) = 1599, giving ±799 by ±599. Negating the near edges keeps the frame
    // symmetric about the origin.
    const int frameWidth = n == 12 ? m_worldSize : int(m_worldSize * 1.333333);
    const int x0 = -(frameWidth / 2);
    const int x1 = -x0;
    const int y0 = int(x0 / 1.3333333);
    const int y1 = -y0;

    b.SetLineWidth(1.0f);
    b.AddColor(kDarkGrey);
    b.BeginPolyline();
    b.AddVertice(At(x0, y0));
    b.AddVertice(At(x1, y0));
    b.AddVertice(At(x1, y1));
    b.AddVertice(At(x0, y1));
    b.AddVertice(At(x0, y0));
    b.EndObject();

    b.BeginLineList();
    const float stepY = float(y0) / float(n);
    const float stepX = float(x1) / float(n);
    for (int i = 1; i < n; ++i) {
        // Truncating after the multiplication keeps rounding from adding up: a step of -37.5 gives
        // -37 for i = 1 and -75 for i = 2. Mirroring the truncated value makes both halves match.
        const int y = int(float(i) * stepY);
        Line(b, x0, y, x1, y);
        Line(b, x0, -y, x1, -y);
    }
    for (int i = 1; i < n; ++i) {
        const int x = int(float(i) * stepX);
        Line(b, x, y0, x, y1);
        Line(b, -x, y0, -x, y1);
    }
    b.EndObject();

    b.SetLineWidth(3.0f);
    b.BeginLineList();
    Line(b, 0, y0, 0, y1);
    Line(b, x0, 0, x1, 0);
    b.EndObject();

    b.SetLineWidth(1.0f);
    b.AddColor(kLightGrey);
    b.BeginLineList();
    Line(b, x0, y0, x1, y1);
    Line(b, x1, y0, x0, y1);
    if (m_tvSafety) {
        // A margin of 0.2 leaves m = 0.8, so a ±600 by ±450 frame gets lines at y = ±360 from x =
        // -480 to 480.
        const float m = 1.0f - m_tvSafeMargin;
        Line(b, int(x0 * m), int(y0 * m), int(x1 * m), int(y0 * m));
        Line(b, int(x1 * m), int(y1 * m), int(x0 * m), int(y1 * m));
    }
    if (m_ratioField) {
        // Half the width over the ratio gives half the wide picture's height: 600 / 1.7777778
        // truncates to 337, so the lines lie at y = ±337.
        const int h = int(float(x1) / m_wideScreenRatio);
        Line(b, x0, h, x1, h);
        Line(b, x0, -h, x1, -h);
    }
    b.EndObject();

    if (key < 4.0f)
        return;
    Labels labels(b);
    const double h = labels.h();
    const double c = labels.c();
    labels.SetFactor(0.8f);
    // Going down 1.1 times the scaled ascent, 0.8 * h, leaves a gap of a tenth of it between the
    // letter and the frame.
    labels.Draw(-0.5 * labels.Width("S"), y0 - 1.1 * 0.8 * h, "S");
    labels.Draw(-0.5 * labels.Width("N"), y1 + 0.1 * 0.8 * h, "N");
    labels.Draw(x1 + 0.1 * 0.8 * c, -0.5 * 0.8 * h, "E");
    labels.Draw(x0 - 1.1 * 0.8 * c, -0.5 * 0.8 * h, "W");
    if (key < 16.0f)
        return;

    const double gx = 0.1 * 0.8 * c;
    const double gy = 0.1 * 0.8 * h;
    labels.SetFactor(0.6f);
    const int sy = int(y0 / n);
    const int sx = int(x1 / n);
    for (int i = 1; i < n; ++i) {
        const std::string text = Number(i);
        const double w = labels.Width(text.c_str());
        const int yi = sy * i;
        const int xi = sx * i;
        const int left = int(x0 - gx - w);
        const int right = int(x1 + gx);
        for (int x : {left, right}) {
            labels.Draw(x, int(yi - 0.3 * h), text.c_str());
            labels.Draw(x, int(-yi - 0.3 * h), text.c_str());
        }
        const int below = int(y0 - 0.6 * h - gy);
        const int above = int(y1 + gy);
        for (int y : {below, above}) {
            labels.Draw(int(xi - 0.5 * w), y, text.c_str());
            labels.Draw(int(-xi - 0.5 * w), y, text.c_str());
        }
    }
    const std::string count = Number(n);
    const double w = labels.Width(count.c_str());
    const int left = int(x0 - w - 0.06 * c);
    const int right = int(x1 + 0.06 * c);
    for (int y : {int(y0 - 0.66 * h), int(y1 + 0.06 * h)}) {
        labels.Draw(left, y, count.c_str());
        labels.Draw(right, y, count.c_str());
    }
    if (key < 64.0f)
        return;

    labels.SetFactor(0.5f);
    const double g1 = 0.05 * h;
    const double g2 = 0.05 * c;
    for (int i = 1; i < n; ++i) {
        const std::string text = Number(i);
        const double wi = labels.Width(text.c_str());
        const int yi = sy * i;
        const int xi = sx * i;
        // sy is not positive, so yi lies on the S side and -yi on the N side. Each number sits
        // just outside its horizontal line and on the centre side of its vertical line, which
        // spreads the four copies along the diagonals.
        labels.Draw(int(xi - wi - g2), int(yi - g1 - 0.5 * h), text.c_str());
        labels.Draw(int(xi - wi - g2), int(g1 - yi), text.c_str());
        labels.Draw(int(-xi + g2), int(yi - g1 - 0.5 * h), text.c_str());
        labels.Draw(int(-xi + g2), int(g1 - yi), text.c_str());
    }
}

// Lines run every 50 units out from the centre. World size 1200 gives n = 12 and half = 600, so
// they stand at 50 to 550 and the frame at 600. Below 200 there are no inner lines.
void CGridControl::BuildPixelGrid(VS_CanvasObjBuilder& b) const
{
    const int n = m_worldSize / 100;
    const int half = m_worldSize / 2;
    b.SetLineWidth(1.0f);
    // Two passes over the same offsets: light lines first, then multiples of 200 in dark grey, so
    // the dark ones are recorded on top.
    for (bool major : {false, true}) {
        b.AddColor(major ? kDarkGrey : kLightGrey);
        b.BeginLineList();
        for (int i = 1; i < n; ++i) {
            const int d = 50 * i;
            if ((d % 200 == 0) != major)
                continue;
            Line(b, d, -half, d, half);
            Line(b, -d, -half, -d, half);
        }
        for (int i = 1; i < n; ++i) {
            const int d = 50 * i;
            if ((d % 200 == 0) != major)
                continue;
            Line(b, -half, d, half, d);
            Line(b, -half, -d, half, -d);
        }
        b.EndObject();
    }

    b.SetLineWidth(3.0f);
    b.AddColor(kDarkGrey);
    b.BeginLineList();
    Line(b, -half, 0, half, 0);
    Line(b, 0, half, 0, -half);
    b.EndObject();
    b.BeginPolyline();
    b.AddVertice(At(-half, half));
    b.AddVertice(At(half, half));
    b.AddVertice(At(half, -half));
    b.AddVertice(At(-half, -half));
    b.AddVertice(At(-half, half));
    b.EndObject();

    b.SetLineWidth(1.0f);
    b.AddColor(kLightGrey);
    Labels labels(b);
    const double h = labels.h();
    const double c = labels.c();
    // Measured at factor 1, before SetFactor, so 0.4 of it is half the letter's width at 0.8.
    // Likewise 0.88 below is 1.1 * 0.8.
    const double widthS = labels.Width("S");
    const double widthN = labels.Width("N");
    labels.SetFactor(0.8f);
    labels.Draw(-0.4 * widthS, -half - 0.88 * h, "S");
    labels.Draw(-0.4 * widthN, half + 0.08 * h, "N");
    labels.Draw(half + 0.08 * c, -0.4 * h, "E");
    labels.Draw(-half - 0.88 * c, -0.4 * h, "W");
}

// The canvas may be null, before SetCanvas or after a disconnect; the changed state is kept and
// shows at a later Draw.
void CGridControl::Changed()
{
    if (m_canvas)
        m_canvas->Invalidate();
}

void CGridControl::OnShowHideGrid()
{
    m_shown = !m_shown;
    Changed();
}

void CGridControl::OnUpdateShowHideGrid(GUT_CmdUI* state)
{
    state->SetCheck(m_shown, false);
    state->SetText(ShowHideText(m_shown, "IDS_GRID_SHOWHIDE"));
}

void CGridControl::OnUpdateShowHideGridMenu(GUT_CmdUI* state)
{
    state->SetCheck(false, false);
    state->SetText(ShowHideText(m_shown, "IDS_GRID_SHOWHIDE"));
}

// Layering decides whether DrawUnderlay or DrawOverlay replays the recording. The geometry is the
// same either way, so the cache stays valid.
void CGridControl::OnOverlayGrid()
{
    m_overlay = m_overlay == 0 ? 1 : 0;
    Changed();
}

void CGridControl::OnUpdateOverlayGrid(GUT_CmdUI* state)
{
    state->SetCheck(m_overlay == 1, false);
    state->SetText(UT_LoadString(UT_String(m_overlay == 1 ? "IDS_GRID_UNDERLAY" : "IDS_GRID_OVERLAY")));
}

void CGridControl::OnUpdateOverlayGridMenu(GUT_CmdUI* state)
{
    state->SetCheck(false, false);
    state->SetText(UT_LoadString(UT_String(m_overlay == 1 ? "IDS_GRID_UNDERLAY" : "IDS_GRID_OVERLAY")));
}

// The 12 and 16 field grids share their cache keys, so without clearing the flag the old field
// count could be replayed.
void CGridControl::On12FieldGrid()
{
    m_gridType = kFieldGrid;
    m_fieldCount = 12;
    m_cacheValid = false;
    Changed();
}

void CGridControl::OnUpdate12FieldGrid(GUT_CmdUI* state)
{
    state->SetCheck(m_gridType == kFieldGrid && m_fieldCount == 12, true);
}

void CGridControl::On16FieldGrid()
{
    m_gridType = kFieldGrid;
    m_fieldCount = 16;
    m_cacheValid = false;
    Changed();
}

void CGridControl::OnUpdate16FieldGrid(GUT_CmdUI* state)
{
    state->SetCheck(m_gridType == kFieldGrid && m_fieldCount == 16, true);
}

void CGridControl::OnNormalGrid()
{
    m_gridType = kPixelGrid;
    m_cacheValid = false;
    Changed();
}

void CGridControl::OnUpdateNormalGrid(GUT_CmdUI* state)
{
    state->SetCheck(m_gridType == kPixelGrid, true);
}

// Also takes effect on the state while the pixel grid is chosen: BuildPixelGrid ignores the flag,
// and the lines appear with a field grid.
void CGridControl::OnTVSafety()
{
    m_tvSafety = !m_tvSafety;
    m_cacheValid = false;
    Changed();
}

void CGridControl::OnUpdateTVSafety(GUT_CmdUI* state)
{
    state->SetCheck(m_tvSafety, true);
}

void CGridControl::OnRatioField()
{
    m_ratioField = !m_ratioField;
    m_cacheValid = false;
    Changed();
}

void CGridControl::OnUpdateRatioField(GUT_CmdUI* state)
{
    state->SetCheck(m_ratioField, true);
}
