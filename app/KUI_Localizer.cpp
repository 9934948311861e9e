/*
 * Each call looks its text or file up afresh, and nothing is cached here.
 */
#include "KUI_Localizer.h"

#include "UT_LoadString.h"
#include "UT_SkinsManager.h"

#include <QFileInfo>

QString KUI_Localizer::GetString(const QString& id) const
{
    // Every "&" goes: "&Open" gives "Open", and a doubled "&&" leaves none.
    return UT_LoadString(UT_String(id)).ToQString().remove(u'&');
}

QString KUI_Localizer::GetResourcePath(const QString& name) const
{
    const QString path = UT_SkinsManager::GetInstance()->GetResource(UT_String(name)).ToQString();
    return QFileInfo(path).isFile() ? path : name;
}

QString KUI_Localizer::GetHelpString(const QString& id) const
{
    return UT_LoadString(UT_String(id), "UI_HelpStrings").ToQString();
}
