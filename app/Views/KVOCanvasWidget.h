#pragma once

#include "KVOCanvasImplementation.h"

#include <QWidget>

// The canvas widget of the QPainter back end: a plain child widget whose
// paints its delegate draws.
class KVOCanvasWidget : public QWidget, public KVOCanvasImplementation
{
    Q_OBJECT

public:
    explicit KVOCanvasWidget(QWidget* parent = nullptr);
    ~KVOCanvasWidget() override;

    QWidget* GetWidget() override { return this; }
    void Update() override { update(); }
    void MakeCurrent() override { }
    void Repaint() override { repaint(); }

public Q_SLOTS:
    // The chain of command goes on from the canvas to its canvas view.
    void GetDelegate(QObject** out);

protected:
    void paintEvent(QPaintEvent* event) override;
};
