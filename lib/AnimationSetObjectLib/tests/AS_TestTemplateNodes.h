#pragma once

// Stand-ins for the art library's nodes, template items and template
// manager, under the names of the classes they stand for, with what the
// scene model uses of them. AS_TestTemplateLibrary puts them behind the
// scene model's access to the library; a test overrides its drop of a
// template into a scene.
#include "AS_TemplateLibraryAccess.h"
#include "DD_DragFileDescriptor.h"
#include "UT_Id.h"
#include "UT_String.h"

#include <map>
#include <memory>
#include <utility>
#include <vector>

class TB_Node
{
public:
    // A node under `parent` (a folder or catalogue; null for a root).
    TB_Node(const UT_Id& id, const UT_String& name, TB_Node* parent = nullptr)
        : m_id(id)
        , m_name(name)
        , m_parent(parent)
    { }
    virtual ~TB_Node() = default;

    const UT_Id& GetGuid() const { return m_id; }
    const UT_String& GetName() const { return m_name; }
    // The parent's full display name, "/", the name; a root's is its name.
    UT_String GetFullDisplayName() const
    {
        return m_parent ? m_parent->GetFullDisplayName() + UT_String(u"/") + m_name : m_name;
    }
    bool Rename(const UT_String& name)
    {
        if (name == m_name)
            return false;
        m_name = name;
        return true;
    }

private:
    UT_Id m_id;
    UT_String m_name;
    TB_Node* m_parent;
};

class TB_TemplateNode : public TB_Node
{
public:
    using TB_Node::TB_Node;
    void FailToLoad() const { m_failedToLoad = true; }
    bool IsFailedToLoad() const { return m_failedToLoad; }

private:
    mutable bool m_failedToLoad = false;
};

class TB_ZarvexTemplate : public TB_TemplateNode
{
public:
    using TB_TemplateNode::TB_TemplateNode;
    DD_DragFileDescriptor* CreateDragFileDescriptor() const { return new DD_DragTemplateFileDescriptor; }
};

class TB_TemplateMgr
{
public:
    static TB_TemplateMgr* GetInstance()
    {
        static TB_TemplateMgr instance;
        return &instance;
    }
    // The item whose file a path names; null when none was put there.
    TB_Node* TryRecover(const UT_String& path, bool local) const
    {
        m_asked.push_back(path);
        const auto found = m_files.find({path, local});
        return found == m_files.end() ? nullptr : found->second;
    }

    // What the tests put in the library's folders, and what was asked.
    void SetFile(const UT_String& path, bool local, TB_Node* node) { m_files[{path, local}] = node; }
    std::vector<UT_String> TakeAsked() { return std::exchange(m_asked, {}); }
    void Clear()
    {
        m_files.clear();
        m_asked.clear();
    }

private:
    std::map<std::pair<UT_String, bool>, TB_Node*> m_files;
    mutable std::vector<UT_String> m_asked;
};

// The library behind the scene model's access, installed while it lives.
// The drop of a template succeeds and does nothing unless overridden.
class AS_TestTemplateLibrary : public AS_TemplateLibraryAccess
{
public:
    AS_TestTemplateLibrary() { Install(this); }
    ~AS_TestTemplateLibrary() override
    {
        Install(nullptr);
        TB_TemplateMgr::GetInstance()->Clear();
    }

    UT_Id GetGuid(const TB_Node& node) const override { return node.GetGuid(); }
    UT_String GetName(const TB_Node& node) const override { return node.GetName(); }
    UT_String GetFullDisplayName(const TB_Node& node) const override { return node.GetFullDisplayName(); }
    TB_TemplateNode* AsTemplate(TB_Node* node) const override { return dynamic_cast<TB_TemplateNode*>(node); }
    TB_Node* AsNode(TB_TemplateNode* node) const override { return node; }
    void FailToLoad(const TB_TemplateNode& node) const override { node.FailToLoad(); }
    TB_Node* TryRecover(const UT_String& path, bool local) const override
    {
        return TB_TemplateMgr::GetInstance()->TryRecover(path, local);
    }
    bool DropTemplateToDopeSheet(TB_TemplateNode& node, CDopeSheetObj& scene, AS_SPCompositionOrder&, CAnimationSetObj*,
        const DD_DropMode& mode, const AS_COVisIdx&, int, bool, bool) const override
    {
        const auto* item = dynamic_cast<const TB_ZarvexTemplate*>(&node);
        const std::unique_ptr<DD_DragFileDescriptor> descriptor(item ? item->CreateDragFileDescriptor() : nullptr);
        return Drop(node, scene, mode, descriptor.get());
    }

protected:
    // Fills the private scene with the template's levels; whether it could.
    virtual bool Drop(TB_TemplateNode&, CDopeSheetObj&, const DD_DropMode&, const DD_DragFileDescriptor*) const
    {
        return true;
    }
};
