/*
 * Checks how messages travel from the free functions, such as UT_MessageBox and UT_AskSaveChange,
 * to the handler installed at that moment, and what comes back when there is none. A recording
 * handler stands in for the GUI and is installed through UT_MsgHandlerSetter, which puts the
 * earlier handler back when its scope ends. The installed handler and the PELLAR_RESOURCES
 * variable are shared by the whole process, so each test has to leave both as it found them.
 */
#include "UT_MessageHandler.h"

#include "TestTempDir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// The GUI's handler as tests see it: records every message and answers
// with a chosen button.
class RecordingHandler : public UT_MessageHandler
{
public:
    struct Message
    {
        MessageType type;
        UT_String title, text, button1, button2, button3;
    };

    int HandleMessage(MessageType type, const UT_String& title, const UT_String& text, const UT_String& button1,
        const UT_String& button2, const UT_String& button3) override
    {
        m_messages.push_back({type, title, text, button1, button2, button3});
        // The same answer goes back for every message, so a test sets m_answer before it sends
        // one.
        return m_answer;
    }

    std::vector<Message> m_messages;
    int m_answer = 1;
};

TEST(UTMessageHandler, WithoutHandlerMessagesAreDroppedAndSaveQuestionCancels)
{
    // The installed handler is static state, so the zeros below mean something only if no earlier
    // test left a handler in place.
    ASSERT_EQ(UT_MessageHandler::Installed(), nullptr);
    EXPECT_EQ(UT_MessageBox(UT_MessageHandler::kError, u"t", u"x", u"OK", u"", u""), 0);
    UT_ErrorMessage(u"lost");
    EXPECT_EQ(UT_AskSaveChange(true, u"doc", u"text"), 0);
}

TEST(UTMessageHandler, SettersNestAndRestoreInStackOrder)
{
    RecordingHandler a, b;
    {
        UT_MsgHandlerSetter setA(&a);
        {
            UT_MsgHandlerSetter setB(&b);
            EXPECT_EQ(UT_MessageHandler::Installed(), &b);
            UT_InfoMessage(u"to b");
        }
        EXPECT_EQ(UT_MessageHandler::Installed(), &a);
        UT_WarningMessage(u"to a");
    }
    // The inner setter has put a back and the outer one null, so each handler holds just the
    // message sent while it was the innermost.
    EXPECT_EQ(UT_MessageHandler::Installed(), nullptr);
    ASSERT_EQ(b.m_messages.size(), 1u);
    EXPECT_EQ(b.m_messages[0].type, UT_MessageHandler::kInformation);
    ASSERT_EQ(a.m_messages.size(), 1u);
    EXPECT_EQ(a.m_messages[0].type, UT_MessageHandler::kWarning);
    EXPECT_EQ(a.m_messages[0].text, u"to a");
    EXPECT_TRUE(a.m_messages[0].title.empty());
}

// A default string table of its own, with PELLAR_RESOURCES pointing at it
// while the test runs.
class ResourceTree
{
public:
    explicit ResourceTree(const std::string& localizable)
    {
        if (const char* previous = std::getenv("PELLAR_RESOURCES"))
            m_previous = previous;
        std::filesystem::create_directories(m_dir.path() / "Strings");
        // The stream is a temporary that closes at the end of this statement, so the table is
        // complete on disk before the variable points to it.
        std::ofstream(m_dir.path() / "Strings" / "Localizable.json") << localizable;
        setenv("PELLAR_RESOURCES", m_dir.path().c_str(), 1);
    }
    ~ResourceTree()
    {
        // An optional tells a variable that was unset from one that was set but empty, and each
        // case is restored as it was.
        if (m_previous)
            setenv("PELLAR_RESOURCES", m_previous->c_str(), 1);
        else
            unsetenv("PELLAR_RESOURCES");
    }

private:
    pellar::test::TestTempDir m_dir;
    std::optional<std::string> m_previous;
};

TEST(UTMessageHandler, OnlyExactStandardButtonTextsAreLocalised)
{
    // "ok" differs from a standard text in case only and must pass unchanged
    // rather than be looked up.
    const ResourceTree resources(R"({"OK": "D'accord", "ok": "wrong", "Keep": "wrong", "Title": "wrong"})");
    RecordingHandler handler;
    handler.m_answer = 2;
    UT_MsgHandlerSetter set(&handler);
    // The table has entries for all four texts, so an unchanged "Title", "ok" or "Keep" shows that
    // no lookup took place, not that an entry was lacking.
    EXPECT_EQ(UT_MessageBox(UT_MessageHandler::kError, u"Title", u"Text", u"OK", u"ok", u"Keep"), 2);
    ASSERT_EQ(handler.m_messages.size(), 1u);
    const auto& m = handler.m_messages[0];
    EXPECT_EQ(m.title, u"Title");
    EXPECT_EQ(m.button1, u"D'accord");
    EXPECT_EQ(m.button2, u"ok");
    EXPECT_EQ(m.button3, u"Keep");
}

TEST(UTMessageHandler, BaseHandlerAnswersDontSaveAndShowsAnnoyingNoticeAsPlainMessage)
{
    RecordingHandler handler;
    handler.m_answer = 7;
    UT_MsgHandlerSetter set(&handler);
    EXPECT_EQ(UT_AskSaveChange(false, u"doc", u"text"), 2);

    // Starts as true so that the false checked below must have been written by the call.
    bool dontShowAgain = true;
    EXPECT_EQ(handler.HandleAnnoyingMessage(UT_MessageHandler::kWarning, u"notice", dontShowAgain), 7);
    EXPECT_FALSE(dontShowAgain);
    // One message after two calls: the save question was answered by the base class without
    // passing through HandleMessage, or the 7 would have come back for it.
    ASSERT_EQ(handler.m_messages.size(), 1u);
    EXPECT_EQ(handler.m_messages[0].type, UT_MessageHandler::kWarning);
    EXPECT_EQ(handler.m_messages[0].text, u"notice");
    EXPECT_TRUE(handler.m_messages[0].button1.empty());
}

} // namespace
