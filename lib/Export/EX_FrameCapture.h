#pragma once

#include "UT_String.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <QString>

class AS_SceneExportIterator;
class QTemporaryDir;
class UT_Progress;
class VL_DrawingView;

// The frame capture the strip pages and the printout share: frames rendered
// by the software renderer into PNG files of a folder of the export's own,
// and the capture settings kept under "ExportQuickTime".
class EX_FrameCapture
{
public:
    // Depth and timing of the rendered frames. Bytes that do not read back
    // give the defaults.
    struct Settings
    {
        int32_t depth = 32;
        int32_t framesPerSecond = 12;
        int32_t temporalQuality = 0;
        int32_t keyFrameRate = 0;
        std::string Encode() const;
        static Settings Decode(const std::string& bytes);
    };

    // The preference key of a subtype: its four characters reversed, so
    // "grex" is kept as "xerg" and every image-sequence export shares it.
    static UT_String SettingsKey(uint32_t subtype);
    // False when nothing was stored or the bytes did not read back whole;
    // `settings` then holds what could be read, or the defaults.
    static bool LoadSettings(uint32_t subtype, Settings& settings);
    static void SaveSettings(uint32_t subtype, const Settings& settings);

    // A fresh folder under the program's temporary folder that goes with
    // everything in it when the export ends; null when it cannot be made.
    static std::unique_ptr<QTemporaryDir> NewFolder();

    // Renders every frame of `frames` at `width` x `height` into `folder`,
    // the n-th frame (from 0) named `name(n)`. False, with a message for a
    // write error, when not every frame was written or the user cancelled.
    static bool Capture(const AS_SceneExportIterator& frames, VL_DrawingView* view, int width, int height,
        const Settings& settings, const QString& folder, UT_Progress* progress,
        const std::function<QString(int64_t)>& name);

    // The image-sequence format code ("grex") the captures are made under.
    static constexpr uint32_t kImageSequence = 0x67726578;

    // The largest side a capture renders.
    static constexpr int kMaxSide = 8192;
};
