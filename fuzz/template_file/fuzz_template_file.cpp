// Reads arbitrary bytes as a template file, header alone and header with
// body. Every failure must be a DB_Exception; a valid header must name a
// supported version and a body that fits in what follows it, and reading
// the body must not move the reader's verdict. Then extracts the file's
// bitmap section: no file may appear beside the process's cache folder.
#include "AS_SceneModelHooks.h"
#include "CPersistentStore.h"
#include "DB_BufferFile.h"
#include "DB_Exception.h"
#include "DB_FileIO.h"
#include "DD_DragBmpList.h"
#include "DD_DragLevelDescriptorList.h"
#include "DD_DragLevelList.h"
#include "TB_SceneModelAccess.h"
#include "TB_ZarvexTemplate.h"
#include "TB_ZarvexTemplateReader.h"
#include "UT_Cache.h"
#include "UT_MessageHandler.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

// Warnings of the extraction are expected: they are dropped.
class QuietMessages : public UT_MessageHandler
{
public:
    int HandleMessage(
        MessageType, const UT_String&, const UT_String&, const UT_String&, const UT_String&, const UT_String&) override
    {
        return 0;
    }
};

void ExtractSection(const uint8_t* data, size_t size)
{
    namespace fs = std::filesystem;
    static QuietMessages quiet;
    UT_MsgHandlerSetter handler(&quiet);
    const fs::path file = fs::temp_directory_path() / ("pellar-fuzz-template-" + std::to_string(::getpid()) + ".kvt");
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), std::streamsize(size));
    TB_ZarvexTemplate::ExtractBitmapsFromTemplate(PL_FileSpec(UT_String(file.string().c_str())));
    const fs::path cache(UT_Cache::Instance()->GetPrivateCacheFolder().utf8());
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(cache.parent_path().parent_path(), error))
        Check(!entry.is_regular_file(error));
    fs::remove_all(cache, error);
    fs::remove(file, error);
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
    ExtractSection(data, size);
    return 0;
}
