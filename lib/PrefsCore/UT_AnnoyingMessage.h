#pragma once

// Notices the user can silence. Each is named by its string id, which is
// also the key under which the preferences section "AnnoyingMessage"
// remembers the silencing (the integer 1), so the same notice shown from
// several places shares one entry. These live with the preferences, which
// they read and write; the message handler itself is UT_MessageHandler.h.

// True unless the notice was silenced.
bool UT_ShouldShowThisAnnoyingMessage(const char* id);
void UT_DontShowThisAnnoyingMessageAgain(const char* id);
// Forgets every silenced notice.
void ShowMeAllAnnoyingMessageAgain();
// Shows the information notice whose text is the string `id`, unless it was
// silenced, and silences it when the user asks to. Without an installed
// message handler nothing is shown or silenced. `id` is a declared string
// id: the id, a NUL, its table's name and a NUL ("IDS_X\0PR_Strings"; an
// empty table name means the default table).
void UT_AnnoyingInfoMessage(const char* id);
