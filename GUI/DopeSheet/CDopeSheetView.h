#pragma once

#include "AS_CellIteratorObservable.h"

#include <QImage>
#include <QWidget>

#include <array>

class CAnimationSetObj;

// The exposure-sheet window. Until the exposure sheet's grid exists it shows
// the current scene's strip: its first four frames side by side as panels,
// the current frame outlined; a click on a panel makes that frame current.
// TODO(DopeSheet): the grid of levels and cells, its editing, and the static
// light table.
class CDopeSheetView : public QWidget, public AS_CellIteratorObserverInterface
{
    Q_OBJECT

public:
    static constexpr int kPanels = 4;

    explicit CDopeSheetView(QWidget* parent);
    ~CDopeSheetView() override;

    void setInternalStyle(QStyle* style);
    // The panel's place in the widget.
    QRect PanelRect(int panel) const;
    // The picture of the panel's frame, rendered when last painted.
    const QImage& PanelImage(int panel) const { return m_images[static_cast<size_t>(panel)]; }

    void OnUpdateCellIterator(const AS_CellIteratorObserverData& data) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void RenderPanels();

    std::array<QImage, kPanels> m_images;
};
