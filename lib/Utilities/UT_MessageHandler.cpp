/*
 * Routes message boxes and save questions to whichever handler is installed at the moment of the
 * call. A setter object swaps the shared pointer and restores it on destruction, while the free
 * functions read it on each call and answer 0 when it is null. Button texts are localised on the
 * way, before the handler receives them.
 */
#include "UT_MessageHandler.h"

#include "UT_LoadString.h"

#include <string_view>

UT_MessageHandler* UT_MessageHandler::s_installed = nullptr;

UT_MessageHandler::~UT_MessageHandler() = default;

int UT_MessageHandler::AskSaveChange(bool, const UT_String&, const UT_String&)
{
    return 2;
}

int UT_MessageHandler::HandleAnnoyingMessage(MessageType type, const UT_String& text, bool& dontShowAgain)
{
    dontShowAgain = false;
    return HandleMessage(type, UT_String(), text, UT_String(), UT_String(), UT_String());
}

UT_MessageHandler* UT_MessageHandler::Installed()
{
    return s_installed;
}

// The previous handler is read in the initialiser, before the pointer is overwritten. Null is
// accepted and drops messages for the setter's lifetime. The handler is not owned and must outlive
// the setter.
UT_MsgHandlerSetter::UT_MsgHandlerSetter(UT_MessageHandler* handler)
    : m_previous(UT_MessageHandler::s_installed)
{
    UT_MessageHandler::s_installed = handler;
}

UT_MsgHandlerSetter::~UT_MsgHandlerSetter()
{
    UT_MessageHandler::s_installed = m_previous;
}

namespace {

// The whole text must match, so "OK" is looked up while "ok" or an empty text comes back as it is.
UT_String LocalisedButton(const UT_String& text)
{
    static constexpr std::u16string_view kStandard[] = {u"Yes", u"No", u"OK", u"Cancel", u"Abort", u"Retry"};
    for (const auto standard : kStandard)
        if (std::u16string_view(text) == standard)
            return UT_LoadString(text);
    return text;
}

} // namespace

int UT_MessageBox(UT_MessageHandler::MessageType type, const UT_String& title, const UT_String& text,
    const UT_String& button1, const UT_String& button2, const UT_String& button3)
{
    UT_MessageHandler* handler = UT_MessageHandler::Installed();
    if (!handler)
        return 0;
    return handler->HandleMessage(
        type, title, text, LocalisedButton(button1), LocalisedButton(button2), LocalisedButton(button3));
}

void UT_ErrorMessage(const UT_String& text)
{
    UT_MessageBox(UT_MessageHandler::kError, UT_String(), text, UT_String(), UT_String(), UT_String());
}

void UT_WarningMessage(const UT_String& text)
{
    UT_MessageBox(UT_MessageHandler::kWarning, UT_String(), text, UT_String(), UT_String(), UT_String());
}

void UT_InfoMessage(const UT_String& text)
{
    UT_MessageBox(UT_MessageHandler::kInformation, UT_String(), text, UT_String(), UT_String(), UT_String());
}

int UT_AskSaveChange(bool quitting, const UT_String& documentName, const UT_String& text)
{
    UT_MessageHandler* handler = UT_MessageHandler::Installed();
    return handler ? handler->AskSaveChange(quitting, documentName, text) : 0;
}
