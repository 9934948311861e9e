#pragma once

#include "Label.h"

#include <cstdint>

namespace LipSync {

class LipSyncConfigAdaptor;
struct Node;
struct PhoneInstance;

// The successors or predecessors of one or more nodes.
struct LinkSet
{
    int32_t nUse; // nodes that share this set
    short nLinks; // used places
    short maxLinks; // capacity
    Node** links; // links[1 ... nLinks]
    LinkSet* nextFree;
};

struct Node
{
    NameCell* name; // null for a node that only joins others
    NameCell* wordLabel; // the word's name as shown; initially the name
    LinkSet* succ;
    LinkSet* pred;
    Node* chain; // the next node of the network
    PhoneInstance* inst; // the decoder's instance
};

struct Network
{
    Node* entryNode = nullptr;
    Node* exitNode = nullptr;
    Node* chain = nullptr;
};

// The network of one grammar variable while the grammar is parsed.
struct NetworkDefinition
{
    NameCell* name;
    Node* entry;
    Node* exit;
    Node* chain;
    NetworkDefinition* next;
};

// Parses the grammar of the named stream into a simplified network of word
// nodes between an ENTER and an EXIT node.
Network ParseNetwork(const char* name, LipSyncConfigAdaptor& streams);

// The number of links of a node's successor or predecessor set.
inline int LinkCount(const LinkSet* set)
{
    return set ? set->nLinks : 0;
}

} // namespace LipSync
