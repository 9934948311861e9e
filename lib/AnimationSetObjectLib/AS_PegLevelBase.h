#pragma once

#include "AS_KeptLookups.h"
#include "C3DPoint.h"
#include "DopeSheetLevelId.h"
#include "SP_AnimationRevision.h"
#include "SP_Cube.h"
#include "SP_FunctionType.h"
#include "UT_String.h"

#include <cstdint>
#include <memory>

class AS_CommonPegLevel;
class AS_SPCompositionOrder;
struct VS_Vector;
class C3DFunction;
class C3DFunctionBox;
class CFunctionBase;
class CFunctionBox;
class CPersistentStore;
class SP_Cube;
class VS_Matrix;
class DD_DropMode;

// The animated transformation that pegs and element levels carry. The
// functions live in the clone-shared peg data; the start frame, offsets and
// loop setting belong to each level, so clones share the motion but may
// start, stand and loop differently. Frames given here are scene frames;
// the functions are keyed relative to the start frame.
class AS_PegLevelBase
{
public:
    enum enPegLoopTypes_t : int32_t
    {
        // The loop value counts cycles.
        kLoopCycles = 0,
        // The loop value is the last frame of the looped animation.
        kLoopLastFrame = 1,
        // The loop value is the number of frames.
        kLoopFrames = 2
    };

    // A drag offset starting here marks a drop that restores a level
    // exactly as it was (undo snapshots).
    static constexpr int32_t UNDO_COMMAND_OFFSET = -1000000;
    // Frame numbers a record may carry.
    static constexpr int32_t kMaxFrame = 1048576;

    struct PegProperties
    {
        int32_t m_startFrame = 0;
        // Not stored: the start frame that dropped properties carried.
        int32_t m_droppedStartFrame = 0;
        double m_offsetNS = 0.0;
        double m_offsetEW = 0.0;
        double m_offsetFB = 0.0;
        double m_splineOffsetNS = 0.0;
        double m_splineOffsetEW = 0.0;
        double m_splineOffsetFB = 0.0;
        int32_t m_loopType = kLoopCycles;
        int32_t m_loopValue = 1;
        int32_t m_reserved = 0;
        bool m_groupOnExport = false;
        bool m_addCompositeForGroup = true;
        bool m_useDrawingPivot = false;
        bool m_loop = false;
    };

    AS_PegLevelBase();
    virtual ~AS_PegLevelBase();
    AS_PegLevelBase(const AS_PegLevelBase&) = delete;
    AS_PegLevelBase& operator=(const AS_PegLevelBase&) = delete;

    // Whether the function's last two keys hold one value (and the
    // preference asks for snapping).
    virtual bool ShouldSnapLastFrame(enSPFunctionType type);
    virtual void SnapLastFrame(enSPFunctionType type);

    // The motion path's cube under the matrix, widened for the loops.
    virtual void GetBoundingCube(SP_Cube& cube, const VS_Matrix& matrix);
    virtual void RecalcBoundingCube(const VS_Matrix& matrix);

    virtual void InitializePeg();
    virtual void DuplicateFrameProperties(int from, int to, bool flag, bool withMotion);
    virtual int Extension();
    virtual void SetConstantPivot(const C3DPoint& point);
    virtual bool IsVelocityScalingLinked();
    virtual void SetVelocityScalingLink(bool on);

    virtual CFunctionBox* GetPegVelocityBox();
    virtual CFunctionBox* GetPegRotationAngleBox();
    virtual CFunctionBox* GetPegScaleNSBox();
    virtual CFunctionBox* GetPegScaleEWBox();
    virtual CFunctionBox* GetPegSkewingAngleBox();
    virtual C3DFunctionBox* GetPegPivotPointBox();
    virtual C3DFunctionBox* GetPegMotionPathBox();

    virtual CFunctionBase* GetPegVelocity();
    virtual CFunctionBase* GetPegRotationAngle();
    virtual CFunctionBase* GetPegScaleNS();
    virtual CFunctionBase* GetPegScaleEW();
    virtual CFunctionBase* GetPegSkewingAngle();
    // The setters take the function and hand the one replaced back to the
    // caller (dropping it deletes it); null when it was the same one.
    virtual std::unique_ptr<CFunctionBase> SetPegVelocity(CFunctionBase* function);
    virtual std::unique_ptr<CFunctionBase> SetPegRotationAngle(CFunctionBase* function);
    virtual std::unique_ptr<CFunctionBase> SetPegScaleNS(CFunctionBase* function);
    virtual std::unique_ptr<CFunctionBase> SetPegScaleEW(CFunctionBase* function);
    virtual std::unique_ptr<CFunctionBase> SetPegSkewingAngle(CFunctionBase* function);
    virtual C3DFunction* GetPegPivotPoint();
    virtual C3DFunction* GetPegMotionPath();
    virtual std::unique_ptr<C3DFunction> SetPegPivotPoint(C3DFunction* function);
    virtual std::unique_ptr<C3DFunction> SetPegMotionPath(C3DFunction* function);

    virtual int GetPegDuration();
    virtual bool GetProportionalScaling();
    virtual double GetPegStaticRotation();
    virtual double GetPegStaticScaleNS();
    virtual double GetPegStaticScaleEW();
    virtual double GetPegStaticSkewing();
    // A duration of 0 also moves the start frame to 0.
    virtual void SetPegDuration(int duration);
    virtual void SetProportionalScaling(bool on);
    virtual void SetPegStaticRotation(double value);
    virtual void SetPegStaticScaleNS(double value);
    virtual void SetPegStaticScaleEW(double value);
    virtual void SetPegStaticSkewing(double value);

    virtual C3DPoint GetPegMotionPathValueAt(double frame);
    virtual void GetPegMotionPathBracketedFramePoint(int frame, C3DPoint& point, C3DPoint& before, C3DPoint& after);
    virtual double GetPegScaleNSValueAt(double frame);
    virtual double GetPegScaleEWValueAt(double frame);
    // Unless `raw`, a pivot that follows the drawing pivot of the first
    // vector-drawing child is moved by it.
    virtual C3DPoint GetPegPivotPointValueAt(double frame, bool raw);
    virtual double GetPegVelocityValueAt(double frame);
    virtual double GetPegRotationAngleValueAt(double frame);
    virtual double GetPegSkewingAngleValueAt(double frame);

    virtual bool GetPivotAppliesToScaling();
    virtual void SetPivotAppliesToScaling(bool on);

    virtual double GetSplineOffsetNS();
    virtual double GetSplineOffsetEW();
    virtual double GetSplineOffsetFB();
    virtual double GetOffsetNS();
    virtual double GetOffsetEW();
    virtual double GetOffsetFB();
    // The frame and loop getters are not meant to be replaced: the matrix
    // reads call them several times a frame, directly.
    virtual int GetStartFrame() final;
    // True only while the flag is set and the animation is longer than one
    // frame; a flag set on a shorter animation is cleared here.
    virtual bool GetLoopFlag() final;
    // For loop type 1, at least the end of the first cycle.
    virtual int GetLoopValue();
    virtual enPegLoopTypes_t GetLoopType() final;
    virtual void SetSplineOffsetNS(double value);
    virtual void SetSplineOffsetEW(double value);
    virtual void SetSplineOffsetFB(double value);
    virtual void SetOffsetNS(double value);
    virtual void SetOffsetEW(double value);
    virtual void SetOffsetFB(double value);
    virtual void SetStartFrame(int frame);
    virtual void SetLoopFlag(bool on);
    virtual void SetLoopType(enPegLoopTypes_t type);
    virtual void SetLoopValue(int value);

    // The position alone (motion path and offsets).
    virtual void GetTranslationMatrix(VS_Matrix& matrix, double frame);
    // Position, rotation and pivots, without scale and skew.
    virtual void GetTranslationRotationMatrix(VS_Matrix& matrix, double frame) = 0;
    // The offsets alone.
    virtual void GetStaticTranslationMatrix(VS_Matrix& matrix, double frame);
    virtual void GetInvTranslationRotationMatrix(VS_Matrix& matrix, double frame) = 0;

    virtual bool GetGroupOnExport();
    virtual void SetGroupOnExport(bool on);
    virtual bool GetAddCompositeForGroup();
    virtual void SetAddCompositeForGroup(bool on);
    virtual bool GetUseDrawingPivot();
    virtual void SetUseDrawingPivot(bool on);
    // Loop type 2 with the current range as its value.
    virtual void ChangeLoopTypeToFixedLength();

    virtual void GetMatrix(VS_Matrix& matrix, double frame) = 0;
    virtual DopeSheetLevelId GetLevelId() const = 0;
    virtual UT_String GetDecoratedLevelName() const = 0;
    virtual AS_CommonPegLevel* GetCommonPegLevel() const = 0;

    // The relative frame at which the functions are read at a scene frame.
    virtual double GetClippedFrameNumber(double frame, bool loop, enPegLoopTypes_t type) final;
    // A curve's value at a scene frame; each completed cycle adds the
    // curve's net change.
    virtual double GetPegFunctionValue(CFunctionBase* function, double frame);
    virtual C3DPoint GetPegFunctionPoint(
        C3DFunction* function, double frame, bool withNeighbours, C3DPoint* before, C3DPoint* after);
    virtual void AdjustPointForLoops(
        C3DFunction* function, C3DPoint& point, double frame, bool withNeighbours, C3DPoint* before, C3DPoint* after);

    void SetCompositionOrder(AS_SPCompositionOrder* order)
    {
        SP_AnimationRevision::Raise();
        m_compositionOrder = order;
    }
    AS_SPCompositionOrder* GetCompositionOrder() const { return m_compositionOrder; }

    int FirstPegFrame();
    int LastPegFrame();
    // The frames the animation covers, loops included.
    int PegRange();
    int LastPegFrameWithLoops();

    // Frames deleted from the exposure of the level.
    void DeletePegCells(int from, int count, const DD_DropMode& mode, int extra);
    void ClonePegCore(AS_PegLevelBase* source);

    void PegPropertyStore(CPersistentStore& store) const;
    // `dropped` reads dropped properties (their start frame kept aside);
    // `apply` puts them into this level's own record.
    void PegPropertyLoad(CPersistentStore& store, bool dropped, bool apply);

    const PegProperties& GetPegProperties() const { return m_properties; }
    const PegProperties& GetDroppedPegProperties() const { return m_droppedProperties; }
    // The exact restore: the dropped record, with its start frame, becomes
    // this level's own.
    void RestoreDroppedPegProperties();

protected:
    // The standard matrix of a peg at a frame, or its translation-rotation
    // part (scale 1, skew 0), or that part's inverse.
    enum class PegMatrixKind
    {
        kFull,
        kTranslationRotation,
        kInverseTranslationRotation
    };
    void ComposePegMatrix(VS_Matrix& matrix, double frame, PegMatrixKind kind);
    // The same around the pivots given: pegs and elements place them apart.
    void ComposePegMatrixAbout(VS_Matrix& matrix, double frame, PegMatrixKind kind, const VS_Vector& scalingPivot,
        const VS_Vector& rotationPivot);
    // The motion path at a frame plus the offsets.
    C3DPoint GetPegPositionAt(double frame);

private:
    // The shared data's box around the motion path under `matrix`.
    void PathCube(AS_CommonPegLevel& common, SP_Cube& cube, const VS_Matrix& matrix);
    // The motion path's samples' stamp, the path sampled first when stale,
    // and kept under `revision` unless it moved meanwhile.
    [[gnu::noinline]] uint64_t ReadPathStamp(AS_CommonPegLevel& common, uint64_t revision);
    // The box worked out and kept under the stamp and the matrix.
    [[gnu::noinline]] void KeepPathCube(
        AS_CommonPegLevel& common, SP_Cube& cube, const VS_Matrix& matrix, uint64_t stamp);
    // ComposePegMatrixAbout with the shared data given (GetCommonPegLevel()).
    void ComposePegMatrixWith(AS_CommonPegLevel* common, VS_Matrix& matrix, double frame, PegMatrixKind kind,
        const VS_Vector& scalingPivot, const VS_Vector& rotationPivot);
    // Moves a pivot by the drawing pivot of the first vector-drawing child
    // when the level follows it.
    void AddDrawingPivot(C3DPoint& pivot, double frame);
    // The duration of the shared data; 0 without it.
    int Duration();
    // The relative frame without loops (GetClippedFrameNumber's first part).
    double ClippedFrame(double frame);

    // Which of the shared data's curves give one value at every frame (but
    // a NaN), and those values: worked out once for a value of the animation
    // revision and the shared data it was read from, so that a read at any
    // other frame takes them without reading the curves.
    enum : uint32_t
    {
        kConstantPath = 1,
        kConstantPivot = 2,
        kConstantRotation = 4,
        kConstantSkew = 8,
        kConstantScaleEW = 16,
        kConstantScaleNS = 32,
        // All a matrix about pivots given reads.
        kConstantAboutPivots = kConstantPath | kConstantRotation | kConstantSkew | kConstantScaleEW | kConstantScaleNS,
        kConstantAll = kConstantAboutPivots | kConstantPivot
    };
    // Laid out in the order a still level reads them (the names, then its
    // matrix), the values last: a frame reads the fewest lines.
    struct ConstantCurves
    {
        uint64_t m_revision = 0;
        const AS_CommonPegLevel* m_common = nullptr;
        uint32_t m_constant = 0;
        // m_constant for a level that does not loop, else none: what a
        // matrix can be kept under one frame for.
        uint32_t m_frameFree = 0;
        // The full matrix of a level whose matrix is the same at every
        // frame: kStillOwnPivot, or kStillAboutPivots built about
        // m_pivots (compared bit for bit); kStillNone before it is built.
        int32_t m_still = 0;
        float m_pivots[6] = {};
        float m_matrix[4][4] = {};
        C3DPoint m_path;
        C3DPoint m_pivot;
        double m_rotation = 0.0;
        double m_skew = 0.0;
        double m_scaleEW = 0.0;
        double m_scaleNS = 0.0;
    };
    enum : int32_t
    {
        kStillNone = 0,
        kStillOwnPivot = 1,
        kStillAboutPivots = 2
    };
    // The answers for the animation as it stands (none constant when it
    // changed while they were worked out).
    const ConstantCurves& GetConstantCurves(AS_CommonPegLevel* common, uint64_t revision)
    {
        if (m_constantCurves.m_revision != revision || m_constantCurves.m_common != common)
            FindConstantCurves(common);
        return m_constantCurves;
    }
    void FindConstantCurves(AS_CommonPegLevel* common);
    // Whether the full matrix is the same at every frame (but a NaN) at
    // `revision`: every curve it reads (`needed`) is constant and the level
    // does not loop. Its matrix is then kept with the answers.
    bool IsStill(AS_CommonPegLevel* common, double frame, uint32_t needed, uint64_t revision)
    {
        return common && (GetConstantCurves(common, revision).m_frameFree & needed) == needed && frame == frame;
    }
    // Builds a still level's full matrix and keeps it as `still` (about
    // `pivots` for kStillAboutPivots) unless the animation changed.
    void ComposeStill(AS_CommonPegLevel* common, VS_Matrix& matrix, double frame, uint64_t revision, int32_t still,
        const float* pivots, const VS_Vector& scalingPivot, const VS_Vector& rotationPivot);
    // What a frame reads of every level lies together: the path stamp, the
    // properties and the answers above (a still level reads no further),
    // then the kept entries' first words; the kept values, which a moving
    // frame seldom reads, come after.
    // The motion path's samples' stamp as read at an animation revision
    // from the shared data named here.
    uint64_t m_pathStamp = 0;
    uint64_t m_pathStampRevision = 0;
    const AS_CommonPegLevel* m_pathStampCommon = nullptr;
    // What the samples read with that stamp come to: no point at all, one
    // point (every sample the same bits, as the box reads them), or more.
    // The box around no point or one point is worked out directly under any
    // matrix, the same operations as around the samples.
    enum class PathShape : uint8_t
    {
        kNone,
        kOnePoint,
        kPoints
    };
    PathShape m_pathShape = PathShape::kPoints;
    // Whether the kept matrices and the kept frames have been found of late.
    AS_KeptLookups m_matrixLookups;
    AS_KeptLookups m_frameLookups;
    VS_Vector m_pathPoint;
    PegProperties m_properties;
    ConstantCurves m_constantCurves;
    // The bits of the kept frame matrices' frames and of the kept matrices'
    // rotations, side by side: a search reads one line to tell most kept
    // entries apart.
    uint64_t m_keptFrameWords[4] = {};
    uint64_t m_keptRotationWords[4] = {};

    // What the last few full matrices were built from, and the matrices:
    // equal values build an equal matrix, so a frame whose curves give the
    // same values as one of them reuses it (a strip moving through its few
    // frames finds each one's here). Read and compared bit for bit.
    struct StandardMatrixInputs
    {
        double m_rotation = 0.0;
        double m_skew = 0.0;
        float m_position[3] = {0.0f, 0.0f, 0.0f};
        float m_scale[3] = {0.0f, 0.0f, 0.0f};
        float m_scalingPivot[3] = {0.0f, 0.0f, 0.0f};
        float m_rotationPivot[3] = {0.0f, 0.0f, 0.0f};
        int32_t m_valid = 0;
        int32_t m_padding = 0;
    };
    struct KeptMatrix
    {
        StandardMatrixInputs m_inputs;
        float m_matrix[4][4] = {};
    };
    // A power of two.
    static constexpr int kKeptMatrices = 4;
    KeptMatrix m_keptMatrices[kKeptMatrices];
    // The first part of the last full matrix built (its scale, pivots and
    // skew; SP_Utils::ComposeStandardMatrixScaleSkew), named by those
    // values' bits: a level that only turns or moves over its frames starts
    // each new matrix from it.
    struct ScaleSkewKey
    {
        double m_skew = 0.0;
        float m_values[6] = {};
        int32_t m_valid = 0;
        int32_t m_padding = 0;
    };
    ScaleSkewKey m_scaleSkewKey;
    float m_scaleSkew[4][4] = {};
    // The full matrices of the last few frames asked (a strip shows four),
    // named by all they are worked out from that the animation revision
    // does not cover, and by the revision: the curves are not read again
    // while nothing of the animation changed. Compared bit for bit.
    struct FrameMatrixKey
    {
        // First: it tells the kept frames apart.
        double m_frame = 0.0;
        uint64_t m_revision = 0;
        const AS_CommonPegLevel* m_common = nullptr;
        // The pivots the matrix was built about; zero for a peg whose
        // pivot is read from its own animation (which the revision covers).
        float m_pivots[6] = {};
        // 1 for a peg's own pivot, 0 for pivots given.
        int32_t m_ownPivot = 0;
        int32_t m_padding = 0;
    };
    struct FrameMatrix
    {
        FrameMatrixKey m_key;
        float m_matrix[4][4] = {};
    };
    // A power of two.
    static constexpr int kKeptFrames = 4;
    // Finds the matrix kept under `key` into `matrix`; `keep` tells whether
    // a matrix worked out instead is to be kept.
    bool FindFrameMatrix(const FrameMatrixKey& key, VS_Matrix& matrix, bool& keep);
    void KeepFrameMatrix(const FrameMatrixKey& key, const VS_Matrix& matrix);
    // The full matrix, kept under `key` when `keep` says so, unless the
    // animation changed while it was read.
    void ComposeAndKeep(AS_CommonPegLevel* common, VS_Matrix& matrix, double frame, const FrameMatrixKey& key,
        const VS_Vector& scalingPivot, const VS_Vector& rotationPivot, bool keep);
    FrameMatrix m_frameMatrices[kKeptFrames];
    static_assert(sizeof m_keptFrameWords == kKeptFrames * sizeof(uint64_t)
        && sizeof m_keptRotationWords == kKeptMatrices * sizeof(uint64_t));
    int32_t m_lastFrameMatrix = 0;
    int32_t m_nextFrameMatrix = 0;
    // The box around the motion path's samples under a matrix, for the
    // last few matrices asked, named by the samples' stamp and the matrix's
    // bits.
    struct KeptCube
    {
        uint64_t m_stamp = 0;
        float m_matrix[4][4] = {};
        SP_Cube m_cube;
    };
    // A power of two.
    static constexpr int kKeptCubes = 4;
    KeptCube m_keptCubes[kKeptCubes];
    int32_t m_keptCubeCount = 0;
    int32_t m_lastKeptCube = 0;
    int32_t m_nextKeptCube = 0;
    // The entry the next new matrix replaces.
    int32_t m_nextKeptMatrix = 0;

    AS_SPCompositionOrder* m_compositionOrder = nullptr;
    PegProperties m_droppedProperties;
};
