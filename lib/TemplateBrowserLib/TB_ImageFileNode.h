#pragma once

#include "TB_FileItemNode.h"

// A image file kept in the library.
class TB_ImageFileNode final : public TB_FileItemNode<TB_ImageFileNode, TB_Node::kImageFile, DD_DragImageFileDescriptor>
{
public:
    using TB_FileItemNode::TB_FileItemNode;
};
