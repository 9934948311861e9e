/*
 * Keeps textures in a ring ordered by last use, the oldest at the front, and gives memory back in
 * that order. Freeing a texture's memory leaves it in the list; deleting it unlinks and destroys
 * it, which outside Purge needs a use count of zero or less. Reserving only makes room: the used
 * total changes through AllocateMemory and ReleaseMemory.
 */
#include "SR_TextureManager.h"

#include <algorithm>

void SR_TextureList::push_back(SR_TextureNode* node)
{
    node->m_previous = m_sentinel.m_previous;
    node->m_next = &m_sentinel;
    // Must come before the sentinel's m_previous is overwritten, as it still names the old last
    // node. In an empty list that is the sentinel itself, so no special case is needed.
    m_sentinel.m_previous->m_next = node;
    m_sentinel.m_previous = node;
}

SR_TextureNode* SR_TextureList::erase(SR_TextureNode* node)
{
    SR_TextureNode* next = node->m_next;
    node->m_previous->m_next = next;
    next->m_previous = node->m_previous;
    node->m_previous = node->m_next = nullptr;
    return next;
}

SR_TextureManager::~SR_TextureManager()
{
    Purge();
}

void SR_TextureManager::Add(SR_Texture* texture)
{
    m_list.push_back(texture);
}

void SR_TextureManager::Use(SR_Texture* texture)
{
    if (texture->m_next == m_list.end())
        return;
    m_list.erase(texture);
    m_list.push_back(texture);
}

template <class Fits> void SR_TextureManager::FreeUntil(Fits fits)
{
    // Freeing does not unlink, so the step to m_next stays valid.
    for (SR_TextureNode* node = m_list.begin(); node != m_list.end() && !fits(); node = node->m_next) {
        auto* texture = static_cast<SR_Texture*>(node);
        if (texture->GetLockCount() <= 0)
            ReleaseMemory(texture->FreeMemory());
    }
}

bool SR_TextureManager::ReserveMemory(uint64_t bytes)
{
    if (m_budget >= m_usedMemory + bytes)
        return true;
    // With a budget of 100, 80 used and 30 wanted, freeing 20 at the front gives 60 + 30 = 90 and
    // the walk stops.
    FreeUntil([&] { return m_budget >= m_usedMemory + bytes; });
    ClearUnused();
    return true;
}

void SR_TextureManager::AdjustMemory(uint64_t budget)
{
    if (budget < m_usedMemory)
        FreeUntil([&] { return m_usedMemory <= budget; });
    ClearUnused();
    m_budget = budget;
}

void SR_TextureManager::Delete(SR_Texture* texture)
{
    m_list.erase(texture);
    delete texture;
}

template <class Remove> void SR_TextureManager::DeleteWhile(Remove remove, bool freeFirst)
{
    // Deleting a filtered texture gives back its use of its source, which
    // may leave the source to be removed in turn: repeat until nothing
    // changes.
    bool removed = true;
    while (removed) {
        removed = false;
        for (SR_TextureNode* node = m_list.begin(); node != m_list.end();) {
            auto* texture = static_cast<SR_Texture*>(node);
            // Step on first, as Delete destroys the node just looked at.
            node = node->m_next;
            if (remove(texture)) {
                if (freeFirst)
                    ReleaseMemory(texture->FreeMemory());
                Delete(texture);
                removed = true;
            }
        }
    }
}

void SR_TextureManager::ClearUnused()
{
    DeleteWhile([](SR_Texture* t) { return t->GetUseCount() <= 0 && t->UsedMemory() == 0; }, false);
}

void SR_TextureManager::Purge()
{
    DeleteWhile([](SR_Texture* t) { return t->GetUseCount() <= 0; }, true);
    // What is left is still used; let go of the links between textures
    // first, so that no texture touches one already deleted.
    for (SR_TextureNode* node = m_list.begin(); node != m_list.end(); node = node->m_next) {
        auto* texture = static_cast<SR_Texture*>(node);
        ReleaseMemory(texture->FreeMemory());
        texture->ReleaseSources();
    }
    while (!m_list.empty())
        Delete(static_cast<SR_Texture*>(m_list.begin()));
}
