#pragma once

#include "AS_CommonDrawingLevel.h"

// Shared data of vector drawing levels: each drawing's content lives in
// "Drawing/<level>-<drawing>.<drawing-document extension>" under the scene
// folder.
class AS_CommonVectorDrawingLevel : public AS_CommonDrawingLevel
{
public:
    using AS_CommonDrawingLevel::AS_CommonDrawingLevel;
    using AS_CommonDrawingLevel::Load;

    GR_DrawingObj* Create() override;
    void Load(GR_DrawingObj* content, const UT_String& name) override;
    // A path that cannot be built is the storage error: the drawing record
    // must never claim a file that was not written.
    void Save(GR_DrawingObj* content, const UT_String& name, const AS_DopeSheetId& scene) override;
    bool DeleteDrawingFiles(const UT_String& name) override;
    void UpdateCachePath(GR_DrawingObj*, const UT_String&, bool) override { }
    UT_String GetExtension() const override;
    UT_String GetSubDir() const override;
};
