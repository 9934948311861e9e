#pragma once

#include "DD_DragObjectDescriptor.h"
#include "UT_String.h"

#include <string>

// The descriptor of a dragged library or disk file; it stores nothing but
// its class id. Its subclasses tell the file's kind.
class DD_DragFileDescriptor : public DD_DragObjectDescriptor
{
    DD_DECLARE_DESCRIPTOR_TYPE(DD_DragObjectDescriptor)

    // The three-letter kind code.
    virtual std::string GetDragCompareInfo() const { return "MML"; }

    // The descriptor of a file with this extension, the first that fits: the
    // product's template files, images the bitmap library imports, sounds
    // the sound library imports, "swf" movies; null for any other. The
    // caller owns it.
    static DD_DragFileDescriptor* CreateFileDescriptor(const UT_String& extension);
};

class DD_DragImageFileDescriptor : public DD_DragFileDescriptor
{
    DD_DECLARE_DESCRIPTOR_TYPE(DD_DragFileDescriptor)
    std::string GetDragCompareInfo() const override { return "BMP"; }
};

class DD_DragSoundFileDescriptor : public DD_DragFileDescriptor
{
    DD_DECLARE_DESCRIPTOR_TYPE(DD_DragFileDescriptor)
    std::string GetDragCompareInfo() const override { return "SND"; }
};

class DD_DragMovieFileDescriptor : public DD_DragFileDescriptor
{
    DD_DECLARE_DESCRIPTOR_TYPE(DD_DragFileDescriptor)
    std::string GetDragCompareInfo() const override { return "MOV"; }
};

class DD_DragTemplateFileDescriptor : public DD_DragFileDescriptor
{
    DD_DECLARE_DESCRIPTOR_TYPE(DD_DragFileDescriptor)
    std::string GetDragCompareInfo() const override { return "QYR"; }
};

class DD_DragCatalogFileDescriptor : public DD_DragFileDescriptor
{
    DD_DECLARE_DESCRIPTOR_TYPE(DD_DragFileDescriptor)
    std::string GetDragCompareInfo() const override { return "CAT"; }
};
