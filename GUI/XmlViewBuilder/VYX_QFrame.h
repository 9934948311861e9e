#pragma once

#include <QFrame>

// The frame of a "frame" element (and of a nested "layout"), laid out by its
// own grid.
class VYX_QFrame : public QFrame
{
    Q_OBJECT
public:
    VYX_QFrame(QWidget* parent, const QString& name, Qt::WindowFlags flags = {});
};
