#pragma once

class PL_FileSpec;

// Hands an exported movie or sound file to the user's media library. There
// is no common media library on this platform, so the hand-off shows the
// file's folder in the file manager; no script or command text is ever
// built from the path. Every failure is silent, as callers expect.
class iTunesUtils
{
public:
    static void SendToItunes(const PL_FileSpec& file);
    // Nothing to start here.
    static void OpeniTunes();
    // Reveals the folder of file; nothing without a GUI application or when
    // the file does not exist.
    static void ImportFileIniTunes(const PL_FileSpec& file);
};
