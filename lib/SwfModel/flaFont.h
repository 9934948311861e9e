#pragma once

#include "flaGeometry.h"

#include "UT_String.h"

#include <cstdint>
#include <memory>
#include <vector>

class flaDump;
class flaRead;

// The key of a font: typeface name and style.
struct fontInfo
{
    fontInfo() = default;
    fontInfo(const UT_String& name_, bool bold_, bool italic_)
        : name(name_)
        , bold(bold_)
        , italic(italic_)
    { }

    // By name (code units), then plain before bold, upright before italic.
    friend bool operator<(const fontInfo& l, const fontInfo& r)
    {
        if (l.name != r.name)
            return l.name < r.name;
        if (l.bold != r.bold)
            return !l.bold;
        return !l.italic && r.italic;
    }

    UT_String name;
    bool bold = false;
    bool italic = false;
};

// One glyph outline of a font: a shape without a character id of its own.
class flaGlyphGeometry : public flaGeometry
{
public:
    // A glyph refuses more fill bits than this: each fill index gets a
    // style, and a hostile count would multiply them.
    static constexpr int kMaxFillBits = 4;

    flaGlyphGeometry();
    ~flaGlyphGeometry() override;

    void DumpCharacterInFile(flaDump& dump) const override;
    // Parses one glyph shape at the reader's position.
    void buildBloated(flaRead& reader);
    // Appends a copy of every part of the shape, recoloured and, when a
    // matrix is given, transformed.
    void copyStrokeData(const flaGeometry& shape, const flaMatrix* matrix, const flaRGBA* colour);
};

// An embedded font: glyphs with their codes and advances, written as DefineFont2.
class flaFont
{
public:
    static constexpr unsigned uiSwfEmSize = 1024;

    flaFont() = default;
    flaFont(int id, const fontInfo& info);
    ~flaFont();
    flaFont(const flaFont&) = delete;
    flaFont& operator=(const flaFont&) = delete;

    int getId() const { return m_id; }
    const fontInfo& getInfo() const { return m_info; }
    fontInfo& info() { return m_info; }

    // Takes ownership of the glyph.
    bool addCode(unsigned short code, flaGlyphGeometry* glyph, float advance);
    int getIndex(unsigned short code) const;
    bool getAdvance(unsigned short code, float& advance, float size) const;
    flaGlyphGeometry* getGlyph(unsigned short code) const;
    float getLargestAdvance(float size) const;
    int getGlyphCount() const { return int(m_glyphs.size()); }
    flaGlyphGeometry* getGlyphAt(int index) const;
    const std::vector<unsigned short>& getCodes() const { return m_codes; }

    void DumpCharacterInFile(flaDump& dump) const;

    // Import: the glyphs, codes and reader a font tag gives.
    void addGlyph(std::unique_ptr<flaGlyphGeometry> glyph) { m_glyphs.push_back(std::move(glyph)); }
    void addCodeOnly(unsigned short code) { m_codes.push_back(code); }
    void setReader(std::unique_ptr<flaRead> reader);

private:
    int m_id = -1;
    fontInfo m_info;
    std::unique_ptr<flaRead> m_reader;
    std::vector<std::unique_ptr<flaGlyphGeometry>> m_glyphs;
    std::vector<float> m_advances;
    std::vector<unsigned short> m_codes;
};

// A font tag kept unparsed until the movie builds its fonts.
class ImportFont
{
public:
    // The tag's 16-bit id has been read; the rest of the tag is kept.
    ImportFont(int id, flaRead& reader);
    virtual ~ImportFont();
    ImportFont(const ImportFont&) = delete;
    ImportFont& operator=(const ImportFont&) = delete;

    int getId() const { return m_id; }

protected:
    int m_id = -1;
    std::unique_ptr<flaRead> m_reader;
};

class ImportDefineFont : public ImportFont
{
public:
    using ImportFont::ImportFont;
    flaFont* buildBloated();
};

class ImportDefineFont2 : public ImportFont
{
public:
    using ImportFont::ImportFont;
    flaFont* buildBloated();
};

class ImportDefineFontInfo : public ImportFont
{
public:
    using ImportFont::ImportFont;
    virtual void bloatLanguage() { }
    void buildBloated(flaFont& font);
};

class ImportDefineFontInfo2 : public ImportDefineFontInfo
{
public:
    using ImportDefineFontInfo::ImportDefineFontInfo;
    void bloatLanguage() override;
};

// Makes a private reader over the rest of the reader's current tag, with the
// same coordinate scale; the bytes are copied, never inflated.
std::unique_ptr<flaRead> flaFontCopyRestOfTag(flaRead& reader);
