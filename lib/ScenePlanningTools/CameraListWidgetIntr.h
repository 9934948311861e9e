#pragma once

#include "UT_String.h"

#include <QObject>

#include <vector>

// The camera list that the scene-planning tools fill and listen to.
class CameraListWidgetIntr : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual void clear() = 0;
    virtual void insertItem(UT_String const& name) = 0;
    virtual int count() const = 0;
    virtual void setCurrentItem(unsigned long index) = 0;
    virtual int currentItem() const = 0;
    virtual std::vector<UT_String> cameraList() = 0;

Q_SIGNALS:
    // The user chose a camera in a tool bar's camera list; the program's own
    // changes never emit it.
    void selectionChanged();
};
