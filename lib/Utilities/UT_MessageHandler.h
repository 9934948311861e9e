#pragma once

#include "UT_String.h"

// Code below the user interface never opens windows itself: every message
// box and save question goes through the one installed handler. The GUI
// installs its handler for the whole run; an importer may install a
// collecting one for the length of an import. Without a handler every
// message is dropped.
class UT_MessageHandler
{
public:
    enum MessageType : int
    {
        kError = 0,
        kWarning = 1,
        kInformation = 2
    };

    virtual ~UT_MessageHandler();

    // Shows the message and returns the button chosen.
    virtual int HandleMessage(MessageType type, const UT_String& title, const UT_String& text, const UT_String& button1,
        const UT_String& button2, const UT_String& button3)
        = 0;
    // 1 save, 2 don't save, 0 cancel. This one answers 2.
    virtual int AskSaveChange(bool quitting, const UT_String& documentName, const UT_String& text);
    // Shows a notice the user may silence and reports the choice in
    // `dontShowAgain`. This one shows a plain message and leaves the flag
    // false.
    virtual int HandleAnnoyingMessage(MessageType type, const UT_String& text, bool& dontShowAgain);

    // The installed handler; null when none is.
    static UT_MessageHandler* Installed();

private:
    friend class UT_MsgHandlerSetter;
    static UT_MessageHandler* s_installed;
};

// Installs a handler for its own lifetime and puts the previous one back
// when it goes. Setters nest in stack order.
class UT_MsgHandlerSetter
{
public:
    explicit UT_MsgHandlerSetter(UT_MessageHandler* handler);
    ~UT_MsgHandlerSetter();
    UT_MsgHandlerSetter(const UT_MsgHandlerSetter&) = delete;
    UT_MsgHandlerSetter& operator=(const UT_MsgHandlerSetter&) = delete;

private:
    UT_MessageHandler* m_previous;
};

// The standard button texts "Yes", "No", "OK", "Cancel", "Abort" and "Retry"
// (exactly so, case-sensitive) are localised from the default string table;
// other texts pass unchanged. Returns the handler's answer, 0 without one.
int UT_MessageBox(UT_MessageHandler::MessageType type, const UT_String& title, const UT_String& text,
    const UT_String& button1, const UT_String& button2, const UT_String& button3);
void UT_ErrorMessage(const UT_String& text);
void UT_WarningMessage(const UT_String& text);
void UT_InfoMessage(const UT_String& text);
// 1 save, 2 don't save, 0 cancel (also without a handler).
int UT_AskSaveChange(bool quitting, const UT_String& documentName, const UT_String& text);
