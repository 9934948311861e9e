/*
 * Checks notices that the user can silence: whether they reach the message handler, how the choice
 * is kept in the user preferences and how all of them are brought back. A notice goes from
 * UT_AnnoyingInfoMessage to the installed handler, whose answer decides whether the id is stored
 * in the AnnoyingMessage section. The tests compare the handler's list with that stored document.
 */
#include "UT_AnnoyingMessage.h"
#include "PR_TestSupport.h"
#include "UT_MessageHandler.h"

#include <vector>

namespace {

using prtest::PreferencesTest;

// The GUI handler as tests see it: records the notices and answers the
// don't-show-again choice it is told to.
class NoticeHandler : public UT_MessageHandler
{
public:
    int HandleMessage(MessageType, const UT_String&, const UT_String& text, const UT_String&, const UT_String&,
        const UT_String&) override
    {
        m_shown.push_back(text);
        return 1;
    }
    int HandleAnnoyingMessage(MessageType type, const UT_String& text, bool& dontShowAgain) override
    {
        // Each notice must arrive as information and with the choice still unset; the handler
        // alone turns it on.
        EXPECT_EQ(type, kInformation);
        EXPECT_FALSE(dontShowAgain);
        m_shown.push_back(text);
        dontShowAgain = m_silence;
        return 1;
    }

    std::vector<UT_String> m_shown;
    bool m_silence = false;
};

TEST_F(PreferencesTest, SilencedNoticeStaysHiddenUntilAllAreShownAgain)
{
    NoticeHandler handler;
    // The handler is declared before the setter, so it is destroyed after it.
    UT_MsgHandlerSetter set(&handler);
    handler.m_silence = true;
    UT_AnnoyingInfoMessage("IDS_PR_DEFAULT_NAME\0PR_Strings");
    UT_AnnoyingInfoMessage("IDS_PR_DEFAULT_NAME\0PR_Strings");
    // The text comes from the table the id names, and the id alone is the key.
    ASSERT_EQ(handler.m_shown, (std::vector<UT_String> {u"Unknown Author"}));
    EXPECT_FALSE(UT_ShouldShowThisAnnoyingMessage("IDS_PR_DEFAULT_NAME"));

    // From here the handler no longer asks for silence, so both "Other" notices appear and the
    // list grows from 1 to 3.
    handler.m_silence = false;
    UT_AnnoyingInfoMessage("Other\0");
    UT_AnnoyingInfoMessage("Other\0");
    EXPECT_EQ(handler.m_shown.size(), 3u);
    EXPECT_TRUE(UT_ShouldShowThisAnnoyingMessage("Other"));

    // A value in another section shows that bringing the notices back removes their own section
    // and nothing else.
    PR_Preferences::GetInstance().StoreUserPref(u"General", u"keep", 1);
    ShowMeAllAnnoyingMessageAgain();
    EXPECT_TRUE(ReadUserDocument().value(QLatin1String("AnnoyingMessage")).isUndefined());
    EXPECT_EQ(PR_Preferences::GetInstance().LoadUserPref(u"General", u"keep", 0), 1);
    UT_AnnoyingInfoMessage("IDS_PR_DEFAULT_NAME\0PR_Strings");
    EXPECT_EQ(handler.m_shown.size(), 4u);
}

TEST_F(PreferencesTest, WithoutHandlerANoticeIsNeitherShownNorSilenced)
{
    UT_AnnoyingInfoMessage("Quiet\0");
    EXPECT_TRUE(UT_ShouldShowThisAnnoyingMessage("Quiet"));
    UT_DontShowThisAnnoyingMessageAgain("Quiet");
    EXPECT_FALSE(UT_ShouldShowThisAnnoyingMessage("Quiet"));
    EXPECT_EQ(
        ReadUserDocument().value(QLatin1String("AnnoyingMessage")).toObject().value(QLatin1String("Quiet")).toDouble(),
        1.0);
    // An empty id would name the whole section.
    UT_DontShowThisAnnoyingMessageAgain("");
    EXPECT_TRUE(ReadUserDocument().value(QLatin1String("AnnoyingMessage")).isObject());
}

} // namespace
