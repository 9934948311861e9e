/*
 * Walks the exported scenes and lays their sounds on one time line. DoExport keeps the running
 * position, and BuildSoundTrackForOneScene filters in the scene's own frames before it shifts what
 * is left.
 */
#include "MMX_SoundTrackExporter.h"

#include "AS_CellIterator.h"
#include "AS_SceneExportIterator.h"
#include "AS_SoundCol.h"

// Kept are sounds that start inside the range, end inside it or span it. For frames 10 to 20, a
// sound from 5 to 10 is dropped, as it ends before frame 10 is heard, while one from 20 to 30
// stays.
bool MMX_SoundTrackExporter::Keeps(int64_t in, int64_t out, int64_t top, int64_t bottom)
{
    // A sound that starts on the last frame is heard in it too.
    return (top <= in && in <= bottom) || (top < out && out <= bottom) || (in < top && out > bottom);
}

void MMX_SoundTrackExporter::BuildSoundTrackForOneScene(AS_CellIterator& cursor, int offset, AS_SoundCol& track) const
{
    const int64_t top = cursor.GetTopFrame();
    const int64_t bottom = cursor.GetBottomFrame();
    AS_SoundCol collection;
    AS_CollectSound(cursor, false, true, collection, 0);
    for (AS_SoundColElem elem : collection) {
        const int64_t in = int64_t(elem.m_frameOffset) + elem.m_startFrame;
        const int64_t out = int64_t(elem.m_frameOffset) + elem.m_endFrame;
        if (!Keeps(in, out, top, bottom))
            continue;
        elem.m_frameOffset += offset;
        track.push_back(elem);
    }
}

void MMX_SoundTrackExporter::DoExport(const AS_SceneExportIterator& sequence, AS_SoundCol& track) const
{
    track.clear();
    try {
        AS_SceneExportIterator scenes = sequence;
        AS_CellIterator cursor;
        int64_t position = 0;
        while (scenes.GetNextIterator(cursor)) {
            const int64_t top = cursor.GetTopFrame();
            const int64_t bottom = cursor.GetBottomFrame();
            // A scene starting at frame 5 after ten exported frames gets 10 - 5 = 5, so its first
            // frame lands on 10.
            BuildSoundTrackForOneScene(cursor, int(position - top), track);
            // An empty range takes no room and must not move the position back.
            if (bottom >= top)
                position += bottom - top + 1;
        }
    } catch (...) {
        track.clear();
        throw;
    }
}
