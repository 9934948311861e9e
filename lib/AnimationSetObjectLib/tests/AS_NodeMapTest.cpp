#include "AS_NodeMap.h"
#include "AS_TestTemplateNodes.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class FakeLibrary : public AS_TemplateLibraryAccess
{
public:
    UT_Id GetNodeId(const TB_Node& node) const override { return node.m_id; }
    UT_String GetFullDisplayName(const TB_Node& node) const override { return node.m_name; }
    TB_TemplateNode* AsTemplate(TB_Node* node) const override { return dynamic_cast<TB_TemplateNode*>(node); }
    TB_TemplateNode* TryRecover(const UT_String& path, bool local) const override
    {
        recovered.push_back(path);
        return local ? recoverable : nullptr;
    }
    mutable std::vector<UT_String> recovered;
    TB_TemplateNode* recoverable = nullptr;
};

class NodeMap : public ::testing::Test
{
protected:
    NodeMap() { AS_TemplateLibraryAccess::Install(&m_library); }
    ~NodeMap() override { AS_TemplateLibraryAccess::Install(nullptr); }

    FakeLibrary m_library;
    AS_NodeMap m_map;
};

} // namespace

TEST_F(NodeMap, AnIdKeepsItsFirstNode)
{
    TB_TemplateNode first(7, u"Local/Props/Tree");
    TB_TemplateNode second(7, u"Local/Props/Bush");
    EXPECT_TRUE(m_map.Insert(&first));
    EXPECT_FALSE(m_map.Insert(&second));
    EXPECT_EQ(m_map.Find(UT_Id(7)), &first);
    EXPECT_EQ(m_map.Remove(UT_Id(7)), &first);
    EXPECT_EQ(m_map.Remove(UT_Id(7)), nullptr);
    EXPECT_EQ(m_map.Find(UT_Id(7)), nullptr);
}

TEST_F(NodeMap, PathsAreLookedUpUnderTheLocalOrGlobalLibrary)
{
    TB_TemplateNode local(3, u"Local/Props/Tree");
    TB_TemplateNode global(9, u"Global/Props/Tree");
    TB_TemplateNode recovered(11, u"Local/Props/Rock");
    m_map.Insert(&global);
    m_map.Insert(&local);
    m_library.recoverable = &recovered;
    struct Case
    {
        const char* name;
        const char16_t* path;
        bool local;
        TB_TemplateNode* found;
    };
    const Case cases[] = {
        {"local", u"Props/Tree", true, &local},
        {"global", u"Props/Tree", false, &global},
        {"recovered from its file", u"Props/Rock", true, &recovered},
        {"gone", u"Props/Rock", false, nullptr},
        {"the path must match exactly", u"props/tree", false, nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(m_map.CompatibilityFind(UT_String(c.path), c.local), c.found) << c.name;
    EXPECT_EQ(m_library.recovered,
        (std::vector<UT_String> {
            UT_String(u"Local/Props/Rock"), UT_String(u"Global/Props/Rock"), UT_String(u"Global/props/tree")}));
}
