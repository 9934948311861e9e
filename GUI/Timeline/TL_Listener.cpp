/*
 * Lets a listener override either form: the one with a code drops it and calls the other, which
 * does nothing by default.
 */
#include "TL_Listener.h"

TL_Listener::~TL_Listener() = default;

void TL_Listener::OnNotified(TL_Notifier* sender, int)
{
    OnNotified(sender);
}

void TL_Listener::OnNotified(TL_Notifier*) { }
