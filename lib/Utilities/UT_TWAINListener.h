#pragma once

class BM_UncompressedBitmap;

// Receives the images of a scanner acquisition: Start() once, AddImage() for
// each image delivered, End() once. The listener decides what the images
// become (for example one import command per image).
class UT_TWAINListener
{
public:
    virtual ~UT_TWAINListener() = default;

    virtual void Start() = 0;
    // The listener takes the bitmap over.
    virtual void AddImage(BM_UncompressedBitmap* bitmap) = 0;
    virtual void End() = 0;
    // True when the listener wants 8-bit grey images rather than colour.
    virtual bool Wants8bitGrayScale() const { return false; }
};
