/*
 * Holds a palette entry's values in a map keyed by style id and carries out the style operations
 * that callers reach through CM_BaseColorObj without knowing T. CM_Palette uses these to keep
 * entries matched to its types: it duplicates a value when a type is added and removes one when a
 * type goes. Store writes the values and then the base class's part, and Load reads them in the
 * same order. Files before version 55 give values by position only, so Load files them under
 * styles made from the index, and CM_Palette::Normalise later moves them to the real ones.
 */
#pragma once

#include "CM_BaseColorObj.h"
#include "CPersistentStore.h"
#include "DB_UtilitiesStream.h"

#include <map>
#include <vector>

// The per-style values of a palette entry: one value of type T for each
// style the entry holds, ordered by style id. T's stream form is given by
// the free functions CM_StoreValue and CM_LoadValue.
template <class T> class CM_ColorVersion : public CM_BaseColorObj
{
public:
    using Versions = std::map<CM_StyleId, T>;

    CM_ColorVersion() = default;
    CM_ColorVersion(const UT_String& name, long long id, bool keepId)
        : CM_BaseColorObj(name, id, keepId)
    { }

    // The value of a style the entry holds; an empty value for any other.
    const T& GetVersion(const CM_StyleId& style) const
    {
        // One empty value per T, alive until the program ends, so the returned reference stays
        // valid when the style is not held.
        static const T s_empty {};
        auto it = m_versions.find(style);
        return it == m_versions.end() ? s_empty : it->second;
    }
    // Keeps an existing value.
    void AddNewVersion(const CM_StyleId& style, const T& value) { m_versions.emplace(style, value); }
    // Overwrites a value already held and adds one for a new style, whereas AddNewVersion leaves a
    // held value alone.
    void ModifyVersion(const CM_StyleId& style, const T& value) { m_versions[style] = value; }
    // The last value is never removed.
    void RemoveVersion(const CM_StyleId& style) override
    {
        if (m_versions.size() > 1)
            m_versions.erase(style);
    }
    // The new style is added before the old one is removed, because RemoveVersion refuses to drop
    // a last value. An entry {5: a} changed from 5 to 9 becomes {5: a, 9: a}, then {9: a}. If `to`
    // already has a value, that one stays and the value of `from` is lost.
    void ChangeStyle(const CM_StyleId& from, const CM_StyleId& to) override
    {
        if (from == to || !HasStyle(from))
            return;
        const T value = m_versions.at(from);
        AddNewVersion(to, value);
        RemoveVersion(from);
    }
    void DuplicateStyle(const CM_StyleId& from, const CM_StyleId& to) override
    {
        if (!HasStyle(from))
            return;
        const T value = m_versions.at(from);
        AddNewVersion(to, value);
    }
    void CopyAllVersion(const CM_ColorVersion& other)
    {
        if (&other != this)
            m_versions = other.m_versions;
    }
    void RemoveValuesExcept(const CM_StyleId& style) override { RemoveValuesExcept(std::vector<CM_StyleId> {style}); }
    // Keeps exactly the values of the listed styles that the entry holds.
    void RemoveValuesExcept(const std::vector<CM_StyleId>& styles) override
    {
        // Styles the entry lacks add nothing, and a style listed twice is kept once. If none
        // match, the entry ends up empty: the last-value rule of RemoveVersion does not hold here.
        Versions kept;
        for (const CM_StyleId& style : styles) {
            auto it = m_versions.find(style);
            if (it != m_versions.end())
                kept.emplace(style, it->second);
        }
        m_versions = std::move(kept);
    }
    CM_StyleId GetFirstStyle() const override
    {
        // The map is ordered, so this is the lowest style id; -1 stands for an entry without
        // values.
        return m_versions.empty() ? CM_StyleId(-1) : m_versions.begin()->first;
    }
    bool HasStyle(const CM_StyleId& style) const override { return m_versions.count(style) != 0; }
    size_t GetStyleCount() const override { return m_versions.size(); }
    std::vector<CM_StyleId> GetStyles() const override
    {
        std::vector<CM_StyleId> styles;
        styles.reserve(m_versions.size());
        for (const auto& entry : m_versions)
            styles.push_back(entry.first);
        return styles;
    }
    CM_StyleId GetOldCurrentStyle() const override { return m_oldCurrentStyle; }
    bool TakeValueFrom(const CM_StyleId& style, const CM_StyleId& sourceStyle, const CM_BaseColorObj& source) override
    {
        // The cast succeeds only for a source with the same T; otherwise nothing changes and the
        // caller gets false. A source that lacks `sourceStyle` supplies an empty value.
        const auto* same = dynamic_cast<const CM_ColorVersion*>(&source);
        if (!same)
            return false;
        ModifyVersion(style, same->GetVersion(sourceStyle));
        return true;
    }
    bool CopyAllValuesFrom(const CM_BaseColorObj& source) override
    {
        const auto* same = dynamic_cast<const CM_ColorVersion*>(&source);
        if (!same)
            return false;
        CopyAllVersion(*same);
        return true;
    }
    const Versions& GetVersions() const { return m_versions; }

    void Store(CPersistentStore& store) const override
    {
        store << static_cast<uint32_t>(m_versions.size());
        for (const auto& [style, value] : m_versions) {
            store << style;
            CM_StoreValue(store, value);
        }
        CM_BaseColorObj::Store(store);
    }

    void Load(CPersistentStore& store) override
    {
        // Values from before the call must not mix with those read.
        m_versions.clear();
        if (store.GetFileVersion() >= 55) {
            int32_t count = 0;
            store >> count;
            if (count < 0)
                store.ThrowUnexpectedData();
            // The count is widened before multiplying, so 1,000,000,000 gives 8,000,000,000
            // instead of wrapping in 32 bits.
            store.RequireRemaining(uint64_t(count) * 8);
            for (int32_t i = 0; i < count; ++i) {
                CM_StyleId style(0);
                store >> style;
                T value {};
                CM_LoadValue(store, value);
                m_versions[style] = std::move(value);
            }
        } else {
            // The older layout has the current index, the count, then bare values; the third
            // value, for example, goes under IndexStyle(2).
            uint32_t current = 0;
            int32_t count = 0;
            store >> current >> count;
            if (count < 0)
                store.ThrowUnexpectedData();
            store.RequireRemaining(uint64_t(count) * 4);
            for (int32_t i = 0; i < count; ++i) {
                T value {};
                CM_LoadValue(store, value);
                m_versions[IndexStyle(static_cast<uint32_t>(i))] = std::move(value);
            }
            m_oldCurrentStyle = IndexStyle(current);
        }
        CM_BaseColorObj::Load(store);
    }

    // The style under which files before version 55 keep value `index`.
    static CM_StyleId IndexStyle(uint32_t index) { return CM_StyleId::FromValue(int64_t(index)); }

protected:
    CM_ColorVersion(const CM_ColorVersion&) = default;
    CM_ColorVersion& operator=(const CM_ColorVersion&) = default;

    // Changes made through this reference bypass the last-value rule of RemoveVersion.
    Versions& MutableVersions() { return m_versions; }

private:
    Versions m_versions;
    // Load assigns this only for files before version 55.
    CM_StyleId m_oldCurrentStyle;
};
