#pragma once

#include "CPersistentObjBase.h"
#include "UT_String.h"

#include <map>

// The image files that dragged bitmap drawings use: the name under which a
// drawing refers to an image, and the file where the image lies.
class DD_DragBmpList : public CPersistentObjBase
{
public:
    // The count, the pairs in name order, then the base path. A count beyond
    // the bytes left is the storage error.
    void Load(CPersistentStore& store) override;
    void Store(CPersistentStore& store) const override;

    // Replaces the path of a name already listed.
    void AddBmpPath(const UT_String& name, const UT_String& path);
    std::map<UT_String, UT_String> GetBitmapPathList() const { return m_paths; }
    // Carried unchanged through storing and reading.
    const UT_String& GetBasePath() const { return m_basePath; }
    void SetBasePath(const UT_String& path) { m_basePath = path; }

private:
    std::map<UT_String, UT_String> m_paths;
    UT_String m_basePath;
};
