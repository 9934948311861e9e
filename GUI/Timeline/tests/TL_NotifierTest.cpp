/*
 * Checks how a notifier delivers its signals: which listeners are called, how often, and with
 * which sender and code. Two small listeners record what arrives, one through the form with a code
 * and one through the form without. The tests add them to a notifier, send codes and compare the
 * records.
 */
#include "TL_Notifier.h"
#include "TL_Listener.h"

#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Records every signal; can register another listener from inside one.
class RecordingListener : public TL_Listener
{
public:
    using TL_Listener::OnNotified;
    void OnNotified(TL_Notifier* sender, int code) override
    {
        m_calls.emplace_back(sender, code);
        if (m_addDuring) {
            // Registers from inside the sender's own notification; the pointer is then cleared, so
            // this happens once.
            sender->AddListener(*m_addDuring);
            m_addDuring = nullptr;
        }
    }
    std::vector<std::pair<TL_Notifier*, int>> m_calls;
    TL_Listener* m_addDuring = nullptr;
};

// Overrides only the form without a code.
class PlainListener : public TL_Listener
{
public:
    using TL_Listener::OnNotified;
    void OnNotified(TL_Notifier* sender) override { m_senders.push_back(sender); }
    std::vector<TL_Notifier*> m_senders;
};

} // namespace

TEST(TimelineNotifier, ListenerAddedTwiceIsCalledOnce)
{
    TL_Notifier notifier;
    RecordingListener listener;
    notifier.AddListener(listener);
    notifier.AddListener(listener);
    notifier.NotifyListeners(9898);
    ASSERT_EQ(listener.m_calls.size(), 1u);
    EXPECT_EQ(listener.m_calls[0].first, &notifier);
    EXPECT_EQ(listener.m_calls[0].second, 9898);
}

TEST(TimelineNotifier, ListenerAddedDuringANotificationWaitsForTheNextOne)
{
    TL_Notifier notifier;
    RecordingListener first;
    RecordingListener late;
    first.m_addDuring = &late;
    notifier.AddListener(first);
    // During this call `first` adds `late`. Only the second call, with code 2, may reach `late`,
    // while `first` hears both.
    notifier.NotifyListeners(1);
    EXPECT_TRUE(late.m_calls.empty());
    notifier.NotifyListeners(2);
    ASSERT_EQ(late.m_calls.size(), 1u);
    EXPECT_EQ(late.m_calls[0].second, 2);
    EXPECT_EQ(first.m_calls.size(), 2u);
}

TEST(TimelineNotifier, CodeFormFallsBackToThePlainFormAndCopiesKeepListeners)
{
    TL_Notifier notifier;
    PlainListener listener;
    notifier.AddListener(listener);
    // Copied after the listener was added, so the copy notifies it too, and names itself as the
    // sender.
    TL_Notifier copy(notifier);
    notifier.NotifyListeners(0);
    copy.NotifyListeners(2);
    EXPECT_EQ(listener.m_senders, (std::vector<TL_Notifier*> {&notifier, &copy}));
}
