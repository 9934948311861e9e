#include "GR_Utilities.h"

#include <cstddef>

namespace {

// The node at `at` left its siblings: later siblings (and their subtrees)
// move back by one.
void AfterRemoval(const UT_NodePosition& at, UT_NodePosition& r)
{
    const size_t m = at.size();
    const size_t q = at.EqualityLevel(r);
    const bool same = r.size() == m && q == m;
    if (!same && q + 1 == m && r.size() >= m && r[m - 1] > at[m - 1])
        --r[m - 1];
}

// A node arrived at `at`: the node there, its later siblings and their
// subtrees move on by one.
void AfterInsertion(const UT_NodePosition& at, UT_NodePosition& r)
{
    const size_t m = at.size();
    const size_t q = at.EqualityLevel(r);
    if (r.size() >= m && (q + 1 == m || q == m) && r[m - 1] >= at[m - 1])
        ++r[m - 1];
}

// Whether r is `at` or lies inside its subtree.
bool IsWithin(const UT_NodePosition& at, const UT_NodePosition& r)
{
    return r.size() >= at.size() && at.EqualityLevel(r) == at.size();
}

// `r` with its leading |from| indexes replaced by `to`.
UT_NodePosition Rebase(const UT_NodePosition& from, const UT_NodePosition& to, const UT_NodePosition& r)
{
    UT_NodePosition result = to;
    for (size_t i = from.size(); i < r.size(); ++i)
        result.Append(r[i]);
    return result;
}

} // namespace

UT_NodePosition GR_Utilities::TransformForwardWithEvent(const Event& event, const UT_NodePosition& position)
{
    const UT_NodePosition& e = event.m_positions[0];
    const UT_NodePosition& f = event.m_positions[1];
    UT_NodePosition r = position;
    if (e.empty() || r.empty())
        return r;
    switch (event.m_type) {
    case Event::kCreated:
        AfterInsertion(e, r);
        break;
    case Event::kErased:
        if (IsWithin(e, r))
            return UT_NodePosition();
        AfterRemoval(e, r);
        break;
    case Event::kMoved:
        if (IsWithin(e, r))
            return Rebase(e, f, r);
        AfterRemoval(e, r);
        if (!f.empty())
            AfterInsertion(f, r);
        break;
    case Event::kChanged:
        break;
    }
    return r;
}

UT_NodePosition GR_Utilities::TransformBackwardWithEvent(const Event& event, const UT_NodePosition& position)
{
    // Going back through an event is going forward through its inverse: a
    // creation undoes an erasure and the reverse, a move goes back.
    Event inverse = event;
    switch (event.m_type) {
    case Event::kCreated:
        inverse.m_type = Event::kErased;
        break;
    case Event::kErased:
        inverse.m_type = Event::kCreated;
        break;
    case Event::kMoved:
        if (event.m_positions[1].empty())
            return position;
        inverse.m_positions[0] = event.m_positions[1];
        inverse.m_positions[1] = event.m_positions[0];
        break;
    case Event::kChanged:
        break;
    }
    return TransformForwardWithEvent(inverse, position);
}
