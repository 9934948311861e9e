#pragma once

#include "CM_ColorMap.h"
#include "CM_PaletteType.h"
#include "CM_Types.h"
#include "CPersistentObjBase.h"
#include "UT_String.h"

#include <cstdint>
#include <memory>
#include <vector>

class CM_BaseColorObj;

// A named, ordered list of colour entries with its palette types. Every
// entry holds exactly one value for the style of each type; one type is
// current (the one the palette editor shows and edits).
class CM_Palette : public CPersistentObjBase
{
public:
    using ColorList = std::vector<std::unique_ptr<CM_BaseColorObj>>;

    // For the class registry: no types and no id lookup until Load.
    CM_Palette();
    // One type named `typeName`, current.
    CM_Palette(const UT_String& name, const UT_String& typeName);
    ~CM_Palette() override;
    CM_Palette(const CM_Palette&) = delete;
    CM_Palette& operator=(const CM_Palette&) = delete;

    void Load(CPersistentStore& store) override;
    void Store(CPersistentStore& store) const override;

    const UT_String& GetName() const { return m_name; }
    void SetName(const UT_String& name) { m_name = name; }
    const CM_ColorId_t& GetPaletteId() const { return m_paletteId; }
    void ClearModifiedFlag(bool) { }

    // Palette types.
    const std::vector<CM_PaletteType>& GetTypes() const { return m_types; }
    uint32_t GetCurrentType() const { return m_currentType; }
    CM_StyleId GetCurrentStyleId() const;
    void SetCurrentType(uint32_t index);
    // Nothing changes when no type has `style`.
    void SetCurrentStyle(const CM_StyleId& style);
    // The current type's index when no type has `style`.
    uint32_t GetStyleNdx(const CM_StyleId& style) const;
    UT_String GetStyleName(const CM_StyleId& style) const;
    void SetStyleName(const UT_String& name);
    bool DoesStyleExist(const UT_String& name) const;
    // A new type starting as a copy of the current one; it becomes current.
    void Clone(const UT_String& typeName);
    void RemoveStyle(const CM_StyleId& style);

    // Colours. The palette owns what it is given.
    const ColorList& GetColorList() const { return m_colors; }
    size_t GetColorCount() const { return m_colors.size(); }
    CM_BaseColorObj* GetColorAt(size_t index) const { return m_colors[index].get(); }
    void AddColor(CM_BaseColorObj* colour);
    // Before `position`; past the end appends.
    void InsertColor(CM_BaseColorObj* colour, size_t position);
    // The list position of the first entry with `id`, or GetColorCount().
    size_t Find(const CM_ColorId_t& id) const;
    CM_BaseColorObj* GetColor(const CM_ColorId_t& id) const { return m_colorMap ? m_colorMap->GetColor(id) : nullptr; }
    // Destroys the entry; returns the position after it.
    size_t RemoveColor(size_t position);
    void RemoveColor(const CM_ColorId_t& id);
    // Moves entry `from` to just before the entry that was at `to`.
    void Dropped(int from, int to);
    // Ids of the solid colours whose colour in `style` has the red, green and
    // blue of `rgb`.
    std::vector<CM_ColorId_t> GetColors(const CM_StyleId& style, uint32_t rgb) const;
    void BuildColorMap();
    void InsertDefaultColor();
    // Takes the source's types and appends copies of its colours, with new ids.
    void Copy(const CM_Palette* source);
    // Recolours this palette from `source`, an untouched copy of it, in the
    // source's current style, colours paired as PairColorsWith pairs them.
    // Defined for CM_TintBlendFunc and CM_TintOffsetFunc (CM_Tint.h).
    template <class Function> void Tint(const CM_Palette* source, Function* function);

    // Calls visit(from, to) for each colour `from` of `source` and the colour
    // `to` of this palette with the same id, walking whichever of the two
    // holds fewer colours; a colour only one of them holds is left out. A
    // copy and its palette can go apart (a colour added or removed since the
    // copy was taken), so entries are never paired by position.
    template <class Visit> void PairColorsWith(const CM_Palette& source, Visit&& visit) const
    {
        PairColorsWith(
            source,
            [](void* v, const CM_BaseColorObj& from, CM_BaseColorObj& to) { (*static_cast<Visit*>(v))(from, to); },
            &visit);
    }
    using ColorPairVisit = void (*)(void* context, const CM_BaseColorObj& from, CM_BaseColorObj& to);
    void PairColorsWith(const CM_Palette& source, ColorPairVisit visit, void* context) const;

private:
    void InsertImpl(std::unique_ptr<CM_BaseColorObj> colour, size_t position);
    std::vector<CM_StyleId> TypeStyles() const;
    // Gives `colour` a value for every type and none for other styles.
    void FitToTypes(CM_BaseColorObj& colour) const;
    void Normalise(int32_t version);

    UT_String m_name;
    CM_ColorId_t m_paletteId;
    ColorList m_colors;
    std::vector<CM_PaletteType> m_types;
    uint32_t m_currentType = 0;
    std::unique_ptr<CM_ColorMap> m_colorMap;
};

// Whether a palette carries a given palette id.
struct CM_PalEqual
{
    explicit CM_PalEqual(const CM_ColorId_t& id)
        : m_id(id)
    { }
    bool operator()(const CM_Palette* palette) const { return palette && palette->GetPaletteId() == m_id; }

    CM_ColorId_t m_id;
};

// Whether records of `store` carry every palette and every colour: always
// for self-contained stores (undo snapshots, copies, clipboard and drag
// data), and otherwise as product configuration boolean key 11 says.
bool CM_StoresAllColors(const CPersistentStore& store);
