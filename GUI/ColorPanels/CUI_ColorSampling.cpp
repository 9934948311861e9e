/*
 * Turns mouse positions into a selected pixel and reports each selection with ColorSelected.
 * Press, move and release all go through SetSelectedColorPos, which clamps the position and stores
 * point and colour together. When the configuration enables it, a flying swatch follows the
 * selection, driven by two time lines created on first use. Both feed animationStep, which tells
 * them apart by whether the show line is running, and which writes the static transform and
 * opacity of CUI_ColorPreview.
 */
#include "CUI_ColorSampling.h"

#include "CUI_ColorPreview.h"
#include "UT_Config.h"
#include "UT_ConfigKeys.h"
#include "VYX_Localizer.h"
#include "VYX_ReadXmlFile.h"

#include <QBitmap>
#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QTimeLine>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kShowMilliseconds = 350;
constexpr int kHideMilliseconds = 250;
// Stands in for 0, where the logarithm has no finite value and a scale would collapse the
// transform.
constexpr qreal kSmallest = 0.00001;

QPixmap SkinPixmap(const char* name)
{
    return VYX_LoadPixmap(VYX_Localizer::Instance()->GetResourcePath(QString::fromLatin1(name)));
}

// A time line stopped half-way carries on from there; one that reached its
// end plays again from the start.
void StartOrResume(QTimeLine* line)
{
    if (line->currentTime() > 0 && line->currentTime() < line->duration())
        line->resume();
    else
        line->start();
}

} // namespace

CUI_ColorSampling::CUI_ColorSampling(QWidget* parent, const char* name)
    : QLabel(parent)
{
    setObjectName(QString::fromUtf8(name ? name : ""));
    setCursor(Qt::CrossCursor);
    // Top-left alignment, no margins and the fixed size set with the image make a widget position
    // equal to an image pixel, which the mouse handlers and paintEvent rely on.
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setContentsMargins(0, 0, 0, 0);
    setMargin(0);
    const UT_Config* config = UT_Config::Instance();
    m_flyingPreviewEnabled = config && config->GetConfig(UT_ConfigKey::kColourSamplingFlag);
    if (m_flyingPreviewEnabled) {
        // Made a child of the window rather than of this label, so that it is not clipped at the
        // label's edges.
        m_flyingPreview = new CUI_ColorPreview(window(), "preview");
        m_flyingPreview->SetBackgroundImage(SkinPixmap("colorPalette/colorPreviewBackground.png"));
        const QPixmap mask = SkinPixmap("colorPalette/colorPreviewMask.png");
        m_flyingPreview->SetColorMask(mask.isNull() ? QBitmap() : mask.mask());
        m_flyingPreview->hide();
    }
}

// The flying preview belongs to the window, which deletes it; the time lines
// are this widget's children.
CUI_ColorSampling::~CUI_ColorSampling() = default;

void CUI_ColorSampling::SetColorSamplingImage(const QImage& image)
{
    // One pixel layout for the exact search and the selection alike.
    m_samplingImage = image.isNull() ? QImage() : image.convertToFormat(QImage::Format_ARGB32);
    setFixedSize(m_samplingImage.size());
    setPixmap(QPixmap::fromImage(m_samplingImage));
}

void CUI_ColorSampling::SetColorIndicatorImage(const QImage& image)
{
    m_indicatorImage = image;
}

// A colour missing from the picture is still kept as the selected one, but then no signal is sent
// and the marked point stays as it was.
void CUI_ColorSampling::SetInitialColor(const unsigned int& colour)
{
    m_selectedColor = colour;
    const QPoint first = GetFirstPoint(colour);
    if (first.x() >= 0)
        SetSelectedColorPos(first);
}

void CUI_ColorSampling::SetSelectedColorPos(const QPoint& point)
{
    // This check must come first: an empty image would give std::clamp an upper bound of -1, below
    // its lower bound.
    if (m_samplingImage.isNull())
        return;
    // A drag may leave the widget, so the position is pulled to the edge: in a picture 200 wide, x
    // = -5 becomes 0 and x = 250 becomes 199.
    const QPoint clamped(
        std::clamp(point.x(), 0, m_samplingImage.width() - 1), std::clamp(point.y(), 0, m_samplingImage.height() - 1));
    if (!m_samplingImage.valid(clamped))
        return;
    m_selectedPoint = clamped;
    m_selectedColor = m_samplingImage.pixel(clamped);
    // Sent after point and colour are both stored, so a slot reads matching values. It is sent
    // even if the colour is the same as before.
    Q_EMIT ColorSelected();
    update();
}

QPoint CUI_ColorSampling::GetFirstPoint(const unsigned int& colour) const
{
    const int width = m_samplingImage.width();
    const int height = m_samplingImage.height();
    for (int x = 0; x < width; ++x) {
        for (int y = 0; y < height; ++y) {
            // Reading a line as QRgb relies on the 32-bit format set in SetColorSamplingImage. The
            // comparison includes alpha, so a colour made by qRgb() matches only fully opaque
            // pixels.
            if (reinterpret_cast<const QRgb*>(m_samplingImage.constScanLine(y))[x] == colour)
                return {x, y};
        }
    }
    return {-1, -1};
}

void CUI_ColorSampling::mousePressEvent(QMouseEvent* event)
{
    m_dragging = true;
    // Select first: MovePreview takes both its colour and its place from the selection.
    SetSelectedColorPos(event->position().toPoint());
    if (m_flyingPreview) {
        MovePreview();
        showPreview_anim();
    }
}

void CUI_ColorSampling::mouseMoveEvent(QMouseEvent* event)
{
    // Moves without a preceding press are ignored, which matters if mouse tracking is on.
    if (!m_dragging)
        return;
    SetSelectedColorPos(event->position().toPoint());
    if (m_flyingPreview)
        MovePreview();
}

void CUI_ColorSampling::mouseReleaseEvent(QMouseEvent* event)
{
    m_dragging = false;
    if (m_flyingPreview)
        hidePreview_anim();
    SetSelectedColorPos(event->position().toPoint());
}

void CUI_ColorSampling::MovePreview()
{
    // The swatch lives in its parent's coordinates, so the corner goes through global ones. A
    // selected point of (10, 20) puts it at (15, 25) of this label, just clear of the pointer.
    QWidget* host = m_flyingPreview->parentWidget();
    m_flyingPreview->SetColor(
        QColor::fromRgb(qRgb(qRed(m_selectedColor), qGreen(m_selectedColor), qBlue(m_selectedColor))));
    const QPoint corner = m_selectedPoint + QPoint(5, 5);
    m_flyingPreview->move(host ? host->mapFromGlobal(mapToGlobal(corner)) : corner);
    m_flyingPreview->raise();
    m_flyingPreview->update();
}

QTimeLine* CUI_ColorSampling::MakeTimeLine(int duration)
{
    auto* line = new QTimeLine(duration, this);
    line->setEasingCurve(QEasingCurve::OutCurve);
    connect(line, &QTimeLine::valueChanged, this, &CUI_ColorSampling::animationStep);
    connect(line, &QTimeLine::finished, this, &CUI_ColorSampling::animationFinished);
    return line;
}

// Interrupts a running fade, since a press wants the swatch back at once. QTimeLine::stop() does
// not emit finished(), so animationFinished is not called by the interruption.
void CUI_ColorSampling::showPreview_anim()
{
    if (!m_flyingPreview)
        return;
    if (!m_showTimeLine)
        m_showTimeLine = MakeTimeLine(kShowMilliseconds);
    if (m_hideTimeLine && m_hideTimeLine->state() == QTimeLine::Running)
        m_hideTimeLine->stop();
    if (m_showTimeLine->state() == QTimeLine::Running)
        m_showTimeLine->stop();
    StartOrResume(m_showTimeLine);
}

void CUI_ColorSampling::hidePreview_anim()
{
    if (!m_flyingPreview)
        return;
    if (!m_hideTimeLine)
        m_hideTimeLine = MakeTimeLine(kHideMilliseconds);
    // A swatch still growing is allowed to finish. If a quick click ends 100 ms into the 350 ms
    // growth, the request is remembered, and animationFinished starts the 250 ms fade once the
    // growth is complete.
    if (m_showTimeLine && m_showTimeLine->state() == QTimeLine::Running) {
        m_hidePending = true;
        return;
    }
    StartOrResume(m_hideTimeLine);
}

// Runs at the end of either time line. QTimeLine has already left the Running state when it emits
// finished(), so the hide request is not deferred again.
void CUI_ColorSampling::animationFinished()
{
    if (!m_hidePending)
        return;
    m_hidePending = false;
    hidePreview_anim();
}

void CUI_ColorSampling::animationStep(qreal value)
{
    if (!m_flyingPreview)
        return;
    const qreal u = value == 0.0 ? kSmallest : value;
    // Rises steeply, then levels off: 0.5 gives about 0.86 and 1 gives exactly 1. Below about
    // 0.0067 the result is negative, which is why both uses test for curve > 0.
    const qreal curve = 0.2 * std::log(u) + 1.0;
    if (m_showTimeLine && m_showTimeLine->state() == QTimeLine::Running) {
        CUI_ColorPreview::opacity = 1.0;
        const qreal scale = curve > 0.0 ? curve : kSmallest;
        CUI_ColorPreview::paintTrans = QTransform::fromScale(scale, scale);
        if (m_flyingPreview->isHidden())
            m_flyingPreview->show();
        m_flyingPreview->update();
        return;
    }
    // The end of the fade. The opacity is shared, so it goes back to 1 or other swatches would
    // stay faint.
    if (value == 1.0) {
        m_flyingPreview->hide();
        CUI_ColorPreview::opacity = 1.0;
        return;
    }
    // The fade uses the same curve upside down: at 0.5 the opacity is already down to about 0.14.
    CUI_ColorPreview::opacity = curve > 0.0 ? 1.0 - curve : 0.99999;
    CUI_ColorPreview::paintTrans = QTransform();
    m_flyingPreview->update();
}

void CUI_ColorSampling::paintEvent(QPaintEvent* event)
{
    QLabel::paintEvent(event);
    if (m_selectedPoint.x() < 0)
        return;
    QPainter painter(this);
    const int x = m_selectedPoint.x();
    const int y = m_selectedPoint.y();
    // The mark is chosen in order: the skin's indicator, a pixmap cursor if one is set, then a
    // drawn cross. A shape cursor such as the constructor's cross has no pixmap.
    if (!m_indicatorImage.isNull()) {
        painter.drawImage(x - m_indicatorImage.width() / 2, y - m_indicatorImage.height() / 2, m_indicatorImage);
        return;
    }
    const QPixmap cross = cursor().pixmap();
    if (!cross.isNull()) {
        painter.drawPixmap(x - cross.width() / 2, y - cross.height() / 2, cross);
        return;
    }
    // The four arms stop one pixel short of the centre, so the chosen pixel stays visible.
    painter.setPen(QPen(Qt::black, 1));
    painter.drawLine(x - 8, y, x - 1, y);
    painter.drawLine(x + 8, y, x + 1, y);
    painter.drawLine(x, y - 8, x, y - 1);
    painter.drawLine(x, y + 8, x, y + 1);
}
