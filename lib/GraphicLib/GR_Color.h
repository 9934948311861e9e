#pragma once

#include "CM_Color.h"
#include "CM_Types.h"
#include "CPersistentObjBase.h"
#include "GR_Matrix2x3.h"
#include "UT_SharedPtr.h"

#include <cstdint>

class CGraphicOps;
class CM_BaseColorObj;
class GR_RecordBuffer;
struct GR_Box2d;

// A drawing's shared reference to a palette colour, with the matrix that
// places a gradient or texture on the drawing. Strokes hold it through
// UT_SharedPtr; every reference has a creation sequence number that orders
// references wherever an order "by identity" is needed.
class GR_Color : public CPersistentObjBase, public UT_ShareBase
{
public:
    GR_Color();
    explicit GR_Color(const CM_ColorId_t& colorId);
    GR_Color(const CM_ColorId_t& colorId, const GR_Matrix2x3& matrix);
    // Null: no colour. A texture is placed at ten drawing units per pixel
    // of its first style's image.
    explicit GR_Color(const CM_BaseColorObj* colour);
    GR_Color(const CM_BaseColorObj* colour, const GR_Matrix2x3& matrix);
    GR_Color(const GR_Color& other);
    GR_Color& operator=(const GR_Color& other);
    ~GR_Color() override;

    static UT_SharedPtr<GR_Color> CreateWith(const CM_ColorId_t& colorId);
    static UT_SharedPtr<GR_Color> CreateWith(const CM_ColorId_t& colorId, const GR_Matrix2x3& matrix);
    // The colour's matrix followed by `move`; for null, no colour placed by
    // `move`.
    static UT_SharedPtr<GR_Color> CopyMovedVersion(const GR_Color* colour, const GR_Matrix2x3& move);
    // Maps the unit x vector at the origin onto the segment from `from` to
    // `to`.
    static GR_Matrix2x3 CalculateMatrixFrom2Point(const GR_Point2d& from, const GR_Point2d& to);
    // Radial gradients fill the ellipse inscribed in the box; the others run
    // along its horizontal mid-line from left to right.
    static GR_Matrix2x3 GetDefaultMatrix(const GR_Box2d& box, const CM_Color::enColorType& type);

    // Whether both references look the same in the context's scene; exact:
    // gradients and textures need bit-identical matrices.
    bool LookTheSame(const GR_Color& other, const CGraphicOps& ops) const;

    const CM_ColorId_t& GetColorID() const { return m_colorId; }
    const GR_Matrix2x3& GetMatrix() const { return m_matrix; }
    bool IsMatrixInitialized() const { return m_matrixInitialized; }
    uint64_t GetSequence() const { return m_sequence; }

    void Load(CPersistentStore& store) override;
    void Store(CPersistentStore& store) const override;

private:
    CM_ColorId_t m_colorId;
    GR_Matrix2x3 m_matrix;
    bool m_matrixInitialized = false;
    uint64_t m_sequence;
};

// A colour reference as an object shared within the store. Reading keeps the
// object only when it is a GR_Color (otherwise the pointer becomes null); an
// index the store never registered, or one of a shared value that is not a
// persistent object, is unexpected data.
CPersistentStore& operator<<(CPersistentStore& store, const UT_SharedPtr<GR_Color>& colour);
CPersistentStore& operator>>(CPersistentStore& store, UT_SharedPtr<GR_Color>& colour);
// The same reference gathered into `out`: a null one (the marker and index
// 0 the store writes for it) stays in `out`, any other goes to the store
// after what `out` held.
void GR_AppendColorReference(GR_RecordBuffer& out, const UT_SharedPtr<GR_Color>& colour);
