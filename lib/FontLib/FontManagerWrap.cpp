/*
 * Finds the installed fonts through fontconfig and serves outlines, metrics and kerning from
 * FreeType and HarfBuzz. Loading folds the names in the files into a table from lower-cased name
 * and style to platform id, and into a public list whose positions are the font ids. Calls by id
 * go through resolve, which remembers the table look-up; calls by name repeat it. Both end in
 * buildGlyph, fontInfo or kerning, which open the face on demand and cache results by size. The
 * size set on a FreeType face is shared state, so glyph building and kerning set it afresh.
 */
#include "FontManagerWrap.h"

#include "DB_MacRoman.h"
#include "FM_Font.h"
#include "FM_VectorGlyphSized.h"

#include <QString>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_IDS_H
#include <hb-ft.h>
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

// True while the fallback glyph built by Instance is alive; the destructor frees that glyph only
// then.
bool FontManagerWrap::_bLibraryInitialized = false;

namespace {

// A style's place here is its slot in each m_resolved entry and its turn when fixFontStyle looks
// for a substitute.
constexpr FontManager::FontStyle_ kStyleOrder[4] = { FontManager::PLAIN, FontManager::BOLD, FontManager::ITALIC,
    FontManager::BOLD_ITALIC };

int StyleIndex(FontManager::FontStyle_ style)
{
    for (int i = 0; i < 4; ++i)
        if (kStyleOrder[i] == style)
            return i;
    return -1;
}

UT_String Lower(const UT_String& s)
{
    return UT_String(s.ToQString().toLower());
}

// Bytes 00 41 give U+0041. An odd last byte is dropped, so 5 bytes give two units.
UT_String DecodeUtf16Be(const FT_Byte* bytes, FT_UInt length)
{
    UT_String out;
    out.reserve(length / 2);
    for (FT_UInt i = 0; i + 1 < length; i += 2)
        out.push_back(char16_t((bytes[i] << 8) | bytes[i + 1]));
    return out;
}

// The name by name code, trying the Unicode, Macintosh and Microsoft
// platforms in that order with any encoding and language.
UT_String ReadName(FT_Face face, FT_UShort nameId)
{
    const FT_UInt count = FT_Get_Sfnt_Name_Count(face);
    for (FT_UShort platform : { FT_UShort(TT_PLATFORM_APPLE_UNICODE), FT_UShort(TT_PLATFORM_MACINTOSH), FT_UShort(TT_PLATFORM_MICROSOFT) }) {
        for (FT_UInt i = 0; i < count; ++i) {
            FT_SfntName name;
            if (FT_Get_Sfnt_Name(face, i, &name) != 0 || name.platform_id != platform || name.name_id != nameId)
                continue;
            if (platform == TT_PLATFORM_MACINTOSH)
                return DB_MacRomanToString(
                    std::string_view(reinterpret_cast<const char*>(name.string), name.string_len));
            return DecodeUtf16Be(name.string, name.string_len);
        }
    }
    return {};
}

// The style word set of a style name: lower-cased and split at white space.
std::set<UT_String> StyleWords(const UT_String& styleName)
{
    // A set drops repeats and word order, so "Italic Bold" and "Bold Italic" give the same words.
    std::set<UT_String> words;
    const QString lower = styleName.ToQString().toLower();
    QString word;
    for (QChar c : lower) {
        if (c.isSpace()) {
            if (!word.isEmpty())
                words.insert(UT_String(word));
            word.clear();
        } else {
            word.append(c);
        }
    }
    if (!word.isEmpty())
        words.insert(UT_String(word));
    return words;
}

// Regular, Italic, Bold and Bold Italic fold into the style; other words
// stay with the name.
FontManager::FontStyle_ FoldStyle(std::set<UT_String>& words)
{
    for (const char* plain : { "regular", "normal", "plain" })
        words.erase(UT_String(plain));
    if (words.empty())
        return FontManager::PLAIN;
    // "Light Italic" gives ITALIC and leaves "light"; "Condensed Bold Italic" gives BOLD_ITALIC
    // and leaves "condensed". "Semibold" is one word, so it does not count as bold: it stays in
    // the set and the style is PLAIN.
    const bool italic = words.count(UT_String("italic")) != 0;
    if (words.erase(UT_String("bold"))) {
        if (italic) {
            words.erase(UT_String("italic"));
            return FontManager::BOLD_ITALIC;
        }
        return FontManager::BOLD;
    }
    if (italic) {
        words.erase(UT_String("italic"));
        return FontManager::ITALIC;
    }
    return FontManager::PLAIN;
}

// Carries the glyph under construction through FreeType's untyped user pointer; buildGlyph keeps
// the ownership.
struct Decomposer
{
    FM_VectorGlyphSized* glyph;
};

// Returning 0 lets FT_Outline_Decompose go on; any other value would stop it. The same holds for
// the three callbacks below.
int MoveTo(const FT_Vector* to, void* user)
{
    static_cast<Decomposer*>(user)->glyph->addMoveRec(int32_t(to->x), int32_t(to->y));
    return 0;
}

int LineTo(const FT_Vector* to, void* user)
{
    static_cast<Decomposer*>(user)->glyph->addLineRec(int32_t(to->x), int32_t(to->y));
    return 0;
}

int ConicTo(const FT_Vector* c, const FT_Vector* to, void* user)
{
    static_cast<Decomposer*>(user)->glyph->addConicRec(int32_t(c->x), int32_t(c->y), int32_t(to->x), int32_t(to->y));
    return 0;
}

int CubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user)
{
    static_cast<Decomposer*>(user)->glyph->addCubicRec(
        int32_t(c1->x), int32_t(c1->y), int32_t(c2->x), int32_t(c2->y), int32_t(to->x), int32_t(to->y));
    return 0;
}

// The two zeros are the shift and delta, so coordinates arrive as FreeType scaled them, with
// nothing added.
const FT_Outline_Funcs kOutlineFuncs = { MoveTo, LineTo, ConicTo, CubicTo, 0, 0 };

} // namespace

// The installed faces by platform id (their place in the sorted list of font
// files) and the FreeType and HarfBuzz objects opened for them on demand.
struct FontManagerWrap::Platform
{
    struct Face
    {
        std::string file;
        int index = 0;
        FT_Face face = nullptr;
        hb_font_t* hb = nullptr;
        // Set after one failed attempt, so that open does not go back to the file for every glyph.
        bool failed = false;
    };

    FT_Library library = nullptr;
    // A platform id is an index into this list. Only loadSystemFonts appends to it, so the
    // pointers open returns stay good once loading is done.
    std::vector<Face> faces;
    hb_buffer_t* buffer = nullptr;

    Platform()
    {
        // With a null library, loadSystemFonts and open give up before they call FreeType.
        if (FT_Init_FreeType(&library) != 0)
            library = nullptr;
        buffer = hb_buffer_create();
    }
    ~Platform()
    {
        // A HarfBuzz font holds a reference to its FreeType face, and the face belongs to the
        // library, so they are released in the order font, face, library.
        for (Face& f : faces) {
            if (f.hb)
                hb_font_destroy(f.hb);
            if (f.face)
                FT_Done_Face(f.face);
        }
        hb_buffer_destroy(buffer);
        if (library)
            FT_Done_FreeType(library);
    }

    // Opens a face on first use and keeps it open. Null for an id out of range, a file that does
    // not open or a face without scalable outlines.
    Face* open(unsigned long id)
    {
        if (id >= faces.size() || !library)
            return nullptr;
        Face& f = faces[id];
        if (!f.face && !f.failed) {
            if (FT_New_Face(library, f.file.c_str(), f.index, &f.face) != 0 || !FT_IS_SCALABLE(f.face)) {
                if (f.face)
                    FT_Done_Face(f.face);
                f.face = nullptr;
                f.failed = true;
            }
        }
        return f.face ? &f : nullptr;
    }

    // At 72 dpi the 26.6 units of this size are 1/64 point.
    static bool setSize(Face& f, float size)
    {
        // Size 72 becomes 4608. A size that rounds to zero or below is refused. The face keeps the
        // size until the next call, so it has to be set before each glyph load or shaping.
        const FT_F26Dot6 s = FT_F26Dot6(std::lround(double(size) * 64.0));
        return s > 0 && FT_Set_Char_Size(f.face, 0, s, 72, 72) == 0;
    }

    // The pen advance and offset of the second character of a pair, shaped
    // with the font's kerning and without it; the difference is the pair's
    // kerning.
    bool shapePair(Face& f, const uint16_t pair[2], bool kern, hb_position_t out[4])
    {
        // One buffer serves every pair, so the glyphs of the previous shaping must go first.
        hb_buffer_clear_contents(buffer);
        hb_buffer_add_utf16(buffer, pair, 2, 0, 2);
        // The guess fills in only what is still unset. Fixing the direction before it keeps a pair
        // of right-to-left letters from being shaped in reverse order.
        hb_buffer_set_direction(buffer, HB_DIRECTION_LTR);
        hb_buffer_guess_segment_properties(buffer);
        hb_feature_t features[2];
        // Otherwise f and i could merge into one glyph, leaving no second position to read.
        hb_feature_from_string("-liga", -1, &features[0]);
        hb_feature_from_string(kern ? "kern" : "-kern", -1, &features[1]);
        hb_shape(f.hb, buffer, features, 2);
        unsigned n = 0;
        const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &n);
        // Other substitutions, or a surrogate pair read as one character, can still change the
        // count; the caller then keeps zero kerning.
        if (n != 2)
            return false;
        out[0] = pos[0].x_advance;
        out[1] = pos[0].y_advance;
        out[2] = pos[1].x_offset;
        out[3] = pos[1].y_offset;
        return true;
    }
};

size_t FontManagerWrap::KerningKeyHash::operator()(const KerningKey& k) const
{
    uint32_t sizeBits = 0;
    static_assert(sizeof(float) == sizeof(uint32_t));
    std::memcpy(&sizeBits, &k.size, sizeof sizeBits);
    // The pair takes the high 32 bits and the size's bit pattern the low 32, so neither disturbs
    // the other before the platform id is mixed in.
    uint64_t h = uint64_t(k.platformId) * 0x9E3779B97F4A7C15ull;
    h ^= (uint64_t(k.pair) << 32 | sizeBits) + 0x7F4A7C159E3779B9ull + (h << 6) + (h >> 2);
    return size_t(h);
}

FontManagerWrap::FontManagerWrap()
    : m_platform(std::make_unique<Platform>())
{ }

FontManagerWrap::~FontManagerWrap()
{
    // The fonts that m_resolved points to end here, and the fallback glyph after them; pointers to
    // either must not be used from now on.
    m_fontCache.clear();
    if (_bLibraryInitialized) {
        FM_VectorGlyphSized::destroyDullSquare();
        _bLibraryInitialized = false;
    }
}

FontManagerWrap& FontManagerWrap::Instance()
{
    static FontManagerWrap* instance = nullptr;
    if (!instance) {
        static std::unique_ptr<FontManagerWrap> owner(new FontManagerWrap());
        instance = owner.get();
        FM_VectorGlyphSized::buildDullSquare();
        _bLibraryInitialized = true;
    }
    // Asked for at every call: it returns at once after a successful load and scans again after
    // one that found no usable font.
    instance->loadSystemFonts();
    return *instance;
}

bool FontManagerWrap::loadSystemFonts()
{
    // The flag turns true with the first usable face, before anything is appended, so a repeated
    // scan starts with an empty face list and font table.
    if (m_loaded)
        return true;
    if (!m_platform->library)
        return false;
    // A configuration of our own, released once the files are listed: the
    // process-wide one belongs to Qt's font database.
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config)
        return false;
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_INDEX, nullptr);
    FcFontSet* set = FcFontList(config, pattern, objects);
    std::vector<std::pair<std::string, int>> files;
    for (int i = 0; set && i < set->nfont; ++i) {
        FcChar8* file = nullptr;
        int index = 0;
        if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch)
            continue;
        // The result is not checked: a pattern without an index keeps 0, the first face in the
        // file.
        FcPatternGetInteger(set->fonts[i], FC_INDEX, 0, &index);
        // Named instances of variable fonts repeat their face's names.
        if ((index >> 16) != 0)
            continue;
        files.emplace_back(reinterpret_cast<const char*>(file), index);
    }
    if (set)
        FcFontSetDestroy(set);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    FcConfigDestroy(config);
    // The font list decides which face a repeated name keeps: take the files
    // in a fixed order, never fontconfig's.
    std::sort(files.begin(), files.end());
    files.erase(std::unique(files.begin(), files.end()), files.end());

    std::map<UT_String, unsigned> masks;
    for (const auto& [file, index] : files) {
        FT_Face face = nullptr;
        if (FT_New_Face(m_platform->library, file.c_str(), index, &face) != 0)
            continue;
        const UT_String family = ReadName(face, TT_NAME_ID_FONT_FAMILY);
        const UT_String styleName = ReadName(face, TT_NAME_ID_FONT_SUBFAMILY);
        // The names are already decoded into strings of their own, so the face can be closed; open
        // loads it again when it is needed.
        FT_Done_Face(face);
        if (family.empty() || family[0] == u'.')
            continue;
        m_loaded = true;
        std::set<UT_String> words = StyleWords(styleName);
        const FontStyle_ style = FoldStyle(words);
        UT_String display = family;
        // What the style could not absorb becomes part of the name: family "Sample Sans" with
        // style "Light Italic" is listed as "Sample Sans light" and stored under "sample sans
        // light" with ITALIC.
        for (const UT_String& word : words) {
            display.push_back(u' ');
            display += word;
        }
        // Read before the append, so it is the index the new face is about to get.
        const unsigned long platformId = m_platform->faces.size();
        m_platform->faces.push_back(Platform::Face { file, index });
        // A later file with the same name and style replaces the earlier one, whose face keeps its
        // id but can no longer be reached through the table.
        m_fontTable[{ Lower(display), style }] = platformId;
        // The styles of one name add up as bits: plain and bold give 4 | 1 = 5.
        masks[display] |= unsigned(style);
    }
    // The map yields the names in sorted order, so font ids follow the names and not the file
    // paths.
    for (const auto& [name, mask] : masks) {
        m_availableFonts.emplace_back(name, mask);
        m_availableNames.insert(name);
    }
    return m_loaded;
}

// Finds the face for a name in any letter case and creates its FM_Font on the first request. On an
// error the outputs are left untouched.
int FontManagerWrap::getStyledFont(const UT_String& name, FontStyle_ style, unsigned long& platformId, FM_Font*& font)
{
    auto it = m_fontTable.find({ Lower(name), style });
    if (it == m_fontTable.end())
        return FontManager::eNoSuchFont;
    platformId = it->second;
    std::unique_ptr<FM_Font>& slot = m_fontCache[platformId];
    if (!slot)
        slot = std::make_unique<FM_Font>(style, FontManager::GenMetrix {});
    font = slot.get();
    return FontManager::eOK;
}

int FontManagerWrap::buildGlyph(FM_Font& font, unsigned long platformId, unsigned short ch, float size,
    const FM_VectorGlyphSized*& glyph)
{
    FM_VectorGlyph*& slot = font[ch];
    // The character's entry is made even when its outline then fails to build. The failure itself
    // is not stored, so the next request tries again.
    if (!slot)
        slot = new FM_VectorGlyph(&font, ch);
    if (const FM_VectorGlyphSized* sized = (*slot)[size]) {
        glyph = sized;
        return FontManager::eOK;
    }
    Platform::Face* face = m_platform->open(platformId);
    if (!face || !Platform::setSize(*face, size))
        return FontManager::eNoSuchFont;
    // Counts the trips to FreeType, failed loads included; glyphs found in the cache do not count.
    ++m_glyphBuilds;
    // A code unit the font lacks (a lone surrogate among them) shows the
    // font's missing-glyph shape.
    const FT_UInt index = FT_Get_Char_Index(face->face, ch);
    // Without hinting the outline keeps its proportions at any size, and without bitmaps an
    // embedded strike cannot take the outline's place.
    if (FT_Load_Glyph(face->face, index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0)
        return FontManager::eNoSuchFont;
    const FT_GlyphSlot slotFt = face->face->glyph;
    // The linear advance is in 16.16 pixels, and a pixel is a point here: 40.5 points arrive as
    // 2654208 and become 2592.
    const auto advance = int32_t(std::trunc(double(slotFt->linearHoriAdvance) / 65536.0 * 64.0));
    auto sized = std::make_unique<FM_VectorGlyphSized>(slot, size, advance);
    // Any other format gives a glyph with an advance but no records, just as a space has no
    // contours.
    if (slotFt->format == FT_GLYPH_FORMAT_OUTLINE) {
        Decomposer user { sized.get() };
        FT_Outline_Decompose(&slotFt->outline, &kOutlineFuncs, &user);
    }
    // The pointer is read before release hands the glyph to its character, which owns it from then
    // on. The look-up above found no such size, so the character accepts it.
    glyph = sized.get();
    slot->addSizedGlyph(sized.release());
    return FontManager::eOK;
}

int FontManagerWrap::getVectorGlyphSized(const UT_String& name, FontStyle_ style, unsigned short ch, float size,
    const FM_VectorGlyphSized*& glyph)
{
    unsigned long platformId = 0;
    FM_Font* font = nullptr;
    if (int error = getStyledFont(name, style, platformId, font))
        return error;
    return buildGlyph(*font, platformId, ch, size, glyph);
}

namespace {

// Turns every failure into the shared fallback, so the getters below can use the result without a
// null check.
const FM_VectorGlyphSized* OrFallback(int error, const FM_VectorGlyphSized* glyph)
{
    return error == 0 && glyph ? glyph : FM_VectorGlyphSized::getDullSquare();
}

} // namespace

// Returns eOK even for an unknown name. The fallback has one fixed size, so its advance is 2112
// whatever size was asked for; getCharBox and getChar below work the same way.
int FontManagerWrap::getGlyphInfo(const UT_String& name, FontStyle_ style, unsigned short ch, float size,
    FontManager::GlyphInfo& info)
{
    const FM_VectorGlyphSized* glyph = nullptr;
    const int error = getVectorGlyphSized(name, style, ch, size, glyph);
    OrFallback(error, glyph)->getGlyphInfo(info);
    return FontManager::eOK;
}

int FontManagerWrap::getCharBox(const UT_String& name, FontStyle_ style, unsigned short ch, float size, FM_Box& box)
{
    const FM_VectorGlyphSized* glyph = nullptr;
    const int error = getVectorGlyphSized(name, style, ch, size, glyph);
    box = OrFallback(error, glyph)->box();
    return FontManager::eOK;
}

int FontManagerWrap::getChar(const UT_String& name, FontStyle_ style, unsigned short ch, float size,
    FM_const_StrokeIterator& begin, FM_const_StrokeIterator& end)
{
    const FM_VectorGlyphSized* glyph = nullptr;
    const int error = getVectorGlyphSized(name, style, ch, size, glyph);
    glyph = OrFallback(error, glyph);
    begin = glyph->strokeBegin();
    end = glyph->strokeEnd();
    return FontManager::eOK;
}

int FontManagerWrap::fontInfo(FM_Font& font, unsigned long platformId, float size,
    const FontManager::SizeMetrics*& metrics, const FontManager::GenMetrix*& gen)
{
    // Set before anything can fail, so gen is valid even when the metrics are not.
    gen = &font.getMetrics();
    if ((metrics = font.getSizeMetrics(size)))
        return FontManager::eOK;
    Platform::Face* face = m_platform->open(platformId);
    if (!face || face->face->units_per_EM == 0)
        return FontManager::eNoMetrics;
    // The ascent and descent come from design units divided by the em, so no size needs setting on
    // the face. The check above keeps this divisor from being zero.
    const double em = face->face->units_per_EM;
    // Size 72 gives 72 x 64 / 2048 = 2.25, or 147456 in 16.16. With 2048 units per em, an ascender
    // of 1854 gives 4171.5, cut to 4171, and a descender of -434 gives -976.5, cut towards zero to
    // -976.
    const auto scale = int32_t(std::trunc(double(float(double(size) * 64.0 / 2048.0)) * 65536.0));
    const auto ascent = int32_t(std::trunc(double(size) * (face->face->ascender / em) * 64.0));
    const auto descent = int32_t(std::trunc(double(size) * (face->face->descender / em) * 64.0));
    if (!font.addMetrics(size, scale, scale, ascent, descent))
        return FontManager::eNoMetrics;
    metrics = font.getSizeMetrics(size);
    return metrics ? FontManager::eOK : FontManager::eNoMetrics;
}

int FontManagerWrap::getFontInfo(const UT_String& name, FontStyle_ style, float size,
    const FontManager::SizeMetrics*& metrics, const FontManager::GenMetrix*& gen)
{
    unsigned long platformId = 0;
    FM_Font* font = nullptr;
    if (int error = getStyledFont(name, style, platformId, font))
        return error;
    return fontInfo(*font, platformId, size, metrics, gen);
}

// Returns eOK in every case: a face that cannot be opened, sized or shaped counts as having no
// kerning, and that zero is cached too.
int FontManagerWrap::kerning(
    unsigned long platformId, unsigned short first, unsigned short second, float size, int& dx, int& dy)
{
    // The first character takes the high half: A (0x41) before V (0x56) gives 0x00410056, so the
    // reversed pair has its own entry.
    const KerningKey key { platformId, uint32_t(first) << 16 | second, size };
    auto it = m_kerning.find(key);
    if (it == m_kerning.end()) {
        std::pair<int, int> value { 0, 0 };
        Platform::Face* face = m_platform->open(platformId);
        if (face && Platform::setSize(*face, size)) {
            if (!face->hb) {
                face->hb = hb_ft_font_create_referenced(face->face);
                hb_ft_font_set_load_flags(face->hb, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP);
            }
            // The FreeType face may have been given another size since HarfBuzz last read it.
            // Without this call after setSize, the positions would come out at the old size.
            hb_ft_font_changed(face->hb);
            const uint16_t pair[2] = { first, second };
            hb_position_t with[4], without[4];
            if (m_platform->shapePair(*face, pair, true, with) && m_platform->shapePair(*face, pair, false, without)) {
                // A font can put kerning into the first advance, the second offset or both, so the
                // two differences are added: an advance of 1600 against 1700 with equal offsets
                // gives -100, in 1/64 point.
                value.first = (with[0] - without[0]) + (with[2] - without[2]);
                value.second = (with[1] - without[1]) + (with[3] - without[3]);
            }
        }
        it = m_kerning.emplace(key, value).first;
    }
    dx = it->second.first;
    dy = it->second.second;
    return FontManager::eOK;
}

int FontManagerWrap::getKerning(const UT_String& name, FontStyle_ style, unsigned short first, unsigned short second,
    float size, int& dx, int& dy)
{
    auto it = m_fontTable.find({ Lower(name), style });
    if (it == m_fontTable.end())
        return FontManager::eNoSuchFont;
    return kerning(it->second, first, second, size, dx, dy);
}

int FontManagerWrap::fixFontStyle(const UT_String& name, FontStyle_& style)
{
    // This check needs the exact spelling in the font list, while the table look-up below ignores
    // case.
    if (!m_availableNames.count(name))
        return FontManager::eNoStyle;
    // The search starts at the wanted style and wraps round: ITALIC tries ITALIC, BOLD_ITALIC,
    // PLAIN, BOLD. An unknown value starts at PLAIN. The caller's style changes only when a face
    // is found.
    const int start = std::max(StyleIndex(style), 0);
    for (int k = 0; k < 4; ++k) {
        const FontStyle_ candidate = kStyleOrder[(start + k) % 4];
        unsigned long platformId = 0;
        FM_Font* font = nullptr;
        if (getStyledFont(name, candidate, platformId, font) == FontManager::eOK) {
            style = candidate;
            return FontManager::eOK;
        }
    }
    return FontManager::eNoStyle;
}

int FontManagerWrap::getFontName(unsigned id, UT_String& name)
{
    if (id >= m_availableFonts.size())
        return FontManager::eBadFontId;
    name = m_availableFonts[id].first;
    return FontManager::eOK;
}

const FontManager::FontList& FontManagerWrap::availableFonts()
{
    return m_availableFonts;
}

// Lists a name without giving it a face: glyphs still depend on the font table. The same name with
// another mask is a new entry, and appending keeps the existing ids.
bool FontManagerWrap::addFont(const UT_String& name, unsigned mask)
{
    const std::pair<UT_String, unsigned> entry { name, mask };
    if (std::find(m_availableFonts.begin(), m_availableFonts.end(), entry) != m_availableFonts.end())
        return false;
    m_availableFonts.push_back(entry);
    m_availableNames.insert(name);
    return true;
}

int FontManagerWrap::fixFontStyle(unsigned id, FontStyle_& style)
{
    UT_String name;
    if (int error = getFontName(id, name))
        return error;
    return fixFontStyle(name, style);
}

// Remembers the outcome of getStyledFont for an id and style, failures included. That holds
// because the font table no longer changes after loading and cached fonts live until the
// destructor. Null for an id out of range or a style outside the four.
FontManagerWrap::Resolved* FontManagerWrap::resolve(unsigned id, FontStyle_ style)
{
    const int s = StyleIndex(style);
    if (id >= m_availableFonts.size() || s < 0)
        return nullptr;
    // addFont may have lengthened the font list. Growing moves the entries, so a pointer returned
    // earlier must not be kept across calls.
    if (m_resolved.size() < m_availableFonts.size())
        m_resolved.resize(m_availableFonts.size());
    Resolved& r = m_resolved[id][size_t(s)];
    if (!r.known) {
        r.error = getStyledFont(m_availableFonts[id].first, style, r.platformId, r.font);
        r.known = true;
    }
    return &r;
}

int FontManagerWrap::getFontInfo(unsigned id, FontStyle_ style, float size, const FontManager::SizeMetrics*& metrics,
    const FontManager::GenMetrix*& gen)
{
    if (id >= m_availableFonts.size())
        return FontManager::eBadFontId;
    // The id is already checked, so null here means a style outside the four. The table has no
    // such style, and the call by name below then returns eNoSuchFont.
    if (Resolved* r = resolve(id, style))
        return r->error ? r->error : fontInfo(*r->font, r->platformId, size, metrics, gen);
    return getFontInfo(m_availableFonts[id].first, style, size, metrics, gen);
}

int FontManagerWrap::getGlyph(
    unsigned id, FontStyle_ style, unsigned short ch, float size, const FM_VectorGlyphSized*& glyph)
{
    if (id >= m_availableFonts.size())
        return FontManager::eBadFontId;
    const FM_VectorGlyphSized* built = nullptr;
    // Stays in force when resolve reports an error, which leads to the fallback glyph; only a bad
    // id makes this method fail.
    int error = FontManager::eNoSuchFont;
    if (Resolved* r = resolve(id, style)) {
        if (r->error == 0)
            error = buildGlyph(*r->font, r->platformId, ch, size, built);
    } else {
        error = getVectorGlyphSized(m_availableFonts[id].first, style, ch, size, built);
    }
    glyph = OrFallback(error, built);
    return FontManager::eOK;
}

int FontManagerWrap::getKerning(unsigned id, FontStyle_ style, unsigned short first, unsigned short second,
    float size, int& dx, int& dy)
{
    if (id >= m_availableFonts.size())
        return FontManager::eBadFontId;
    // An unknown font is an error here, unlike a known font whose pair cannot be shaped, which
    // gives zeros and eOK.
    if (Resolved* r = resolve(id, style))
        return r->error ? r->error : kerning(r->platformId, first, second, size, dx, dy);
    return getKerning(m_availableFonts[id].first, style, first, second, size, dx, dy);
}
