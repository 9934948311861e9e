/*
 * Feeds MakeUnique a set of taken names and checks that a free name comes back unchanged while a
 * taken one gets a new number.
 */
#include "UT_MakeUnique.h"

#include <gtest/gtest.h>

#include <set>

namespace {

struct NameSet
{
    std::set<UT_String> names;
    bool Has(const UT_String& name) const { return names.count(name) != 0; }
};

} // namespace

TEST(UTMakeUnique, CountsOnFromANumberSuffixOrFromTwo)
{
    NameSet owner;
    for (const char16_t* n : {u"Camera", u"Camera 3", u"Set 0", u"Big 2147483647", u"Big -5"})
        owner.names.insert(UT_String(n));
    const UT_MakeUnique<NameSet> unique(owner, &NameSet::Has);
    struct Case
    {
        const char16_t* name;
        const char16_t* expected;
    };
    // A taken name without a number gets 2. "Set 0" is treated the same way and becomes "Set 0 2",
    // while -5 counts on to -4.
    const Case cases[] = {
        {u"Free", u"Free"},
        {u"Camera", u"Camera 2"},
        {u"Camera 3", u"Camera 4"},
        {u"Set 0", u"Set 0 2"},
        {u"Big 2147483647", u"Big 2147483648"},
        {u"Big -5", u"Big -4"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(unique.MakeUnique(UT_String(c.name)), UT_String(c.expected)) << UT_String(c.name).utf8();
}
