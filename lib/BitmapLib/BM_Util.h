#pragma once

#include "BM_PixelMap.h"

class BM_Bitmap;
class BM_RLECompressedGray8Bitmap;

// Static bitmap operations: pixel-format conversion and alpha transfer.
class BM_Util
{
public:
    // Converts `src` into `dst`'s own pixel format, rebuilding `dst` at the
    // source's size when it differs. False, `dst` unchanged, when `dst` is not
    // one of the twelve destination formats or `src` not one of the fifteen
    // source formats.
    static bool Convert(BM_Bitmap& dst, const BM_Bitmap& src);
    static bool Convert(BM_PixelMap<BM_PixelArgb32>& dst, const BM_Bitmap& src);
    static void Convert(BM_PixelMap<BM_PixelRgb24>& dst, const BM_PixelMap<BM_PixelBgr24>& src);
    static void Convert(BM_PixelMap<BM_PixelRgb24>& dst, const BM_PixelMap<BM_PixelBgra32>& src);
    static void Convert(BM_PixelMap<BM_PixelGray8>& dst, const BM_RLECompressedGray8Bitmap& src);

    // Copies the alpha bytes of a rectangle of `src` from (sx, sy) into the
    // bytes of `dst` from (dx, dy), clipped to both bitmaps.
    static void GetAlpha(BM_PixelMap<BM_Pixel8>& dst, unsigned dx, unsigned dy, unsigned width, unsigned height,
        const BM_PixelMap<BM_PixelBgra32>& src, unsigned sx, unsigned sy);
    static void GetAlpha(BM_PixelMap<BM_Pixel8>& dst, unsigned dx, unsigned dy, unsigned width, unsigned height,
        const BM_PixelMap<BM_PixelRgba32>& src, unsigned sx, unsigned sy);
    // Sets the alpha bytes of `dst`'s pixels from the bytes of `src`.
    static void SetAlpha(BM_PixelMap<BM_PixelRgba32>& dst, unsigned dx, unsigned dy, unsigned width, unsigned height,
        const BM_PixelMap<BM_Pixel8>& src, unsigned sx, unsigned sy);
};
