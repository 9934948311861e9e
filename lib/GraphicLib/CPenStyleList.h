#pragma once

#include "CPersistentObjBase.h"
#include "UT_String.h"

#include <vector>

class CPenStyle;

// The project's ordered list of pen presets; it owns them.
class CPenStyleList : public CPersistentObjBase
{
public:
    using Iterator = std::vector<CPenStyle*>::iterator;
    using ConstIterator = std::vector<CPenStyle*>::const_iterator;

    CPenStyleList() = default;
    CPenStyleList(const CPenStyleList&) = delete;
    CPenStyleList& operator=(const CPenStyleList&) = delete;
    ~CPenStyleList() override;

    Iterator Begin() { return m_pens.begin(); }
    Iterator End() { return m_pens.end(); }
    ConstIterator Begin() const { return m_pens.begin(); }
    ConstIterator End() const { return m_pens.end(); }
    unsigned Size() const { return unsigned(m_pens.size()); }

    // A new pen with these four fields, the rest default, inserted before the
    // position-th pen (at the end for a position at or past the size).
    Iterator AddStyle(unsigned minSize, unsigned maxSize, unsigned smooth, const UT_String& name, unsigned position);
    // AddStyle with the pen's effective minimum, maximum, smoothing and name:
    // its colour, option and pressure flag are not copied.
    Iterator AddPen(const CPenStyle& pen, unsigned position);
    // Deletes the index-th pen; the iterator after it (End() for an index
    // past the list, which removes nothing).
    Iterator RemovePen(unsigned index);
    // The first pen with the same effective minimum, maximum, name (exact),
    // option and smoothing, colours aside; End() when none.
    Iterator Find(const CPenStyle& pen);
    // Whether a pen's name equals `name` ignoring case.
    bool CheckNameExist(const UT_String& name) const;
    void ClearModifiedFlag(bool) { }
    // Appends the five pens of a new project.
    void CreateDefaultPenStyles();

    // A count, then each pen's record. Reading replaces the list only when
    // the whole record was read.
    void Load(CPersistentStore& store) override;
    void Store(CPersistentStore& store) const override;

private:
    std::vector<CPenStyle*> m_pens;
};
