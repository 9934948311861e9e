#pragma once

#include "TB_FileItemNode.h"

// A movie file kept in the library.
class TB_MovieFileNode final : public TB_FileItemNode<TB_MovieFileNode, TB_Node::kMovieFile, DD_DragMovieFileDescriptor>
{
public:
    using TB_FileItemNode::TB_FileItemNode;
};
