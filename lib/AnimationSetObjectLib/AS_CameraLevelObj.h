#pragma once

#include "AS_DopeSheetLevelObj.h"

// A camera of a scene: its name and the size of its field.
class AS_CameraLevelObj : public AS_DopeSheetLevelObj
{
public:
    AS_CameraLevelObj()
        : AS_DopeSheetLevelObj(DopeSheetLevelId(), AS_CAMERA_LEVEL)
    { }

    static AS_CameraLevelObj* BuildCamera(
        const UT_String& name, const DopeSheetLevelId& id, int range, int width, int height);

    void Load(CPersistentStore& store) override;
    void Store(CPersistentStore& store) const override;

    AS_CommonLevelId GetCommonLevelId() const override { return AS_CommonLevelId(m_levelId); }
    UT_String GetLevelName() const override { return m_name; }
    void SetLevelName(const UT_String& name) override { m_name = name; }

    void SetWidth(double width) { m_width = width; }
    void SetHeight(double height) { m_height = height; }
    double GetWidth() const { return m_width; }
    double GetHeight() const { return m_height; }

private:
    UT_String m_name;
    int m_range = 10;
    double m_width = 640.0;
    double m_height = 480.0;
};
