#pragma once

#include "UT_String.h"

#include <cstdint>
#include <string>

// Makes a name unique among the names an owner uses, as the owner's test
// tells: a free name stays; a taken "Name 3" continues as "Name 4", "Name 5",
// ...; any other taken name continues as "Name 2", "Name 3", ... A trailing
// number 0 is no number, so "Set 0" continues as "Set 0 2".
template <class Owner> class UT_MakeUnique
{
public:
    using NameTest = bool (Owner::*)(const UT_String&) const;

    UT_MakeUnique(const Owner& owner, NameTest isUsed)
        : m_owner(owner)
        , m_isUsed(isUsed)
    { }

    UT_String MakeUnique(const UT_String& name) const
    {
        if (!IsUsed(name))
            return name;
        UT_String base = name;
        // 64 bits, so counting on from the largest 32-bit suffix cannot wrap.
        int64_t number = 1;
        const size_t blank = name.find_last_of(u' ');
        if (blank != UT_String::npos) {
            const int32_t suffix = UT_W2Int(name.substr(blank + 1));
            if (suffix != 0) {
                base = name.substr(0, blank);
                number = suffix;
            }
        }
        for (;;) {
            ++number;
            const UT_String candidate = InternalUniqueName(base, number);
            if (!IsUsed(candidate))
                return candidate;
        }
    }

    // The candidate "base number" ("%S %d").
    static UT_String InternalUniqueName(const UT_String& base, int64_t number)
    {
        const std::string digits = std::to_string(number);
        return base + u' ' + UT_String(digits.c_str());
    }

private:
    bool IsUsed(const UT_String& name) const { return (m_owner.*m_isUsed)(name); }

    const Owner& m_owner;
    NameTest m_isUsed;
};
