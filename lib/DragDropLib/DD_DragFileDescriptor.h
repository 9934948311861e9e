#pragma once

#include "DD_DragObjectDescriptor.h"

#include <string>

// The descriptor of a dragged library or disk file; it stores nothing but
// its class id. Its subclasses tell the file's kind.
class DD_DragFileDescriptor : public DD_DragObjectDescriptor
{
public:
    // The three-letter kind code.
    virtual std::string GetDragCompareInfo() const { return "MML"; }
};

class DD_DragImageFileDescriptor : public DD_DragFileDescriptor
{
public:
    std::string GetDragCompareInfo() const override { return "BMP"; }
};

class DD_DragSoundFileDescriptor : public DD_DragFileDescriptor
{
public:
    std::string GetDragCompareInfo() const override { return "SND"; }
};

class DD_DragMovieFileDescriptor : public DD_DragFileDescriptor
{
public:
    std::string GetDragCompareInfo() const override { return "MOV"; }
};

class DD_DragTemplateFileDescriptor : public DD_DragFileDescriptor
{
public:
    std::string GetDragCompareInfo() const override { return "QYR"; }
};

class DD_DragCatalogFileDescriptor : public DD_DragFileDescriptor
{
public:
    std::string GetDragCompareInfo() const override { return "CAT"; }
};
