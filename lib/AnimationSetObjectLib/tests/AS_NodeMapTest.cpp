/*
 * Checks a map from ids to template nodes: insertion, lookup and removal by id, then lookup by
 * display path. The path test fills the map from a local and a global tree and gives the template
 * manager singleton one more template to fall back on. That manager notes every path it is asked
 * for, so the test can tell which answers came from the map.
 */
#include "AS_NodeMap.h"
#include "AS_TestTemplateNodes.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class NodeMap : public ::testing::Test
{
protected:
    AS_TestTemplateLibrary m_library;
    AS_NodeMap m_map;
};

} // namespace

TEST_F(NodeMap, AnIdKeepsItsFirstNode)
{
    TB_ZarvexTemplate first(UT_Id(7), u"Tree.kvt");
    TB_ZarvexTemplate second(UT_Id(7), u"Bush.kvt");
    EXPECT_TRUE(m_map.Insert(&first));
    // A second node with a taken id is refused, and the first one stays in place.
    EXPECT_FALSE(m_map.Insert(&second));
    EXPECT_EQ(m_map.Find(UT_Id(7)), &first);
    EXPECT_EQ(m_map.Remove(UT_Id(7)), &first);
    EXPECT_EQ(m_map.Remove(UT_Id(7)), nullptr);
    EXPECT_EQ(m_map.Find(UT_Id(7)), nullptr);
}

TEST_F(NodeMap, PathsAreLookedUpUnderTheLocalOrGlobalLibrary)
{
    TB_Node localRoot(UT_Id(1), u"Local");
    TB_Node localProps(UT_Id(2), u"Props", &localRoot);
    TB_Node globalRoot(UT_Id(4), u"Global");
    TB_Node globalProps(UT_Id(5), u"Props", &globalRoot);
    TB_ZarvexTemplate local(UT_Id(3), u"Tree", &localProps);
    TB_ZarvexTemplate global(UT_Id(9), u"Tree", &globalProps);
    // This node stays out of the map, so only the manager's entry for its file path can produce
    // it.
    TB_ZarvexTemplate recovered(UT_Id(11), u"Rock", &localProps);
    // A folder displayed under the path is no template.
    TB_Node folder(UT_Id(12), u"Stones", &globalProps);
    for (TB_Node* node : std::initializer_list<TB_Node*> {&global, &local, &globalRoot, &localProps, &folder})
        m_map.Insert(node);
    TB_TemplateMgr::GetInstance()->SetFile(UT_String(u"Local/Props/Rock"), true, &recovered);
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
        {"a folder", u"Props/Stones", false, nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(m_map.CompatibilityFind(UT_String(c.path), c.local), c.found) << c.name;
    // The two Tree paths are absent because the map answered them itself. The other four reached
    // the manager with the root's name in front, so Props/Rock became Local/Props/Rock or
    // Global/Props/Rock.
    EXPECT_EQ(TB_TemplateMgr::GetInstance()->TakeAsked(),
        (std::vector<UT_String> {UT_String(u"Local/Props/Rock"), UT_String(u"Global/Props/Rock"),
            UT_String(u"Global/props/tree"), UT_String(u"Global/Props/Stones")}));
}
