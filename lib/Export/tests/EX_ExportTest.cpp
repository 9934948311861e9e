/*
 * Checks that the printer export entry point refuses and returns the not-built text through its
 * message argument.
 */
#include "EX_Export.h"
#include "PL_FilePath.h"
#include "UT_MessageHandler.h"
#include "UT_String.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Records each message instead of showing it, so a test can tell whether anything reached the
// user.
class Messages : public UT_MessageHandler
{
public:
    int HandleMessage(MessageType type, const UT_String&, const UT_String& text, const UT_String&, const UT_String&,
        const UT_String&) override
    {
        m_shown.push_back({type, text.utf8()});
        return 1;
    }
    std::vector<std::pair<MessageType, std::string>> m_shown;
};

TEST(ExportNotBuilt, PdfAndPrinterEntryPointsSaySo)
{
    Messages messages;
    UT_MsgHandlerSetter setter(&messages);
    const std::string notBuilt = EX_Export::NotBuiltMessage().utf8();
    EXPECT_FALSE(notBuilt.empty());
    UT_String message;
    EXPECT_FALSE(EX_Export::DoPrinterExport(nullptr, nullptr, message, nullptr));
    EXPECT_EQ(message.utf8(), notBuilt);
    // The reason goes to the caller only; nothing may be shown as well.
    EXPECT_TRUE(messages.m_shown.empty());
}

} // namespace
