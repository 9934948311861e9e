#pragma once

#include "CameraListWidgetIntr.h"
#include "UT_String.h"

#include <QObject>

#include <vector>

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
