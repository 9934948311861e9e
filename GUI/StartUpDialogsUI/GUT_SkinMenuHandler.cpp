/*
 * Fills a drop-down menu with skins and applies the one picked. The menu works with numeric skin
 * ids while the preference is a folder name, so a pick is translated from one to the other before
 * it is stored. Both methods check the drop-down type first and ignore a call meant for another
 * menu.
 */
#include "GUT_SkinMenuHandler.h"

#include "PR_Preferences.h"
#include "PR_PrefsGUI.h"
#include "UT_LoadString.h"
#include "UT_MessageHandler.h"
#include "UT_SkinsManager.h"

#include <QAction>
#include <QMenu>

GUT_SkinMenuHandler::GUT_SkinMenuHandler(QObject* parent)
    : QObject(parent)
    , m_preferences(PR_Preferences::GetInstance())
{ }

void GUT_SkinMenuHandler::PopulateDropDownMenu(eDropDownType type, QMenu* menu)
{
    if (type != kSkinMenu || !menu)
        return;
    menu->clear();
    const UT_SkinsManager* skins = UT_SkinsManager::GetInstance();
    const UT_String preferred = m_preferences.GetPreferredSkin();
    for (const LocaleSkinsInfo& skin : skins->GetSkins()) {
        for (const SkinsLocalizedName& name : skin.m_names) {
            // A skin has names in several languages; one with no name in the current language gets
            // no item.
            if (name.m_lang != skins->GetCurrentLang())
                continue;
            QAction* item = AddItem(menu, name.m_name.ToQString(), static_cast<int>(skin.m_id));
            item->setCheckable(true);
            item->setChecked(preferred == skin.m_folderName);
        }
    }
}

void GUT_SkinMenuHandler::OnDropDownMenuActivated(eDropDownType type, int id)
{
    // Tested before the casts below, which would turn -1 into a huge unsigned id.
    if (type != kSkinMenu || id <= 0)
        return;
    UT_SkinsManager* skins = UT_SkinsManager::GetInstance();
    // Picking the skin already in use ends here, with no message shown.
    if (static_cast<unsigned long>(id) == skins->GetCurrentSkin().m_id)
        return;
    // An id no skin has would store an empty preference.
    const UT_String folder = skins->GetSkinName(static_cast<unsigned long>(id));
    if (folder.empty())
        return;
    m_preferences.setPreferredSkin(folder);
    skins->SetCurrentLocale(folder, PR_Preferences::GetPreferredLanguage());
    PR_PrefsGUI::GetInstance()->SetBackgroundPicture(PR_PrefsGUI::SkinBackgroundPicture());
    UT_MessageBox(UT_MessageHandler::kInformation, UT_LoadString(UT_String(u"IDS_SKIN_CHANGE_CAPTION"), "GUT_Strings"),
        UT_LoadString(UT_String(u"IDS_SKIN_CHANGE_MSG"), "GUT_Strings"), UT_String(), UT_String(), UT_String());
}

GUT_LanguageMenuHandler::GUT_LanguageMenuHandler(QObject* parent)
    : QObject(parent)
{ }

void GUT_LanguageMenuHandler::PopulateDropDownMenu(eDropDownType, QMenu*) { }

void GUT_LanguageMenuHandler::OnDropDownMenuActivated(eDropDownType, int) { }
