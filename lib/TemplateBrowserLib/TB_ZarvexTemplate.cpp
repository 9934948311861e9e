#include "TB_ZarvexTemplate.h"

#include "CPersistentStore.h"
#include "DB_MemFile.h"
#include "DD_DragBmpList.h"
#include "DD_DragFileDescriptor.h"
#include "DD_DragLevelDescriptorList.h"
#include "DD_DragLevelList.h"
#include "DD_DragObject.h"
#include "DD_DragUtil.h"
#include "DD_DropMode.h"

#include <memory>

TB_ZarvexTemplate::TB_ZarvexTemplate()
    : TB_TemplateNode(nullptr, UT_String(), kTemplate, false)
{ }

TB_ZarvexTemplate::TB_ZarvexTemplate(TB_CatalogNode* catalogue, const UT_String& name, bool modified)
    : TB_TemplateNode(catalogue, name, kTemplate, modified)
{ }

TB_ZarvexTemplate::TB_ZarvexTemplate(TB_CatalogNode* catalogue, const UT_String& name, const PL_FileSpec& file)
    : TB_TemplateNode(catalogue, name, kTemplate, file, false)
{ }

TB_ZarvexTemplate::TB_ZarvexTemplate(TB_CatalogNode* catalogue, const UT_String& name, const DD_DragFile* file)
    : TB_TemplateNode(catalogue, name, kTemplate, file, true)
{ }

TB_ZarvexTemplate::TB_ZarvexTemplate(TB_CatalogNode* catalogue, const UT_String& name, const DD_DragObject& drag)
    : TB_TemplateNode(catalogue, name, kTemplate, true)
{
    DB_MemFile memory;
    {
        CPersistentStore store(&memory, true);
        DD_DragUtil::StoreDragObjectToStore(store, drag, DD_DropMode::GetClipBoardDefault());
    }
    const char* bytes = reinterpret_cast<const char*>(memory.GetBuffer());
    SetFileBuffer(std::vector<char>(bytes, bytes + memory.GetLength()));
}

DD_DragFileDescriptor* TB_ZarvexTemplate::CreateDragFileDescriptor() const
{
    return new DD_DragTemplateFileDescriptor;
}

void TB_ZarvexTemplate::GetDragLevelList(
    DD_DragLevelList*& levels, DD_DragLevelDescriptorList*& descriptors, DD_DragBmpList*& bitmaps, int) const
{
    levels = nullptr;
    descriptors = nullptr;
    bitmaps = nullptr;
    const std::unique_ptr<char[]> bytes(CloneFileBuffer());
    if (!bytes)
        return;
    DB_MemFile memory;
    memory.Write(bytes.get(), GetSize());
    memory.Reset();
    CPersistentStore store(&memory, true);
    DD_DropMode mode;
    const std::unique_ptr<DD_DragObject> drag(DD_DragUtil::GetDragObjectFromStore(store, mode, true));
    if (!drag || !dynamic_cast<DD_DragLevelList*>(drag->GetDragDataObject())
        || !dynamic_cast<DD_DragLevelDescriptorList*>(drag->GetDragObjectDescriptor()))
        return;
    levels = static_cast<DD_DragLevelList*>(drag->ReleaseDragDataObject());
    descriptors = static_cast<DD_DragLevelDescriptorList*>(drag->ReleaseDragObjectDescriptor());
    bitmaps = drag->ReleaseDragBmpList();
}

void TB_ZarvexTemplate::ExtractBitmapsFromTemplate(const PL_FileSpec&) { }
