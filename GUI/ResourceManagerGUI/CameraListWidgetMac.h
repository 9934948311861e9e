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

// The application's camera-list model, shown by every tool bar's camera
// list. The last one made is the one the tool bars show.
class CameraListWidgetMac : public CameraListWidgetIntr
{
    Q_OBJECT

public:
    explicit CameraListWidgetMac(QObject* parent = nullptr);
    ~CameraListWidgetMac() override;

    void clear() override;
    void insertItem(UT_String const& name) override;
    int count() const override;
    void setCurrentItem(unsigned long index) override;
    // -1 when none.
    int currentItem() const override;
    std::vector<UT_String> cameraList() override;

    // A choice made by the user in a camera list: sets it and tells the
    // listeners.
    void UserChose(int index);

    static CameraListWidgetMac* GetInstance();

private:
    std::vector<UT_String> m_cameras;
    int m_current = -1;
};
