#pragma once

#include "MMX_SoundData.h"
#include "PL_FilePath.h"
#include "UT_SharedPtr.h"
#include "UT_String.h"

#include <cstdint>
#include <vector>

// The folder of the project's sounds, inside its root directory.
inline constexpr UT_Char AS_SOUND_LEVEL_SUB_DIR[] = u"Sound";

// The project's sounds: every sound a sound cell of any scene plays, shared
// by counted pointer, each under a name unique in the project's "Sound"
// folder. Sound cells get their sound only through it, by name when a
// project is read and by content when bytes arrive (clipboard, drag and
// drop, import). Saving writes the sounds in use and removes the files of
// the others. One manager per animation set.
class AS_SoundFileManager
{
public:
    using SoundPtr = UT_SharedPtr<MMX_SoundData>;

    AS_SoundFileManager() = default;
    AS_SoundFileManager(const AS_SoundFileManager&) = delete;
    AS_SoundFileManager& operator=(const AS_SoundFileManager&) = delete;

    // The manager of the current animation set; null while none is open.
    static AS_SoundFileManager* GetInstance();

    void SetRootDirectory(const PL_FileSpec& folder) { m_rootDirectory = folder; }
    PL_FileSpec GetRootDirectory() const { return m_rootDirectory; }
    // The root directory's "Sound" folder; not valid without a root.
    PL_FileSpec GetSoundFolder() const;

    // The first sound of exactly that name (case counts), or null.
    SoundPtr Find(const UT_String& name) const;
    // The sound of that name when it holds these bytes, else the first
    // sound holding them, else null.
    SoundPtr Find(const UT_String& name, const unsigned char* bytes, uint32_t length) const;
    // The sound of that name, or a new one bound to the file of that name in
    // the sound folder (read when first needed); null when that file is
    // missing, empty or cannot be opened.
    SoundPtr CreateOpenFile(const UT_String& name);
    // The sound Find(name, bytes, length) gives, or a new one holding a copy
    // of the bytes under a unique name; null when that fails.
    SoundPtr CreateWithPtr(const UT_String& name, const unsigned char* bytes, uint32_t length);
    // The sound read from the file under a unique name, or the known sound
    // with the same content; null when the file is missing or unreadable.
    SoundPtr CreateImportedFile(const PL_FileSpec& file);

    // Makes `name` differ from every sound's name: "IDS_AS_SOUND_COMPOSITOR"
    // of base, counter and extension, the counter counting on until no
    // sound has the name.
    void FindUniqueName(UT_String& name) const;

    // Creates the sound folder when it is missing and `createFolder` is set
    // or sounds exist; journals the removal of the files of sounds no cell
    // uses and the writing of the others.
    void SaveAllSoundFiles(bool createFolder);
    // Forgets the sounds no cell uses (their files went with the save).
    void AfterStoreCompleted();

    const std::vector<SoundPtr>& GetSounds() const { return m_sounds; }

private:
    PL_FileSpec m_rootDirectory;
    std::vector<SoundPtr> m_sounds;
};
