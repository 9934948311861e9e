#pragma once

#include "UT_MessageHandler.h"

// The message handler of the program with a user interface: every message,
// save question and tip is an application-modal message box shown above
// the window the user works in. `main` installs one for the whole run.
class GUT_MessageHandler : public UT_MessageHandler
{
public:
    ~GUT_MessageHandler() override;

    // Icon by type: critical, warning, information, none for other values.
    // A caption becomes the main line with the text below it. `button1`
    // titles the default button (one standard OK button when it is empty);
    // `button2` a cancel button only after `button1`, `button3` a third one
    // only after both. Returns 1 for the first button, 2 for the third and
    // 0 for the second; Escape and closing the box choose the second.
    int HandleMessage(MessageType type, const UT_String& caption, const UT_String& text, const UT_String& button1,
        const UT_String& button2, const UT_String& button3) override;
    // Save, Don't Save and Cancel, worded for closing the document or for
    // quitting; 1 save, 2 don't save, 0 cancel (also Escape).
    int AskSaveChange(bool quitting, const UT_String& documentName, const UT_String& text) override;
    // A box with one OK button and a "don't show again" check box, whose
    // state `dontShowAgain` receives however the box was closed. 1 for OK,
    // otherwise 0.
    int HandleAnnoyingMessage(MessageType type, const UT_String& text, bool& dontShowAgain) override;
};
