#pragma once

#include "UT_Id.h"
#include "UT_String.h"

#include <map>

class TB_Node;
class TB_TemplateNode;

// The media manager's index of the library nodes that linked animations
// refer to, by the node's own id (the nodes are not owned). It also finds a
// template by its library path for projects that name templates by path.
class AS_NodeMap
{
public:
    // False, and nothing changes, when the id is mapped already.
    bool Insert(TB_Node* node);
    TB_Node* Find(const UT_Id& id) const;
    // The removed node; null when the id is not mapped.
    TB_Node* Remove(const UT_Id& id);
    // The template displayed as "Local/<path>" (local) or "Global/<path>",
    // first in id order; else the template manager's recovery of that path.
    TB_TemplateNode* CompatibilityFind(UT_String path, bool local) const;

    bool IsEmpty() const { return m_nodes.empty(); }

private:
    std::map<UT_Id, TB_Node*> m_nodes;
};
