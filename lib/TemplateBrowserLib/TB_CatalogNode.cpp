/*
 * Holds the folder level of a library tree: each folder owns a list of child nodes and passes
 * queries, saving and loading down to them recursively. For a drop or an import, CreateFileNode or
 * CreateNodeFromFile builds a node that names this folder as parent but is not yet in its list.
 * AddChild then puts it there, registers it with the media manager and sets the modified mark.
 * DeleteChild and RemoveChild undo this, and only the first frees the node. Loading and copying
 * fill the list directly, so they bypass the registration.
 */
#include "TB_CatalogNode.h"

#include "AS_MediaManager.h"
#include "CPersistentStore.h"
#include "DB_Exception.h"
#include "DD_DragFile.h"
#include "DD_DragFileDescriptor.h"
#include "DD_DragLevelDescriptorList.h"
#include "DD_DragLevelList.h"
#include "DD_DragObject.h"
#include "DD_DropMode.h"
#include "TB_CatalogRootNode.h"
#include "TB_DragParts.h"
#include "TB_ImageFileNode.h"
#include "TB_MovieFileNode.h"
#include "TB_SoundFileNode.h"
#include "TB_ZarvexTemplate.h"
#include "UT_Config.h"
#include "UT_ConfigKeys.h"
#include "UT_FormatMessage.h"
#include "UT_LoadString.h"
#include "UT_MessageHandler.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace {

// The fallback "kvt", used when there is no configuration instance, has no leading dot, which
// matches the extensions that DetermineFileName cuts from file names.
UT_String tbCatalogTemplateExtension()
{
    const UT_Config* config = UT_Config::Instance();
    return config ? config->GetConfig(UT_ConfigKey::kTemplateExtension) : UT_String(u"kvt");
}

} // namespace

TB_CatalogNode::TB_CatalogNode()
    : TB_Node(nullptr, UT_String(), kCatalog, false)
{ }

TB_CatalogNode::TB_CatalogNode(TB_CatalogNode* parent, const UT_String& name, bool modified)
    : TB_Node(parent, name, kCatalog, modified)
{ }

TB_CatalogNode::~TB_CatalogNode()
{
    DestroyChildren();
}

// Deleting a child folder runs its own destructor, so the whole subtree goes. The list must be
// cleared as well, because Load appends to it right after this call and would otherwise keep
// dangling pointers.
void TB_CatalogNode::DestroyChildren()
{
    for (TB_Node* child : m_children)
        delete child;
    m_children.clear();
}

DD_DragFileDescriptor* TB_CatalogNode::CreateDragFileDescriptor() const
{
    return new DD_DragCatalogFileDescriptor;
}

// The copy already points at this folder's parent without being in that parent's list.
// CopyChildrenInto relies on it being empty: it sets the proper parent and then fills the copy
// itself.
TB_Node* TB_CatalogNode::DuplicateNode() const
{
    return new TB_CatalogNode(GetParentNode(), GetName(), false);
}

bool TB_CatalogNode::IsSomethingModified() const
{
    return TB_Node::IsSomethingModified()
        || std::any_of(m_children.begin(), m_children.end(), [](const TB_Node* c) { return c->IsSomethingModified(); });
}

void TB_CatalogNode::SaveWasSuccessfull()
{
    TB_Node::SaveWasSuccessfull();
    for (TB_Node* child : m_children)
        child->SaveWasSuccessfull();
}

// Child folders do the same for their own children, so one call at the top renews the parent links
// of the whole subtree.
void TB_CatalogNode::SetParentNode(TB_CatalogNode* parent)
{
    for (TB_Node* child : m_children)
        child->SetParentNode(this);
    TB_Node::SetParentNode(parent);
}

void TB_CatalogNode::RemoveFromOldPath(const PL_FileSpec& folder) const
{
    for (const TB_Node* child : m_children)
        child->RemoveFromOldPath(folder);
}

// A folder without children answers true, and nested folders ask their own children, so a call on
// the root covers the complete tree.
bool TB_CatalogNode::IsUniqueSavePath(const UT_String& fileName) const
{
    return std::all_of(
        m_children.begin(), m_children.end(), [&fileName](const TB_Node* c) { return c->IsUniqueSavePath(fileName); });
}

void TB_CatalogNode::GetAllSavePath(std::set<UT_String>& paths) const
{
    for (const TB_Node* child : m_children)
        child->GetAllSavePath(paths);
}

void TB_CatalogNode::AddChild(TB_Node* node)
{
    if (!node)
        return;
    const bool present = std::any_of(m_children.begin(), m_children.end(),
        [node](const TB_Node* child) { return child->GetGuid() == node->GetGuid(); });
    // A node whose id is already in the list is not appended, so this folder does not take
    // ownership of it, yet registration and the modified mark still follow. The recursion below
    // depends on this: it calls AddChild for children already in place just to get them
    // registered.
    if (!present)
        m_children.push_back(node);
    if (AS_MediaManager* manager = AS_MediaManager::GetInstance())
        manager->InsertTemplateNode(node);
    if (auto* folder = dynamic_cast<TB_CatalogNode*>(node)) {
        // Registers the subtree; no child is appended twice.
        const std::vector<TB_Node*> children = folder->m_children;
        // The loop walks a copy of the list because AddChild works on that same member. Nested
        // folders are marked modified along the way.
        for (TB_Node* child : children)
            folder->AddChild(child);
    }
    SetModif(true);
}

std::vector<TB_Node*>::const_iterator TB_CatalogNode::DeleteChild(TB_Node* node)
{
    auto at = std::find(m_children.begin(), m_children.end(), node);
    if (!node || at == m_children.end())
        return m_children.end();
    // A folder is emptied through DeleteChild rather than left to its destructor, which would free
    // the children without unregistering them or listing their files for deletion.
    if (auto* folder = dynamic_cast<TB_CatalogNode*>(node)) {
        while (!folder->m_children.empty())
            folder->DeleteChild(folder->m_children.front());
    }
    if (AS_MediaManager* manager = AS_MediaManager::GetInstance())
        manager->RemoveTemplateNode(node->GetGuid());
    // The root and the save path are fetched while the node still exists. An empty save path names
    // no file, so nothing is listed for it.
    TB_CatalogRootNode* root = GetRoot();
    if (root && !node->GetSavePath().empty())
        root->AddToDelList(node->GetSavePath());
    delete node;
    // The position found at the start is still valid, since the recursion changed only the child
    // folder's list. The returned position lets a caller delete while walking the children.
    at = m_children.erase(at);
    SetModif(true);
    return at;
}

// Ownership passes to the caller. Unlike DeleteChild, this puts nothing on the root's delete list
// and leaves the node's parent pointer as it was.
TB_Node* TB_CatalogNode::RemoveChild(TB_Node* node)
{
    const auto at = std::find(m_children.begin(), m_children.end(), node);
    if (!node || at == m_children.end())
        return nullptr;
    m_children.erase(at);
    if (AS_MediaManager* manager = AS_MediaManager::GetInstance())
        manager->RemoveTemplateNode(node->GetGuid());
    SetModif(true);
    return node;
}

void TB_CatalogNode::CopyChildren(TB_CatalogNode* destination) const
{
    if (destination)
        CopyChildrenInto(*destination);
}

// The destination must be a different folder, because appending to the list being walked would
// invalidate the loop. CreateFileNode meets this by passing a folder it has just made.
void TB_CatalogNode::CopyChildrenInto(TB_CatalogNode& destination) const
{
    for (const TB_Node* child : m_children) {
        std::unique_ptr<TB_Node> copy(child->DuplicateNode());
        if (!copy)
            continue;
        // DuplicateNode of a folder gives the copy the source's parent, so the link has to be set
        // to the destination here.
        copy->SetParentNode(&destination);
        copy->SetLinkSrcId(child->GetGuid());
        // The cast of the child relies on DuplicateNode returning the same kind of node as the one
        // it was called on.
        if (auto* item = dynamic_cast<TB_TemplateNode*>(copy.get()))
            item->SetVersionId(static_cast<const TB_TemplateNode*>(child)->GetVersionId());
        const auto* folder = dynamic_cast<const TB_CatalogNode*>(child);
        auto* folderCopy = dynamic_cast<TB_CatalogNode*>(copy.get());
        // The destination owns the copy from here on. The raw folder pointer was taken beforehand
        // because the smart pointer is null after the release, and the recursion still needs it.
        destination.m_children.push_back(copy.release());
        if (folder && folderCopy)
            folder->CopyChildrenInto(*folderCopy);
    }
}

// To find "Cat/Birds/Owl.kvt" from "Cat", the child "Cat/Birds" matches over its nine characters
// and the character at index 9 is a slash, so the search moves into that folder, where the item's
// full name matches exactly.
TB_Node* TB_CatalogNode::Find(const UT_String& fullDisplayName)
{
    const UT_String own = GetFullDisplayName();
    if (own == fullDisplayName)
        return this;
    for (TB_Node* child : m_children) {
        const UT_String name = child->GetFullDisplayName();
        if (name == fullDisplayName)
            return child;
        // A whole-component prefix only: "Cat/Bird" is no folder of
        // "Cat/Birds/Owl.kvt".
        const bool prefix = fullDisplayName.size() > name.size() && fullDisplayName.compare(0, name.size(), name) == 0
            && fullDisplayName[name.size()] == u'/';
        // The first child that is a prefix decides the result: if the name is not found below it,
        // or it is no folder, the search ends with null and later siblings are not tried.
        if (prefix) {
            auto* folder = dynamic_cast<TB_CatalogNode*>(child);
            return folder ? folder->Find(fullDisplayName) : nullptr;
        }
    }
    return nullptr;
}

bool TB_CatalogNode::HasChildren() const
{
    return std::any_of(
        m_children.begin(), m_children.end(), [](const TB_Node* c) { return dynamic_cast<const TB_CatalogNode*>(c); });
}

bool TB_CatalogNode::IsPresentInVisibleList(const UT_String& name) const
{
    return std::any_of(m_children.begin(), m_children.end(),
        [&name](const TB_Node* child) { return UT_CompareNoCase(child->GetName(), name) == 0; });
}

bool TB_CatalogNode::IsDuplicateName(const UT_String& name) const
{
    return IsPresentInVisibleList(name);
}

// "Walk.kvt" has no parenthesis, so "(2)" goes before the extension. For "Walk(2).kvt" the digits
// after the last parenthesis give 2, the text from the parenthesis on is replaced by "(3)", and
// ".kvt" is added back.
void TB_CatalogNode::GetNewName(UT_String& name)
{
    const auto lastDot = name.rfind(u'.');
    const auto open = name.rfind(u'(');
    UT_String next;
    if (open != UT_String::npos) {
        // At most nine digits, so that the next number always fits.
        int n = 0;
        for (std::size_t i = open + 1, digits = 0; i < name.size() && digits < 9 && name[i] >= u'0' && name[i] <= u'9';
             ++i, ++digits)
            n = n * 10 + (name[i] - u'0');
        // Without digits after the parenthesis n stays 0, so "Walk(final).kvt" becomes
        // "Walk(1).kvt". The largest number read, 999999999, gives 1000000000, which fits a 32-bit
        // int.
        next = UT_FormatMessage(u"%S(%i)", name.substr(0, open), n + 1);
    } else {
        next = (lastDot == UT_String::npos ? name : name.substr(0, lastDot)) + UT_String(u"(2)");
    }
    if (lastDot != UT_String::npos)
        next += name.substr(lastDot);
    name = std::move(next);
}

// With children "walk.kvt" and "Walk(2).kvt", the name "Walk.kvt" is taken twice and the result is
// "Walk(3).kvt". Only direct children count, so the same name may exist in another folder.
UT_String TB_CatalogNode::GetUniqName(const UT_String& name) const
{
    UT_String candidate = name;
    while (IsPresentInVisibleList(candidate))
        GetNewName(candidate);
    return candidate;
}

UT_String TB_CatalogNode::DetermineFileName(
    UT_String& name, DD_DragObject& drag, const DD_DropMode& mode, const TB_Node* node, bool& renameAfter)
{
    renameAfter = false;
    const TB_DragParts parts(drag);
    // File parts are tested before levels, so a drag that carries both is named as a file.
    // "Owl.kvt" is split at its last dot: `name` becomes "Owl" and "kvt" is returned.
    if (parts.fileDescriptor && parts.file) {
        const UT_String source = node ? node->GetName() : parts.file->GetName();
        const auto dot = source.rfind(u'.');
        name = dot == UT_String::npos ? source : source.substr(0, dot);
        // A moved item keeps its name without question; renaming is offered only when the drop
        // makes a copy.
        renameAfter = !mode.m_move;
        return dot == UT_String::npos ? UT_String() : source.substr(dot + 1);
    }
    if (parts.levels && parts.levelDescriptors) {
        renameAfter = true;
        name = parts.levels->GetName();
        return tbCatalogTemplateExtension();
    }
    return name;
}

TB_Node* TB_CatalogNode::CreateFileNode(const UT_String& name, DD_DragObject& drag, TB_Node* source)
{
    // The name becomes a file name in the catalogue's folder.
    if (!IsSafeFileName(name))
        return nullptr;
    const TB_DragParts parts(drag);
    if (parts.fileDescriptor) {
        AS_MediaManager* manager = AS_MediaManager::GetInstance();
        // A folder drag is also accepted when `source` has the id the drag names, since the
        // manager's lookup cannot confirm folders. A missing file part or a missing manager makes
        // every file drag unknown.
        const bool isFolder = dynamic_cast<DD_DragCatalogFileDescriptor*>(parts.fileDescriptor) != nullptr;
        // Folders are registered too, but the manager answers for items only.
        const bool known = parts.file && manager
            && (manager->FindTemplateNode(parts.file->GetGuid())
                || (isFolder && source && source->GetGuid() == parts.file->GetGuid()));
        if (!known)
            throw std::runtime_error("can't paste");
        if (dynamic_cast<DD_DragMovieFileDescriptor*>(parts.fileDescriptor))
            return new TB_MovieFileNode(this, name, parts.file, false);
        if (dynamic_cast<DD_DragSoundFileDescriptor*>(parts.fileDescriptor))
            return new TB_SoundFileNode(this, name, parts.file, false);
        if (dynamic_cast<DD_DragImageFileDescriptor*>(parts.fileDescriptor))
            return new TB_ImageFileNode(this, name, parts.file, false);
        if (dynamic_cast<DD_DragTemplateFileDescriptor*>(parts.fileDescriptor))
            return new TB_ZarvexTemplate(this, name, parts.file);
        // The new folder takes only the link id from the drag. Its contents come from `source`, so
        // it stays empty when `source` is no folder.
        if (isFolder) {
            auto* folder = new TB_CatalogNode(this, name, false);
            folder->SetLinkSrcId(parts.file->GetGuid());
            if (auto* sourceFolder = dynamic_cast<TB_CatalogNode*>(source))
                sourceFolder->CopyChildren(folder);
            return folder;
        }
        return nullptr;
    }
    if (parts.levels && parts.levelDescriptors)
        return new TB_ZarvexTemplate(this, name, drag);
    return nullptr;
}

TB_Node* TB_CatalogNode::CreateNodeFromFile(const PL_FileSpec& file, int kind, const UT_String& name)
{
    const UT_String fileName = file.GetName(true);
    UT_String nodeName = name.empty() ? fileName : name;
    // The name is made unique before the comparison below, so the optional warning appears both
    // when a clash changed it and when the caller passed a name other than the file's.
    if (m_uniqueNames)
        nodeName = GetUniqName(nodeName);
    if (nodeName != fileName && m_warnOnChangedName) {
        UT_WarningMessage(
            UT_FormatMessage(UT_LoadString(UT_String(u"IDS_TB_FILE_ALREADY_EXIST"), "TB_Strings"), fileName, nodeName));
    }
    if (kind < 1 || kind > 4 || !IsSafeFileName(nodeName)) {
        UT_WarningMessage(UT_FormatMessage(
            UT_LoadString(UT_String(u"IDS_TB_UNABLE_TO_OPEN_FILE"), "TB_Strings"), file.GetFilePath()));
        return nullptr;
    }
    switch (kind) {
    case 1:
        // A DB_Exception raised while the template is built becomes a null result, so callers can
        // treat it like a refused file. Other exceptions pass through.
        try {
            return new TB_ZarvexTemplate(this, nodeName, file);
        } catch (const DB_Exception&) {
            return nullptr;
        }
    case 2:
        return new TB_ImageFileNode(this, nodeName, file, false);
    case 3:
        return new TB_MovieFileNode(this, nodeName, file, false);
    default:
        return new TB_SoundFileNode(this, nodeName, file, false);
    }
}

// Load reads in this same order, the count, the children, then the node's own record, so both
// methods must change together.
void TB_CatalogNode::Store(CPersistentStore& store) const
{
    store << static_cast<uint32_t>(m_children.size());
    for (const TB_Node* child : m_children)
        store.StoreObject(child);
    TB_Node::Store(store);
}

void TB_CatalogNode::Load(CPersistentStore& store)
{
    uint32_t count = 0;
    // The count is widened to 64 bits before it is doubled: 4294967295 asks for 8589934590 bytes
    // instead of wrapping round. A damaged count is thus refused before the loop starts.
    store >> count;
    // Each child holds at least its class id.
    store.RequireRemaining(uint64_t(count) * 2);
    // The loaded children stay in this local list until the node's own record has been read too.
    // If anything throws before then, they are freed here and the folder keeps its present
    // children.
    std::vector<std::unique_ptr<TB_Node>> children;
    for (uint32_t i = 0; i < count; ++i) {
        std::unique_ptr<CPersistentObjBase> object(store.LoadDynamic());
        // A catalogue inside a catalogue would take its items' files away
        // from the folder they live in: dropped like any stranger.
        auto* node = dynamic_cast<TB_Node*>(object.get());
        if (node && !dynamic_cast<TB_CatalogRootNode*>(node)) {
            object.release();
            children.emplace_back(node);
        }
    }
    TB_Node::Load(store);
    DestroyChildren();
    for (auto& child : children) {
        child->SetParentNode(this);
        m_children.push_back(child.release());
    }
}
