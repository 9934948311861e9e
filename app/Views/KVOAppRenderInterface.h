#pragma once

class QWidget;
class UT_String;

// What drawing code asks of the application: playback, the onion-skin
// counts and the auto light table. The application installs the one
// instance; without one nothing plays and nothing extra is drawn.
class KVOAppRenderInterface
{
public:
    virtual ~KVOAppRenderInterface();
    virtual void winFocus(QWidget* window, bool focus) = 0;
    virtual bool InPlayback() = 0;
    // 0 while the onion skin is off.
    virtual int GetOnionSkinPreviousDrawing() = 0;
    virtual int GetOnionSkinNextDrawing() = 0;
    virtual bool AutoLightTableEnabled() = 0;
    // The first and second short status messages (the cursor's position).
    virtual void SetStatusBarShortMessages(const UT_String&, const UT_String&) { }
    // The main window's title follows the editor shown.
    virtual void SetupMainWindowTitle() { }

    // The application installs its implementation at start-up.
    static KVOAppRenderInterface* _instance;
};
