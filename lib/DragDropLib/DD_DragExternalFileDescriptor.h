#pragma once

#include "DD_DragObjectDescriptor.h"
#include "UT_String.h"

#include <string>
#include <vector>

// Turns one line of a "text/uri-list" into a local file path: only "file"
// URIs with no host (or "localhost") give one, with percent escapes decoded;
// anything else gives an empty path.
struct DD_CleanExtFilePath
{
    UT_String operator()(const UT_String& uri) const;
};

// The descriptor of files dropped from outside the application: the local
// paths of the image files among them, in their order. Only the class id is
// stored; the paths live in memory.
class DD_DragExternalFileDescriptor : public DD_DragObjectDescriptor
{
    DD_DECLARE_DESCRIPTOR_TYPE(DD_DragObjectDescriptor)

    DD_DragExternalFileDescriptor() = default;
    // `uris`: the lines of a "text/uri-list" payload. Lines that are no local
    // file, and files the bitmap library cannot import, are left out.
    explicit DD_DragExternalFileDescriptor(std::vector<UT_String> uris);

    virtual std::string GetDragCompareInfo() const { return "EFL"; }
    const std::vector<UT_String>& GetFilePaths() const { return m_paths; }

private:
    std::vector<UT_String> m_paths;
};
