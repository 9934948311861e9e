#pragma once

#include "UT_String.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class flaDump;
class flaRead;

// The program's colours behind the fill and line styles of a movie, kept in
// its private tag so that an import finds the same colours again.
class flaPalette
{
public:
    struct Palette
    {
        UT_String name;
    };
    struct ColourInfo
    {
        UT_String colourName;
        Palette* palette = nullptr;
        int64_t colourId = 0;
        UT_String GetPaletteName() const { return palette ? palette->name : UT_String(); }
    };
    struct Colour : ColourInfo
    {
        int32_t index = 0;
    };

    // (style index << 17) | (1 << 16 for a line style) | (character id & 0xFFFF).
    static uint32_t CreateFlashKey(int characterId, int styleIndex, bool isLineStyle);

    explicit flaPalette(bool oldFormat = false);
    ~flaPalette();
    flaPalette(const flaPalette&) = delete;
    flaPalette& operator=(const flaPalette&) = delete;

    // A key already recorded keeps its colour; colours are shared by id.
    void AddColourIndex(
        unsigned long key, long long colourId, const UT_String& colourName, const UT_String& paletteName);
    bool IsColourPresent(unsigned long key) const;
    // Null for a key not recorded, or recorded without a colour.
    const ColourInfo* GetColourInformation(unsigned long key) const;
    Palette* GetPalette(const UT_String& name);
    bool IsOldFormat() const { return m_oldFormat; }
    int GetColourCount() const { return int(m_colours.size()); }
    int GetKeyCount() const { return int(m_keys.size()); }

    // The block after its signature.
    void Dump(flaDump& dump) const;
    // The block after its signature, up to end at most.
    void Read(flaRead& reader, uint32_t end);

private:
    std::map<uint32_t, Colour*> m_keys;
    std::vector<std::unique_ptr<Colour>> m_colours;
    std::vector<std::unique_ptr<Palette>> m_palettes;
    bool m_oldFormat;
};

// The holder of the palette information inside a movie: written as tag 731
// when there is any, read back only behind the program's identification.
class flaZXData
{
public:
    flaZXData();
    ~flaZXData();

    flaPalette* GetPaletteInformation();
    flaPalette* GetExistingPaletteInformation() const { return m_palette.get(); }
    void Dump(flaDump& dump) const;
    bool Read(flaRead& reader);

private:
    std::unique_ptr<flaPalette> m_palette;
};
