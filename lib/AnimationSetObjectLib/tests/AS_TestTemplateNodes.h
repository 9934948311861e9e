#pragma once

#include "UT_Id.h"
#include "UT_String.h"

// The library's nodes as the tests need them.
class TB_Node
{
public:
    TB_Node(int id, const char16_t* name)
        : m_id(id)
        , m_name(name)
    { }
    virtual ~TB_Node() = default;
    UT_Id m_id;
    UT_String m_name;
};

class TB_TemplateNode : public TB_Node
{
public:
    using TB_Node::TB_Node;
};
