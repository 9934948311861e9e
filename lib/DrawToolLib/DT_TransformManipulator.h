#pragma once

#include "GR_ManipulableObj.h"
#include "GR_Matrix2x3.h"
#include "GR_Point2d.h"

#include <cstdint>

class CGraphicOps;
struct UT_Point;

// The handles of the matrix that places a texture or a gradient in a
// drawing: drawn over the view and into picking passes, hit-tested, and
// turned into the matrix a drag of one handle gives. A drag that would
// leave the matrix without an inverse gives the matrix back unchanged.
class DT_TransformManipulator
{
public:
    // 0 none, 1 move, 2 rotate, 3 x axis (the gradient's length), 4 y axis,
    // 5 both axes, 6 the y axis by its middle, 7 the x axis by its middle.
    using Id = std::uint32_t;

    // One handle, as picking hands it back.
    class Pickable : public GR_ManipulableObj
    {
    public:
        explicit Pickable(Id id = 0)
            : m_id(id)
        { }
        Pickable(const Pickable& other)
            : GR_ManipulableObj(other)
            , m_id(other.m_id)
        { }
        Pickable& operator=(const Pickable& other)
        {
            m_id = other.m_id;
            return *this;
        }
        Id GetId() const { return m_id; }

    private:
        Id m_id;
    };

    explicit DT_TransformManipulator(const GR_Matrix2x3& matrix);
    // Owners hold the handles through this base.
    virtual ~DT_TransformManipulator();

    virtual void Draw(CGraphicOps& ops) = 0;
    // `from` is the press point and `to` the pointer, in model units.
    virtual GR_Matrix2x3 MoveManipulator(const Pickable& handle, const GR_Point2d& from, const GR_Point2d& to) = 0;
    // The handle under the device point; 0 when none.
    virtual Id IsOverManipulator(const UT_Point& device, const CGraphicOps& ops) const = 0;

    // Minus the screen angle, in degrees, of the axis the handle drags (x
    // for 3, y for 4, the diagonal for 5; 0 for the others).
    double GetAngleInDegreeForManipulator(Id id, const CGraphicOps& ops) const;

    // A handle, 6 pixels across (7 and pickable in a picking pass).
    static void DrawControlPoint(CGraphicOps& ops, bool square, const GR_Point2d& point, Id id);
    // The point 15 device pixels beyond `b` on the ray from `a`.
    static GR_Point2d Sg_CalculateAddedDeltaPoint(const GR_Point2d& a, const GR_Point2d& b, const CGraphicOps& ops);

    const GR_Matrix2x3& GetMatrix() const { return m_matrix; }
    void SetMatrix(const GR_Matrix2x3& matrix) { m_matrix = matrix; }
    // The matrix's image of a point of its own space.
    GR_Point2d At(double x, double y) const { return m_matrix.Transform(GR_Point2d(x, y)); }

protected:
    // The first handle of `order` within 3 device pixels in x and y.
    Id HitTest(const UT_Point& device, const CGraphicOps& ops, const Id* order, int count) const;
    // Where a handle sits; the rotate handle depends on the view.
    virtual GR_Point2d HandlePoint(Id id, const CGraphicOps& ops) const = 0;
    // The result unless its linear part cannot be inverted.
    GR_Matrix2x3 Checked(const GR_Matrix2x3& result) const;
    // The rotation about `centre` by the angle swept from `from` to `to`,
    // in 15-degree steps while Shift is held.
    GR_Matrix2x3 Rotated(const GR_Point2d& centre, const GR_Point2d& from, const GR_Point2d& to) const;

    GR_Matrix2x3 m_matrix;
};

// Textures, and through the radial gradient its ellipse too.
class DT_TextureManipulator : public DT_TransformManipulator
{
public:
    explicit DT_TextureManipulator(const GR_Matrix2x3& matrix);

    void Draw(CGraphicOps& ops) override;
    GR_Matrix2x3 MoveManipulator(const Pickable& handle, const GR_Point2d& from, const GR_Point2d& to) override;
    Id IsOverManipulator(const UT_Point& device, const CGraphicOps& ops) const override;

protected:
    GR_Point2d HandlePoint(Id id, const CGraphicOps& ops) const override;
};

class DT_RadialGradientManipulator : public DT_TextureManipulator
{
public:
    explicit DT_RadialGradientManipulator(const GR_Matrix2x3& matrix);
    void Draw(CGraphicOps& ops) override;
};

class DT_LinearGradientManipulator : public DT_TransformManipulator
{
public:
    explicit DT_LinearGradientManipulator(const GR_Matrix2x3& matrix);

    void Draw(CGraphicOps& ops) override;
    GR_Matrix2x3 MoveManipulator(const Pickable& handle, const GR_Point2d& from, const GR_Point2d& to) override;
    Id IsOverManipulator(const UT_Point& device, const CGraphicOps& ops) const override;

protected:
    GR_Point2d HandlePoint(Id id, const CGraphicOps& ops) const override;
};
