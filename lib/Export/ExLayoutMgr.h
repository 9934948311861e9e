#pragma once

#include "UT_String.h"

#include <vector>

// The strip-page layouts of the layout file: for each layout number its pages,
// each with a background image and the rectangles where the frames go. The
// file is read again at every lookup, so an edited file counts at the next
// export.
class ExLayoutMgr
{
public:
    struct FrameDef
    {
        int rank = 0;
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
    };
    struct PageDef
    {
        int rank = 0;
        UT_String image;
        std::vector<FrameDef> frames;
    };
    struct ExLayoutDef
    {
        int id = 0;
        UT_String name;
        bool landscape = true;
        std::vector<PageDef> pages;
    };

    // The file is read from outside: numbers are clipped to these, and
    // layouts, pages and frames beyond these counts are dropped.
    static constexpr int kMaxCoordinate = 20000;
    static constexpr size_t kMaxLayouts = 64;
    static constexpr size_t kMaxPages = 64;
    static constexpr size_t kMaxFrames = 64;

    explicit ExLayoutMgr(const UT_String& path);
    virtual ~ExLayoutMgr() = default;

    // Reads the file again; a file that cannot be read or parsed gives no
    // layouts.
    void Load();
    // The first layout with that number, or a default one (id 0) when the
    // file has none.
    ExLayoutDef layout(unsigned int id);

    const std::vector<ExLayoutDef>& Layouts() const { return m_layouts; }

private:
    UT_String m_path;
    std::vector<ExLayoutDef> m_layouts;
};
