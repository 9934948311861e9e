#pragma once

class DT_ToolManager;

// What the exposure-sheet commands use of the drawing tools' managers, which
// live above them: whether a manager is the current one, and making it
// current. The drawing tools install their implementation once at start-up;
// without it nothing is asked and nothing is made current.
// TODO(DrawToolLib): install the tool managers' link at start-up.
class DC_ToolManagerLink
{
public:
    virtual ~DC_ToolManagerLink() = default;
    virtual bool IsCurrentToolManager(const DT_ToolManager& manager) const = 0;
    virtual void SetCurrentToolManager(DT_ToolManager& manager, bool current) = 0;

    // Null uninstalls.
    static void Install(DC_ToolManagerLink* link);
    static DC_ToolManagerLink* Get();
};
