/*
 * Keeps an ordered list of heap-allocated pens, edits and searches it, and saves or loads it as a
 * count followed by the pens' own records. The raw pointers in m_pens are owned here, so whatever
 * takes one out must delete it. Inserting or removing can invalidate iterators obtained earlier.
 */
#include "CPenStyleList.h"

#include "CPenStyle.h"
#include "CPersistentStore.h"
#include "CPersistentType.h"
#include "DB_ClassIds.h"
#include "UT_FormatMessage.h"
#include "UT_LoadString.h"

#include <algorithm>
#include <memory>

template <> const uint16_t CPersistentType<CPenStyleList>::s_id = DB_ClassId::CPenStyleList;
static CPersistentType<CPenStyleList> s_penStyleListType(DB_ClassName::CPenStyleList);

namespace {

struct DefaultPen
{
    unsigned minSize;
    unsigned maxSize;
    unsigned smooth;
};
constexpr DefaultPen kDefaultPens[] = {{5, 20, 2}, {1, 5, 2}, {3, 12, 2}, {10, 10, 2}, {10, 25, 2}};

} // namespace

CPenStyleList::~CPenStyleList()
{
    for (CPenStyle* pen : m_pens)
        delete pen;
}

CPenStyleList::Iterator CPenStyleList::AddStyle(
    unsigned minSize, unsigned maxSize, unsigned smooth, const UT_String& name, unsigned position)
{
    auto pen = std::make_unique<CPenStyle>();
    pen->m_minSize = minSize;
    pen->m_maxSize = maxSize;
    pen->m_smooth = smooth;
    pen->m_name = name;
    // A position past the end is cut to the size: 9 in a list of 5 appends.
    const auto at = m_pens.begin() + std::min<std::size_t>(position, m_pens.size());
    const Iterator it = m_pens.insert(at, pen.get());
    // Ownership is given up only after the insertion, so the pen is freed if insert throws.
    pen.release();
    return it;
}

CPenStyleList::Iterator CPenStyleList::AddPen(const CPenStyle& pen, unsigned position)
{
    // The new pen has the pressure flag on by default. A fixed-width pen of 3 to 12 is therefore
    // added as 12 to 12, which keeps its width constant.
    return AddStyle(pen.GetEffectiveMinSize(), pen.m_maxSize, pen.m_smooth, pen.m_name, position);
}

CPenStyleList::Iterator CPenStyleList::RemovePen(unsigned index)
{
    if (index >= m_pens.size())
        return m_pens.end();
    delete m_pens[index];
    return m_pens.erase(m_pens.begin() + index);
}

CPenStyleList::Iterator CPenStyleList::Find(const CPenStyle& pen)
{
    return std::find_if(m_pens.begin(), m_pens.end(), [&](const CPenStyle* p) {
        return p->GetEffectiveMinSize() == pen.GetEffectiveMinSize() && p->m_maxSize == pen.m_maxSize
            && p->m_name == pen.m_name && p->m_option == pen.m_option && p->m_smooth == pen.m_smooth;
    });
}

bool CPenStyleList::CheckNameExist(const UT_String& name) const
{
    return std::any_of(
        m_pens.begin(), m_pens.end(), [&](const CPenStyle* p) { return p->m_name.compare_nocase(name) == 0; });
}

void CPenStyleList::CreateDefaultPenStyles()
{
    const UT_String format = UT_LoadString(UT_String(u"IDS_GR_PEN_NAME_FORMAT"), "GR_Strings");
    int32_t n = 0;
    // Size() is evaluated anew for each pen, so they are appended in table order, with names
    // numbered from 1.
    for (const DefaultPen& pen : kDefaultPens)
        AddStyle(pen.minSize, pen.maxSize, pen.smooth, UT_FormatMessage(format, ++n), Size());
}

void CPenStyleList::Load(CPersistentStore& store)
{
    uint32_t count = 0;
    store >> count;
    // The product is formed in 64 bits so that a huge count cannot wrap. At file version 52 a
    // record takes at least 28 bytes, so 1000 pens ask for 28000.
    store.RequireRemaining(uint64_t(count) * CPenStyle::LeastRecordBytes(store.GetFileVersion()));
    std::vector<std::unique_ptr<CPenStyle>> pens;
    // The count comes from the stream, so it may reserve no more than 256 places ahead; longer
    // lists grow as records are read.
    pens.reserve(std::min<uint32_t>(count, 256));
    for (uint32_t i = 0; i < count; ++i) {
        auto pen = std::make_unique<CPenStyle>();
        pen->Load(store);
        pens.push_back(std::move(pen));
    }
    // The old pens are deleted only now that the new ones are complete.
    for (CPenStyle* pen : m_pens)
        delete pen;
    m_pens.clear();
    for (auto& pen : pens)
        m_pens.push_back(pen.release());
}

void CPenStyleList::Store(CPersistentStore& store) const
{
    store << uint32_t(m_pens.size());
    for (const CPenStyle* pen : m_pens)
        pen->Store(store);
}
