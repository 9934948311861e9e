/*
 * Hands the playback range calls to the one SPO_Settings object it owns, which chooses between
 * stored frames and the scene's range.
 */
#include "SPO_SettingsMgr.h"

#include "SPO_Settings.h"

SPO_SettingsMgr::SPO_SettingsMgr(CAnimationSetObj* set)
    : m_settings(std::make_unique<SPO_Settings>(set, AS_DopeSheetId(-1)))
{ }

// Defined here because deleting through the unique_ptr needs the complete SPO_Settings, which the
// header only declares.
SPO_SettingsMgr::~SPO_SettingsMgr() = default;

void SPO_SettingsMgr::SetPlaybackStartFrame(int32_t frame)
{
    m_settings->SetPlaybackStartFrame(frame);
}

void SPO_SettingsMgr::SetPlaybackEndFrame(int32_t frame)
{
    m_settings->SetPlaybackEndFrame(frame);
}

int32_t SPO_SettingsMgr::GetPlaybackStartFrame() const
{
    return m_settings->GetPlaybackStartFrame();
}

int32_t SPO_SettingsMgr::GetPlaybackEndFrame() const
{
    return m_settings->GetPlaybackEndFrame();
}

bool SPO_SettingsMgr::IsPlaybackFreeRange() const
{
    return m_settings->IsPlaybackFreeRange();
}

void SPO_SettingsMgr::SetPlaybackFreeRange(bool free)
{
    m_settings->SetPlaybackFreeRange(free);
}
