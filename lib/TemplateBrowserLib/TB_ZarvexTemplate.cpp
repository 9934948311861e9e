#include "TB_ZarvexTemplate.h"

#include "DD_DragFileDescriptor.h"

TB_ZarvexTemplate::TB_ZarvexTemplate()
    : TB_TemplateNode(nullptr, UT_String(), kTemplate, false)
{ }

DD_DragFileDescriptor* TB_ZarvexTemplate::CreateDragFileDescriptor() const
{
    return new DD_DragTemplateFileDescriptor;
}
