/*
 * Keeps one process-wide link pointer, which Install replaces without deleting the old one, and
 * frees stroke maps.
 */
#include "AS_DrawingToolsLink.h"

#include "GR_StrokeData.h"

namespace {

AS_DrawingToolsLink* s_link = nullptr;

} // namespace

AS_DrawingToolsLink::~AS_DrawingToolsLink() = default;

AS_DrawingToolsLink* AS_DrawingToolsLink::Get()
{
    return s_link;
}

void AS_DrawingToolsLink::Install(AS_DrawingToolsLink* link)
{
    s_link = link;
}

// A stroke may appear only once in the map, or it is deleted twice.
void AS_DeleteStrokes(AS_DrawingToolsLink::StrokesByLayer& strokes)
{
    for (auto& [position, data] : strokes) {
        for (GR_StrokeData* stroke : data)
            delete stroke;
        data.clear();
    }
    strokes.clear();
}
