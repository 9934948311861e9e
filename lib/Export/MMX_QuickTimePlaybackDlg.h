#pragma once

#include "PL_FilePath.h"
#include "UT_String.h"

#include <vector>

class QWidget;

// Plays movies. The desktop's own player shows them: the program has no
// movie window of its own.
class MMX_QuickTimePlaybackDlg
{
public:
    // Plays the listed movies from `index` on; the flags and the title are
    // for a movie window and are not used. False when the movie could not
    // be handed to a player (an index outside the list included).
    static bool DoPlayBackList(const std::vector<PL_FileSpec>& movies, int& index, bool loop, bool autoPlay,
        const UT_String* title, QWidget* parent);
    static bool DoPlayBack(const PL_FileSpec& movie, bool loop, bool autoPlay, const UT_String* title, QWidget* parent);
};
