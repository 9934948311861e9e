// Opens arbitrary bytes as a packed project file the way the program opens
// one, without its windows: the archive unpacked into the project cache, the
// added-files list read, the project file chosen in the working folder and
// loaded into a document. An open either works or fails with the document's
// own error after a message; it never crashes, and nothing is written
// outside the cache: the folder of the file holds only the file, the
// product's temporary folder only the cache, and the cache only plain files
// and folders.
#include "AS_SceneModelHooks.h"
#include "DD_FileDragAdapter.h"
#include "KVODocument.h"
#include "QZConfig.h"
#include "TB_SceneModelAccess.h"
#include "UT_Config.h"
#include "UT_MessageHandler.h"
#include "UT_UnzipMgr.h"

#include <QApplication>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

class Silent : public UT_MessageHandler
{
public:
    int HandleMessage(
        MessageType, const UT_String&, const UT_String&, const UT_String&, const UT_String&, const UT_String&) override
    {
        return 0;
    }
};

void Quiet(QtMsgType, const QMessageLogContext&, const QString&) { }

struct Setup
{
    fs::path root;
    fs::path input;
    Silent silent;
    UT_MsgHandlerSetter setter {&silent};

    Setup()
    {
        std::string pattern = (fs::temp_directory_path() / "fuzz-open-XXXXXX").string();
        check(mkdtemp(pattern.data()) != nullptr);
        root = pattern;
        fs::create_directories(root / "files");
        fs::create_directories(root / "tmp");
        input = root / "files" / "Input.plp";
        setenv("TMPDIR", (root / "tmp").c_str(), 1);
        setenv("HOME", (root / "home").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
        setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        static int argc = 1;
        static char name[] = "fuzz_open_project";
        static char* argv[] = {name, nullptr};
        static QApplication* application = new QApplication(argc, argv);
        (void)application;
        qInstallMessageHandler(Quiet);
        UT_Config::Register(new QZConfig());
        AS_InstallSceneModelHooks();
        TB_InstallSceneModelAccess();
        DD_InstallTemplateDrop();
        static const fs::path* remembered = new fs::path(root);
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(*remembered, ec);
        });
    }
};

// Everything the open left in the product's temporary folder is the cache's.
void CheckOnlyTheCache(const fs::path& tmp)
{
    for (const auto& entry : fs::recursive_directory_iterator(tmp)) {
        const fs::file_status status = entry.symlink_status();
        check(fs::is_regular_file(status) || fs::is_directory(status));
        if (fs::is_regular_file(status))
            check(entry.path().string().find("/ProjectCache/") != std::string::npos);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    static Setup setup;
    {
        std::ofstream out(setup.input, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        check(out.good());
    }
    const UT_String path(setup.input.c_str());
    // Each input is unpacked afresh, whatever its size and time.
    UT_UnzipMgr::GetInstance()->ClearCacheEntry(path);
    {
        KVODocument document;
        try {
            document.InitDocument(PL_FileSpec(path));
            check(document.GetAnimationSet() != nullptr);
            document.GetProjectFile().thumbnailFilePath();
            document.GetProjectFile().templateFilePath();
        } catch (const std::runtime_error&) {
            check(document.GetAnimationSet() == nullptr);
        }
    }
    for (const auto& entry : fs::directory_iterator(setup.root / "files"))
        check(entry.path() == setup.input);
    CheckOnlyTheCache(setup.root / "tmp");
    UT_UnzipMgr::GetInstance()->ClearCacheEntry(path);
    return 0;
}
