#pragma once

#include "TB_Node.h"

// A library item backed by a file of its catalogue's template folder.
// TODO(TemplateBrowserLib): only what the scene model asks of an item so far.
class TB_TemplateNode : public TB_Node
{
public:
    using TB_Node::TB_Node;

    // Opening the item failed: no further load is tried.
    void FailToLoad() const { m_failedToLoad = true; }
    bool IsFailedToLoad() const { return m_failedToLoad; }

private:
    mutable bool m_failedToLoad = false;
};
