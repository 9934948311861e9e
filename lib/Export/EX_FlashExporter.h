#pragma once

#include "PL_FilePath.h"
#include "UT_String.h"

#include <cstdint>

class AS_SceneExportIterator;
class UT_Progress;
class VL_View;

// Writes the frames an export iterator gives into an SWF movie: first
// PrepareExport, then DoExport behind a progress window.
// TODO(Export): the SWF writer is not built; preparing an export fails, so
// nothing is ever written.
class EX_FlashExporter
{
public:
    // `kind` 0 is a plain movie; `options` and `settings` choose the
    // exporter's own settings (0 and null: the defaults). False when the
    // export cannot start.
    bool PrepareExport(int32_t kind, const PL_FileSpec& file, AS_SceneExportIterator& frames, const VL_View& view,
        int32_t options, const void* settings);
    // Writes the movie; false with a message when it failed or was
    // cancelled.
    bool DoExport(UT_Progress* progress, UT_String& message, int32_t flags);

private:
    bool m_prepared = false;
};
