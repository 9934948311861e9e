// Paints random stroke sets read from arbitrary bytes and checks what the
// paint bucket gives: no crash, every walk bounded, a region returned holds
// the click, no temporary gap stroke left behind, and a click that finds
// no region leaves the drawing's layers as they were.
//
// Layout: a settings byte (bits 0-1: gap size 0, 2, 4 or 8; bit 2: close
// gaps; bits 3-4: the given layer, 3 for none), the click as two 16-bit
// integers, then strokes: a header byte (bits 0-2: 2 to 9 points; bits
// 3-4: layer 0 to 2; bit 5: closed) followed by its points, each two 16-bit
// integers. Coordinates are divided by 64, so that points meet, cross and
// come close on a fine grid. With bit 5 of the settings set, stroke points
// are two raw 32-bit floats instead (huge, NaN and infinite ones included).

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <QLoggingCategory>

#include "GR_Contour.h"
#include "GR_DrawingAccess.h"
#include "GR_LayerNode.h"
#include "GR_Paint.h"
#include "GR_StrokeData.h"
#include "GR_VectorDrawingObj.h"

namespace {

constexpr size_t kMaxStrokes = 24;
constexpr int kLayers = 3;

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

double RawCoordinate(const uint8_t* p)
{
    float v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

double Coordinate(const uint8_t* p)
{
    const auto v = static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
    return v / 64.0;
}

size_t CountLayers(const GR_VectorDrawingObj& drawing, GR_Layer::LayerType type)
{
    size_t count = 0;
    for (GR_LayerNode* node = drawing.GetBottomLayerNode(); node; node = node->GetNextLayerNode())
        count += node->m_layer && node->m_layer->GetLayerType() == type ? 1 : 0;
    return count;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = [] {
        QLoggingCategory::setFilterRules(QStringLiteral("pellar.drawingeditor=false"));
        return true;
    }();
    (void)quiet;
    if (size < 5)
        return 0;
    const uint8_t settings = data[0];
    static constexpr double kGapSizes[4] = {0.0, 2.0, 4.0, 8.0};
    const double gapSize = kGapSizes[settings & 3];
    const bool closeGaps = (settings & 4) != 0;
    const int targetIndex = (settings >> 3) & 3;
    const bool raw = (settings & 0x20) != 0;
    const size_t pointBytes = raw ? 8 : 4;
    const GR_Point2d click(Coordinate(data + 1), Coordinate(data + 3));

    GR_VectorDrawingObj drawing;
    std::vector<GR_Layer*> layers;
    for (int i = 0; i < kLayers; ++i) {
        auto* node = new GR_LayerNode(new GR_Layer(&drawing, GR_Layer::kDefault));
        Check(drawing.InsertNodeAt({0, drawing.GetLayerCount()}, *node));
        layers.push_back(node->m_layer);
    }
    GR_DrawingAccess access(nullptr);
    access.SetCurrentDrawing(&drawing);
    access.BeginOperations(GR_DrawingAccess::kTopological);
    size_t at = 5;
    size_t strokes = 0;
    while (at < size && strokes < kMaxStrokes) {
        const uint8_t header = data[at++];
        const size_t count = (header & 7) + 2;
        GR_StrokeData stroke;
        for (size_t k = 0; k < count && at + pointBytes <= size; ++k, at += pointBytes)
            stroke.m_path.Append(raw ? GR_Point2d(RawCoordinate(data + at), RawCoordinate(data + at + 4))
                                     : GR_Point2d(Coordinate(data + at), Coordinate(data + at + 2)),
                true);
        if (stroke.m_path.GetNumPoints() < 2)
            break;
        if (header & 0x20)
            stroke.m_path.Append(stroke.m_path.GetPoint(0), true);
        stroke.m_lineStyle = GR_LineStyle(GR_LineStyle::kType2, CM_ColorId_t(0), 1.0f);
        access.Insert(stroke, layers[static_cast<size_t>(((header >> 3) & 3) % kLayers)]);
        ++strokes;
    }
    // Layers the batch left empty are gone; take the given layer afterwards.
    GR_DrawingAccess::GR_LayerListener follow(*layers[targetIndex < kLayers ? static_cast<size_t>(targetIndex) : 0]);
    access.AddListener(&follow);
    access.EndOperations(true);
    access.RemoveListener(&follow);
    GR_Layer* target = targetIndex < kLayers ? follow.GetLayer() : nullptr;

    const unsigned layersBefore = drawing.GetLayerCount();
    GR_Paint paint(access, closeGaps, gapSize, 100.0);
    GR_Contour* contour = paint.Paint(click, target);
    // The walks together are bounded.
    Check(paint.GetWalkSteps() <= GR_Paint::kMaxTotalSteps);
    Check(CountLayers(drawing, GR_Layer::kGapClosing) == 0);
    if (!contour) {
        Check(drawing.GetLayerCount() == layersBefore);
        return 0;
    }
    const double step = 1.0 / 2048.0;
    const GR_Point2d snapped(std::floor(click.m_x / step + 0.5) * step, std::floor(click.m_y / step + 0.5) * step);
    Check(contour->IsContaining(snapped, GR_Constants::NonZero, nullptr));
    return 0;
}
