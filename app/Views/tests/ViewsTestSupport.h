#pragma once

#include "KVOAppRenderInterface.h"

#include <QImage>
#include <QString>

// The toolkit application of the view tests, made on first use with shared
// GL contexts (which must be asked for before it exists).
void EnsureApplication();

// Saves `image` as <name>.png in the folder PELLAR_SCREENSHOT_DIR names, when
// it names one, to look at.
void SaveScreenshot(const QImage& image, const QString& name);

// The application's render services as a test sets them, installed while it
// lives.
class TestRenderInterface : public KVOAppRenderInterface
{
public:
    TestRenderInterface() { _instance = this; }
    ~TestRenderInterface() override { _instance = nullptr; }
    void winFocus(QWidget*, bool) override { }
    bool InPlayback() override { return m_playing; }
    int GetOnionSkinPreviousDrawing() override { return m_previous; }
    int GetOnionSkinNextDrawing() override { return m_next; }
    bool AutoLightTableEnabled() override { return m_lightTable; }

    bool m_playing = false;
    int m_previous = 0;
    int m_next = 0;
    bool m_lightTable = false;
};
