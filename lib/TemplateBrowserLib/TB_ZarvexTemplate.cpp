#include "TB_ZarvexTemplate.h"

#include "CPersistentStore.h"
#include "DB_BufferFile.h"
#include "DB_MemFile.h"
#include "DD_DragBmpList.h"
#include "DD_DragFileDescriptor.h"
#include "DD_DragLevelDescriptorList.h"
#include "DD_DragLevelList.h"
#include "DD_DragObject.h"
#include "DD_DropMode.h"
#include "PR_Preferences.h"
#include "TB_DragParts.h"
#include "TB_Version.h"
#include "TB_ZarvexTemplateReader.h"
#include "TB_ZarvexTemplateWriter.h"

#include <memory>

TB_ZarvexTemplate::TB_ZarvexTemplate()
    : TB_TemplateNode(nullptr, UT_String(), kTemplate, false)
{ }

TB_ZarvexTemplate::TB_ZarvexTemplate(TB_CatalogNode* catalogue, const UT_String& name, bool modified)
    : TB_TemplateNode(catalogue, name, kTemplate, modified)
{ }

TB_ZarvexTemplate::TB_ZarvexTemplate(TB_CatalogNode* catalogue, const UT_String& name, const PL_FileSpec& file)
    : TB_TemplateNode(catalogue, name, kTemplate, file, false)
{
    ExtractInfo();
}

TB_ZarvexTemplate::TB_ZarvexTemplate(TB_CatalogNode* catalogue, const UT_String& name, const DD_DragFile* file)
    : TB_TemplateNode(catalogue, name, kTemplate, file, true)
{
    ExtractInfo();
}

TB_ZarvexTemplate::TB_ZarvexTemplate(TB_CatalogNode* catalogue, const UT_String& name, const DD_DragObject& drag)
    : TB_TemplateNode(catalogue, name, kTemplate, true)
{
    const PR_Preferences& preferences = PR_Preferences::GetInstance();
    m_artistName = preferences.m_templateName;
    m_copyright = preferences.m_copyright;
    const TB_DragParts parts(drag);
    DB_MemFile memory;
    {
        CPersistentStore store(&memory, true);
        TB_ZarvexTemplateWriter(store, TB_Version::kSignature(), m_copyright, m_artistName,
            TB_Version::kVersionCurrent(), parts.levelDescriptors, parts.levels, parts.bitmaps);
    }
    const char* bytes = reinterpret_cast<const char*>(memory.GetBuffer());
    SetFileBuffer(std::vector<char>(bytes, bytes + memory.GetLength()));
    m_version = TB_Version::kVersionCurrent();
    m_storeVersion = CPersistentStore::kCurrentVersion;
}

DD_DragFileDescriptor* TB_ZarvexTemplate::CreateDragFileDescriptor() const
{
    return new DD_DragTemplateFileDescriptor;
}

TB_Node* TB_ZarvexTemplate::DuplicateNode() const
{
    TB_Node* copy = DuplicateAs<TB_ZarvexTemplate>();
    if (auto* copied = static_cast<TB_ZarvexTemplate*>(copy)) {
        copied->m_artistName = m_artistName;
        copied->m_copyright = m_copyright;
        copied->m_version = m_version;
        copied->m_storeVersion = m_storeVersion;
    }
    return copy;
}

bool TB_ZarvexTemplate::ExtractInfo()
{
    m_storeVersion = 0;
    const std::vector<char>& bytes = GetBytes();
    if (!HasData() || bytes.empty())
        return false;
    DB_BufferFile file;
    file.SetBuffer(reinterpret_cast<unsigned char*>(const_cast<char*>(bytes.data())), uint32_t(bytes.size()), false);
    CPersistentStore store(file, false);
    TB_ZarvexTemplateReader reader(store, TB_ZarvexTemplateReader::kHeader);
    if (!reader.IsValid())
        return false;
    m_storeVersion = reader.GetStoreVersion();
    m_version = reader.GetFileVersion();
    m_artistName = reader.GetArtistName();
    m_copyright = reader.GetCopyright();
    return true;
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
    DB_BufferFile file;
    file.SetBuffer(reinterpret_cast<unsigned char*>(bytes.get()), GetSize(), false);
    // The body is read as it was written: self-contained, so the levels'
    // drawings come back with everything they carried.
    CPersistentStore store(file, true);
    TB_ZarvexTemplateReader reader(store, TB_ZarvexTemplateReader::kHeaderAndBody);
    if (!reader.IsValid() || !reader.GetLevelList(false) || !reader.GetLevelDescriptorList(false))
        return;
    levels = reader.GetLevelList(true);
    descriptors = reader.GetLevelDescriptorList(true);
    bitmaps = reader.GetBmpList(true);
}

void TB_ZarvexTemplate::ExtractBitmapsFromTemplate(const PL_FileSpec&) { }
