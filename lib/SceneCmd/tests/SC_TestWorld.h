#pragma once

#include "AS_DopeSheetUpdateData.h"
#include "AS_PegLevelObj.h"
#include "C3DInterpolation.h"
#include "CAnimationSetObj.h"
#include "CCatmullCurve.h"
#include "CDopeSheetObj.h"
#include "CPersistentStore.h"
#include "CSpline.h"
#include "DB_MemFile.h"
#include "PR_Preferences.h"
#include "UT_UndoRedoManager.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

// Every scene-planning notice: its kind and its level's id.
class SC_NoticeRecorder : public AS_DopeSheetObserverInterface
{
public:
    void OnUpdateDopeSheetObj(const AS_DopeSheetUpdateData& data) override
    {
        if (data.m_category != AS_DopeSheetUpdateData::kScenePlanningCategory)
            return;
        m_kinds.push_back(data.m_kind);
        m_levels.push_back(data.m_level ? int32_t(data.m_level->GetLevelId()) : -1);
    }
    void Clear()
    {
        m_kinds.clear();
        m_levels.clear();
    }
    std::vector<int> m_kinds;
    std::vector<int32_t> m_levels;
};

// A project of two scenes, the first current, with a peg of 12 frames whose
// curves all move; installed as the current project while it lives.
class SC_TestWorld : public ::testing::Test
{
protected:
    static constexpr int32_t kScene = 1;
    static constexpr int32_t kOtherScene = 2;
    static constexpr int32_t kPeg = 3000;

    SC_TestWorld()
    {
        PR_Preferences::GetInstance().m_shouldSnapLastFrame = false;
        PR_Preferences::GetInstance().m_createConstantKeyFrame = false;
        PR_Preferences::GetInstance().m_useLinearSpline = false;
        for (int32_t id : {kScene, kOtherScene}) {
            auto* scene = new CDopeSheetObj;
            scene->Initialize(id, UT_String("Scene"), m_set.GetMainPaletteList());
            m_set.AddDopeSheet(scene, -1);
        }
        m_set.SetCurrentDopeSheet(Scene(), CAnimationSetObj::kScene);
        m_set.GetDopeSheetNotifProxy().AddObserver(&m_recorder);
        CAnimationSetObj::s_pAS = &m_set;
        AddPeg(kPeg);
        m_recorder.Clear();
    }
    ~SC_TestWorld() override
    {
        m_set.GetDopeSheetNotifProxy().RemoveObserver(&m_recorder);
        CAnimationSetObj::s_pAS = nullptr;
    }

    // A peg of 12 frames whose curves all move.
    AS_PegLevelBase& AddPeg(int32_t id)
    {
        Scene()->AddLevel(AS_PegLevelObj::BuildPeg(UT_String("Peg"), id, 12));
        AS_PegLevelBase& peg = Peg(id);
        peg.SetPegRotationAngle(new CSpline(0.0f, 0, 0.0, 11, 90.0, true));
        peg.SetPegSkewingAngle(new CSpline(0.0f, 0, 0.0, 11, 10.0, true));
        peg.SetPegScaleEW(new CSpline(1.0f, 0, 1.0, 11, 2.0, true));
        peg.SetPegScaleNS(new CSpline(1.0f, 0, 1.0, 11, 0.5, true));
        peg.SetPegMotionPath(new CCatmullCurve(
            C3DPoint(), 0, C3DPoint(0, 0, 0), 11, C3DPoint(40, 20, 0), peg.GetPegVelocityBox(), false));
        peg.SetPegPivotPoint(new C3DInterpolation(C3DPoint(), 0, C3DPoint(1, 0, 0), 11, C3DPoint(3, 2, 0), false));
        return peg;
    }

    CDopeSheetObj* Scene(int32_t id = kScene) { return m_set.GetDopeSheet(id); }
    AS_PegLevelBase& Peg(int32_t id = kPeg) { return *Scene()->GetLevelPtr(id)->AsPegLevel(); }
    UT_UndoRedoManager& Undo() { return *m_set.GetUndoRedoManager(); }
    // Runs the command through the undo manager, as the panels do.
    bool Run(UT_Command& command) { return Undo().ExecuteCommand(&command, UT_String("edit")); }

    // The level's whole record.
    std::vector<unsigned char> Record(int32_t id)
    {
        // The record as any read leaves it: the path's samples taken, and a
        // loop flag on an animation of one frame dropped. Sampling re-times
        // the keys that are not locked in time, and how densely it samples
        // follows those keys' own frames: a second sampling can move them
        // again with nothing changed. The path is sampled until they settle.
        if (AS_PegLevelBase* peg = Scene()->GetLevelPtr(id)->AsPegLevel()) {
            if (C3DFunction* path = peg->GetPegMotionPath())
                for (int pass = 0; pass < kSettlingPasses; ++pass) {
                    const std::vector<double> frames = KeyFrames(*path);
                    path->DiscretizeCurve(true);
                    if (KeyFrames(*path) == frames)
                        break;
                }
            peg->GetLoopFlag();
        }
        DB_MemFile file;
        {
            CPersistentStore store(&file, true);
            Scene()->GetLevelPtr(id)->Store(store);
        }
        return std::vector<unsigned char>(file.GetBuffer(), file.GetBuffer() + file.GetLength());
    }

    static constexpr int kSettlingPasses = 16;
    static std::vector<double> KeyFrames(const C3DFunction& path)
    {
        std::vector<double> frames;
        for (const auto& key : path.GetPointList())
            frames.push_back(key->m_frame);
        return frames;
    }

    static std::string FirstDifference(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b)
    {
        size_t i = 0;
        while (i < a.size() && i < b.size() && a[i] == b[i])
            ++i;
        return std::to_string(i) + " of " + std::to_string(a.size()) + "/" + std::to_string(b.size());
    }

    CAnimationSetObj m_set;
    SC_NoticeRecorder m_recorder;
};
