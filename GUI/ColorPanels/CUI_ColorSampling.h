#pragma once

#include <QImage>
#include <QLabel>
#include <QPoint>
#include <QRgb>

class CUI_ColorPreview;
class QTimeLine;

// The skin's picture of colours the user points into. The pixel under the
// pointer becomes the selected colour; an indicator marks it. Optionally a
// small swatch flies beside the pointer, growing in and fading out.
class CUI_ColorSampling : public QLabel
{
    Q_OBJECT

public:
    CUI_ColorSampling(QWidget* parent, const char* name);
    ~CUI_ColorSampling() override;

    // Fixes the widget to the image's size and shows the image.
    void SetColorSamplingImage(const QImage& image);
    void SetColorIndicatorImage(const QImage& image);
    // The colour becomes the selected one, and the first pixel of exactly
    // that value (alpha included) is selected when there is one.
    void SetInitialColor(const unsigned int& colour);
    // Selects the pixel nearest to `point`; nothing for an empty image.
    void SetSelectedColorPos(const QPoint& point);
    // The first pixel of that exact value, leftmost column first and topmost
    // within it; (-1, -1) when there is none.
    QPoint GetFirstPoint(const unsigned int& colour) const;

    QRgb GetSelectedColor() const { return m_selectedColor; }
    QPoint GetSelectedPoint() const { return m_selectedPoint; }
    CUI_ColorPreview* GetFlyingPreview() const { return m_flyingPreview; }
    QTimeLine* GetShowTimeLine() const { return m_showTimeLine; }
    QTimeLine* GetHideTimeLine() const { return m_hideTimeLine; }
    bool IsHidePending() const { return m_hidePending; }
    bool IsDragging() const { return m_dragging; }

Q_SIGNALS:
    void ColorSelected();

public Q_SLOTS:
    void showPreview_anim();
    void hidePreview_anim();
    void animationStep(qreal value);
    void animationFinished();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void MovePreview();
    QTimeLine* MakeTimeLine(int duration);

    QRgb m_selectedColor = 0;
    QPoint m_selectedPoint {-1, -1};
    QImage m_samplingImage;
    QImage m_indicatorImage;
    bool m_dragging = false;
    bool m_flyingPreviewEnabled = false;
    CUI_ColorPreview* m_flyingPreview = nullptr;
    QTimeLine* m_showTimeLine = nullptr;
    QTimeLine* m_hideTimeLine = nullptr;
    bool m_hidePending = false;
};
