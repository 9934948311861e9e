#pragma once

#include <cstdint>
#include <functional>

// Once-per-process start of the media toolbox and its version. Here the
// toolbox is our own media layer: its start is a function that the layer
// that owns the decoders installs (for example a check that the demuxers it
// needs are present); without one the start always succeeds.
class QT_Init
{
public:
    using StartFunction = std::function<int32_t()>;

    // The version reported once the toolbox has started: above 0x040FFFFF,
    // the lowest version the image and sound layers accept.
    static constexpr uint32_t kToolboxVersion = 0x07000000;

    // 0 or the start function's error. A failed start is tried again by the
    // next call; once started, later calls do nothing and return 0.
    static int32_t InitQTML();
    // kToolboxVersion once started, 0 when the start fails.
    static uint32_t GetQuickTimeVersion();
    // The image-settings dialog is our own and always present.
    static bool CheckForImageCompresionMgr();
    // Warns that media cannot be handled: the text of "IDS_QT_INIT_ERROR"
    // with `text` (UTF-16, NUL-terminated) as its argument.
    static void QuickTimeMissingMessage(const unsigned short* text);

    // Replaces the start function; a null function makes the start succeed.
    // Resets the started state so that the next call starts again.
    static void SetStartFunction(StartFunction start);
    static bool IsInitialized();

private:
    struct Init
    {
        int32_t DoInit();

        bool initialised = false;
        StartFunction start;
    };

    static Init sInit;
};
