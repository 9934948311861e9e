#pragma once

#include "AS_ClonableLevel.h"
#include "CFunctionBox.h"

#include <algorithm>

class AS_CommonCameraLevel;
class CFunctionBase;
class SP_Cube;

// A camera of a scene: where it stands, the size of its frame in pixels and
// its field of view, constant or animated over a range of frames.
class AS_CameraLevelObj : public AS_ClonableLevel
{
public:
    // The cube of a camera as the scene views draw it; installed by the
    // scene-planning tools, which know the camera's outline per view.
    using BoundingCubeProvider = void (*)(AS_CameraLevelObj& camera, SP_Cube& cube, int frame, int viewType);
    static void SetBoundingCubeProvider(BoundingCubeProvider provider);

    // Field-of-view limits, in degrees.
    static constexpr double kMinFOV = 10.0;
    static constexpr double kMaxFOV = 150.0;
    // Longest field-of-view range a record may declare, in frames.
    static constexpr int32_t kMaxRange = 1048576;

    // For loading: range 10, 640 by 480, no shared data yet.
    AS_CameraLevelObj();
    AS_CameraLevelObj(AS_CommonCameraLevel* common, DopeSheetLevelId id, int range, int width, int height);
    ~AS_CameraLevelObj() override;

    // A width or height of 0 gives 640 by 480.
    static AS_CameraLevelObj* BuildCamera(
        const UT_String& name, const DopeSheetLevelId& id, int range, int width, int height);
    static AS_CameraLevelObj* BuildLevel(const UT_String& name, const DopeSheetLevelId& id);

    // The clonable level's record, then the camera record.
    void Load(CPersistentStore& store) override;
    void Store(CPersistentStore& store) const override;
    void ClearModifiedFlag(bool) override { }
    // 0 while the field of view is constant.
    int Range() const override;
    int FirstFrame() const override;
    // First frame plus range (a constant camera ends where it starts).
    int LastFrame() const override;
    void Draw(CGraphicOps&, int) override { }
    void StoreWithoutCommon(CPersistentStore& store) override;
    void LoadWithoutCommon(CPersistentStore& store) override;
    AS_ClonableLevel* Duplicate(const UT_String& name, DopeSheetLevelId id, bool withContent) override;
    bool IsDuplicatable() const override { return true; }
    AS_ClonableLevel* Clone(const DopeSheetLevelId& id, bool withContent) override;
    bool IsClonable() const override { return false; }

    void InitializeCamera(int range, int width, int height);
    void CloneData(AS_CameraLevelObj* source);
    void PropertyCopy(const AS_CameraLevelObj* source);

    static double ClipFOV(double angle);
    // The full viewing angle in degrees at a scene frame, within the limits.
    double GetFOVValueAt(double frame) const;
    void GetBoundingCube(SP_Cube& cube, int frame, int viewType);

    // A drag offset with the start frame relative to `first`; none for an
    // undo snapshot.
    std::unique_ptr<CPersistentObjBase> CreateSequence(int32_t first, int32_t count, DB_RegisterObjList& list,
        const DD_DragMode& mode, const AS_DopeSheetId& scene, DD_DragBmpList* bitmaps) override;
    // The start frame follows the drop: `first` plus the dragged offset, or
    // moved later by `first` without one.
    bool DropSequence(int32_t first, int32_t count, CPersistentObjBase& sequence, const DD_DropMode& mode,
        DD_SharedCellsBankList& banks, DB_RegisterObjList& list, bool flag, const AS_DopeSheetId& scene,
        AS_SPCompositionOrder& order, CAnimationSetObj* set, UT_ComplexCommand* undo) override;

    // The level base's drag properties and the camera record.
    std::unique_ptr<DD_DragDataStore> CreateLevelProperties() override;
    // The base's properties (the annotation is not taken) and the camera
    // record straight into this camera; nothing changes when the store is
    // short.
    void DropProperties(DD_DragDataStore* data, bool apply) override;
    // The camera record alone, as drag data carries it.
    void CreateLevelProperties(CPersistentStore& store) const;
    void DropProperties(CPersistentStore& store);

    double GetX() const { return m_x; }
    double GetY() const { return m_y; }
    double GetZ() const { return m_z; }
    void SetPosition(double x, double y, double z)
    {
        m_x = x;
        m_y = y;
        m_z = z;
    }
    void SetWidth(double width) { m_width = width; }
    void SetHeight(double height) { m_height = height; }
    double GetWidth() const { return m_width; }
    double GetHeight() const { return m_height; }
    int GetStartFrame() const { return m_startFrame; }
    // Held to the frames the camera record may carry.
    void SetStartFrame(int frame) { m_startFrame = std::clamp(frame, -kMaxRange, kMaxRange); }
    int GetCameraRange() const { return m_range; }
    // Held to the ranges the camera record may carry.
    void SetCameraRange(int range) { m_range = std::clamp(range, 0, kMaxRange); }
    bool IsConstantFOV() const { return m_constantFOV; }
    void SetConstantFOV(bool on) { m_constantFOV = on; }
    double GetConstantFOV() const { return m_fov; }
    void SetConstantFOVValue(double angle) { m_fov = angle; }
    CFunctionBox* GetFOVFunctionBox() { return &m_fovFunction; }
    CFunctionBase* GetFOVFunction() const { return m_fovFunction.GetFunction(); }

private:
    void StoreCameraRecord(CPersistentStore& store) const;
    void LoadCameraRecord(CPersistentStore& store);

    int32_t m_range = 10;
    int32_t m_startFrame = 0;
    double m_x = 0.0;
    double m_y = 0.0;
    double m_z = 0.0;
    double m_height = 480.0;
    double m_width = 640.0;
    CFunctionBox m_fovFunction;
    bool m_constantFOV = true;
    double m_fov = 30.0;
};
