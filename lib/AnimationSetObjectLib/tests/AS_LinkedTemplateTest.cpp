// Library templates whose scenes link to one another at random, themselves
// included, loaded and composed in random orders: loading and composing
// always end, a template is neither loaded nor composed again inside
// itself, and linked scenes nest no deeper than the compositor's limit.
#include "AS_BaseLevelElement.h"
#include "AS_CommonLevel.h"
#include "AS_DopeSheetCompositor.h"
#include "AS_DopeSheetRenderData.h"
#include "AS_MediaLinkLevelObj.h"
#include "AS_MediaManager.h"
#include "AS_MediaObj.h"
#include "AS_SPCompositionOrder.h"
#include "AS_TestTemplateNodes.h"
#include "AS_TestTree.h"
#include "CDopeSheetObj.h"
#include "DD_DragObject.h"
#include "GR_BezierPath2d.h"
#include "GR_Box2d.h"
#include "SP_Cube.h"
#include "UT_MessageHandler.h"
#include "UT_SharedPtr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <vector>

namespace {

// Adds a link level showing `media` to a scene, on top of its tree.
void AddLink(CDopeSheetObj& scene, std::vector<std::pair<int32_t, int32_t>>& tree, AS_MediaObj* media)
{
    const DopeSheetLevelId id = scene.GetNextLevelId();
    auto* level = AS_MediaLinkLevelObj::BuildLevel(UT_String(u"Link"), id);
    level->AddSequence(AS_MediaSequence(media, 0, 30));
    scene.AddLevel(level);
    tree.emplace_back(int32_t(id), 1);
    AS_SetTestTree(*scene.GetSPCompositionOrder(), tree);
}

class SilentMessages : public UT_MessageHandler
{
public:
    int HandleMessage(
        MessageType, const UT_String&, const UT_String&, const UT_String&, const UT_String&, const UT_String&) override
    {
        return 0;
    }
};

struct Link
{
    int target;
    // Whether dropping the template asks the linked one for its length (so
    // loads it) while the template is itself loading.
    bool measure;
    // Whether the link holds a media object of its own for the template
    // rather than the project's shared one: only the template id tells
    // that it is the same template.
    bool own;
};

// The library: dropping template i fills its scene with links to the
// templates its row names.
class LinkingLibrary : public AS_TestTemplateLibrary
{
public:
    LinkingLibrary(AS_MediaManager& manager, std::vector<std::unique_ptr<TB_ZarvexTemplate>>& templates,
        std::vector<std::vector<Link>>& links)
        : m_manager(manager)
        , m_templates(templates)
        , m_links(links)
    { }

    mutable std::vector<int> drops;
    mutable std::vector<UT_SharedPtr<AS_MediaObj>> own;

protected:
    bool Drop(
        TB_TemplateNode& node, CDopeSheetObj& scene, const DD_DropMode&, const DD_DragFileDescriptor*) const override
    {
        const auto found = std::find_if(m_templates.begin(), m_templates.end(),
            [&node](const std::unique_ptr<TB_ZarvexTemplate>& t) { return t.get() == &node; });
        const int index = int(found - m_templates.begin());
        ++drops[index];
        EXPECT_EQ(std::count(m_dropping.begin(), m_dropping.end(), index), 0) << "a template loaded inside itself";
        m_dropping.push_back(index);
        std::vector<std::pair<int32_t, int32_t>> tree;
        for (const Link& link : m_links[index]) {
            AS_MediaObj* media = m_manager.FindOrAddTemplate(*m_templates[link.target]);
            if (link.own) {
                media = new AS_MediaObj(*m_templates[link.target], AS_DopeSheetId(1000 + int32_t(own.size())));
                own.emplace_back(media);
            }
            if (link.measure)
                media->GetLength();
            AddLink(scene, tree, media);
        }
        m_dropping.pop_back();
        return true;
    }

private:
    AS_MediaManager& m_manager;
    std::vector<std::unique_ptr<TB_ZarvexTemplate>>& m_templates;
    std::vector<std::vector<Link>>& m_links;
    // The templates being dropped, outermost first.
    mutable std::vector<int> m_dropping;
};

// Walks the nested lists of linked scenes: no template's scene inside a
// scene of the same template, no deeper than the limit. `templates` gives
// the template of each media object's scene.
void CheckNesting(const AS_DopeSheetRenderData& data, std::vector<UT_Id>& path,
    const std::map<int32_t, UT_Id>& templates, int& deepest)
{
    for (const AS_DopeSheetRenderData::LevelInfo& entry : data.GetRenderingList()) {
        const AS_DopeSheetRenderData* nested = entry.m_nestedData;
        if (!nested || nested == &data)
            continue;
        const auto found = templates.find(int32_t(nested->GetScene()));
        const UT_Id id = found == templates.end() ? UT_Id(0) : found->second;
        if (id != UT_Id(0)) {
            EXPECT_EQ(std::count(path.begin(), path.end(), id), 0) << "a template inside itself";
        }
        path.push_back(id);
        deepest = std::max(deepest, int(path.size()));
        CheckNesting(*nested, path, templates, deepest);
        path.pop_back();
    }
}

} // namespace

TEST(LinkedTemplates, SelfLinkingTemplatesLoadAndComposeWithoutEndlessRecursion)
{
    SilentMessages messages;
    UT_MsgHandlerSetter handler(&messages);
    int deepestSeen = 0;
    for (uint32_t seed = 1; seed <= 150; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        const auto pick = [&random](int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(random)); };

        // Up to five templates, each linking to up to three templates
        // (itself too): direct self-links and cycles of every length.
        const int count = 1 + pick(5);
        std::vector<std::unique_ptr<TB_ZarvexTemplate>> templates;
        std::vector<std::vector<Link>> links(count);
        for (int i = 0; i < count; ++i) {
            templates.push_back(std::make_unique<TB_ZarvexTemplate>(UT_Id(100 + i), UT_String(u"T")));
            for (int k = pick(4); k > 0; --k)
                links[i].push_back(Link {pick(count), pick(2) == 0, pick(4) == 0});
        }
        AS_MediaManager manager;
        LinkingLibrary library(manager, templates, links);
        library.drops.assign(count, 0);

        // The project's scene links some templates, and sometimes itself
        // through a link that names no template (only the depth limit
        // stops that one).
        CDopeSheetObj top {AS_DopeSheetId(1)};
        std::vector<std::pair<int32_t, int32_t>> tree;
        // The link level holding it owns it.
        auto* itself = new AS_MediaObj(&top);
        for (int k = 1 + pick(3); k > 0; --k)
            AddLink(top, tree, manager.FindOrAddTemplate(*templates[pick(count)]));
        if (pick(3) == 0)
            AddLink(top, tree, itself);
        else
            delete itself;

        // Templates are asked for in a random order, in random ways.
        for (int step = 0; step < 6; ++step) {
            const AS_MediaObj* media = manager.FindOrAddTemplate(*templates[pick(count)]);
            const int frame = pick(30);
            switch (pick(5)) {
            case 0:
                media->GetLength();
                break;
            case 1: {
                SP_Cube cube;
                media->GetBoundingCube(frame, cube);
                break;
            }
            case 2: {
                GR_BezierPath2d path;
                path.Append(GR_Point2d(1, 1), true);
                path.Append(GR_Point2d(5, 5), true);
                media->IsIntersecting(frame, path);
                break;
            }
            case 3:
                media->GetDragObject();
                break;
            default:
                media->Load();
                break;
            }
        }
        AS_DopeSheetRenderData data;
        AS_DopeSheetCompositor compositor;
        compositor.Compose(
            &data, top.GetSPCompositionOrder(), pick(30), DopeSheetLevelId(-1), nullptr, false, false, false, false, 0);

        for (int i = 0; i < count; ++i)
            EXPECT_LE(library.drops[i], 1 + int(library.own.size())) << "template " << i;
        std::map<int32_t, UT_Id> templateOfScene;
        for (auto it = manager.Begin(); it != manager.End(); ++it)
            templateOfScene[int32_t((*it)->GetDopeSheetId())] = (*it)->GetGuid();
        for (const UT_SharedPtr<AS_MediaObj>& media : library.own)
            templateOfScene[int32_t(media->GetDopeSheetId())] = media->GetGuid();
        std::vector<UT_Id> path;
        int deepest = 0;
        CheckNesting(data, path, templateOfScene, deepest);
        EXPECT_LE(deepest, AS_DopeSheetCompositor::kMaxLinkedSceneNesting);
        deepestSeen = std::max(deepestSeen, deepest);
    }
    EXPECT_EQ(deepestSeen, AS_DopeSheetCompositor::kMaxLinkedSceneNesting)
        << "some scene linked itself without a template";
}
