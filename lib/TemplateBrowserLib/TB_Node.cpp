/*
 * Keeps the name, ids and save state of an art-library node and maps them to files in the
 * catalogue's folder. Questions about the catalogue climb the parent chain, so an unattached node
 * has no root and counts as unlocked. Rename changes the name in memory and remembers the old one
 * until SaveWasSuccessfull makes both equal. Names from Rename and Load pass IsSafeFileName before
 * they are stored, and paths are checked again where they are built.
 */
#include "TB_Node.h"

#include "BM_System.h"
#include "CPersistentStore.h"
#include "DB_UtilitiesStream.h"
#include "DD_DragFile.h"
#include "DD_DragFileDescriptor.h"
#include "DD_DragObject.h"
#include "MMX_Util.h"
#include "TB_CatalogNode.h"
#include "TB_CatalogRootNode.h"
#include "UT_Config.h"
#include "UT_ConfigKeys.h"
#include "UT_LoadString.h"

#include <algorithm>

namespace {

// "walk.old.kvt" gives "kvt"; a name without a dot, or ending in one, gives an empty text.
UT_String tbNodeExtensionOf(const UT_String& name)
{
    const auto dot = name.rfind(u'.');
    return dot == UT_String::npos ? UT_String() : UT_String(name.substr(dot + 1));
}

// The components of a full display name after the catalogue's own name.
std::vector<UT_String> tbNodePathBelowRoot(const UT_String& fullName)
{
    // "Cat/a/b" gives "a" and "b": the search starts at the first "/", so the part before it is
    // dropped. A name without "/" gives an empty list.
    std::vector<UT_String> parts;
    std::size_t start = fullName.find(u'/');
    while (start != UT_String::npos) {
        const std::size_t end = fullName.find(u'/', start + 1);
        parts.push_back(fullName.substr(start + 1, end == UT_String::npos ? UT_String::npos : end - start - 1));
        start = end;
    }
    return parts;
}

} // namespace

TB_Node::TB_Node(TB_CatalogNode* parent, const UT_String& name, NodeType type, bool modified)
    : m_modified(modified)
    , m_parent(parent)
    , m_name(name)
    , m_extension(tbNodeExtensionOf(name))
    , m_type(type)
{ }

bool TB_Node::IsSafeFileName(const UT_String& name)
{
    if (name.empty() || name.size() > 255 || name == u"." || name == u"..")
        return false;
    return std::none_of(
        name.begin(), name.end(), [](char16_t c) { return c < 0x20 || c == 0x7F || c == u'/' || c == u'\\'; });
}

const TB_CatalogRootNode* TB_Node::GetRoot() const
{
    // Each node passes the question to its parent; this version gives null where the chain ends,
    // so a root has to answer for itself in an override.
    return m_parent ? static_cast<const TB_Node*>(m_parent)->GetRoot() : nullptr;
}

TB_CatalogRootNode* TB_Node::GetRoot()
{
    return m_parent ? static_cast<TB_Node*>(m_parent)->GetRoot() : nullptr;
}

bool TB_Node::IsLocked() const
{
    const TB_CatalogRootNode* root = GetRoot();
    return root && root->IsLocked();
}

UT_String TB_Node::GetFullDisplayName() const
{
    return m_parent ? m_parent->GetFullDisplayName() + UT_String(u"/") + m_name : m_name;
}

UT_String TB_Node::GetFileTypeAsString() const
{
    const char* id = nullptr;
    switch (m_type) {
    case kImageFile:
        id = "IDS_IMAGE_FILE";
        break;
    case kSoundFile:
        id = "IDS_SOUND_FILE";
        break;
    case kTemplate:
        id = "IDS_TEMPLATE_FILE";
        break;
    case kMovieFile:
        id = "IDS_MOVIE_FILE";
        break;
    case kCatalog:
        id = "IDS_CATALOG";
        break;
    }
    return id ? UT_LoadString(UT_String(id), "TB_Strings") : UT_String();
}

PL_FileSpec TB_Node::GetFileName() const
{
    PL_FileSpec file;
    if (const TB_CatalogRootNode* root = GetRoot())
        root->GetTemplateFolder(file);
    // The save path is checked again here because SetSavePath stores its text unchecked. If it is
    // refused, or the folder does not exist, the result is the folder path alone.
    if (!m_savePath.empty() && IsSafeFileName(m_savePath) && file.IsFolder())
        file.Add(m_savePath);
    return file;
}

bool TB_Node::Rename(const UT_String& name)
{
    UT_String target = name;
    // With the extension "kvt", "walk" becomes "walk.kvt", while "walk.old" is kept as typed
    // because it has a dot.
    if (target.find(u'.') == UT_String::npos && m_type != kCatalog && !m_extension.empty())
        target += UT_String(u".") + m_extension;
    // The name becomes a file name in the catalogue's folder.
    if (UT_CompareNoCase(target, m_name) == 0 || !IsSafeFileName(target))
        return false;
    // Set by the first rename alone: after A to B to C it still holds A. Going back to A makes
    // IsRename false again.
    if (m_previousName.empty())
        m_previousName = m_name;
    m_name = target;
    m_modified = true;
    return true;
}

bool TB_Node::IsRename() const
{
    return !m_previousName.empty() && m_previousName != m_name;
}

void TB_Node::SaveWasSuccessfull()
{
    m_modified = false;
    m_previousName = m_name;
}

bool TB_Node::IsUniqueSavePath(const UT_String& fileName) const
{
    return UT_CompareNoCase(m_savePath, fileName) != 0;
}

void TB_Node::GetAllSavePath(std::set<UT_String>& paths) const
{
    if (!m_savePath.empty())
        paths.insert(m_savePath);
}

void TB_Node::RemoveFromOldPath(const PL_FileSpec& folder) const
{
    PL_FileSpec path(folder);
    for (const UT_String& part : tbNodePathBelowRoot(GetFullDisplayName())) {
        // Returning here leaves before Delete, so a half-built path, which would name a parent
        // folder, is not deleted.
        if (!IsSafeFileName(part) || path.Add(part) != 0)
            return;
    }
    // A name with no component below the root leaves the path at `folder` itself, which must stay.
    if (path != folder)
        path.Delete();
}

DD_DragFile* TB_Node::ConvertToDragFile() const
{
    return new DD_DragFile(m_id, m_name);
}

DD_DragObject* TB_Node::ConvertToDragObject() const
{
    return new DD_DragObject(ConvertToDragFile(), CreateDragFileDescriptor(), nullptr, 0);
}

TB_Node* TB_Node::BuildNode(const PL_FileSpec& file, TB_CatalogNode* parent)
{
    if (!parent)
        return nullptr;
    const UT_String extension = file.GetExtension();
    const UT_Config* config = UT_Config::Instance();
    const UT_String templateExtension
        = config ? config->GetConfig(UT_ConfigKey::kTemplateExtension) : UT_String(u"kvt");
    // The order of the tests decides when an extension fits several kinds: template first, then
    // sound, "swf", image. The template and "swf" comparisons are exact, letter case included.
    int kind = 0;
    if (extension == templateExtension)
        kind = 1;
    else if (MMX_Util::IsFormatSupported(extension))
        kind = 4;
    else if (extension == u"swf")
        kind = 3;
    else if (BM_System::IsFormatSupported(extension))
        kind = 2;
    else
        return nullptr;
    return parent->CreateNodeFromFile(file, kind, UT_String());
}

void TB_Node::Store(CPersistentStore& store) const
{
    if (store.IsStream1File())
        store << m_previousName;
    // Load reads the fields in this same order; a change here needs the same change there.
    store << m_name << m_id << m_extension << m_savePath << uint32_t(m_type);
}

void TB_Node::Load(CPersistentStore& store)
{
    UT_String previousName;
    if (store.IsStream1File())
        store >> previousName;
    UT_String name;
    UT_Id id(0);
    UT_String extension;
    UT_String savePath;
    uint32_t type = 0;
    // Everything is read into locals and the names are checked before a member is assigned, so
    // refused data does not leave the node half loaded.
    store >> name >> id >> extension >> savePath >> type;
    UT_Id linkSourceId(0);
    if (store.GetFileVersion() > 10001)
        store >> linkSourceId;
    // Names become file names inside the catalogue's folder.
    const auto safe = [](const UT_String& text) { return text.empty() || IsSafeFileName(text); };
    if (!safe(name) || !safe(previousName) || !safe(extension) || !safe(savePath))
        store.ThrowUnexpectedData();
    m_previousName = std::move(previousName);
    m_name = std::move(name);
    m_id = id;
    m_extension = std::move(extension);
    m_savePath = std::move(savePath);
    m_type = NodeType(type);
    m_linkSourceId = linkSourceId;
    // A node read from a self-contained store counts as modified from the start.
    m_modified = store.IsStream1File();
}
