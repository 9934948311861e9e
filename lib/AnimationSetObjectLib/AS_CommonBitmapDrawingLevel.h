#pragma once

#include "AS_CommonDrawingLevel.h"

// Shared data of bitmap drawing levels: each drawing's image lives in
// "Bitmap/<level>-<drawing>.tga" under the scene folder.
class AS_CommonBitmapDrawingLevel : public AS_CommonDrawingLevel
{
public:
    using AS_CommonDrawingLevel::AS_CommonDrawingLevel;
    using AS_CommonDrawingLevel::Load;

    GR_DrawingObj* Create() override;
    void Load(GR_DrawingObj* content, const UT_String& name) override;
    // A path that cannot be built is the storage error.
    void Save(GR_DrawingObj* content, const UT_String& name, const AS_DopeSheetId& scene) override;
    // The image is deleted from where the disk cache keeps it when the
    // cache moved it aside.
    bool DeleteDrawingFiles(const UT_String& name) override;
    // Writes the image again when its file is missing at the drawing's
    // path, else moves or renames the image's file there; a path that
    // cannot be built is the storage error.
    void UpdateCachePath(GR_DrawingObj* content, const UT_String& name, bool flag) override;
    UT_String GetExtension() const override;
    UT_String GetSubDir() const override;
};
