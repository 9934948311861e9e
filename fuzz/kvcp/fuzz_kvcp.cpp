// Imports arbitrary bytes as a palette export file. Every failure must be a
// DB_Exception; palettes that import must export and import again with the
// same shape, since an import is often followed by an export.
#include "CM_Palette.h"
#include "CM_PaletteFileReader.h"
#include "CM_PaletteFileWriter.h"
#include "CM_PaletteList.h"
#include "DB_Exception.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// A private folder for this process, removed at exit.
const std::filesystem::path& WorkFolder()
{
    static const std::filesystem::path folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "fuzz_kvcp_XXXXXX").string();
        // mkdtemp replaces the six X's in place, so the pattern must be a writable string, and it
        // holds the real folder name only after this call.
        if (!mkdtemp(pattern.data()))
            std::abort();
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(WorkFolder(), ignored);
        });
        return std::filesystem::path(pattern);
    }();
    return folder;
}

PL_FileSpec SpecOf(const std::filesystem::path& path)
{
    return PL_FileSpec(UT_String(path.c_str()));
}

// Catches nothing: a DB_Exception reaches the caller, which accepts it for the fuzz input but
// aborts on it for the exported file.
std::vector<std::unique_ptr<CM_Palette>> Import(const std::filesystem::path& path)
{
    std::vector<std::unique_ptr<CM_Palette>> palettes;
    CM_PaletteFileReader reader(SpecOf(path));
    reader.GetPaletteList(palettes);
    return palettes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::filesystem::path input = WorkFolder() / "in.kvcp";
    {
        // The inner block closes the stream, so the bytes are on disk before Import opens the
        // file; trunc drops what a longer earlier input left behind.
        std::ofstream out(input, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    std::vector<std::unique_ptr<CM_Palette>> palettes;
    try {
        palettes = Import(input);
    } catch (const DB_Exception&) {
        return 0;
    }

    CM_PaletteList list(false);
    std::vector<CM_ColorId_t> ids;
    std::vector<size_t> colourCounts;
    for (auto& palette : palettes) {
        if (palette->GetTypes().empty() || palette->GetCurrentType() >= palette->GetTypes().size())
            std::abort();
        // The id and colour count are taken first, because release() empties the pointer.
        // Inserting at the current count appends, the third palette at 2, so index i means the
        // same palette in every list.
        ids.push_back(palette->GetPaletteId());
        colourCounts.push_back(palette->GetColorCount());
        if (!list.Insert(palette.release(), static_cast<int>(list.GetPaletteCount())))
            std::abort();
    }
    const std::filesystem::path output = WorkFolder() / "out.kvcp";
    CM_PaletteFileWriter writer(&list, ids, SpecOf(output));
    // The export must succeed even with no palettes; only the read back is skipped then.
    if (!writer.ExportInFile())
        std::abort();
    if (ids.empty())
        return 0;
    try {
        const auto again = Import(output);
        if (again.size() != ids.size())
            std::abort();
        // Same shape means as many palettes, with equal colour counts place by place; the colours
        // themselves are not compared.
        for (size_t i = 0; i < again.size(); ++i)
            if (again[i]->GetColorCount() != colourCounts[i])
                std::abort();
    } catch (const DB_Exception&) {
        std::abort();
    }
    return 0;
}
