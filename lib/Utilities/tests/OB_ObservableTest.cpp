/*
 * Pins down whom OB_Observable tells, and in what order, when its list of observers changes
 * between or during notices. Listeners append their name and the notice's value to one shared log,
 * so comparing that log with a list such as a1, b1 checks both the recipients and the sequence. An
 * optional action on a listener runs in the middle of a notice and removes, adds, deletes or
 * replaces observers, or destroys the observable itself. A second notice then usually shows which
 * registrations remained.
 */
#include "OB_Observable.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Notice
{
    int value;
};

class ListenerInterface
{
public:
    virtual void OnNotice(const Notice& notice) = 0;

protected:
    // Protected and not virtual, so an observer cannot be deleted through this interface; the
    // tests delete through their concrete types.
    ~ListenerInterface() = default;
};

using Observable = OB_Observable<ListenerInterface, const Notice, &ListenerInterface::OnNotice>;

// Records its calls into a shared log and runs an optional action on each.
class Listener : public ListenerInterface
{
public:
    Listener(std::string name_, std::vector<std::string>& log_)
        : name(std::move(name_))
        , log(log_)
    { }
    virtual ~Listener() = default;

    void OnNotice(const Notice& notice) override
    {
        // Logged before the action runs, so a listener's own entry comes ahead of those from a
        // notice that its action sends.
        log.push_back(name + std::to_string(notice.value));
        // This must stay the last step: the action may delete this listener, after which no member
        // may be touched.
        if (action)
            action(notice);
    }

    std::string name;
    // Held by reference, so the log has to outlive the listener; the tests declare it first for
    // that reason.
    std::vector<std::string>& log;
    std::function<void(const Notice&)> action;
};

// Unregisters itself when deleted, as observers in the program do.
class SelfUnregistering : public Listener
{
public:
    SelfUnregistering(std::string name_, std::vector<std::string>& log_, Observable& o)
        : Listener(std::move(name_), log_)
        , observable(o)
    {
        observable.AddObserver(this);
    }
    // The observable is reached through a reference here, so it must still exist whenever such a
    // listener is deleted.
    ~SelfUnregistering() override { observable.RemoveObserver(this); }
    Observable& observable;
};

using Log = std::vector<std::string>;

} // namespace

TEST(OBObservable, DuplicatesAreToldTwiceAndNeedTwoRemovals)
{
    Log log;
    Observable observable;
    Listener a("a", log);
    Listener b("b", log);
    observable.AddObserver(&a);
    observable.AddObserver(&b);
    observable.AddObserver(&a);

    observable.UpdateAllObserver(nullptr, Notice {1});
    EXPECT_EQ(log, (Log {"a1", "b1", "a1"}));

    // One call takes away one registration: a, b, a becomes b, a, which the order of the next log
    // shows.
    observable.RemoveObserver(&a);
    log.clear();
    observable.UpdateAllObserver(nullptr, Notice {2});
    EXPECT_EQ(log, (Log {"b2", "a2"})) << "the first registration is the one removed";

    Listener never("n", log);
    // Removing an observer that was not registered, or null, leaves the list as it was.
    observable.RemoveObserver(&never);
    observable.RemoveObserver(nullptr);
    log.clear();
    observable.UpdateAllObserver(nullptr, Notice {3});
    EXPECT_EQ(log, (Log {"b3", "a3"}));
}

TEST(OBObservable, SenderIsSkippedOthersAreToldInOrder)
{
    Log log;
    Listener a("a", log), b("b", log), c("c", log), outsider("x", log);
    Observable observable;
    observable.AddObserver(&a);
    observable.AddObserver(&b);
    observable.AddObserver(&c);
    observable.AddObserver(&b);

    // The sender is skipped at each of its registrations, so b as sender loses both of its
    // entries. A sender that is not registered skips nobody, just like null.
    const struct
    {
        ListenerInterface* sender;
        Log expected;
    } cases[] = {
        {nullptr, {"a1", "b1", "c1", "b1"}},
        {&b, {"a1", "c1"}},
        {&a, {"b1", "c1", "b1"}},
        {&outsider, {"a1", "b1", "c1", "b1"}},
    };
    for (const auto& c_ : cases) {
        log.clear();
        observable.UpdateAllObserver(c_.sender, Notice {1});
        EXPECT_EQ(log, c_.expected);
    }
}

TEST(OBObservable, ChangesDuringNoticeFollowTheWalkRules)
{
    // Each case: what the middle observer b does while told; then the log of
    // that notice and of the next one.
    struct Case
    {
        const char* name;
        std::function<void(Observable&, Listener& a, Listener& b, Listener& c, Listener& d)> action;
        Log first;
        Log second;
    };
    const Case cases[] = {
        {"removes itself", [](Observable& o, Listener&, Listener& b, Listener&, Listener&) { o.RemoveObserver(&b); },
            {"a1", "b1", "c1"}, {"a2", "c2"}},
        {"removes a later observer",
            [](Observable& o, Listener&, Listener&, Listener& c, Listener&) { o.RemoveObserver(&c); }, {"a1", "b1"},
            {"a2", "b2"}},
        {"removes an earlier observer",
            [](Observable& o, Listener& a, Listener&, Listener&, Listener&) { o.RemoveObserver(&a); },
            {"a1", "b1", "c1"}, {"b2", "c2"}},
        {"adds an observer", [](Observable& o, Listener&, Listener&, Listener&, Listener& d) { o.AddObserver(&d); },
            {"a1", "b1", "c1"}, {"a2", "b2", "c2", "d2"}},
        {"removes and adds back a later observer",
            [](Observable& o, Listener&, Listener&, Listener& c, Listener&) {
                // The new registration goes to the end and counts as added during the notice, so c
                // is not told until the next one, although it was registered when this one began.
                o.RemoveObserver(&c);
                o.AddObserver(&c);
            },
            {"a1", "b1"}, {"a2", "b2", "c2"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Log log;
        Observable observable;
        Listener a("a", log), b("b", log), c("c", log), d("d", log);
        observable.AddObserver(&a);
        observable.AddObserver(&b);
        observable.AddObserver(&c);
        // Limits the change to the first notice. Without it the last case would remove and add
        // back c again during the second notice, and c2 would be missing from the log.
        bool done = false;
        b.action = [&](const Notice&) {
            if (!done)
                k.action(observable, a, b, c, d);
            done = true;
        };
        observable.UpdateAllObserver(nullptr, Notice {1});
        EXPECT_EQ(log, k.first);
        log.clear();
        observable.UpdateAllObserver(nullptr, Notice {2});
        EXPECT_EQ(log, k.second);
    }
}

TEST(OBObservable, ObserverDeletingAnotherObserverDuringNotice)
{
    Log log;
    Observable observable;
    Listener a("a", log);
    observable.AddObserver(&a);
    // Registration happens in the constructor, so the order of these declarations gives the list
    // a, v, s, z.
    auto victim = std::make_unique<SelfUnregistering>("v", log, observable);
    auto self = std::make_unique<SelfUnregistering>("s", log, observable);
    Listener z("z", log);
    observable.AddObserver(&z);

    // a deletes the later victim; s deletes itself.
    a.action = [&](const Notice&) { victim.reset(); };
    self->action = [&](const Notice&) { self.reset(); };
    observable.UpdateAllObserver(nullptr, Notice {1});
    // The walk goes on past both deletions: v is gone before its turn, and z is still told after s
    // has deleted itself.
    EXPECT_EQ(log, (Log {"a1", "s1", "z1"}));

    log.clear();
    a.action = nullptr;
    observable.UpdateAllObserver(nullptr, Notice {2});
    EXPECT_EQ(log, (Log {"a2", "z2"}));
}

TEST(OBObservable, NestedNoticeKeepsOuterWalkIntact)
{
    Log log;
    Observable observable;
    Listener a("a", log), b("b", log), c("c", log);
    observable.AddObserver(&a);
    observable.AddObserver(&b);
    observable.AddObserver(&c);
    a.action = [&](const Notice& n) {
        if (n.value == 1) {
            observable.RemoveObserver(&c);
            // Passing a as the sender keeps it out of the inner notice. That notice reaches b
            // alone, as c has just been removed, and the outer walk then resumes with b1 and must
            // not reach c.
            observable.UpdateAllObserver(&a, Notice {9});
        }
    };
    observable.UpdateAllObserver(nullptr, Notice {1});
    EXPECT_EQ(log, (Log {"a1", "b9", "b1"}));

    log.clear();
    observable.UpdateAllObserver(nullptr, Notice {2});
    EXPECT_EQ(log, (Log {"a2", "b2"}));
}

TEST(OBObservable, ObservableDestroyedDuringNoticeStopsTheWalk)
{
    Log log;
    auto observable = std::make_unique<Observable>();
    Listener a("a", log), b("b", log);
    observable->AddObserver(&a);
    observable->AddObserver(&b);
    // Destroys the object whose UpdateAllObserver is still running, so the walk has to find out
    // that its list is gone before it looks for b.
    a.action = [&](const Notice&) { observable.reset(); };
    observable->UpdateAllObserver(nullptr, Notice {1});
    EXPECT_EQ(log, (Log {"a1"}));
}

TEST(OBObservable, CopyHasTheSameObservers)
{
    Log log;
    Listener a("a", log), b("b", log);
    Observable original;
    original.AddObserver(&a);
    original.AddObserver(&b);
    Observable copy(original);
    // The copy has a list of its own, so a still hears from it after leaving the original.
    original.RemoveObserver(&a);
    copy.UpdateAllObserver(nullptr, Notice {1});
    EXPECT_EQ(log, (Log {"a1", "b1"}));

    // Replacing the list during a notice calls neither the old nor the new
    // observers for that notice.
    Observable other;
    Listener c("c", log);
    other.AddObserver(&c);
    a.action = [&](const Notice& n) {
        if (n.value == 2)
            copy = other;
    };
    log.clear();
    copy.UpdateAllObserver(nullptr, Notice {2});
    // The assignment happens while a is being told; b, next in the old list, and c, in the new
    // one, both stay silent until the following notice, which reaches c alone.
    EXPECT_EQ(log, (Log {"a2"}));
    log.clear();
    copy.UpdateAllObserver(nullptr, Notice {3});
    EXPECT_EQ(log, (Log {"c3"}));
}
