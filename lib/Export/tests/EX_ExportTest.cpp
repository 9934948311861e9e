#include "EX_Export.h"
#include "EX_PagerowExportDialog.h"
#include "PL_FilePath.h"
#include "UT_MessageHandler.h"
#include "UT_String.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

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

TEST(ExportNotBuilt, EveryEntryPointSaysSoAndExportsNothing)
{
    Messages messages;
    UT_MsgHandlerSetter setter(&messages);
    const std::string notBuilt = EX_Export::NotBuiltMessage().utf8();
    EXPECT_FALSE(notBuilt.empty());

    PL_FileSpec file;
    bool play = true;
    UT_String message;
    EXPECT_FALSE(EX_Export::DoUserExport(nullptr, nullptr, file, play, message, nullptr));
    EXPECT_EQ(message.utf8(), notBuilt);
    EXPECT_FALSE(play);
    play = true;
    message = UT_String();
    EXPECT_FALSE(EX_Export::DoPdfExport(nullptr, nullptr, file, play, message, nullptr));
    EXPECT_EQ(message.utf8(), notBuilt);
    EXPECT_FALSE(play);
    message = UT_String();
    EXPECT_FALSE(EX_Export::DoPrinterExport(nullptr, nullptr, message, nullptr));
    EXPECT_EQ(message.utf8(), notBuilt);
    // The entry points leave telling the user to their caller.
    EXPECT_TRUE(messages.m_shown.empty());

    EX_PagerowExportDialog dialog({}, nullptr, nullptr);
    EXPECT_EQ(dialog.Exec(), 0);
    ASSERT_EQ(messages.m_shown.size(), 1u);
    EXPECT_EQ(messages.m_shown.front().second, notBuilt);
}

} // namespace
