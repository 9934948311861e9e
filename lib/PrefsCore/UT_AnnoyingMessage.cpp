#include "UT_AnnoyingMessage.h"

#include "PR_Preferences.h"
#include "UT_LoadString.h"
#include "UT_MessageHandler.h"

namespace {
constexpr char16_t kSection[] = u"AnnoyingMessage";
}

// An empty id would name the section itself; overwriting that would forget
// every silenced notice.
bool UT_ShouldShowThisAnnoyingMessage(const char* id)
{
    if (!id || !*id)
        return true;
    return PR_Preferences::GetInstance().LoadUserPref(kSection, UT_String(id), 0) == 0;
}

void UT_DontShowThisAnnoyingMessageAgain(const char* id)
{
    if (!id || !*id)
        return;
    PR_Preferences::GetInstance().StoreUserPref(kSection, UT_String(id), 1);
}

void ShowMeAllAnnoyingMessageAgain()
{
    PR_Preferences::GetInstance().DeleteUserPref(kSection);
}

void UT_AnnoyingInfoMessage(const char* id)
{
    if (!UT_ShouldShowThisAnnoyingMessage(id))
        return;
    // The id carries its string table behind its NUL.
    const UT_String text = UT_LoadString(id);
    UT_MessageHandler* handler = UT_MessageHandler::Installed();
    if (!handler)
        return;
    bool dontShowAgain = false;
    handler->HandleAnnoyingMessage(UT_MessageHandler::kInformation, text, dontShowAgain);
    if (dontShowAgain)
        UT_DontShowThisAnnoyingMessageAgain(id);
}
