#include "CDopeSheetView.h"

#include "AS_CellIterator.h"
#include "CAnimationSetObj.h"
#include "CDopeSheetObj.h"
#include "MMX_FrameRenderer.h"
#include "SR_BitMapCanvas.h"
#include "SR_BitMapRenderer.h"
#include "VL_CameraView.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr int kGap = 6;

} // namespace

CDopeSheetView::CDopeSheetView(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("DopeSheetView"));
    setMinimumSize(4 * 48 + 5 * kGap, 48);
    AS_GlobalCellIteratorObservable().AddObserver(this);
}

CDopeSheetView::~CDopeSheetView()
{
    AS_GlobalCellIteratorObservable().RemoveObserver(this);
}

void CDopeSheetView::setInternalStyle(QStyle* style)
{
    if (style)
        setStyle(style);
}

QRect CDopeSheetView::PanelRect(int panel) const
{
    const int width = std::max(1, (this->width() - (kPanels + 1) * kGap) / kPanels);
    const int height = std::max(1, this->height() - 2 * kGap);
    return QRect(kGap + panel * (width + kGap), kGap, width, height);
}

void CDopeSheetView::OnUpdateCellIterator(const AS_CellIteratorObserverData&)
{
    update();
}

void CDopeSheetView::RenderPanels()
{
    const CAnimationSetObj* set = CAnimationSetObj::s_pAS;
    const CDopeSheetObj* scene = set ? set->GetCurrentDopeSheet() : nullptr;
    for (int panel = 0; panel < kPanels; ++panel) {
        QImage& image = m_images[static_cast<size_t>(panel)];
        const QRect rect = PanelRect(panel);
        image = QImage();
        if (!scene)
            continue;
        SR_BitMapCanvasQImage canvas;
        canvas.SetBackground(VS_RGBA(255, 255, 255, 255));
        SR_BitMapRenderer renderer(true, true, false, false, true, true, false);
        VL_CameraView view;
        MMX_FrameRenderer frames;
        if (!frames.Setup(true, unsigned(rect.width()), unsigned(rect.height()), &canvas, &view, &renderer, 32))
            continue;
        frames.SetRenderScene(scene);
        AS_CellIterator cell(AS_GlobalCellIteratorObservable());
        cell.SetCurrentFrame(panel);
        frames.Render(cell);
        if (const QImage* picture = canvas.GetImage())
            image = picture->copy();
    }
}

void CDopeSheetView::paintEvent(QPaintEvent*)
{
    RenderPanels();
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    const int current = AS_GlobalCellIteratorObservable().GetCurrentFrame();
    for (int panel = 0; panel < kPanels; ++panel) {
        const QRect rect = PanelRect(panel);
        const QImage& image = m_images[static_cast<size_t>(panel)];
        if (image.isNull())
            painter.fillRect(rect, Qt::white);
        else
            painter.drawImage(rect.topLeft(), image);
        painter.setPen(QPen(panel == current ? QColor(230, 120, 0) : QColor(120, 120, 120), panel == current ? 3 : 1));
        painter.drawRect(rect.adjusted(0, 0, -1, -1));
    }
}

void CDopeSheetView::mousePressEvent(QMouseEvent* event)
{
    for (int panel = 0; panel < kPanels; ++panel) {
        if (!PanelRect(panel).contains(event->position().toPoint()))
            continue;
        AS_CellIteratorObservable& iterator = AS_GlobalCellIteratorObservable();
        if (iterator.GetCurrentFrame() != panel && iterator.SetCurrentFrame(panel)) {
            AS_CellIteratorObserverData data;
            data.m_kind = AS_CellIteratorObserverData::kCurrentCellMoved;
            data.m_value = panel;
            iterator.UpdateAllObserver(nullptr, data);
        }
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}
