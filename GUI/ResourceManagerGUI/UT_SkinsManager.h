#pragma once

#include "UT_String.h"

#include <QImage>
#include <QPixmap>

#include <vector>

// The skin's name as shown to users in one language.
struct SkinsLocalizedName
{
    UT_String m_name;
    UT_String m_lang;
};

// The sub-folder of a skin that holds one language's files.
struct LanguageFolders
{
    UT_String m_lang;
    UT_String m_folder;
};

// One installed skin: a "*.skin" folder of "Styles" with its "info.xml".
struct LocaleSkinsInfo
{
    UT_String m_folderName;
    // Position in the skins list counting from 1: the skin menu's item id.
    unsigned long m_id = 0;
    std::vector<SkinsLocalizedName> m_names;
    std::vector<LanguageFolders> m_folders;
};

// The installed skins, the current skin and language, and the resolution of
// resource names through them: the current language's folder of the current
// skin, the skin itself, its other languages, then the default skin
// "Classic.skin". The skins are scanned once, on first use.
class UT_SkinsManager
{
public:
    static UT_SkinsManager* GetInstance();

    // Rebuilds the skins list from the "Styles" folder of the resources.
    void GetLocalizedSkins();
    // True when `path` was read and has the root "def-skin".
    static bool LoadSkinInfo(const UT_String& path, LocaleSkinsInfo& info);

    void SetCurrentLocale(UT_String skinName, UT_String localisation);
    UT_String GetLang(UT_String localisation) const;
    bool GetSkin(UT_String skinName, LocaleSkinsInfo& info) const;
    UT_String GetCurrentLangFolder(const UT_String& lang) const;
    UT_String GetSkinName(unsigned long id) const;

    UT_String GetResource(const UT_String& name) const;
    // The resolved path of an image from its "Resources" folder on, for the
    // image tags of style sheets.
    UT_String GetImageDirectory(const UT_String& name) const;
    QPixmap LoadPixmap(const UT_String& name) const;
    QImage LoadImage(const UT_String& name) const;

    const std::vector<LocaleSkinsInfo>& GetSkins() const { return m_skins; }
    const LocaleSkinsInfo& GetCurrentSkin() const { return m_currentSkin; }
    const UT_String& GetCurrentLang() const { return m_lang; }

    // Makes the manager the core resources' resolver of skin resources.
    static void InstallAsSkinResolver();

private:
    UT_SkinsManager() = default;

    UT_String m_lang = UT_String(u"en");
    std::vector<LocaleSkinsInfo> m_skins;
    LocaleSkinsInfo m_currentSkin;
};
