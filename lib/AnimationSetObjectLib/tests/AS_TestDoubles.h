/*
 * Provides doubles for testing the scene model: a selection manager that records what it is told,
 * a guard that installs it, and a level that is little more than a name and a frame range. The
 * guard registers the manager on construction and puts the previous one back at its end, so the
 * manager has to outlive its guard. Notices and calls go into separate lists, and a log shared
 * with other observers can show the order in which they were told.
 */
#pragma once

#include "AS_DopeSheetLevelObj.h"
#include "AS_DopeSheetUpdateData.h"
#include "AS_ScenePlanningSelection.h"

#include <string>
#include <vector>

class CAnimationSetObj;

// The scene-planning selection manager as the scene model sees it: it
// records what it is told, into a log it may share with other observers.
class SP_SelectionManager : public AS_ScenePlanningSelection
{
public:
    explicit SP_SelectionManager(std::vector<std::string>* log = nullptr)
        : m_log(log)
    { }

    void OnUpdateDopeSheetObj(const AS_DopeSheetUpdateData& data) override
    {
        // Only the kind is kept, so the notice's data need not outlive the call.
        m_notices.push_back(data.m_kind);
        if (m_log)
            m_log->push_back("selection");
    }
    void Disconnect() override { m_calls.push_back("Disconnect"); }
    void Initialize(CAnimationSetObj* set) override
    {
        m_calls.push_back("Initialize");
        m_set = set;
    }

    std::vector<int> m_notices;
    std::vector<std::string> m_calls;
    CAnimationSetObj* m_set = nullptr;
    // Not owned and possibly null; a log passed in has to outlive the manager.
    std::vector<std::string>* m_log;
};

// Installs the selection manager double for the object's lifetime.
class ScopedSelectionManager
{
public:
    // Install returns the manager that was there before, which the destructor needs. Nested guards
    // must therefore end in reverse order.
    explicit ScopedSelectionManager(SP_SelectionManager& manager)
        : m_previous(AS_ScenePlanningSelection::Install(&manager))
    { }
    ~ScopedSelectionManager() { AS_ScenePlanningSelection::Install(m_previous); }

private:
    AS_ScenePlanningSelection* m_previous;
};

// A level of any kind, for the scene's bookkeeping; not persistent.
class TestLevel : public AS_DopeSheetLevelObj
{
public:
    // The defaults of -1 describe a level without frames.
    TestLevel(DopeSheetLevelId id, AS_DopeSheetLevelType type, const UT_String& name, int first = -1, int last = -1)
        : AS_DopeSheetLevelObj(id, type)
        , m_name(name)
        , m_first(first)
        , m_last(last)
    { }

    // Uses the level's own id, so two test levels share a common id only if they were given the
    // same id.
    AS_CommonLevelId GetCommonLevelId() const override { return AS_CommonLevelId(GetLevelId()); }
    UT_String GetLevelName() const override { return m_name; }
    UT_String GetDecoratedLevelName() const override { return m_name; }
    void SetLevelName(const UT_String& name) override { m_name = name; }
    void ClearModifiedFlag(bool) override { }
    void Draw(CGraphicOps&, int) override { }
    // Both ends count: frames 3 to 7 make 7 - 3 + 1 = 5. A negative last frame means empty and
    // gives 0.
    int Range() const override { return m_last < 0 ? 0 : m_last - m_first + 1; }
    int FirstFrame() const override { return m_first; }
    int LastFrame() const override { return m_last; }
    int LastDrawableFrame() const override { return m_last; }
    // Only counts, so a test can tell whether a level was purged and how often.
    void PurgeForDelete() override { ++m_purged; }

    UT_String m_name;
    int m_first;
    int m_last;
    int m_purged = 0;
};
