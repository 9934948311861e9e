#pragma once

#include <cstdint>

namespace LipSync {

struct NetworkDefinition;

// One name of the recogniser's name table. Cells are identified by address:
// two occurrences of one name are the same cell.
struct NameCell
{
    char* name;
    void* aux; // the model reader's macro of this name
    NetworkDefinition* subNetwork; // the grammar variable's definition while parsing
    int32_t bigramIndex; // 0 = none
    NameCell* next;
};

constexpr int kLabelChains = 701;

// Empties the name table of the current computation.
void InitLabel();
// The cell of `name`; when there is none, a new one if `insert`, else null.
NameCell* GetLabId(const char* name, bool insert);
// Strips context in place: drops everything up to the first '-' and from
// the last '+' on ("a-b+c" becomes "b").
void TriStrip(char* name);

} // namespace LipSync
