#pragma once

#include <cstdint>

class AS_CellIterator;
class AS_SceneExportIterator;
class AS_SoundCol;

// Gathers the sounds that play during an exported range of frames into one
// column, each moved onto a single time line that runs through the
// exported scenes one after the other. It holds no state.
class MMX_SoundTrackExporter
{
public:
    // Appends the sounds of the cursor's levels (from its current level on)
    // that sound anywhere in its frames top to bottom, each moved by
    // `offset`.
    void BuildSoundTrackForOneScene(AS_CellIterator& cursor, int offset, AS_SoundCol& track) const;
    // Fills the track with the sounds of every scene of the sequence, the
    // first frame of each scene right after the last of the one before.
    // Whatever throws leaves the track empty and passes on.
    void DoExport(const AS_SceneExportIterator& sequence, AS_SoundCol& track) const;

    // Whether a sound heard from frame `in` up to (not including) `out`
    // sounds in the frames top to bottom.
    static bool Keeps(int64_t in, int64_t out, int64_t top, int64_t bottom);
};
