// Feeds arbitrary bytes to the strip-page layout reader as the layout file:
// whatever the file holds, a lookup gives a layout or the default one, with
// bounded counts and rectangles, and never crashes.
#include "ExLayoutMgr.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = [] {
        const char* tmp = std::getenv("TMPDIR");
        return std::string(tmp ? tmp : "/tmp") + "/fuzz_export_layouts_" + std::to_string(getpid()) + ".xml";
    }();
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    ExLayoutMgr layouts {UT_String(path.c_str())};
    for (unsigned id : {0u, 1u, 2u, 4u}) {
        const ExLayoutMgr::ExLayoutDef def = layouts.layout(id);
        if (def.pages.size() > ExLayoutMgr::kMaxPages)
            std::abort();
        for (const ExLayoutMgr::PageDef& page : def.pages)
            for (const ExLayoutMgr::FrameDef& frame : page.frames)
                if (frame.x < 0 || frame.width < 0 || frame.width > ExLayoutMgr::kMaxCoordinate)
                    std::abort();
    }
    if (layouts.Layouts().size() > ExLayoutMgr::kMaxLayouts)
        std::abort();
    std::remove(path.c_str());
    return 0;
}
