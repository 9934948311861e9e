#pragma once

#include "TB_Node.h"

#include <cstdint>
#include <vector>

// A library item backed by a file of its catalogue's template folder.
// TODO(TemplateBrowserLib): only what the scene model and the drops ask of
// an item so far; its bytes are those it was given, not read from the
// catalogue's folder.
class TB_TemplateNode : public TB_Node
{
public:
    using TB_Node::TB_Node;

    // Opening the item failed: no further load is tried.
    void FailToLoad() const { m_failedToLoad = true; }
    bool IsFailedToLoad() const { return m_failedToLoad; }

    // The version of the item's content: a new one with every new content.
    const UT_Id& GetVersionId() const { return m_versionId; }
    // A new copy of the item's bytes (array new, the caller frees it); null
    // for an item without bytes.
    char* CloneFileBuffer() const;
    // The size of the item's bytes.
    uint32_t GetSize() const { return uint32_t(m_bytes.size()); }
    // Gives the item new content and a new version id.
    void SetFileBuffer(std::vector<char> bytes);

private:
    mutable bool m_failedToLoad = false;
    UT_Id m_versionId;
    std::vector<char> m_bytes;
};
