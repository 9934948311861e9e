/*
 * Keeps the project's sounds in one list of counted pointers and makes sure a name or content
 * already known yields the existing sound. The Create methods search first or compare after
 * reading, and add a sound only once it has loaded or its file has proved readable. A use count of
 * 1 means that only this list still holds the sound; saving relies on that to remove its file, and
 * AfterStoreCompleted then drops the entry.
 */
#include "AS_SoundFileManager.h"

#include "AS_Strings.h"
#include "CAnimationSetObj.h"
#include "UT_FormatMessage.h"

#include <algorithm>
#include <cstdio>

AS_SoundFileManager* AS_SoundFileManager::GetInstance()
{
    return CAnimationSetObj::s_pAS ? CAnimationSetObj::s_pAS->GetSoundFileManager() : nullptr;
}

PL_FileSpec AS_SoundFileManager::GetSoundFolder() const
{
    if (!m_rootDirectory.IsValid())
        return PL_FileSpec();
    PL_FileSpec folder = m_rootDirectory;
    if (folder.Add(AS_SOUND_LEVEL_SUB_DIR) != 0)
        return PL_FileSpec();
    return folder;
}

AS_SoundFileManager::SoundPtr AS_SoundFileManager::Find(const UT_String& name) const
{
    for (const SoundPtr& sound : m_sounds)
        if (sound->GetName() == name)
            return sound;
    return SoundPtr();
}

AS_SoundFileManager::SoundPtr AS_SoundFileManager::Find(
    const UT_String& name, const unsigned char* bytes, uint32_t length) const
{
    // The sound of the same name is tried first, so that when several hold equal bytes the one
    // asked for by name wins.
    if (SoundPtr named = Find(name); named && named->IsSameSound(bytes, length))
        return named;
    for (const SoundPtr& sound : m_sounds)
        if (sound->IsSameSound(bytes, length))
            return sound;
    return SoundPtr();
}

namespace {

// Whether the sound's file is there to be read when it is first needed.
bool CanOpen(const MMX_SoundData& sound)
{
    PL_FileSpec file;
    if (!sound.GetFileSpec(file) || !file.IsFile() || file.GetFileLength() == 0)
        return false;
    FILE* stream = file.get_fs("rb");
    if (!stream)
        return false;
    std::fclose(stream);
    return true;
}

} // namespace

AS_SoundFileManager::SoundPtr AS_SoundFileManager::CreateOpenFile(const UT_String& name)
{
    if (SoundPtr known = Find(name))
        return known;
    SoundPtr sound(new MMX_SoundData);
    sound->OpenFile_priv(name, GetSoundFolder());
    // A sound that fails this test is dropped before it enters the list, so a later call with the
    // same name tries the file again.
    if (!CanOpen(*sound))
        return SoundPtr();
    m_sounds.push_back(sound);
    return sound;
}

AS_SoundFileManager::SoundPtr AS_SoundFileManager::CreateWithPtr(
    const UT_String& name, const unsigned char* bytes, uint32_t length)
{
    if (SoundPtr known = Find(name, bytes, length))
        return known;
    // The name may belong to a sound with other content, so the new one can end up under another
    // name than was asked for; callers must read it back from the sound.
    UT_String unique = name;
    FindUniqueName(unique);
    SoundPtr sound(new MMX_SoundData);
    if (!sound->ImportFile_priv(bytes, length, unique))
        return SoundPtr();
    m_sounds.push_back(sound);
    return sound;
}

AS_SoundFileManager::SoundPtr AS_SoundFileManager::CreateImportedFile(const PL_FileSpec& file)
{
    if (!file.IsFile())
        return SoundPtr();
    UT_String name = file.GetName(true);
    FindUniqueName(name);
    SoundPtr sound(new MMX_SoundData);
    if (!sound->ImportFile_priv(file, name))
        return SoundPtr();
    // The content can be compared only after the import has read it. If a known sound matches, the
    // fresh one is let go without ever joining the list.
    uint32_t length = 0;
    if (const unsigned char* bytes = sound->GetSoundDataPtr(length))
        if (SoundPtr known = Find(name, bytes, length))
            return known;
    m_sounds.push_back(sound);
    return sound;
}

void AS_SoundFileManager::FindUniqueName(UT_String& name) const
{
    // "step.wav" gives base "step" and extension ".wav". A name whose only dot comes first, such
    // as ".wav", counts as all base with no extension.
    const auto dot = name.rfind(u'.');
    const bool hasExtension = dot != UT_String::npos && dot != 0;
    const UT_String base = hasExtension ? name.substr(0, dot) : name;
    const UT_String extension = hasExtension ? name.substr(dot) : UT_String();
    const UT_String format = AS_LoadString("IDS_AS_SOUND_COMPOSITOR");
    // One pass over the list misses a new name equal to a sound passed
    // earlier, and two sounds would then share a file: try again until no
    // sound has the name. Each try takes a new counter, so at most one try
    // per sound fails.
    int32_t counter = 1;
    auto taken = [this](const UT_String& candidate) {
        return std::any_of(m_sounds.begin(), m_sounds.end(),
            [&](const SoundPtr& sound) { return sound->GetName() == candidate; });
    };
    while (taken(name))
        name = UT_FormatMessage(format, base, counter++, extension);
}

void AS_SoundFileManager::SaveAllSoundFiles(bool createFolder)
{
    const PL_FileSpec folder = GetSoundFolder();
    if (!folder.IsValid())
        return;
    if (!folder.IsFolder() && (createFolder || !m_sounds.empty()))
        folder.CreateFolder();
    // The loop must go by reference: a copied pointer would raise the use count to 2, and unused
    // sounds would be saved instead of removed.
    for (const SoundPtr& sound : m_sounds) {
        if (sound.UseCount() == 1)
            sound->RemoveFile(folder);
        else
            sound->DoSave(folder);
    }
}

void AS_SoundFileManager::AfterStoreCompleted()
{
    // Run this after SaveAllSoundFiles: a sound forgotten earlier would no longer be there to have
    // its file removed.
    std::erase_if(m_sounds, [](const SoundPtr& sound) { return sound.UseCount() == 1; });
}
