#pragma once

#include "AS_PlaceholderLevel.h"

// A camera of a scene: its name and the size of its field.
class AS_CameraLevelObj : public AS_PlaceholderLevel
{
public:
    AS_CameraLevelObj()
        : AS_PlaceholderLevel(kCameraLevel)
    { }

    static AS_CameraLevelObj* BuildCamera(
        const UT_String& name, const DopeSheetLevelId& id, int range, int width, int height);

    void Load(CPersistentStore& store) override;
    void Store(CPersistentStore& store) const override;

    void SetWidth(double width) { m_width = width; }
    void SetHeight(double height) { m_height = height; }
    double GetWidth() const { return m_width; }
    double GetHeight() const { return m_height; }

private:
    int m_range = 10;
    double m_width = 640.0;
    double m_height = 480.0;
};
