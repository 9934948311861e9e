#pragma once

#include "SDK_ImporterSDK.h"
#include "UT_MessageHandler.h"
#include "UT_String.h"

#include <set>
#include <utility>
#include <vector>

// Collects what plug-ins report during one file: messages and the kinds of
// content they had to leave out.
class IM_MessageHandlerImpl : public SDK_MessageHandler
{
public:
    void HandleMessage(MessageFlags flags, unsigned short const* text) override;
    // Features 0 to 8 not silenced by the user are kept once each.
    void HandleUnsupportedFeatureWarning(UnsupportedFeature feature) override;

    // Empty without features; otherwise the header, each feature's text in
    // ascending order, then a line end.
    void GetReport(UT_String& text) const;
    // Adds the features kept to `features`, then forgets everything.
    void Reset(std::set<UnsupportedFeature>& features);

    const std::set<std::pair<MessageFlags, UT_String>>& GetMessages() const { return m_messages; }

private:
    std::set<UnsupportedFeature> m_features;
    std::set<std::pair<MessageFlags, UT_String>> m_messages;
};

// Installed while the Illustrator reader runs: keeps the texts of the
// warnings it raises, each once, in the order they came, for one report.
class Import_MessageHandler : public UT_MessageHandler
{
public:
    // A question (a message with a first button) is declined with 0; any
    // other message is kept and answered with 1.
    int HandleMessage(MessageType type, const UT_String& title, const UT_String& text, const UT_String& button1,
        const UT_String& button2, const UT_String& button3) override;
    // Appends each text and a line end; whether anything was kept.
    bool GetMessages(UT_String& text) const;

private:
    std::vector<UT_String> m_texts;
};
