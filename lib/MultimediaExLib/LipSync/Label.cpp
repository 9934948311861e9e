/*
 * Keeps one cell for each distinct name in a hash table with chained cells, so that names can be
 * compared by address. The table and its cells belong to the arena of the current computation, and
 * cell pointers must not be used beyond it.
 */
#include "Label.h"

#include "LipSyncState.h"
#include "LipsyncMemoryManager.h"

#include <cstring>

namespace LipSync {

namespace {

// Multiplies by 31 and adds each byte: "AB" gives 65 x 31 + 66 = 2081, and 2081 % 701 = 679. The
// signed cast makes bytes above 127 hash alike whether char is signed or not.
uint32_t Chain(const char* name)
{
    uint32_t h = 0;
    for (const char* p = name; *p; ++p)
        h = h * 31u + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(*p)));
    return h % kLabelChains;
}

} // namespace

void InitLabel()
{
    LabelTable& table = LipsyncMemoryManager::Current().State().labels;
    for (NameCell*& chain : table.chains)
        chain = nullptr;
}

NameCell* GetLabId(const char* name, bool insert)
{
    LipsyncMemoryManager& arena = LipsyncMemoryManager::Current();
    NameCell*& chain = arena.State().labels.chains[Chain(name)];
    for (NameCell* cell = chain; cell; cell = cell->next) {
        if (std::strcmp(cell->name, name) == 0)
            return cell;
    }
    if (!insert)
        return nullptr;
    const std::size_t length = std::strlen(name);
    auto* cell = static_cast<NameCell*>(arena.calloc(1, sizeof(NameCell)));
    cell->name = static_cast<char*>(arena.malloc(length + 1));
    std::memcpy(cell->name, name, length + 1);
    cell->next = chain;
    chain = cell;
    return cell;
}

void TriStrip(char* name)
{
    if (char* minus = std::strchr(name, '-'))
        std::memmove(name, minus + 1, std::strlen(minus + 1) + 1);
    if (char* plus = std::strrchr(name, '+'))
        *plus = '\0';
}

} // namespace LipSync
