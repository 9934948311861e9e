#pragma once

#include "AS_DopeSheetUpdateData.h"
#include "CAnimationSetObj.h"
#include "CDopeSheetObj.h"
#include "UT_UndoRedoManager.h"

#include <vector>

#include <gtest/gtest.h>

// Every dope-sheet notice: its kind and the id of the scene it names.
class DC_NoticeRecorder : public AS_DopeSheetObserverInterface
{
public:
    void OnUpdateDopeSheetObj(const AS_DopeSheetUpdateData& data) override
    {
        m_kinds.push_back(data.m_kind);
        m_scenes.push_back(data.m_dopeSheet ? int32_t(data.m_dopeSheet->GetId()) : -1);
    }
    void Clear()
    {
        m_kinds.clear();
        m_scenes.clear();
    }
    std::vector<int> m_kinds;
    std::vector<int32_t> m_scenes;
};

// A project of two scenes, the first current, installed as the current
// project while it lives.
class DC_TestWorld : public ::testing::Test
{
protected:
    static constexpr int32_t kScene = 1;
    static constexpr int32_t kOtherScene = 2;

    DC_TestWorld()
    {
        for (int32_t id : {kScene, kOtherScene}) {
            auto* scene = new CDopeSheetObj;
            scene->Initialize(id, UT_String("Scene"), m_set.GetMainPaletteList());
            m_set.AddDopeSheet(scene, -1);
        }
        m_set.SetCurrentDopeSheet(Scene(), CAnimationSetObj::kScene);
        m_set.GetDopeSheetNotifProxy().AddObserver(&m_recorder);
        CAnimationSetObj::s_pAS = &m_set;
    }
    ~DC_TestWorld() override
    {
        m_set.GetDopeSheetNotifProxy().RemoveObserver(&m_recorder);
        CAnimationSetObj::s_pAS = nullptr;
    }

    CDopeSheetObj* Scene(int32_t id = kScene) { return m_set.GetDopeSheet(id); }
    UT_UndoRedoManager& Undo() { return *m_set.GetUndoRedoManager(); }
    // Runs the command through the undo manager, as the views do.
    bool Run(UT_Command& command) { return Undo().ExecuteCommand(&command, UT_String("edit")); }

    CAnimationSetObj m_set;
    DC_NoticeRecorder m_recorder;
};
