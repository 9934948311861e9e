#pragma once

#include <QPointF>
#include <QString>
#include <QTransform>

#include <cstdint>
#include <memory>
#include <vector>

// The drawing operations a one-page PDF document is written with: colours,
// one path at a time built from lines and cubic curves, strokes, fills and
// named gradients defined once per document. PDF_QtSink writes them through
// QPdfWriter; tests put a recorder in its place.
class PDF_Sink
{
public:
    struct GradientStop
    {
        float position = 0.0f;
        int32_t red = 0;
        int32_t green = 0;
        int32_t blue = 0;
        int32_t alpha = 255;
    };
    // A gradient takes at most this many stops.
    static constexpr size_t kMaxGradientStops = 8;

    virtual ~PDF_Sink() = default;

    // False, leaving no file, when the document cannot be written there.
    virtual bool Open(const QString& path) = 0;
    // Page size in points.
    virtual void NewPage(double width, double height) = 0;
    // True once the complete document is in place at the path.
    virtual bool Close() = 0;

    virtual void SetFillColor(int red, int green, int blue, int alpha) = 0;
    virtual void SetLineColor(int red, int green, int blue, int alpha) = 0;
    virtual void SetLineWidth(double width) = 0;
    virtual void SetRoundCapsAndJoins() = 0;

    virtual void MoveTo(const QPointF& p) = 0;
    virtual void LineTo(const QPointF& p) = 0;
    virtual void CubicTo(const QPointF& end, const QPointF& control1, const QPointF& control2) = 0;
    virtual void ClosePath() = 0;
    // Forgets the current path.
    virtual void EndPath() = 0;
    virtual void StrokePath() = 0;
    // Nonzero winding: holes run the other way round from their outline.
    virtual void FillPath() = 0;

    // The unit gradient: along x from 0 to 1, or radial over the unit circle.
    virtual void DefineGradient(const QString& name, bool radial, const std::vector<GradientStop>& stops) = 0;
    // Fills the current path with a defined gradient mapped to the page by
    // `gradientToPage`.
    virtual void FillWithGradient(const QString& name, const QTransform& gradientToPage) = 0;
};

// Writes through QPdfWriter into a file that replaces the target only once
// the document is complete.
std::unique_ptr<PDF_Sink> PDF_CreateQtSink();
