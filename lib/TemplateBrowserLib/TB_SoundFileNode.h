#pragma once

#include "TB_FileItemNode.h"

// A sound file kept in the library.
class TB_SoundFileNode final : public TB_FileItemNode<TB_SoundFileNode, TB_Node::kSoundFile, DD_DragSoundFileDescriptor>
{
public:
    using TB_FileItemNode::TB_FileItemNode;
};
