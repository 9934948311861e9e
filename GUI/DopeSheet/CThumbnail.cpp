/*
 * Renders a drawing on an enlarged canvas, shrinks the result with FastResize and takes it over as
 * this pixmap. Each early return comes before the final conversion, so a failure leaves the
 * previous picture in place.
 */
#include "CThumbnail.h"

#include "BM_PixelMap.h"
#include "BM_Util.h"
#include "CAnimationSetObj.h"
#include "MMX_RenderUtil.h"
#include "SR_BitMapCanvas.h"
#include "SR_BitMapRenderer.h"
#include "VS_RGBA.h"

#include <QImage>

namespace {

// The canvas renders at this many times the thumbnail's size.
constexpr int kOversampling = 3;

// QImage's 32-bit ARGB pixels lie in memory as blue, green, red, alpha.
using ImageMap = BM_PixelMap<BM_PixelBgra32>;

} // namespace

void CThumbnail::CreateThumbnail(SR_BitMapCanvasQImage* canvas, SR_BitMapRenderer* renderer,
    AS_DopeSheetDrawingObj* drawing, unsigned long background, int width, int height, const CM_PaletteList*)
{
    if (!canvas || !renderer || width <= 0 || height <= 0)
        return;
    // A 50 by 50 thumbnail is rendered at 150 by 150, so nine canvas pixels stand behind each
    // final one.
    const unsigned bigWidth = unsigned(kOversampling * width);
    const unsigned bigHeight = unsigned(kOversampling * height);
    if (!canvas->Create(bigWidth, bigHeight, 32))
        return;
    canvas->SetWindowPos(0, 0, bigWidth, bigHeight);
    CAnimationSetObj* set = CAnimationSetObj::s_pAS;
    MMX_RenderUtil::RenderDrawing(drawing, set ? set->GetCurrentDopeSheet() : nullptr, canvas,
        VS_RGBA(uint32_t(background)), renderer, true, true);
    QImage* big = canvas->GetImage();
    if (!big || big->isNull())
        return;
    // The canvas image is brought to the layout ImageMap expects. Both maps work directly on
    // QImage memory with its row stride, so big32 and small must outlive them.
    QImage big32 = big->convertToFormat(QImage::Format_ARGB32);
    QImage small(width, height, QImage::Format_ARGB32);
    small.fill(VS_RGBA::COLORREFToQColor(uint32_t(background)));
    const ImageMap source(big32.bits(), bigWidth, bigHeight, unsigned(big32.bytesPerLine()), false);
    ImageMap target(small.bits(), unsigned(width), unsigned(height), unsigned(small.bytesPerLine()), false);
    BM_Util::FastResize(source, unsigned(width), unsigned(height), target);
    convertFromImage(small);
}
