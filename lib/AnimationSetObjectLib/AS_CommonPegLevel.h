#pragma once

#include "AS_CommonLevel.h"
#include "C2DPoint.h"
#include "C3DFunctionBox.h"
#include "CFunctionBox.h"
#include "SP_AnimationRevision.h"
#include "SP_Cube.h"

#include <cstdint>
#include <memory>

class AS_DopeSheetId;
class C3DFunction;
class C3DPoint;
class CFunctionBase;
class DD_DragDataStore;
class DD_DropMode;
class VS_Matrix;

// The animation that clones of a peg or element share: seven functions, the
// frames they span, static values added to or multiplied with them and two
// switches. A second set holds a dropped level's animation until the drop
// merges it.
class AS_CommonPegLevel : public AS_CommonLevel
{
public:
    AS_CommonPegLevel* AsCommonPegLevel() override { return this; }
    // How dropped values become the receiver's: positions moved by x, y,
    // z; angles turned by rotation and skew (degrees); scale values
    // multiplied by the two factors.
    struct Delta
    {
        double x = 0.0;
        double y = 0.0;
        double z = 0.0;
        double rotation = 0.0;
        double skew = 0.0;
        double scaleEW = 1.0;
        double scaleNS = 1.0;
    };

    // The boxes own their functions; the motion path and velocity-based
    // scales hold the address of the velocity box, so a set never moves.
    class Attributes
    {
    public:
        Attributes() = default;
        Attributes(const Attributes&) = delete;
        // A move: the source's functions come over and its boxes are left
        // empty.
        Attributes& operator=(Attributes& source);

        // The motion path and velocity-based scales follow the velocity box.
        void InitFunctionConnections();
        // A set read from outside may lack functions; those it lacks get
        // keyless ones so that evaluation always has a function.
        void FillMissingFunctions();

        int32_t m_duration = 0;
        int32_t m_empty = 1;
        CFunctionBox m_rotation;
        CFunctionBox m_scaleNS;
        CFunctionBox m_scaleEW;
        CFunctionBox m_skew;
        CFunctionBox m_velocity;
        C3DFunctionBox m_motionPath;
        C3DFunctionBox m_pivot;
        bool m_velocityScalingLink = false;
        C2DPoint m_staticScale {1.0, 1.0};
        double m_staticSkew = 0.0;
        double m_staticRotation = 0.0;
        bool m_proportionalScaling = false;
        bool m_pivotAppliesToScaling = false;
        bool m_valid = false;
    };

    // Longest animation a record may declare, in frames.
    static constexpr int32_t kMaxDuration = 1048576;

    AS_CommonPegLevel();
    AS_CommonPegLevel(const UT_String& name, AS_CommonLevelId id, int duration);
    // A copy of `source`'s animation under a new name and id.
    AS_CommonPegLevel(const UT_String& name, AS_CommonLevelId id, const AS_CommonPegLevel* source);
    ~AS_CommonPegLevel() override;

    void Load(CPersistentStore& store) override;
    void Store(CPersistentStore& store) const override;

    virtual void SetConstantPivot(const C3DPoint& point);
    // Each setter takes the function and hands the one it replaces back to
    // the caller (dropping it deletes it); null when it was the same one.
    virtual std::unique_ptr<CFunctionBase> SetPegRotationAngle(CFunctionBase* function);
    virtual std::unique_ptr<CFunctionBase> SetPegScaleNS(CFunctionBase* function);
    virtual std::unique_ptr<CFunctionBase> SetPegScaleEW(CFunctionBase* function);
    virtual std::unique_ptr<CFunctionBase> SetPegSkewingAngle(CFunctionBase* function);
    virtual std::unique_ptr<CFunctionBase> SetPegVelocity(CFunctionBase* function);
    virtual std::unique_ptr<C3DFunction> SetPegPivotPoint(C3DFunction* function);
    virtual std::unique_ptr<C3DFunction> SetPegMotionPath(C3DFunction* function);
    virtual void SetPivotAppliesToScaling(bool on);
    // Default functions for `duration` frames when `create`: no keys for 0,
    // one key for 1, keys at both ends otherwise.
    virtual void InitializePegCommon(int duration, bool create);
    // Merges the dropped animation into this one over a range of frames
    // (see the definition); returns the receiving level's new start frame.
    virtual int DropSequence(long dropStart, long length, int ownStart, int startOffset, const DD_DropMode& mode,
        const Delta& delta, const AS_DopeSheetId& sceneId);
    // Fits the velocity curve to the keyed range of the motion path and the
    // velocity-based scales; whether it changed.
    virtual bool adjustVelocity(bool stretch);
    // The smallest key frame at or after `frame`, velocity keys only when
    // asked; -1 when none.
    virtual int getNextKey(int frame, bool withVelocity) const;

    int GetPegDuration() const { return m_attributes.m_duration; }
    // Held to kMaxDuration, the longest a record may carry.
    void SetPegDuration(int duration);
    bool IsEmpty() const { return m_attributes.m_empty != 0; }
    CFunctionBase* GetPegRotationAngle() const { return m_attributes.m_rotation.GetFunction(); }
    CFunctionBase* GetPegScaleNS() const { return m_attributes.m_scaleNS.GetFunction(); }
    CFunctionBase* GetPegScaleEW() const { return m_attributes.m_scaleEW.GetFunction(); }
    CFunctionBase* GetPegSkewingAngle() const { return m_attributes.m_skew.GetFunction(); }
    CFunctionBase* GetPegVelocity() const { return m_attributes.m_velocity.GetFunction(); }
    C3DFunction* GetPegMotionPath() const { return m_attributes.m_motionPath.GetFunction(); }
    C3DFunction* GetPegPivotPoint() const { return m_attributes.m_pivot.GetFunction(); }
    CFunctionBox* GetPegRotationAngleBox() { return &m_attributes.m_rotation; }
    CFunctionBox* GetPegScaleNSBox() { return &m_attributes.m_scaleNS; }
    CFunctionBox* GetPegScaleEWBox() { return &m_attributes.m_scaleEW; }
    CFunctionBox* GetPegSkewingAngleBox() { return &m_attributes.m_skew; }
    CFunctionBox* GetPegVelocityBox() { return &m_attributes.m_velocity; }
    C3DFunctionBox* GetPegMotionPathBox() { return &m_attributes.m_motionPath; }
    C3DFunctionBox* GetPegPivotPointBox() { return &m_attributes.m_pivot; }
    bool GetProportionalScaling() const { return m_attributes.m_proportionalScaling; }
    void SetProportionalScaling(bool on)
    {
        SP_AnimationRevision::Raise();
        m_attributes.m_proportionalScaling = on;
    }
    bool GetPivotAppliesToScaling() const { return m_attributes.m_pivotAppliesToScaling; }
    bool IsVelocityScalingLinked() const { return m_attributes.m_velocityScalingLink; }
    void SetVelocityScalingLink(bool on)
    {
        SP_AnimationRevision::Raise();
        m_attributes.m_velocityScalingLink = on;
    }
    double GetPegStaticRotation() const { return m_attributes.m_staticRotation; }
    double GetPegStaticScaleNS() const { return m_attributes.m_staticScale.GetNS(); }
    double GetPegStaticScaleEW() const { return m_attributes.m_staticScale.GetEW(); }
    double GetPegStaticSkewing() const { return m_attributes.m_staticSkew; }
    void SetPegStaticRotation(double value)
    {
        SP_AnimationRevision::Raise();
        m_attributes.m_staticRotation = value;
    }
    void SetPegStaticScaleNS(double value)
    {
        SP_AnimationRevision::Raise();
        m_attributes.m_staticScale.SetNS(value);
    }
    void SetPegStaticScaleEW(double value)
    {
        SP_AnimationRevision::Raise();
        m_attributes.m_staticScale.SetEW(value);
    }
    void SetPegStaticSkewing(double value)
    {
        SP_AnimationRevision::Raise();
        m_attributes.m_staticSkew = value;
    }
    const Attributes& GetAttributes() const { return m_attributes; }
    const Attributes& GetDroppedAttributes() const { return m_droppedAttributes; }

    // The level-properties record and this record, for drag data.
    void CreateLevelProperties(DD_DragDataStore* data) const;
    void CreateLevelProperties(CPersistentStore& store) const;
    // A dropped level's record into the dropped attributes, which become
    // valid once read whole. Payload versions no reader knows are the
    // storage error.
    void DropLevelProperties(DD_DragDataStore* data, bool apply);
    void DropLevelProperties(CPersistentStore& store, bool apply);
    bool HasDroppedPeg() const { return m_droppedAttributes.m_valid; }
    void DiscardDroppedPeg() { m_droppedAttributes.m_valid = false; }
    // The dropped attributes replace the animation (exact restore); nothing
    // when none were read.
    void CopyDroppedPeg();
    // Whether the dropped functions the mode selects have no key within
    // [from, from + count - 1]; otherwise `first` and `last` are the
    // outermost keys found (the whole range with the create-keyframe flag).
    bool isDropSequenceEmpty(
        const DD_DropMode& mode, int from, int count, int& first, int& last, bool withVelocity) const;
    // Copies the chosen dropped functions' keys of [sourceStart,
    // sourceStart + count) to `destination`, converted by `delta`; returns
    // sourceStart.
    int InsertFunctionRange(int sourceStart, int count, int destination, const DD_DropMode& mode, const Delta& delta);

    // Keys at or after `at` move by `count` frames; a negative count
    // removes frames. A move that would carry a key of any function past
    // the frames a curve record may carry moves none.
    void CreateFrames(int at, int count);
    void shiftAllKeyFrames(int count);
    void ResequenceFunctions(int duration, bool flag);
    // The duration the functions need afterwards.
    int DeleteFrames(int from, int count, const DD_DropMode& mode);
    bool fixMotionPathLooseKeys(int& last, int n);
    int getRelativeFirstFrameWithKeyFrame(bool withVelocity) const;
    int getRelativeLastFrameWithKeyFrame(bool withVelocity) const;

    void RecalcBoundingCube(const VS_Matrix& matrix);
    void GetBoundingCube(SP_Cube& cube, const VS_Matrix& matrix);

    void PropertyStore(CPersistentStore& store) const;
    void PropertyLoad(CPersistentStore& store, bool intoDropped);

private:
    // Whether the dropped keys the mode converts stay representable.
    bool ConvertedKeysFit(int64_t sourceStart, int64_t count, const DD_DropMode& mode, const Delta& delta) const;
    // Whether the keys of all seven functions at or after `from` stay on
    // frames a curve record may carry when moved by `delta` frames.
    bool KeysStayStorable(double from, int delta) const;

    Attributes m_attributes;
    Attributes m_droppedAttributes;
    bool m_boundingCubeValid = false;
    SP_Cube m_boundingCube;
};
