#pragma once

#include "CPersistentObjBase.h"

#include <cstdint>

class BM_Bitmap;
class CPersistentStore;
class PL_FileSpec;
class UT_String;

// Told when the bitmap of a record changes, so that whoever derived data
// from the pixels (textures of the canvas layer) can drop it.
class BM_QYRBitmapHook
{
public:
    virtual ~BM_QYRBitmapHook() = 0;
    virtual void NotifyChange() { }
};

// The persistent form of a bitmap inside the model. In a project store the
// pixels are not written: the record names the bitmap's image file (its copy
// in this process's disk cache and its file in the project), and the disk
// cache and the save journal write and move those files. Older files carry
// the pixels inline, and the reader still accepts them.
class BM_QYRBitmap : public CPersistentObjBase
{
public:
    BM_QYRBitmap();
    // Takes ownership of the bitmap (may be null).
    explicit BM_QYRBitmap(BM_Bitmap* bitmap);
    BM_QYRBitmap(const BM_QYRBitmap&) = delete;
    BM_QYRBitmap& operator=(const BM_QYRBitmap&) = delete;

    void Load(CPersistentStore& store) override;
    void Store(CPersistentStore& store) const override;
    ~BM_QYRBitmap() override;
    // Tells the hook, when there is one.
    virtual void NotifyChange();

    // Reads an image file into the record; false (record unchanged) when the
    // file cannot be decoded. With `setPath` the file itself becomes the
    // bitmap's cached file (its temporary file when `temporary`, else its
    // project file); otherwise the pixels are written at once to a cache
    // copy, at `cachePath` when that is not empty.
    bool Load(const PL_FileSpec& file, bool setPath, bool temporary, const UT_String& cachePath);
    // Arranges, through the current save journal, that the bitmap's image
    // ends up in `projectFile` when the journal commits. False without a
    // bitmap.
    bool Save(const PL_FileSpec& projectFile) const;
    // Records `file` as the bitmap's cached file (and as its temporary file
    // or its project file). Always true for a record with a bitmap.
    bool UpdatePath(const PL_FileSpec& file, bool temporary) const;
    // Takes ownership of `bitmap` (the current one is deleted unless it is
    // the same) and notifies.
    void Assign(BM_Bitmap* bitmap);

    // 0 for an empty record.
    uint32_t GetSize() const;
    uint32_t GetWidth() const;
    uint32_t GetHeight() const;

    BM_Bitmap* GetBitmap() const { return m_bitmap; }
    // Takes ownership of `hook` and deletes the previous one (may be null).
    void SetHook(BM_QYRBitmapHook* hook);
    BM_QYRBitmapHook* GetHook() const { return m_hook; }

private:
    void LoadInline(CPersistentStore& store);
    void LoadByPath(CPersistentStore& store);

    BM_Bitmap* m_bitmap = nullptr;
    BM_QYRBitmapHook* m_hook = nullptr;
};
