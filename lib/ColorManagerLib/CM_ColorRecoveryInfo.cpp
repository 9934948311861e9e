/*
 * Writes and reads recovery records singly, as a map keyed by colour id, or as a list. Both
 * containers store a count and pass their records through the single-record operators, whose later
 * fields depend on the file version, so reader and writer must test the same versions in the same
 * order. Records hold raw pointers: a successful load leaves the colours to the caller, and the
 * loaders call CM_DeleteRecoveryColors when a read throws.
 */
#include "CM_ColorRecoveryInfo.h"

#include "CM_BaseColorObj.h"
#include "CM_Palette.h"
#include "CPersistentStore.h"
#include "DB_UtilitiesStream.h"

#include <memory>

CM_ColorRecoveryInfo::CM_ColorRecoveryInfo(const CM_Palette* palette, CM_BaseColorObj* colour, const CM_StyleId& style)
    : m_color(colour)
    , m_style(style)
{
    if (palette) {
        m_paletteName = palette->GetName();
        m_typeName = palette->GetStyleName(style);
    }
}

CM_ColorRecoveryInfo::CM_ColorRecoveryInfo(
    const UT_String& paletteName, CM_BaseColorObj* colour, const CM_StyleId& style, const UT_String& typeName)
    : m_color(colour)
    , m_style(style)
    , m_paletteName(paletteName)
    , m_typeName(typeName)
{ }

CPersistentStore& operator<<(CPersistentStore& store, const CM_ColorRecoveryInfo& record)
{
    store << record.m_paletteName;
    store.StoreObject(record.m_color);
    if (store.GetFileVersion() >= 55)
        store << record.m_style;
    if (store.GetFileVersion() >= 56)
        store << record.m_typeName;
    return store;
}

CPersistentStore& operator>>(CPersistentStore& store, CM_ColorRecoveryInfo& record)
{
    UT_String paletteName;
    store >> paletteName;
    std::unique_ptr<CPersistentObjBase> read(store.LoadDynamic());
    // Both pointers refer to the object until the release below; if the cast fails, this one is
    // empty and the other destroys the object.
    std::unique_ptr<CM_BaseColorObj> colour(dynamic_cast<CM_BaseColorObj*>(read.get()));
    if (colour)
        read.release();
    // Without a stored style or a colour to ask, this default style is what the record gets.
    CM_StyleId style;
    if (store.GetFileVersion() >= 55)
        store >> style;
    else if (colour)
        style = colour->GetOldCurrentStyle();
    UT_String typeName;
    if (store.GetFileVersion() >= 56)
        store >> typeName;
    // Ownership is given up after the last read, so a read that throws still destroys the colour.
    record = CM_ColorRecoveryInfo(paletteName, colour.release(), style, typeName);
    return store;
}

CPersistentStore& operator<<(CPersistentStore& store, const CM_ColorRecoveryMap& records)
{
    store << static_cast<uint32_t>(records.size());
    for (const auto& [id, record] : records)
        store << id << record;
    return store;
}

CPersistentStore& operator>>(CPersistentStore& store, CM_ColorRecoveryMap& records)
{
    records.clear();
    try {
        uint32_t count = 0;
        store >> count;
        // Checked before the loop: a count of 3 needs 48 bytes left, so an oversized count fails
        // before any record is read.
        store.RequireRemaining(uint64_t(count) * 16);
        for (uint32_t i = 0; i < count; ++i) {
            CM_ColorId_t id(0);
            store >> id;
            CM_ColorRecoveryInfo record;
            store >> record;
            // A new id creates a slot with a null colour, for which the delete does nothing.
            CM_ColorRecoveryInfo& slot = records[id];
            // A repeated id replaces the earlier record.
            delete slot.m_color;
            slot = record;
        }
    } catch (...) {
        CM_DeleteRecoveryColors(records);
        records.clear();
        throw;
    }
    return store;
}

void CM_StoreRecoveryList(CPersistentStore& store, const std::vector<CM_ColorRecoveryInfo>& records)
{
    store << static_cast<uint32_t>(records.size());
    for (const CM_ColorRecoveryInfo& record : records)
        store << record;
}

void CM_LoadRecoveryList(CPersistentStore& store, std::vector<CM_ColorRecoveryInfo>& records)
{
    records.clear();
    try {
        uint32_t count = 0;
        store >> count;
        store.RequireRemaining(uint64_t(count) * 8);
        for (uint32_t i = 0; i < count; ++i) {
            CM_ColorRecoveryInfo record;
            store >> record;
            records.push_back(record);
        }
    } catch (...) {
        CM_DeleteRecoveryColors(records);
        records.clear();
        throw;
    }
}

void CM_DeleteRecoveryColors(CM_ColorRecoveryMap& records)
{
    for (auto& [id, record] : records) {
        delete record.m_color;
        // Cleared so that a second call on the same records deletes nothing twice.
        record.m_color = nullptr;
    }
}

void CM_DeleteRecoveryColors(std::vector<CM_ColorRecoveryInfo>& records)
{
    for (CM_ColorRecoveryInfo& record : records) {
        delete record.m_color;
        record.m_color = nullptr;
    }
}
