#pragma once

#include "flaFrame.h"

#include <vector>

// Walks the placements of a frame and, through every placed sprite, those
// of the sprite frame it shows: only placements of characters that are not
// sprites are visited. Sprites are entered to a bounded depth and never
// inside themselves, and one walk takes a bounded number of steps, so a
// hostile movie of sprites placing sprites cannot make it run for ever.
class flaCharacterInfoIterator
{
public:
    // The result without a copy (pointer) or, when the pointer is null, the value.
    template <class T> struct Holder
    {
        T value;
        const T* pointer = nullptr;
        const T& Get() const { return pointer ? *pointer : value; }
    };
    static constexpr int kMaxSteps = 1 << 20;

    explicit flaCharacterInfoIterator(const flaFrame::IterPair& placements);

    bool End() const { return m_current == m_end && m_stack.empty(); }
    void Next();
    const flaCharacterInfo& Current() const { return m_current->second; }
    // The placement's own matrix, then those of the sprites it is in, from
    // the innermost out.
    void GetMatrix(Holder<flaMatrix>& result) const;
    // The outermost sprite's transform applied last.
    void GetColorTransform(Holder<flaColorXForm>& result) const;
    int GetNestingDepth() const { return int(m_stack.size()); }

private:
    struct Level
    {
        flaFrame::PlacementMap::const_iterator current;
        flaFrame::PlacementMap::const_iterator end;
        const flaCharacterInfo* placement;
    };
    void Settle();
    bool Entered(const flaCharacter* sprite) const;

    flaFrame::PlacementMap::const_iterator m_current;
    flaFrame::PlacementMap::const_iterator m_end;
    flaFrame::PlacementMap::const_iterator m_outerEnd;
    std::vector<Level> m_stack;
    int m_steps = 0;
};
