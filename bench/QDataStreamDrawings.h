// The peer's form of a drawing for the record benchmarks, as a program storing
// its own drawings with Qt would: a QDataStream of the merge code, the layers
// and their strokes (style, stops, and the path: the point count, the
// on-curve flags as bits and the points as floats; a path several strokes
// share is written once and then referred to by number).
#pragma once

#include "GR_BezierPath2d.h"
#include "GR_Layer.h"
#include "GR_LayerNode.h"
#include "GR_StrokeData.h"
#include "GR_VectorDrawingObj.h"
#include "GR_VectorStroke.h"
#include "UT_Node.h"

#include <QDataStream>

#include <map>
#include <vector>

// Stores a vector drawing in a QDataStream and rebuilds it from there. WriteDrawing walks the
// layers from the bottom one up and hands each path it has not met yet to WritePath; ReadDrawing
// and ReadPath take the fields back in the same order and widths, so a change on one side needs
// the same change on the other. Shared paths rest on a numbering that is not stored with the path:
// both sides count the paths written in full, from 1, in stream order.
inline void WritePath(QDataStream& out, const GR_BezierPath2d& path)
{
    const unsigned n = path.GetNumPoints();
    // One bit a point, rounded up to whole bytes: 10 points take 2 bytes.
    std::vector<char> flags((n + 7) / 8, 0);
    for (unsigned k = 0; k < path.GetNumPointsOnCurve(); ++k) {
        const unsigned i = path.GetOnCurveIndex(k);
        // Point 10 is bit 2 of byte 1; ReadPath picks it out with the same division and remainder.
        flags[i / 8] = static_cast<char>(flags[i / 8] | (1 << (i % 8)));
    }
    // The count has 16 bits, so a path may have at most 65,535 points.
    out << quint16(n);
    out.writeRawData(flags.data(), static_cast<int>(flags.size()));
    for (unsigned i = 0; i < n; ++i) {
        const GR_BezierPath2d::Point p(path.GetPoint(i));
        out << p.m_x << p.m_y;
    }
}

inline void ReadPath(QDataStream& in, GR_BezierPath2d& path)
{
    quint16 n = 0;
    in >> n;
    // Must round as WritePath does, or the points after the flags would be read from the wrong
    // position.
    std::vector<char> flags((n + 7u) / 8u);
    in.readRawData(flags.data(), static_cast<int>(flags.size()));
    path.Clear();
    for (unsigned i = 0; i < n; ++i) {
        float x = 0;
        float y = 0;
        in >> x >> y;
        path.Append(GR_Point2d(x, y), (flags[i / 8] >> (i % 8)) & 1);
    }
}

inline void WriteDrawing(QDataStream& out, const GR_VectorDrawingObj& drawing)
{
    // The layers are a linked list and their count precedes them in the stream, hence a first pass
    // just to count.
    quint32 layers = 0;
    for (GR_LayerNode* node = drawing.GetBottomLayerNode(); node; node = node->GetNextLayerNode())
        ++layers;
    // Keyed by address: equal paths in two different objects are both written in full.
    std::map<const GR_BezierPath2d*, quint32> written;
    out << quint8(drawing.GetMergeCode()) << layers;
    for (GR_LayerNode* node = drawing.GetBottomLayerNode(); node; node = node->GetNextLayerNode()) {
        out << qint16(node->m_layer->GetLayerType()) << qint32(node->m_layer->GetNumStrokes());
        for (const GR_VectorStroke* stroke : *node->m_layer) {
            const GR_LineStyle& style = stroke->GetLineStyle();
            out << quint8(style.GetLineType()) << style.GetRawThickness() << qint64(style.GetColorID().GetValue());
            // Zeros in four fields that ReadDrawing reads into `flag` and `index` and does not
            // use; they must keep these types and this order.
            out << qint16(0) << quint32(0) << qint16(0) << quint32(0);
            out << stroke->GetHeadStop() << stroke->GetTailStop();
            const GR_BezierPath2d* path = &stroke->GetPath();
            const auto found = written.find(path);
            if (found != written.end()) {
                out << true << found->second;
            } else {
                out << false;
                WritePath(out, *path);
                // The size is taken before the insertion, so the first path gets 1 and the second
                // 2.
                written.emplace(path, quint32(written.size() + 1));
            }
        }
    }
}

inline void ReadDrawing(QDataStream& in, GR_VectorDrawingObj& read)
{
    // The null entry takes up index 0, so that the first path read lands at 1, the number
    // WriteDrawing gave it.
    std::vector<const GR_BezierPath2d*> registered {nullptr};
    quint8 merge = 0;
    quint32 layers = 0;
    in >> merge >> layers;
    for (quint32 l = 0; l < layers; ++l) {
        qint16 type = 0;
        qint32 count = 0;
        in >> type >> count;
        auto* layer = new GR_Layer(&read, static_cast<GR_Layer::LayerType>(type));
        read.InsertNodeAt(UT_NodePosition {0, l}, *new GR_LayerNode(layer));
        for (qint32 i = 0; i < count; ++i) {
            GR_StrokeData data;
            quint8 lineType = 0;
            float thickness = 0;
            qint64 colour = 0;
            qint16 flag = 0;
            quint32 index = 0;
            bool head = false;
            bool tail = false;
            bool shared = false;
            in >> lineType >> thickness >> colour >> flag >> index >> flag >> index >> head >> tail >> shared;
            data.m_lineStyle
                = GR_LineStyle(static_cast<GR_LineStyle::LineType>(lineType), CM_ColorId_t(colour), thickness);
            data.m_headStop = head;
            data.m_tailStop = tail;
            if (shared) {
                in >> index;
                data.m_path = *registered.at(index);
                layer->Insert(data);
            } else {
                ReadPath(in, data.m_path);
                auto* stroke = new GR_VectorStroke(data, layer);
                // Registers the path inside the stroke, not the one in `data`, which is gone at
                // the end of this pass.
                registered.push_back(&stroke->GetPath());
                if (!layer->Insert(stroke))
                    delete stroke;
            }
        }
    }
    read.SetMergeCode(merge);
}
