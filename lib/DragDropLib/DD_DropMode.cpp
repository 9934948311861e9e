/*
 * Builds preset drop modes, derives related modes from a given one and carries a mode through a
 * persistence stream. Reverse and ReflectWrite both start from a full copy and then touch only the
 * write and erase kinds. The two stream operators share one field order, so a change in one needs
 * the same change in the other.
 */
#include "DD_DropMode.h"

#include "CPersistentStore.h"
#include "DB_UtilitiesStream.h"
#include "UT_Config.h"
#include "UT_ConfigKeys.h"

DD_DropMode DD_DropMode::GetClipBoardDefault()
{
    DD_DropMode mode;
    mode.m_copy = true;
    mode.m_writeKind = kOverwriteCells;
    return mode;
}

DD_DropMode DD_DropMode::GetSPDefault()
{
    DD_DropMode mode;
    mode.m_writeKind = kOverwriteCells;
    const UT_Config* config = UT_Config::Instance();
    // Without a configuration object both flags end up false.
    const bool keys = config && config->GetConfig(UT_ConfigKey::kScenePlanningDropMode);
    mode.m_autoExtendExposure = keys;
    mode.m_keyFrameMode = keys;
    return mode;
}

void DD_DropMode::Reverse(DD_DropMode& out) const
{
    out = *this;
    // The kinds trade places with a shift of one, because write kinds start at 1 and erase kinds
    // at 0: write 2 with erase 0 becomes erase 1 with write 1. Kinds out of range fall back to
    // erase 0 and write 1. `out` must be another object, since m_eraseKind is still read after
    // out.m_eraseKind is set.
    out.m_eraseKind = m_writeKind >= 1 && m_writeKind <= 4 ? m_writeKind - 1 : 0;
    out.m_writeKind = m_eraseKind >= 0 && m_eraseKind <= 3 ? m_eraseKind + 1 : 1;
}

void DD_DropMode::ReflectWrite(DD_DropMode& out) const
{
    out = *this;
    switch (m_writeKind) {
    case 1:
        out.m_writeKind = m_autoExtendExposure && m_keyFrameMode ? 2 : 3;
        out.m_eraseKind = 0;
        break;
    case 2:
        out.m_writeKind = 2;
        out.m_eraseKind = 1;
        break;
    case 3:
        out.m_writeKind = 1;
        out.m_eraseKind = 2;
        break;
    case 4:
        out.m_writeKind = 4;
        out.m_eraseKind = 3;
        break;
    // An unlisted write kind leaves both kinds as copied.
    default:
        break;
    }
}

CPersistentStore& operator<<(CPersistentStore& store, const DD_DropMode& mode)
{
    store << mode.m_copy << mode.m_move << mode.m_link << mode.m_writeKind << mode.m_eraseKind << mode.m_drawingMode
          << mode.m_templateSource << mode.m_templateId << mode.m_templateVersionId;
    // m_autoExtendExposure goes before m_drawingTiming here, the reverse of their declaration
    // order; the reader does the same.
    store << mode.m_velocity << mode.m_motion << mode.m_scaling << mode.m_rotation << mode.m_skew << mode.m_pivotPath
          << mode.m_createKeyFrame << mode.m_autoExtendExposure << mode.m_drawingTiming << mode.m_keyFrameMode
          << mode.m_updateColors;
    return store;
}

CPersistentStore& operator>>(CPersistentStore& store, DD_DropMode& mode)
{
    store.RequireRemaining(DD_DropMode::kStoredSize);
    // Filled in a local first, so that a read that throws leaves `mode` untouched.
    DD_DropMode read;
    store >> read.m_copy >> read.m_move >> read.m_link >> read.m_writeKind >> read.m_eraseKind >> read.m_drawingMode
        >> read.m_templateSource >> read.m_templateId >> read.m_templateVersionId;
    store >> read.m_velocity >> read.m_motion >> read.m_scaling >> read.m_rotation >> read.m_skew >> read.m_pivotPath
        >> read.m_createKeyFrame >> read.m_autoExtendExposure >> read.m_drawingTiming >> read.m_keyFrameMode
        >> read.m_updateColors;
    mode = read;
    return store;
}
