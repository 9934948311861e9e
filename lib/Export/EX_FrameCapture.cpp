/*
 * Renders the frames of an export to numbered PNG files in a folder, and keeps the capture
 * settings as a small binary preference. Encode and Decode define that block and must change
 * together. NewFolder supplies a temporary folder, and Capture fills whichever folder it is given,
 * one image a frame, with progress and cancel checks.
 */
#include "EX_FrameCapture.h"

#include "AS_CellIterator.h"
#include "AS_SceneExportIterator.h"
#include "MMX_FrameRenderer.h"
#include "PR_Preferences.h"
#include "SR_BitMapCanvas.h"
#include "SR_BitMapRenderer.h"
#include "UT_Command.h"
#include "UT_Config.h"
#include "UT_ConfigKeys.h"
#include "UT_LoadString.h"
#include "UT_MessageHandler.h"
#include "VL_CameraView.h"
#include "VL_DrawingView.h"
#include "VS_RGBA.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <algorithm>
#include <cstring>

namespace {

constexpr char kFrameCaptureMagic[4] = {'P', 'C', 'S', '1'};

// Writes the low byte first whatever the machine's byte order, so 600 (0x258) becomes 58 02 00 00.
// The cast to unsigned keeps the shift well defined for negative values.
void FrameCaptureWriteInt(std::string& out, int32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<char>((static_cast<uint32_t>(value) >> shift) & 0xFF));
}

int32_t FrameCaptureReadInt(const std::string& in, size_t at)
{
    uint32_t value = 0;
    // Builds the value from the highest byte down. The cast to uint8_t stops a byte above 127 from
    // being sign-extended into the others. The caller makes sure that four bytes follow the
    // position.
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<uint8_t>(in[at + static_cast<size_t>(i)]);
    return static_cast<int32_t>(value);
}

} // namespace

std::string EX_FrameCapture::Settings::Encode() const
{
    std::string out(kFrameCaptureMagic, sizeof kFrameCaptureMagic);
    // Four marker bytes and four integers make 20 bytes, the size Decode insists on. The order
    // here has to match its offsets 4, 8, 12 and 16.
    for (int32_t value : {depth, framesPerSecond, temporalQuality, keyFrameRate})
        FrameCaptureWriteInt(out, value);
    return out;
}

EX_FrameCapture::Settings EX_FrameCapture::Settings::Decode(const std::string& bytes)
{
    Settings settings;
    if (bytes.size() != 20 || std::memcmp(bytes.data(), kFrameCaptureMagic, 4) != 0)
        return settings;
    const int32_t depth = FrameCaptureReadInt(bytes, 4);
    const int32_t rate = FrameCaptureReadInt(bytes, 8);
    // Values out of range are corrected, not rejected: a depth of 24 becomes 32, a rate of 0
    // becomes 1 and a rate of 500 becomes 120.
    settings.depth = (depth == 0 || depth == 32) ? depth : 32;
    settings.framesPerSecond = std::clamp(rate, 1, 120);
    settings.temporalQuality = std::clamp(FrameCaptureReadInt(bytes, 12), 0, 1024);
    settings.keyFrameRate = std::clamp(FrameCaptureReadInt(bytes, 16), 0, 240);
    return settings;
}

UT_String EX_FrameCapture::SettingsKey(uint32_t subtype)
{
    std::u16string key;
    // One character for each byte, lowest first: 0x34333231 gives "1234".
    for (int shift = 0; shift < 32; shift += 8)
        key.push_back(static_cast<char16_t>((subtype >> shift) & 0xFF));
    return UT_String(key);
}

bool EX_FrameCapture::LoadSettings(uint32_t subtype, Settings& settings)
{
    const std::string bytes
        = PR_Preferences::GetInstance().LoadUserBinaryPref(UT_String(u"ExportQuickTime"), SettingsKey(subtype));
    if (bytes.empty())
        return false;
    settings = Settings::Decode(bytes);
    // True only if decoding changed nothing. A stored rate of 500 leaves 120 in the settings but
    // returns false, while an empty preference leaves the settings untouched.
    return settings.Encode() == bytes;
}

void EX_FrameCapture::SaveSettings(uint32_t subtype, const Settings& settings)
{
    PR_Preferences::GetInstance().StoreUserBinaryPref(
        UT_String(u"ExportQuickTime"), SettingsKey(subtype), settings.Encode());
}

std::unique_ptr<QTemporaryDir> EX_FrameCapture::NewFolder()
{
    const QString base = UT_Config::Instance()
        ? UT_Config::Instance()->GetConfig(UT_ConfigKey::kPrivateTempFolder).ToQString()
        : QString();
    // QTemporaryDir replaces the X characters to get a unique name and by default deletes the
    // folder when destroyed. The caller must hold the pointer for as long as it needs the files.
    auto folder = std::make_unique<QTemporaryDir>(
        (base.isEmpty() ? QDir::tempPath() : base) + QStringLiteral("/PellarExport-XXXXXX"));
    if (!folder->isValid())
        return nullptr;
    return folder;
}

bool EX_FrameCapture::Capture(const AS_SceneExportIterator& frames, VL_DrawingView* view, int width, int height,
    const Settings& settings, const QString& folder, UT_Progress* progress, const std::function<QString(int64_t)>& name)
{
    width = std::clamp(width, 0, kMaxSide);
    height = std::clamp(height, 0, kMaxSide);
    if (width == 0 || height == 0)
        return false;
    const int depth = settings.depth > 0 ? settings.depth : 32;
    SR_BitMapCanvasQImage canvas;
    SR_BitMapRenderer renderer(true, true, false, false, true, true, false);
    // Scene planning frames the camera, the exposure sheet the drawing view;
    // without a view the frame renderer makes the one its mode needs.
    const bool sceneMode = frames.InScenePlanning();
    MMX_FrameRenderer frameRenderer;
    if (!frameRenderer.Setup(sceneMode, static_cast<unsigned>(width), static_cast<unsigned>(height), &canvas,
            sceneMode ? nullptr : view, &renderer, depth))
        return false;
    // At least 1, because the progress position is divided by it.
    const int64_t total = std::max<int64_t>(1, frames.GetTotalNbOfFrames());
    if (progress)
        progress->SetRange(0, 65536, 65536);
    AS_SceneExportIterator parts = frames;
    AS_CellIterator it;
    int64_t done = 0;
    while (parts.GetNextIterator(it)) {
        frameRenderer.SetRenderScene(it.GetDopeSheet());
        // Frames go on paper and on pages: an opaque white ground, as the
        // page they are drawn on (the scene's own ground is transparent).
        canvas.SetBackground(VS_RGBA(255, 255, 255, 255));
        // Both ends are included, so top 3 and bottom 5 give three images.
        for (int32_t frame = it.GetTopFrame(); frame <= it.GetBottomFrame(); ++frame) {
            if (progress) {
                progress->PeekAndPump();
                if (progress->Cancelled())
                    return false;
            }
            it.SetCurrentFrame(frame);
            frameRenderer.Render(it);
            // The number passed to the name callback runs on across scenes. After a first scene of
            // 10 frames, the second starts at 10 and overwrites nothing if the callback gives
            // distinct names. Files already written stay in the folder when a later one fails.
            if (!canvas.GetImage() || !canvas.GetImage()->save(QDir(folder).filePath(name(done)), "PNG")) {
                UT_WarningMessage(UT_LoadString(UT_String(u"IDS_EX_WRITE_FAILED"), "EX_Strings"));
                return false;
            }
            ++done;
            // Scales to the range set above: 3 of 4 frames give 49152. The minimum holds the bar
            // at its end if more frames come than were counted.
            if (progress)
                progress->SetPos(static_cast<unsigned>(std::min<int64_t>(65536, done * 65536 / total)));
        }
    }
    return true;
}
