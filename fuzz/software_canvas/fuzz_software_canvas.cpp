// Draws arbitrary geometry into the picking and vectorisation canvases:
// triangles, lines, points and stencil levels with any float coordinates
// (huge, infinite, not a number). Nothing may be written outside their
// buffers and every primitive must finish quickly.
//
// Input: width and height bytes, then operations of one byte each: the low
// three bits choose it, the rest is its count; coordinates follow as raw
// floats.
#include "VS_PickingCanvas.h"
#include "VS_VectorizationCanvas.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Hands out the input front to back. Past the end every read yields zero, so an operation cut
// short still gets all its coordinates and no caller has to check the length. The bytes are
// borrowed, not copied.
class Reader
{
public:
    Reader(const uint8_t* data, std::size_t size)
        : m_data(data)
        , m_size(size)
    { }
    bool More() const { return m_pos < m_size; }
    uint8_t Byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }
    float Float()
    {
        // Braced initialisers run left to right, so the four bytes keep their input order; memcpy
        // then takes them as a float whatever the bit pattern, NaN and infinity included.
        uint8_t b[4] = {Byte(), Byte(), Byte(), Byte()};
        float f;
        std::memcpy(&f, b, sizeof f);
        return f;
    }

private:
    const uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};

// The drawing case picks an entry with a literal modulo 5 and passes the value less 5 to the
// indexed call, so a change in length must be made there too.
const unsigned kKinds[] = {VS_CanvasObjBuilder::kTriangleList, VS_CanvasObjBuilder::kTriangleFan,
    VS_CanvasObjBuilder::kTriangleStrip, VS_CanvasObjBuilder::kLineList, VS_CanvasObjBuilder::kPolyline};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    Reader in(data, size);
    const long width = in.Byte();
    const long height = in.Byte();
    VS_PickingCanvas picking(width, height, false);
    VS_VectorizationCanvas mask(width, height);
    picking.BeginDraw(true, true, false);
    mask.BeginDraw(true, true, false);
    unsigned levels = 0;
    int operations = 0;
    // The pre-increment stops the loop after 63 operations, which bounds the work for long inputs.
    while (in.More() && ++operations < 64) {
        const uint8_t op = in.Byte();
        // At most 31. For example, op 42 gives case 2 with count 5: five vertices take 40 bytes,
        // then one more byte picks the kind.
        const unsigned count = op >> 3;
        switch (op & 7) {
        case 0:
        case 1:
        case 2: {
            std::vector<VS_Vector> v(count);
            for (VS_Vector& p : v)
                p = VS_Vector(in.Float(), in.Float(), 0.0f);
            std::vector<uint32_t> indices(count);
            // Reversed order, so count 3 gives 2, 1, 0; every index stays below count.
            for (unsigned i = 0; i < count; ++i)
                indices[i] = count - 1 - i;
            const unsigned kind = kKinds[in.Byte() % 5];
            picking.SetArray(v.data(), v.size(), VS_RGBA(uint32_t(op) * 7919u));
            picking.RenderVertices(kind, count, 0, nullptr, nullptr);
            if (count > 0)
                picking.RenderIndexVertices(kind - 5, count, indices.data());
            mask.SetArray(v.data(), v.size(), VS_RGBA());
            mask.RenderVertices(kind, count, 0, nullptr, nullptr);
            break;
        }
        case 3: {
            // Starting from identity makes each operation replace the previous projection instead
            // of adding to it.
            VS_Matrix m = VS_Matrix::CreateIdentity();
            m.Scale(in.Float(), in.Float(), 1.0f);
            m.Translate(in.Float(), in.Float(), 0.0f);
            picking.SetProjectionMatrixImpl(m);
            mask.SetProjectionMatrixImpl(m);
            break;
        }
        case 4: {
            picking.SetPointSizeImpl(in.Float());
            std::vector<VS_Vector> v(count);
            // Fewer colours than points: count 5 passes 2, and count 1 passes none.
            std::vector<VS_RGBA> colours(count / 2);
            for (VS_Vector& p : v)
                p = VS_Vector(in.Float(), in.Float(), 0.0f);
            picking.Points(count, unsigned(colours.size()), v.data(), colours.data());
            break;
        }
        case 5:
            // Counts the stencils begun and not yet cleared, with nesting capped at 12.
            if (levels < 12) {
                picking.BeginStencil(count & 1, nullptr, VS_Vector(), VS_Vector());
                ++levels;
            }
            break;
        case 6:
            if (levels > 0) {
                picking.EndStencil();
                picking.ClearStencil();
                --levels;
            }
            break;
        default:
            picking.EndStencil();
            picking.Create(unsigned(count), unsigned(count), 0);
            break;
        }
    }
    // Clears what the input left open. The counter wraps after the last test but is not read
    // again.
    while (levels-- > 0)
        picking.ClearStencil();
    // Sides may be 0 to 3, so some of these reads can fall outside the canvas.
    for (unsigned y = 0; y < 4; ++y)
        for (unsigned x = 0; x < 4; ++x) {
            picking.GetPixel(x, y);
            mask.GetPixel(x, y);
        }
    return 0;
}
