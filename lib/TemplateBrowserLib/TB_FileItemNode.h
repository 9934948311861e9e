#pragma once

#include "DD_DragFileDescriptor.h"
#include "TB_TemplateNode.h"

// What the image, movie and sound items share: they differ only in node
// type, drag descriptor and class.
template <class Self, TB_Node::NodeType Type, class Descriptor> class TB_FileItemNode : public TB_TemplateNode
{
public:
    // For the class registry: no parent, no name.
    TB_FileItemNode()
        : TB_TemplateNode(nullptr, UT_String(), Type, false)
    { }
    TB_FileItemNode(TB_CatalogNode* parent, const UT_String& name, bool modified)
        : TB_TemplateNode(parent, name, Type, modified)
    { }
    TB_FileItemNode(TB_CatalogNode* parent, const UT_String& name, const PL_FileSpec& file, bool modified)
        : TB_TemplateNode(parent, name, Type, file, modified)
    { }
    TB_FileItemNode(TB_CatalogNode* parent, const UT_String& name, const DD_DragDataStore* data, bool modified)
        : TB_TemplateNode(parent, name, Type, data, modified)
    { }
    TB_FileItemNode(TB_CatalogNode* parent, const UT_String& name, const DD_DragFile* file, bool modified)
        : TB_TemplateNode(parent, name, Type, file, modified)
    { }

    DD_DragFileDescriptor* CreateDragFileDescriptor() const override { return new Descriptor; }
    TB_Node* DuplicateNode() const override { return DuplicateAs<Self>(); }
};
