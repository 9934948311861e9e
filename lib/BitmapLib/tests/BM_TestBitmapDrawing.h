#pragma once

#include "BM_QYRBitmap.h"
#include "CPersistentObjBase.h"
#include "PL_FilePath.h"
#include "UT_String.h"

#include <memory>
#include <utility>
#include <vector>

// Stand-in, with its owner's final name and class id (203), for the bitmap
// drawing of the vector drawing library: one bitmap record or none.
class GR_BitmapDrawingObj : public CPersistentObjBase
{
public:
    GR_BitmapDrawingObj() = default;
    explicit GR_BitmapDrawingObj(BM_QYRBitmap* bitmap)
        : m_bitmap(bitmap)
    { }

    void Load(CPersistentStore& store) override;
    void Store(CPersistentStore& store) const override;

    BM_QYRBitmap* GetBitmap() const { return m_bitmap.get(); }

private:
    std::unique_ptr<BM_QYRBitmap> m_bitmap;
};

namespace bmtest {

// A project as the storage facade sees it: named bitmap drawings, each kept
// in "<root>/Bitmap/<name>" through the facade's bitmap operations.
class TestProject : public CPersistentObjBase
{
public:
    void Load(CPersistentStore& store) override;
    void Store(CPersistentStore& store) const override;
    UT_String Get_AnimationSet_Name() const { return u"Project"; }
    void SetRootDirectory(const PL_FileSpec& folder) { m_root = folder; }

    std::vector<std::pair<UT_String, std::unique_ptr<GR_BitmapDrawingObj>>> m_drawings;
    PL_FileSpec m_root;
};

} // namespace bmtest
