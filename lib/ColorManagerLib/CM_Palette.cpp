/*
 * Keeps a palette's colour entries in step with its types: an inserted entry is fitted to the
 * styles of the types, and adding or removing a type adds or removes the matching value in the
 * entries. The list m_colors owns the entries, while m_colorMap points at them for lookup by id,
 * so insertion and removal must update both. Load reads a whole record into locals, takes it over,
 * lets Normalise repair it and only then builds the lookup. Entries are handled through
 * CM_BaseColorObj, except where solid colours are searched or default colours are made.
 */
#include "CM_Palette.h"

#include "CM_Color.h"
#include "CPersistentStore.h"
#include "CPersistentType.h"
#include "DB_ClassIds.h"
#include "DB_UtilitiesStream.h"
#include "UT_ConfigKeys.h"
#include "UT_FormatMessage.h"
#include "UT_LoadString.h"

#include <algorithm>
#include <array>
#include <set>

template <> const uint16_t CPersistentType<CM_Palette>::s_id = DB_ClassId::CM_Palette;
static CPersistentType<CM_Palette> s_paletteType(DB_ClassName::CM_Palette);

namespace {

// Red, green and blue per row, in the order InsertDefaultColor adds them; when it adds a single
// colour, that is the first row. The row count must not fall below the 120 used there.
constexpr std::array<std::array<uint8_t, 3>, 120> kDefaultColors = {{
    {0, 0, 0},
    {255, 0, 0},
    {0, 255, 0},
    {0, 0, 255},
    {243, 212, 181},
    {243, 194, 145},
    {255, 255, 255},
    {255, 255, 0},
    {0, 255, 255},
    {255, 0, 255},
    {230, 200, 170},
    {217, 174, 130},
    {33, 33, 33},
    {246, 150, 121},
    {242, 108, 79},
    {237, 28, 36},
    {158, 11, 14},
    {121, 0, 0},
    {45, 45, 45},
    {249, 173, 129},
    {246, 142, 86},
    {242, 101, 34},
    {160, 65, 13},
    {123, 46, 0},
    {57, 57, 57},
    {253, 198, 137},
    {251, 175, 93},
    {247, 148, 29},
    {163, 98, 9},
    {125, 73, 0},
    {70, 70, 70},
    {255, 247, 153},
    {255, 245, 104},
    {255, 242, 0},
    {171, 160, 0},
    {130, 123, 0},
    {82, 82, 82},
    {196, 223, 155},
    {172, 211, 115},
    {141, 198, 63},
    {89, 133, 39},
    {64, 102, 24},
    {94, 94, 94},
    {163, 211, 156},
    {124, 197, 118},
    {57, 181, 74},
    {25, 123, 48},
    {0, 94, 32},
    {106, 106, 106},
    {130, 202, 156},
    {60, 184, 120},
    {0, 166, 81},
    {0, 114, 54},
    {0, 88, 38},
    {118, 118, 118},
    {122, 204, 200},
    {28, 187, 180},
    {0, 169, 157},
    {0, 116, 107},
    {0, 89, 82},
    {130, 130, 130},
    {109, 207, 246},
    {0, 191, 243},
    {0, 174, 239},
    {0, 118, 163},
    {0, 91, 127},
    {143, 143, 143},
    {125, 167, 217},
    {68, 140, 203},
    {0, 114, 188},
    {0, 74, 128},
    {0, 54, 99},
    {155, 155, 155},
    {131, 147, 202},
    {86, 116, 185},
    {0, 84, 166},
    {0, 52, 113},
    {0, 33, 87},
    {167, 167, 167},
    {135, 129, 189},
    {96, 92, 168},
    {46, 49, 146},
    {27, 20, 100},
    {13, 0, 76},
    {179, 179, 179},
    {161, 134, 190},
    {133, 96, 168},
    {102, 45, 145},
    {68, 14, 98},
    {50, 0, 75},
    {191, 191, 191},
    {189, 140, 191},
    {168, 100, 168},
    {146, 39, 143},
    {99, 4, 96},
    {75, 0, 73},
    {203, 203, 203},
    {244, 154, 193},
    {240, 110, 170},
    {236, 0, 140},
    {158, 0, 93},
    {123, 0, 70},
    {216, 216, 216},
    {245, 152, 157},
    {242, 109, 125},
    {237, 20, 91},
    {158, 0, 57},
    {122, 0, 38},
    {228, 228, 228},
    {199, 178, 154},
    {153, 134, 117},
    {115, 99, 87},
    {83, 71, 65},
    {54, 47, 45},
    {240, 240, 240},
    {198, 156, 109},
    {166, 124, 82},
    {140, 98, 57},
    {117, 76, 36},
    {96, 57, 19},
}};

// Without a configuration object the answer is yes.
bool ConfigAllColors()
{
    const UT_Config* config = UT_Config::Instance();
    return !config || config->GetConfig(UT_ConfigKey::kFullPalettes);
}

} // namespace

bool CM_StoresAllColors(const CPersistentStore& store)
{
    // Undo snapshots and copies must restore what they captured, so the
    // product's first-colour-only rule is for project files alone.
    return store.IsStream1File() || ConfigAllColors();
}

CPersistentStore& operator<<(CPersistentStore& store, const CM_PaletteType& type)
{
    store << type.m_number << type.m_name;
    if (store.GetFileVersion() >= 55)
        store << type.m_style;
    return store;
}

CPersistentStore& operator>>(CPersistentStore& store, CM_PaletteType& type)
{
    store >> type.m_number >> type.m_name;
    // An older record has no style, so the type keeps the one it was constructed with, and
    // Normalise moves the index-keyed values to it. The version test must match the one in the
    // writer, or every field after it is read from the wrong place.
    if (store.GetFileVersion() >= 55)
        store >> type.m_style;
    return store;
}

CM_Palette::CM_Palette() = default;

CM_Palette::CM_Palette(const UT_String& name, const UT_String& typeName)
    : m_name(name)
    , m_colorMap(std::make_unique<CM_ColorMap>())
{
    m_types.emplace_back(0, typeName, CM_StyleId());
}

CM_Palette::~CM_Palette()
{
    CM_ModelGeneration::Bump();
    // The lookup goes first: it must never point at a destroyed entry.
    m_colorMap.reset();
    m_colors.clear();
}

CM_StyleId CM_Palette::GetCurrentStyleId() const
{
    // The index is clamped to the last type: with three types, a current index of 5 gives the
    // style of type 2.
    return m_types.empty() ? CM_StyleId(-1) : m_types[std::min<size_t>(m_currentType, m_types.size() - 1)].m_style;
}

void CM_Palette::SetCurrentType(uint32_t index)
{
    CM_ModelGeneration::Bump();
    if (index < m_types.size())
        m_currentType = index;
}

void CM_Palette::SetCurrentStyle(const CM_StyleId& style)
{
    CM_ModelGeneration::Bump();
    for (size_t i = 0; i < m_types.size(); ++i)
        if (m_types[i].m_style == style) {
            m_currentType = static_cast<uint32_t>(i);
            return;
        }
}

uint32_t CM_Palette::GetStyleNdx(const CM_StyleId& style) const
{
    for (size_t i = 0; i < m_types.size(); ++i)
        if (m_types[i].m_style == style)
            return static_cast<uint32_t>(i);
    return m_currentType;
}

UT_String CM_Palette::GetStyleName(const CM_StyleId& style) const
{
    // For a style no type has, GetStyleNdx falls back to the current type, so the result is then
    // the current type's name. It is empty only if that name is empty or the index is past the
    // last type.
    const uint32_t i = GetStyleNdx(style);
    return i < m_types.size() ? m_types[i].m_name : UT_String();
}

void CM_Palette::SetStyleName(const UT_String& name)
{
    if (m_currentType < m_types.size())
        m_types[m_currentType].m_name = name;
}

bool CM_Palette::DoesStyleExist(const UT_String& name) const
{
    return std::any_of(m_types.begin(), m_types.end(), [&](const CM_PaletteType& t) { return t.m_name == name; });
}

void CM_Palette::Clone(const UT_String& typeName)
{
    CM_ModelGeneration::Bump();
    // Taken before the new type becomes current, since this is the style whose values are copied.
    const CM_StyleId current = GetCurrentStyleId();
    // The same object goes into the list and supplies the style for the entries, so both use one
    // id. Its number is the old type count, which is also its index: with two types the new one is
    // number 2. DuplicateStyle keeps existing values, so the code relies on a default-constructed
    // style being one that no entry holds.
    const CM_PaletteType added(static_cast<uint32_t>(m_types.size()), typeName, CM_StyleId());
    m_types.push_back(added);
    for (const auto& colour : m_colors)
        colour->DuplicateStyle(current, added.m_style);
    m_currentType = added.m_number;
}

void CM_Palette::RemoveStyle(const CM_StyleId& style)
{
    CM_ModelGeneration::Bump();
    const uint32_t i = GetStyleNdx(style);
    // A palette always keeps one type.
    if (i >= m_types.size() || m_types.size() < 2)
        return;
    // The entries come first because the loop reads m_types[i]; after the erase that index would
    // name another type or none.
    for (const auto& colour : m_colors)
        colour->RemoveVersion(m_types[i].m_style);
    m_types.erase(m_types.begin() + i);
    // Makes each number equal to its index again: after type 1 of three goes, 0 and 2 become 0 and
    // 1.
    for (size_t n = 0; n < m_types.size(); ++n)
        m_types[n].m_number = static_cast<uint32_t>(n);
    if (m_currentType > m_types.size() - 1)
        m_currentType = static_cast<uint32_t>(m_types.size() - 1);
}

std::vector<CM_StyleId> CM_Palette::TypeStyles() const
{
    std::vector<CM_StyleId> styles;
    styles.reserve(m_types.size());
    for (const CM_PaletteType& type : m_types)
        styles.push_back(type.m_style);
    return styles;
}

void CM_Palette::FitToTypes(CM_BaseColorObj& colour) const
{
    // Missing styles are filled before surplus ones are removed, because the value to copy may
    // belong to a style that is about to go. With types 3 and 4, an entry holding only 7 gets
    // copies for 3 and 4 and then loses 7; the other way round it would be empty with nothing left
    // to copy. The palette needs its types by now: without any, the entry loses all its values.
    const std::vector<CM_StyleId> styles = TypeStyles();
    for (const CM_StyleId& style : styles)
        if (!colour.HasStyle(style))
            colour.DuplicateStyle(colour.GetFirstStyle(), style);
    colour.RemoveValuesExcept(styles);
}

void CM_Palette::InsertImpl(std::unique_ptr<CM_BaseColorObj> colour, size_t position)
{
    CM_ModelGeneration::Bump();
    if (!colour)
        return;
    FitToTypes(*colour);
    // Taken before the move below empties `colour`; the lookup needs the plain pointer.
    CM_BaseColorObj* raw = colour.get();
    m_colors.insert(m_colors.begin() + std::min(position, m_colors.size()), std::move(colour));
    if (!m_colorMap)
        m_colorMap = std::make_unique<CM_ColorMap>();
    m_colorMap->AddColor(raw);
}

void CM_Palette::AddColor(CM_BaseColorObj* colour)
{
    InsertImpl(std::unique_ptr<CM_BaseColorObj>(colour), m_colors.size());
}

void CM_Palette::InsertColor(CM_BaseColorObj* colour, size_t position)
{
    InsertImpl(std::unique_ptr<CM_BaseColorObj>(colour), position);
}

// The visit receives the source's colour first and this palette's second in both branches; only
// the list that is walked, and so the order of the visits, differs. Partners are found through the
// id lookup, so a palette without one yields no pairs.
void CM_Palette::PairColorsWith(const CM_Palette& source, ColorPairVisit visit, void* context) const
{
    if (source.GetColorCount() <= GetColorCount()) {
        for (const auto& from : source.m_colors)
            if (CM_BaseColorObj* to = GetColor(from->GetColorId()))
                visit(context, *from, *to);
        return;
    }
    for (const auto& to : m_colors)
        if (const CM_BaseColorObj* from = source.GetColor(to->GetColorId()))
            visit(context, *from, *to);
}

// Searches the list itself because the lookup yields an entry and not its position. RemoveColor
// takes the "not found" result, the entry count, as nothing to remove.
size_t CM_Palette::Find(const CM_ColorId_t& id) const
{
    const CM_ColorEqual equal(id);
    auto it = std::find_if(m_colors.begin(), m_colors.end(), [&](const auto& c) { return equal(c.get()); });
    return static_cast<size_t>(it - m_colors.begin());
}

size_t CM_Palette::RemoveColor(size_t position)
{
    CM_ModelGeneration::Bump();
    if (position >= m_colors.size())
        return m_colors.size();
    // Keeps the entry alive until the function returns, as the lookup and the search for a twin
    // still use it after the erase.
    std::unique_ptr<CM_BaseColorObj> gone = std::move(m_colors[position]);
    m_colors.erase(m_colors.begin() + position);
    if (m_colorMap && m_colorMap->RemoveColor(gone.get())) {
        // Another entry with the same id becomes the one the lookup finds.
        const size_t other = Find(gone->GetColorId());
        if (other < m_colors.size())
            m_colorMap->AddColor(m_colors[other].get());
    }
    // The following entry has moved into this position, so a loop can go on with the returned
    // value without adding one: removing entry 2 of five returns 2, where the old entry 3 now
    // sits.
    return position;
}

void CM_Palette::RemoveColor(const CM_ColorId_t& id)
{
    RemoveColor(Find(id));
}

void CM_Palette::Dropped(int from, int to)
{
    const int count = static_cast<int>(m_colors.size());
    if (from < 0 || from >= count || to < 0 || to > count)
        return;
    std::unique_ptr<CM_BaseColorObj> moved = std::move(m_colors[from]);
    m_colors.erase(m_colors.begin() + from);
    // Erasing `from` shifts the later entries down by one, so a target behind it drops by one too.
    // In A B C D, moving 0 to 3 leaves B C D and inserts at 2, giving B C A D. A target equal to
    // the count moves the entry to the end, and `from` or `from` + 1 leaves the order as it was.
    // The lookup needs no update, since the entries themselves stay where they are in memory.
    const int at = to <= from ? to : to - 1;
    m_colors.insert(m_colors.begin() + at, std::move(moved));
}

std::vector<CM_ColorId_t> CM_Palette::GetColors(const CM_StyleId& style, uint32_t rgb) const
{
    std::vector<CM_ColorId_t> ids;
    for (const auto& entry : m_colors) {
        const auto* colour = dynamic_cast<const CM_Color*>(entry.get());
        if (!colour || colour->GetColorType() != CM_Color::kSolid || !colour->HasStyle(style))
            continue;
        // Only the low 24 bits are compared, so 0xFF102030 matches 0x00102030.
        if ((colour->GetColor(style).Packed() & 0xFFFFFFu) == (rgb & 0xFFFFFFu))
            ids.push_back(colour->GetColorId());
    }
    return ids;
}

void CM_Palette::BuildColorMap()
{
    CM_ModelGeneration::Bump();
    if (!m_colorMap)
        m_colorMap = std::make_unique<CM_ColorMap>();
    // Adds to whatever the lookup already holds. Load discards the old lookup first, so no
    // pointers to former entries remain.
    for (const auto& colour : m_colors)
        m_colorMap->AddColor(colour.get());
}

void CM_Palette::InsertDefaultColor()
{
    const int count = ConfigAllColors() ? 120 : 1;
    const UT_String format = UT_LoadString(UT_String(u"IDS_CM_BASE_COLOR_NAME"), "CM_Strings");
    const CM_StyleId style = GetCurrentStyleId();
    for (int k = 1; k <= count; ++k) {
        // `k` starts at 1 because it also numbers the colour's name; the table starts at 0.
        const auto& rgb = kDefaultColors[k - 1];
        auto colour = std::make_unique<CM_Color>(style, UT_FormatMessage(format, k), CM_Color::kSolid, -1, false);
        // The marker must be in place before InsertImpl, which copies this value to the palette's
        // other types.
        colour->AddColorMarker(style, CM_GradientData(0.0, CM_Rgba(rgb[0], rgb[1], rgb[2], 255)));
        InsertImpl(std::move(colour), m_colors.size());
    }
}

void CM_Palette::Copy(const CM_Palette* source)
{
    CM_ModelGeneration::Bump();
    if (!source || source == this)
        return;
    // The types must come before the colours, because InsertImpl fits each copy to the types
    // present at that moment and drops values of other styles. This palette keeps its own name and
    // palette id.
    m_types = source->m_types;
    m_currentType = source->m_currentType;
    for (const auto& colour : source->m_colors)
        InsertImpl(std::unique_ptr<CM_BaseColorObj>(colour->CopyWithNewId()), m_colors.size());
}

void CM_Palette::Store(CPersistentStore& store) const
{
    // CM_PaletteFileReader looks ahead at the start of this record, up to the type count, so a
    // change to these fields must be made there and in Load as well.
    store << m_name << m_paletteId << m_currentType << static_cast<uint32_t>(m_types.size());
    for (const CM_PaletteType& type : m_types)
        store << type;
    // The count written must equal the number of objects that follow. All types are written even
    // when only the first colour is.
    const size_t count = CM_StoresAllColors(store) ? m_colors.size() : std::min<size_t>(m_colors.size(), 1);
    store << static_cast<uint32_t>(count);
    for (size_t i = 0; i < count; ++i)
        store.StoreObject(m_colors[i].get());
}

void CM_Palette::Load(CPersistentStore& store)
{
    CM_ModelGeneration::Bump();
    UT_String name;
    CM_ColorId_t id(0);
    uint32_t current = 0;
    uint32_t typeCount = 0;
    store >> name >> id >> current >> typeCount;
    // The count comes from the file, so it is checked before it sizes the vector.
    store.RequireRemaining(uint64_t(typeCount) * 8);
    std::vector<CM_PaletteType> types(typeCount);
    for (CM_PaletteType& type : types)
        store >> type;
    uint32_t colourCount = 0;
    store >> colourCount;
    store.RequireRemaining(uint64_t(colourCount) * 2);
    // Types and colours are gathered in locals, so an exception while reading leaves the palette's
    // present contents in place.
    ColorList colours;
    for (uint32_t i = 0; i < colourCount; ++i) {
        std::unique_ptr<CPersistentObjBase> read(store.LoadDynamic());
        // An entry of another class is dropped: it can hold no colour.
        if (auto* colour = dynamic_cast<CM_BaseColorObj*>(read.get())) {
            read.release();
            colours.emplace_back(colour);
        }
    }
    m_name = std::move(name);
    m_paletteId = id;
    m_currentType = current;
    m_types = std::move(types);
    // The assignment below destroys the old entries, so the lookup that points at them goes first.
    m_colorMap.reset();
    m_colors = std::move(colours);
    // Normalise may erase entries and hand out new ids, so the lookup can only be built
    // afterwards; built earlier, it could point at destroyed entries or list old ids.
    Normalise(store.GetFileVersion());
    BuildColorMap();
}

void CM_Palette::Normalise(int32_t version)
{
    if (version <= 54) {
        // Old files key values by index and give types no style of their own.
        for (size_t i = 0; i < m_types.size(); ++i)
            for (const auto& colour : m_colors)
                colour->ChangeStyle(CM_StyleId::FromValue(int64_t(i)), m_types[i].m_style);
    }
    // What a damaged or hostile record may lack: at least one type, types with
    // distinct styles, a current type in range, a value for every type in
    // every entry, distinct colour ids.
    if (m_types.empty())
        m_types.emplace_back(0, UT_LoadString(UT_String(u"IDS_CM_DEFAULT"), "CM_Strings"), CM_StyleId());
    // Types are repaired before entries, because FitToTypes takes the type list as given. The
    // first type with a style keeps it and a later one gets another, for which each entry then
    // receives a copied value.
    std::set<CM_StyleId> styles;
    for (size_t n = 0; n < m_types.size(); ++n) {
        m_types[n].m_number = static_cast<uint32_t>(n);
        if (!styles.insert(m_types[n].m_style).second)
            m_types[n].m_style = CM_StyleId();
    }
    if (m_currentType >= m_types.size())
        m_currentType = static_cast<uint32_t>(m_types.size() - 1);
    std::set<CM_ColorId_t> ids;
    for (auto it = m_colors.begin(); it != m_colors.end();) {
        CM_BaseColorObj& colour = **it;
        // FitToTypes would find no value to copy here. The erase already yields the next entry, so
        // the loop continues without advancing.
        if (colour.GetStyleCount() == 0) {
            it = m_colors.erase(it);
            continue;
        }
        FitToTypes(colour);
        // The first entry with an id keeps it, and later ones with the same id are given another.
        if (!ids.insert(colour.GetColorId()).second)
            colour.SetColorId(CM_ColorId_t());
        ++it;
    }
}
