#pragma once

class CCanvasViewInterface;
class DT_ToolManager;

// What the tools and commands ask of the application. The application
// installs its implementation in _instance at start-up; until then (and in
// headless programs) it is null and callers take the answers of a program
// without windows.
class KVOAppCommandInterface
{
public:
    virtual ~KVOAppCommandInterface();

    // The canvas view owning the focus widget, or null.
    virtual CCanvasViewInterface* CanvasWndWithFocus() = 0;
    virtual bool XSheetInFocus() = 0;
    virtual bool DrawingViewInFocus() = 0;
    virtual void EnableTabletContext(bool enable) = 0;
    // Redraws every editor view but `except` a while after the last call.
    virtual void RefreshAllEditors(CCanvasViewInterface* except) = 0;
    virtual DT_ToolManager* GetCurrentToolManager() = 0;
    virtual bool InPlayback() = 0;
    virtual bool LibraryIsVisible() = 0;
    // Whether the text tool is being chosen: the tool panel then shows the
    // text settings instead of the brush size.
    virtual void TextToolBrushSizeToolSwapper(bool textTool) = 0;

    static KVOAppCommandInterface* _instance;
};
