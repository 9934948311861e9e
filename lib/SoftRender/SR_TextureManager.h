#pragma once

#include "SR_Texture.h"

#include <algorithm>
#include <cstdint>

// A doubly linked list of texture nodes around a sentinel.
class SR_TextureList
{
public:
    SR_TextureList() { m_sentinel.m_previous = m_sentinel.m_next = &m_sentinel; }
    SR_TextureList(const SR_TextureList&) = delete;
    SR_TextureList& operator=(const SR_TextureList&) = delete;

    void push_back(SR_TextureNode* node);
    // Unlinks `node`; answers the node after it.
    SR_TextureNode* erase(SR_TextureNode* node);
    SR_TextureNode* begin() { return m_sentinel.m_next; }
    SR_TextureNode* end() { return &m_sentinel; }
    bool empty() const { return m_sentinel.m_next == &m_sentinel; }

private:
    SR_TextureNode m_sentinel;
};

// Keeps the textures of the software renderer from image to image, shares
// them through their keys and keeps the memory of their copies within a
// budget, evicting the least recently used first (the front of the list).
class SR_TextureManager
{
public:
    SR_TextureManager() = default;
    ~SR_TextureManager();
    SR_TextureManager(const SR_TextureManager&) = delete;
    SR_TextureManager& operator=(const SR_TextureManager&) = delete;

    // Takes ownership of `texture`, as the most recently used.
    void Add(SR_Texture* texture);
    // Makes `texture` the most recently used.
    void Use(SR_Texture* texture);
    void AllocateMemory(uint64_t bytes) { m_usedMemory += bytes; }
    // Counts `bytes` that a texture freed on its own as no longer used.
    void ReleaseMemory(uint64_t freed) { m_usedMemory -= std::min(freed, m_usedMemory); }
    // Frees unlocked textures, least recently used first, until `bytes`
    // more fit the budget. The budget is a target: this always succeeds.
    bool ReserveMemory(uint64_t bytes);
    // Sets the budget, freeing unlocked textures until the used memory fits.
    void AdjustMemory(uint64_t budget);
    // Deletes every texture without users that holds no memory.
    void ClearUnused();
    // Frees and deletes every texture, those without users first.
    void Purge();

    uint64_t GetUsedMemory() const { return m_usedMemory; }
    uint64_t GetBudget() const { return m_budget; }

    SR_TextureList& GetList() { return m_list; }

private:
    // Frees unlocked textures from the front until `fits` holds.
    template <class Fits> void FreeUntil(Fits fits);
    void Delete(SR_Texture* texture);
    // Deletes the textures `remove` picks, over and over until it picks none;
    // with `freeFirst` their memory is freed and counted first.
    template <class Remove> void DeleteWhile(Remove remove, bool freeFirst);

    SR_TextureList m_list;
    uint64_t m_usedMemory = 0;
    uint64_t m_budget = 0;
};
