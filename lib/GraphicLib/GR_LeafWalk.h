#pragma once

#include "UT_Node.h"

// The next or previous leaf of kind Leaf in tree order after `from`, or
// null; leaves of other kinds (empty groups) are passed over.
template <class Leaf> Leaf* GR_NextLeafOf(const UT_Node* from)
{
    for (UT_Node* n = from ? const_cast<UT_Node*>(from)->GetNextLeaf() : nullptr; n; n = n->GetNextLeaf())
        if (auto* leaf = dynamic_cast<Leaf*>(n))
            return leaf;
    return nullptr;
}

template <class Leaf> Leaf* GR_PreviousLeafOf(const UT_Node* from)
{
    for (UT_Node* n = from ? const_cast<UT_Node*>(from)->GetPreviousLeaf() : nullptr; n; n = n->GetPreviousLeaf())
        if (auto* leaf = dynamic_cast<Leaf*>(n))
            return leaf;
    return nullptr;
}
