#pragma once

#include "PL_FileSpec.h"

// The project's sound files, kept in its "Sound" folder.
class AS_SoundFileManager
{
public:
    AS_SoundFileManager() = default;
    AS_SoundFileManager(const AS_SoundFileManager&) = delete;
    AS_SoundFileManager& operator=(const AS_SoundFileManager&) = delete;

    // The manager of the current animation set; null while none is open.
    static AS_SoundFileManager* GetInstance();

    void SetRootDirectory(const PL_FileSpec& folder) { m_rootDirectory = folder; }
    PL_FileSpec GetRootDirectory() const { return m_rootDirectory; }
    // Writes the sounds in use; `createFolder` makes the "Sound" folder even
    // when the project holds no sound.
    void SaveAllSoundFiles(bool createFolder);
    void AfterStoreCompleted() { }

private:
    PL_FileSpec m_rootDirectory;
};
