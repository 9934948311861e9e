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

    // Resizing.
    //
    // Resize, FastResize and FastResizeWithRatio return false and leave
    // `destination` untouched when the requested size is 0 in either
    // direction, when the source has no pixels or when a pointer is null;
    // otherwise true (the paths that change format return the result of the
    // final Convert).

    // Area-averaging resample: every destination pixel is the mean of the
    // source area under its footprint, per channel, done as a horizontal and
    // a vertical pass (a pass whose size does not change is skipped).
    // `destination` is rebuilt when its size differs from width x height.
    // A large source is worked on in bands of rows by the threads of
    // QThreadPool::globalInstance() and the caller, with the same bytes.
    static bool Resize(const BM_PixelMap<BM_PixelRgba32>* source, unsigned width, unsigned height,
        BM_PixelMap<BM_PixelRgba32>* destination);
    // The same for any formats, through RGBA32 maps and Convert; the same size
    // only converts.
    static bool Resize(const BM_Bitmap& source, unsigned width, unsigned height, BM_Bitmap& destination);
    // Box reduction of 24- and 32-bit colour sources (integer means of whole
    // source pixels); enlargements and other sources use Resize. The
    // destination can come out one pixel larger than asked (1000 to 300 gives
    // 301).
    static bool FastResize(const BM_Bitmap& source, unsigned width, unsigned height, BM_Bitmap& destination);
    // Box reduction by `ratio` (> 1) to ceil(size / ratio); a ratio of at most
    // 1 is the filtered Resize to size x ratio.
    static bool FastResizeWithRatio(const BM_Bitmap& source, double ratio, BM_Bitmap& destination);
    // Reduces a texture (FastResizeWithRatio) by the integer factor nearest
    // to `ratio`; when the source's pixel bytes divided by `ratio` would fall
    // below PR_Preferences::MIN_TEXTURE_MEMORY_SIZE, or `ratio` is about 0,
    // the factor is pixel bytes / MIN_TEXTURE_MEMORY_SIZE instead. A ratio of
    // 1, or a factor that would not shrink it, only converts.
    static bool ResizeBitmapForTexture(const BM_Bitmap& source, float ratio, BM_Bitmap& destination);

    // Pixel utilities.

    // Turns the dark pixels of `gray` (those at most `threshold`) into 0 bits
    // of `mask`, every other bit 1. Radii above 0 mark a disc of radius
    // max(grow, keep) around each dark pixel, and a larger grow than keep thins
    // the result again by the difference (radii capped at 15). `gray` is left
    // inverted. True when `gray` held at most two distinct values; false also
    // when the maps are missing or of different sizes (nothing changed then).
    static bool ThresholdImage(BM_PixelMap<BM_PixelGray8>* gray, BM_PixelMap<BM_Pixel1>* mask, unsigned char threshold,
        unsigned int grow, unsigned int keep);
    // Rewrites every pixel through a transfer table stretching inLow..inHigh
    // onto outLow..outHigh: below inLow 0, from inHigh on 255.
    static void AdjustMinMaxScale(BM_PixelMap<BM_PixelGray8>* map, unsigned char inLow, unsigned char inHigh,
        unsigned char outLow, unsigned char outHigh);
    // Complements every byte of the pixel area, row padding included; the
    // annotation records behind it are kept.
    static void Invert(BM_Bitmap& bitmap);
    // Mirrors the image top to bottom by swapping whole rows; columns stay.
    static void HorizontalFlipBitmap(BM_UncompressedBitmap& bitmap);
    // Copies a rectangle from (sx, sy) of `src` to (dx, dy) of `dst`, cut at
    // the right and bottom edges of both maps; origins outside either map
    // copy nothing. Made for Rgba32, Bgra32, Rgb24, Bgr24 and Gray8.
    template <class P>
    static void BitBlt(BM_PixelMap<P>& dst, unsigned dx, unsigned dy, unsigned width, unsigned height,
        const BM_PixelMap<P>& src, unsigned sx, unsigned sy);
    // Sets the bit of pixel (x, y); points outside the mask are ignored.
    static void SetBitInBitmap(int x, int y, BM_PixelMap<BM_Pixel1>* mask);
};
