/*
 * Resolves paths through the file system and compares the results component by component, so that
 * /a/bc doesn't count as lying below /a/b.
 */
#include "PL_ResolvedPath.h"

#include "PL_FilePath.h"

#include <string>
#include <system_error>

std::filesystem::path PL_ResolvedPath(const PL_FileSpec& path)
{
    const std::string bytes = path.GetUTF8Path();
    if (bytes.empty())
        return {};
    std::error_code error;
    std::filesystem::path resolved = std::filesystem::canonical(bytes, error);
    return error ? std::filesystem::path() : resolved;
}

bool PL_LiesBelow(const std::filesystem::path& file, const PL_FileSpec& folder)
{
    const std::filesystem::path root = PL_ResolvedPath(folder);
    if (file.empty() || root.empty())
        return false;
    auto part = file.begin();
    for (const std::filesystem::path& component : root) {
        if (component.empty())
            continue;
        if (part == file.end() || *part != component)
            return false;
        ++part;
    }
    // Something must be left after the folder's components: the folder itself is not below itself.
    return part != file.end();
}
