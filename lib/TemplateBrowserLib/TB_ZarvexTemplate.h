#pragma once

#include "TB_TemplateNode.h"

// A template item: levels kept for reuse, opened as an animation by the
// scene model's media objects.
class TB_ZarvexTemplate : public TB_TemplateNode
{
public:
    // For the class registry: no parent, no name.
    TB_ZarvexTemplate();

    DD_DragFileDescriptor* CreateDragFileDescriptor() const override;
};
