#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <vector>

// A list of observers of one interface, told of one kind of notice through
// the interface method given as the third argument. Observers are not
// owned; one registered twice is told twice.
//
// Observers may add and remove observers (themselves included) while a
// notice is being delivered, and may even destroy the observable:
// - an observer removed during a notice is not called afterwards by it;
// - an observer added during a notice is first called by the next notice;
// - a notice sent from inside a notice follows the same two rules.
// Removal during a notice leaves a hole that is closed once the outermost
// notice has ended, so positions never shift under a walk.
template <class Interface, class Data, void (Interface::*Method)(const Data&)> class OB_Observable
{
public:
    OB_Observable() = default;

    // A copy has the same observers (live ones only) and no notice running.
    OB_Observable(const OB_Observable& other)
        : m_observers(other.LiveObservers())
    { }

    OB_Observable& operator=(const OB_Observable& other)
    {
        if (this == &other)
            return *this;
        std::vector<Interface*> incoming = other.LiveObservers();
        if (m_activeWalk) {
            // A running notice must call none of the old observers and none
            // of the new ones.
            std::fill(m_observers.begin(), m_observers.end(), nullptr);
            m_hasHoles = true;
            m_observers.insert(m_observers.end(), incoming.begin(), incoming.end());
        } else {
            m_observers = std::move(incoming);
        }
        return *this;
    }

    virtual ~OB_Observable()
    {
        for (Walk* walk = m_activeWalk; walk; walk = walk->outer)
            walk->observableGone = true;
    }

    void AddObserver(Interface* observer)
    {
        if (observer)
            m_observers.push_back(observer);
    }

    // Removes the first registration of the observer; nothing when absent.
    void RemoveObserver(Interface* observer)
    {
        if (!observer)
            return;
        auto it = std::find(m_observers.begin(), m_observers.end(), observer);
        if (it == m_observers.end())
            return;
        if (m_activeWalk) {
            *it = nullptr;
            m_hasHoles = true;
        } else {
            m_observers.erase(it);
        }
    }

    // Tells every observer in registration order, skipping each registration
    // of the sender; a null sender reaches everyone.
    virtual void UpdateAllObserver(Interface* sender, const Data& data)
    {
        Walk walk(*this);
        const std::size_t end = m_observers.size();
        for (std::size_t i = 0; i < end; ++i) {
            Interface* observer = m_observers[i];
            if (!observer || observer == sender)
                continue;
            (observer->*Method)(data);
            if (walk.observableGone)
                return;
        }
    }

private:
    // One notice being delivered; notices sent from observers nest.
    struct Walk
    {
        explicit Walk(OB_Observable& o)
            : observable(o)
            , outer(o.m_activeWalk)
        {
            o.m_activeWalk = this;
        }
        ~Walk()
        {
            if (observableGone)
                return;
            observable.m_activeWalk = outer;
            if (!outer && observable.m_hasHoles)
                observable.CloseHoles();
        }
        Walk(const Walk&) = delete;
        Walk& operator=(const Walk&) = delete;

        OB_Observable& observable;
        Walk* outer;
        bool observableGone = false;
    };

    std::vector<Interface*> LiveObservers() const
    {
        std::vector<Interface*> live;
        live.reserve(m_observers.size());
        std::copy_if(m_observers.begin(), m_observers.end(), std::back_inserter(live),
            [](Interface* o) { return o != nullptr; });
        return live;
    }

    void CloseHoles()
    {
        m_observers.erase(std::remove(m_observers.begin(), m_observers.end(), nullptr), m_observers.end());
        m_hasHoles = false;
    }

    std::vector<Interface*> m_observers; // null: removed during a notice
    Walk* m_activeWalk = nullptr; // innermost notice being delivered
    bool m_hasHoles = false;
};
