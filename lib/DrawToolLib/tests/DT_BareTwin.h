/*
 * Gives tests a tool manager that turns input away: its key and message handlers return false
 * without looking at their arguments, and its reset, cursor and playback calls have empty bodies,
 * so input and playback leave it unchanged.
 */
#pragma once

#include "DT_ToolManager.h"

// A tool manager doing nothing: the other twin.
class BareTwin : public DT_ToolManager
{
public:
    explicit BareTwin(const char* name = "ScenePlanningToolManager")
        : DT_ToolManager(name)
    { }
    bool OnKeyUp(PL_Keyboard::Key) override { return false; }
    bool OnKeyDown(PL_Keyboard::Key, bool, const UT_String&) override { return false; }
    bool HandleToolMessage(
        DrawingViewToolMessage, PL_Keyboard::Flags, const UT_Point*, float*, int, const PL_Window&) override
    {
        return false;
    }
    void ResetCurrentTool() override { }
    void SetCurrentCursor(const UT_Point&) override { }
    void OnInteractivePlaybackStart() override { }
    void OnInteractivePlaybackStop() override { }
};
