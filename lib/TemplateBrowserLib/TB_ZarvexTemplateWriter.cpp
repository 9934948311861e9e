/*
 * Writes the body into memory first, because the header in front of it has to state the body's
 * length. The header then goes to the target store, followed by the buffered body bytes. Field
 * order and version limits here form the file format, so a change needs its counterpart in
 * TB_ZarvexTemplateReader.
 */
#include "TB_ZarvexTemplateWriter.h"

#include "CPersistentStore.h"
#include "DB_MemFile.h"
#include "DD_DragBmpList.h"
#include "DD_DragLevelDescriptorList.h"
#include "DD_DragLevelList.h"

TB_ZarvexTemplateWriter::TB_ZarvexTemplateWriter(CPersistentStore& store, const std::string& signature,
    const UT_String& copyright, const UT_String& artistName, const std::string& version,
    DD_DragLevelDescriptorList* descriptors, DD_DragLevelList* levels, DD_DragBmpList* bitmaps)
{
    DB_MemFile body;
    {
        // The inner block destroys this store before the buffer's length and bytes are taken
        // below.
        CPersistentStore bodyStore(&body, true);
        // The file names a single version, which the reader applies to header and body alike, so
        // both must be written at the same one.
        bodyStore.SetFileVersion(store.GetFileVersion());
        SaveBody(bodyStore, descriptors, levels);
    }
    SaveHeader(store, signature, version, copyright, artistName, body.GetLength(), bitmaps);
    store.StoreBuffer(body.GetBuffer(), body.GetLength());
}

void TB_ZarvexTemplateWriter::SaveHeader(CPersistentStore& store, const std::string& signature,
    const std::string& version, const UT_String& copyright, const UT_String& artistName, uint32_t bodySize,
    const DD_DragBmpList* bitmaps)
{
    store.WriteStringNull(signature.c_str());
    store.WriteStringNull(version.c_str());
    store << copyright << artistName;
    // At version 57, for example, the body follows the artist name directly and bodySize goes
    // unused.
    if (store.GetFileVersion() < 58)
        return;
    // The flag tells the reader whether a list object follows; without it a missing list could not
    // be told from the start of the body.
    store << bodySize << (bitmaps != nullptr);
    if (bitmaps)
        store.StoreObject(bitmaps);
}

void TB_ZarvexTemplateWriter::SaveBody(
    CPersistentStore& store, const DD_DragLevelDescriptorList* descriptors, const DD_DragLevelList* levels)
{
    // Descriptors come first because LoadBody takes the objects by position.
    store.StoreObject(descriptors);
    store.StoreObject(levels);
}
