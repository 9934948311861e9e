#pragma once

class TL_Notifier;

// Receives the signals of the notifiers it registered with. Override the
// form with the code when the code matters, the other one otherwise (with
// `using TL_Listener::OnNotified;` to keep the other form visible).
class TL_Listener
{
public:
    virtual ~TL_Listener();
    virtual void OnNotified(TL_Notifier* sender, int code);
    virtual void OnNotified(TL_Notifier* sender);
};
