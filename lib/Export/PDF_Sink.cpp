/*
 * Implements the drawing operations with a QPainter on a QPdfWriter that writes into a QSaveFile.
 * Colours, width and path are only remembered as they are set; the stroke and fill calls turn them
 * into paint. The calls must run Open, NewPage, drawing, Close, because painting does nothing
 * before the painter is active. The target file changes only when Close commits, so a sink
 * destroyed earlier leaves it as it was.
 */
#include "PDF_Sink.h"

#include <QBrush>
#include <QColor>
#include <QGradient>
#include <QMap>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QPen>
#include <QSaveFile>

namespace {

class PDF_QtSink : public PDF_Sink
{
public:
    ~PDF_QtSink() override
    {
        // The painter has to end while its writer still exists, and the writer may still send data
        // to the file, so cancelling comes last.
        if (m_painter.isActive())
            m_painter.end();
        if (m_file)
            m_file->cancelWriting();
    }

    bool Open(const QString& path) override
    {
        m_file = std::make_unique<QSaveFile>(path);
        if (!m_file->open(QIODevice::WriteOnly)) {
            m_file.reset();
            return false;
        }
        m_writer = std::make_unique<QPdfWriter>(m_file.get());
        // At 72 dots per inch one painter unit is one point, so page coordinates need no further
        // scaling.
        m_writer->setResolution(72);
        m_writer->setCreator(QStringLiteral("Pellar"));
        return true;
    }

    void NewPage(double width, double height) override
    {
        if (!m_writer)
            return;
        // The layout is set before the page starts because it does not change a page already
        // begun. Exact matching keeps Qt from replacing the size with a similar standard one, and
        // the empty margins put the origin in the page corner.
        const QPageSize size(QSizeF(width, height), QPageSize::Point, QString(), QPageSize::ExactMatch);
        m_writer->setPageLayout(QPageLayout(size, QPageLayout::Portrait, QMarginsF()));
        if (!m_painter.isActive()) {
            m_painter.begin(m_writer.get());
            m_painter.setRenderHint(QPainter::Antialiasing);
        } else {
            m_writer->newPage();
        }
    }

    bool Close() override
    {
        if (!m_file)
            return false;
        // A document without a page still needs one to be a PDF.
        if (!m_painter.isActive() && m_writer)
            m_painter.begin(m_writer.get());
        // Ending the painter makes the writer finish the document, so this must come before the
        // commit; if it fails, the commit is skipped and the temporary file is discarded.
        const bool painted = m_painter.isActive() && m_painter.end();
        m_writer.reset();
        const bool written = painted && m_file->commit();
        m_file.reset();
        return written;
    }

    void SetFillColor(int red, int green, int blue, int alpha) override { m_fill = QColor(red, green, blue, alpha); }
    void SetLineColor(int red, int green, int blue, int alpha) override { m_line = QColor(red, green, blue, alpha); }
    void SetLineWidth(double width) override { m_width = width; }
    void SetRoundCapsAndJoins() override { m_round = true; }

    void MoveTo(const QPointF& p) override { m_path.moveTo(p); }
    void LineTo(const QPointF& p) override { m_path.lineTo(p); }
    void CubicTo(const QPointF& end, const QPointF& control1, const QPointF& control2) override
    {
        // Qt wants the two control points first and the end point last, unlike this interface.
        m_path.cubicTo(control1, control2, end);
    }
    void ClosePath() override { m_path.closeSubpath(); }
    void EndPath() override { m_path = QPainterPath(); }

    void StrokePath() override
    {
        if (!m_painter.isActive())
            return;
        QPen pen(m_line);
        pen.setWidthF(m_width);
        pen.setCapStyle(m_round ? Qt::RoundCap : Qt::FlatCap);
        pen.setJoinStyle(m_round ? Qt::RoundJoin : Qt::MiterJoin);
        m_painter.strokePath(m_path, pen);
    }

    void FillPath() override
    {
        if (!m_painter.isActive())
            return;
        // A new QPainterPath uses the odd-even rule and EndPath replaces the path, so the rule is
        // set again at each fill.
        m_path.setFillRule(Qt::WindingFill);
        m_painter.fillPath(m_path, m_fill);
    }

    void DefineGradient(const QString& name, bool radial, const std::vector<GradientStop>& stops) override
    {
        // Out-of-range values are pulled to the nearest limit: a position of 1.2 becomes 1.0 and a
        // red of 300 becomes 255.
        QGradientStops qtStops;
        for (const GradientStop& stop : stops)
            qtStops.append({qBound(0.0, double(stop.position), 1.0),
                QColor(qBound(0, int(stop.red), 255), qBound(0, int(stop.green), 255), qBound(0, int(stop.blue), 255),
                    qBound(0, int(stop.alpha), 255))});
        m_gradients.insert(name, {radial, qtStops});
    }

    void FillWithGradient(const QString& name, const QTransform& gradientToPage) override
    {
        const auto found = m_gradients.constFind(name);
        if (!m_painter.isActive() || found == m_gradients.cend())
            return;
        // Both shapes are built at unit size; the brush transform below stretches them over the
        // page, and pad spread continues the end colours beyond them.
        QLinearGradient linear(0.0, 0.0, 1.0, 0.0);
        QRadialGradient radial(QPointF(0.0, 0.0), 1.0);
        QGradient& gradient = found->radial ? static_cast<QGradient&>(radial) : static_cast<QGradient&>(linear);
        gradient.setSpread(QGradient::PadSpread);
        if (!found->stops.isEmpty())
            gradient.setStops(found->stops);
        QBrush brush(gradient);
        brush.setTransform(gradientToPage);
        m_path.setFillRule(Qt::WindingFill);
        m_painter.fillPath(m_path, brush);
    }

private:
    struct Gradient
    {
        bool radial = false;
        QGradientStops stops;
    };

    // Members are destroyed in reverse order, so the painter goes before the writer it paints on
    // and the writer before its file.
    std::unique_ptr<QSaveFile> m_file;
    std::unique_ptr<QPdfWriter> m_writer;
    QPainter m_painter;
    QPainterPath m_path;
    QColor m_fill {0, 0, 0};
    QColor m_line {0, 0, 0};
    double m_width = 1.0;
    bool m_round = false;
    QMap<QString, Gradient> m_gradients;
};

} // namespace

std::unique_ptr<PDF_Sink> PDF_CreateQtSink()
{
    return std::make_unique<PDF_QtSink>();
}
