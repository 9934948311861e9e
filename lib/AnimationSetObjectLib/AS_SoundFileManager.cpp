#include "AS_SoundFileManager.h"

#include "CAnimationSetObj.h"

AS_SoundFileManager* AS_SoundFileManager::GetInstance()
{
    return CAnimationSetObj::s_pAS ? CAnimationSetObj::s_pAS->GetSoundFileManager() : nullptr;
}

void AS_SoundFileManager::SaveAllSoundFiles(bool createFolder)
{
    if (!createFolder || !m_rootDirectory.IsValid())
        return;
    PL_FileSpec folder = m_rootDirectory;
    if (folder.Add(UT_String("Sound")) == 0)
        folder.CreateFolder();
}
