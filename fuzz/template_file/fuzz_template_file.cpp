// Reads arbitrary bytes as a template file, header alone and header with
// body. Every failure must be a DB_Exception; a valid header must name a
// supported version and a body that fits in what follows it, and reading
// the body must not move the reader's verdict.
#include "AS_SceneModelHooks.h"
#include "CPersistentStore.h"
#include "DB_BufferFile.h"
#include "DB_Exception.h"
#include "DB_FileIO.h"
#include "DD_DragBmpList.h"
#include "DD_DragLevelDescriptorList.h"
#include "DD_DragLevelList.h"
#include "TB_SceneModelAccess.h"
#include "TB_ZarvexTemplateReader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool installed = [] {
        AS_InstallSceneModelHooks();
        TB_InstallSceneModelAccess();
        return true;
    }();
    (void)installed;
    bool headerValid = false;
    for (const auto section : {TB_ZarvexTemplateReader::kHeader, TB_ZarvexTemplateReader::kHeaderAndBody}) {
        DB_BufferFile file;
        file.SetBuffer(const_cast<unsigned char*>(data), static_cast<uint32_t>(size), false);
        CPersistentStore store(file, false);
        try {
            TB_ZarvexTemplateReader reader(store, section);
            if (section == TB_ZarvexTemplateReader::kHeader) {
                headerValid = reader.IsValid();
                if (reader.IsValid()) {
                    Check(DB_FileIO::IsSupportedVersion(reader.GetStoreVersion()));
                    Check(reader.GetBodySize() <= store.Remaining());
                }
                Check(reader.GetLevelList(false) == nullptr);
            } else {
                Check(reader.IsValid() == headerValid);
                std::unique_ptr<DD_DragLevelList> levels(reader.GetLevelList(true));
                std::unique_ptr<DD_DragLevelDescriptorList> descriptors(reader.GetLevelDescriptorList(true));
                std::unique_ptr<DD_DragBmpList> bitmaps(reader.GetBmpList(true));
                Check(reader.GetLevelList(true) == nullptr);
            }
        } catch (const DB_Exception&) {
            // A stream that ends inside the header ends both reads alike.
        }
    }
    return 0;
}
