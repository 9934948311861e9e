#pragma once

#include "PL_FilePath.h"
#include "UT_String.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// The user's preferences of the whole program. The application-wide settings
// are typed public members, loaded once at start-up (LoadAllPreferences) and
// written back when the application ends (StoreAllPreferences). Every other
// component keeps its own preferences in the same store through the generic
// Load/Store/Delete operations, addressed by section and key.
//
// Colours are packed: red in bits 0-7, green 8-15, blue 16-23, bits 24-31
// zero. Booleans are stored as the integers 0 and 1.
class PR_Preferences
{
public:
    // Lower bound of the texture memory used when bitmaps are reduced for
    // textures.
    static const float MIN_TEXTURE_MEMORY_SIZE;

    virtual ~PR_Preferences();
    PR_Preferences(const PR_Preferences&) = delete;
    PR_Preferences& operator=(const PR_Preferences&) = delete;

    // The one instance, made on first use with only the animation group
    // loaded.
    static PR_Preferences& GetInstance();

    static UT_String GetPreferredLanguage();
    // Whether the stored first-run text of the user (user true) or of the
    // computer is "true"; a missing value counts as "true".
    static bool CheckForFirstRun(bool user);
    static UT_String LoadStringMachineSettings(const UT_String& section, const UT_String& key);
    static void StoreStringMachineSettings(const UT_String& section, const UT_String& key, const UT_String& text);
    static std::string LoadBinaryMachineSettings(const UT_String& section, const UT_String& key);
    static void StoreBinaryMachineSettings(const UT_String& section, const UT_String& key, const std::string& bytes);
    // 40 % of the physical memory in bytes, at most INT32_MAX.
    static int32_t GetDefaultTextureMemoryBufferSize();
    // Images whose pixels reach this many bytes are not loaded.
    static uint32_t GetMaximumSingleBitmapSize() { return 80000000u; }

    // User-scope values of any component. A missing value, or one of another
    // kind, gives the default.
    int32_t LoadUserPref(const UT_String& section, const UT_String& key, int32_t defaultValue) const;
    UT_String LoadUserPref(const UT_String& section, const UT_String& key, const UT_String& defaultValue) const;
    PL_FileSpec LoadUserPathPref(const UT_String& section, const UT_String& key, const PL_FileSpec& defaultValue) const;
    std::string LoadUserBinaryPref(const UT_String& section, const UT_String& key) const;
    void StoreUserPref(const UT_String& section, const UT_String& key, int32_t value);
    void StoreUserPref(const UT_String& section, const UT_String& key, const UT_String& value);
    // Texts under several keys of one section, stored in one write.
    void StoreUserPrefs(const UT_String& section, const std::vector<std::pair<UT_String, UT_String>>& values);
    void StoreUserPathPref(const UT_String& section, const UT_String& key, const PL_FileSpec& value);
    void StoreUserBinaryPref(const UT_String& section, const UT_String& key, const std::string& bytes);
    void DeleteUserPref(const UT_String& section, const UT_String& key);
    // Removes the whole section.
    void DeleteUserPref(const UT_String& section);

    // Loads every group once per run; returns true.
    bool LoadAllPreferences();
    bool StoreAllPreferences();

    void LoadAnimSettings();
    void LoadRenderingSettings();
    void LoadSceneSettings();
    void LoadColorSettings();
    void LoadOnionSkinSettings();
    void LoadTemplateSettings();
    void LoadSoftwareRendererSettings();
    // Marks the run as no longer the user's first; returns whether the
    // stored value still said it was.
    bool LoadFirstRunSettings();
    void LoadProjectPresetSetting();
    void StoreAnimSettings();
    void StoreRenderingSettings();
    void StoreSceneSettings();
    void StoreColorSettings();
    void StoreOnionSkinSettings();
    void StoreTemplateSettings();
    void StoreSoftwareRendererSettings();
    void StoreFirstRunSettings();
    void StoreProjectPresetSetting();

    // 1 when the frame rate is 0.
    int32_t GetAnimFrameRate() const { return m_frameRate == 0 ? 1 : m_frameRate; }
    void SetAnimFrameRate(uint32_t rate);
    int32_t GetAnimCameraWidth() const { return m_cameraWidth; }
    int32_t GetAnimCameraHeight() const { return m_cameraHeight; }
    int32_t RendererType() const { return m_rendererType; }
    void SetRendererType(int32_t type) { m_rendererType = type; }
    int32_t GetTextureMemoryBufferSize() const { return m_textureMemory; }
    int32_t PreferredStartup() const { return m_startupBehavior; }
    bool ShowIntroductionDlg() const { return m_showIntroductionDlg; }
    void SetShowIntroductionDlg(bool show) { m_showIntroductionDlg = show; }
    int32_t GetMaximumBitmapMemoryPercent() const { return m_bitmapRAMPercent; }
    void SetMaximumBitmapMemoryPercent(int32_t percent) { m_bitmapRAMPercent = percent; }
    // The share of the physical memory the memory caches may hold together,
    // in bytes, at most INT32_MAX.
    int32_t GetMaximumBitmapMemory() const;
    UT_String GetPreferredSkin() const { return m_skin; }
    void setPreferredSkin(const UT_String& skin) { m_skin = skin; }
    // Records the renderer settings in effect for this run.
    void SetStartupDisplaySettings();

    bool m_loaded = false;
    int32_t m_frameRate = 0;
    int32_t m_cameraWidth = 0;
    int32_t m_cameraHeight = 0;
    int32_t m_defaultFrameRate = 12;
    int32_t m_defaultCameraWidth = 0;
    int32_t m_defaultCameraHeight = 0;
    uint32_t m_pegColor = 0;
    uint32_t m_effectColor = 0;
    uint32_t m_paramGroupColor = 0;
    uint32_t m_cameraColor = 0;
    uint32_t m_soundColor = 0;
    uint32_t m_drawingColor = 0;
    uint32_t m_imageColor = 0;
    uint32_t m_mediaColor = 0;
    uint32_t m_timelineBGColor = 0;
    uint32_t m_drawingViewBGColor = 0;
    bool m_useSceneBGColor = true;
    bool m_useSceneBGColorInSV = false;
    bool m_outlineOnSelection = true;
    bool m_outlineOnOnionSkin = true;
    int32_t m_timeMeasurementUnit = 1;
    uint32_t m_defaultPegColor = 0xFF8080;
    uint32_t m_defaultEffectColor = 0x3480C4;
    uint32_t m_defaultParamGroupColor = 0x3480;
    uint32_t m_defaultCameraColor = 0x8080FF;
    uint32_t m_defaultSoundColor = 0xD6A9B9;
    uint32_t m_defaultDrawingColor = 0xA3FFA3;
    uint32_t m_defaultImageColor = 0xA3FFA3;
    uint32_t m_defaultTimelineBGColor = 0xFFFFFF;
    uint32_t m_defaultDrawingViewBGColor = 0xFFFFFF;
    uint32_t m_defaultMediaColor = 0x348080;
    uint32_t m_defaultColorBefore = 0xFF;
    uint32_t m_defaultColorAfter = 0xFF00;
    uint32_t m_colorBefore = 0;
    uint32_t m_colorAfter = 0;
    bool m_enableOSShade = false;
    bool m_enableSLTShade = true;
    bool m_enableALTShade = true;
    int32_t m_rendererType = 0;
    bool m_openGLFSAA = false;
    bool m_smoothPegs = true;
    bool m_smoothDrawings = false;
    bool m_smoothTools = true;
    bool m_smoothTextures = false;
    float m_textureReductionSizeRatio = 1.0f;
    bool m_conservativeTextureManagement = true;
    int32_t m_polygonCacheMemory = 0;
    bool m_useStencilForPencils = true;
    float m_tension = 0.0f;
    float m_continuity = 0.0f;
    float m_bias = 0.0f;
    bool m_createConstantKeyFrame = false;
    bool m_shouldSnapLastFrame = false;
    int32_t m_angleUnit = 0;
    int32_t m_coordinateUnit = 3;
    bool m_showUnits = false;
    bool m_useBoxHiliting = true;
    bool m_useLinearSpline = false;
    bool m_selectionAlwaysVisible = false;
    bool m_firstRunUser = true;
    UT_String m_lang;
    UT_String m_skin;
    bool m_oldTimelineSelection = false;
    UT_String m_templateName;
    UT_String m_copyright;
    PL_FileSpec m_globalTemplatePath;
    PL_FileSpec m_exportDir;
    PL_FileSpec m_projectDir;
    int32_t m_startupBehavior = 0;
    bool m_showIntroductionDlg = false;
    int32_t m_exportID = 0;
    UT_String m_defaultTemplateName;
    UT_String m_defaultCopyright;
    PL_FileSpec m_defaultGlobalTemplatePath;
    PL_FileSpec m_defaultExportDir;
    PL_FileSpec m_defaultProjectDir;
    int32_t m_textureMemory = 0;
    int32_t m_bitmapRAMPercent = 10;
    UT_String m_lastUsedPresetName;
    UT_String m_lastUsedPresetDesc;
    int32_t m_lastUsedPresetFrameRate = 0;
    int32_t m_lastUsedPresetCamWidth = 0;
    int32_t m_lastUsedPresetCamHeight = 0;
    bool m_startupOpenGLFSAA = false;
    int32_t m_startupRendererType = 0;

private:
    PR_Preferences();
    friend struct std::default_delete<PR_Preferences>;
    // Lets tests start again from a fresh instance.
    friend class PR_PreferencesTestAccess;

    static std::unique_ptr<PR_Preferences> ms_instance;
};
