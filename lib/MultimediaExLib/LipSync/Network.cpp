/*
 * Turns the text of a word grammar into a graph of nodes joined by successor and predecessor sets.
 * ParseNetwork fetches the text, and Parse drives a recursive descent in which Expression,
 * Sequence and Factor take symbols from NextSym and return the entry and exit of the piece they
 * built. New nodes go on the chain that m_chain points to, one for each variable definition and
 * one for the final network. Link sets are counted by use and may belong to several nodes, so a
 * change through one shows in the others. Simplify runs last and takes out joining nodes where it
 * can.
 */
#include "Network.h"

#include "LipSyncConfigAdaptor.h"
#include "LipSyncException.h"
#include "LipsyncMemoryManager.h"

#include <cstring>
#include <sstream>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace LipSync {

namespace {

constexpr int kSetStep = 10;
constexpr std::size_t kMaxLine = 254;
constexpr std::size_t kMaxIdent = 80;
constexpr int kMaxDepth = 200;

enum Symbol
{
    IDENT,
    VARIABLE,
    LPAR,
    RPAR,
    LBRACE,
    RBRACE,
    LANGLE,
    RANGLE,
    LTWO,
    RTWO,
    LBRAK,
    RBRAK,
    EQUALS,
    SEMI,
    BAR,
    PERCENT,
    ENDSYM,
    UNKNOWN,
};

struct Ends
{
    Node* entry;
    Node* exit;
};

// The caller counts as the first user. Places are numbered from 1, which is why one pointer more
// than the capacity is allocated.
LinkSet* NewSet(int capacity)
{
    auto* set = static_cast<LinkSet*>(ArenaCalloc(1, sizeof(LinkSet)));
    set->nUse = 1;
    set->maxLinks = static_cast<short>(capacity);
    set->links = static_cast<Node**>(ArenaCalloc(capacity + 1, sizeof(Node*)));
    return set;
}

// Gives up one node's use of the set; the storage goes only with the last user. Null is accepted.
void ReleaseSet(LinkSet* set)
{
    if (set && --set->nUse <= 0) {
        ArenaFree(set->links);
        ArenaFree(set);
    }
}

bool Contains(const LinkSet* set, const Node* node)
{
    for (int i = 1; i <= LinkCount(set); ++i)
        if (set->links[i] == node)
            return true;
    return false;
}

// Grows the set in place, so that every node sharing it sees the change.
void Reserve(LinkSet* set, int count)
{
    if (count <= set->maxLinks)
        return;
    if (count > 32767)
        Error(999, "Network: too many links");
    // Asking for place 11 in a full set of 10 gives a capacity of 21, so the next ten appends need
    // no reallocation.
    const int capacity = std::min(32767, count + kSetStep);
    set->links = static_cast<Node**>(ArenaRealloc(set->links, sizeof(Node*) * (capacity + 1)));
    set->maxLinks = static_cast<short>(capacity);
}

void Append(LinkSet* set, Node* node)
{
    Reserve(set, set->nLinks + 1);
    set->links[++set->nLinks] = node;
}

void Remove(LinkSet* set, const Node* node)
{
    if (!set)
        return;
    int kept = 0;
    for (int i = 1; i <= set->nLinks; ++i)
        if (set->links[i] != node)
            set->links[++kept] = set->links[i];
    set->nLinks = static_cast<short>(kept);
}

std::vector<Node*> Links(const LinkSet* set)
{
    std::vector<Node*> out;
    for (int i = 1; i <= LinkCount(set); ++i)
        out.push_back(set->links[i]);
    return out;
}

// Removes from d every node of s, then appends s's nodes in s's order.
void Merge(LinkSet* d, const std::vector<Node*>& s, const Node* skip)
{
    // Removing first keeps d free of doubles and lets the same merge run twice with one result:
    // {a, b, c} with {b, e} gives {a, c, b, e} both times. The skipped node is removed but not put
    // back.
    for (Node* n : s)
        Remove(d, n);
    for (Node* n : s)
        if (n != skip)
            Append(d, n);
}

// Records the link on both sides. The checks keep it single, even when a shared set already
// received it through another node.
void JoinNodes(Node* a, Node* b)
{
    if (!a->succ)
        a->succ = NewSet(kSetStep);
    if (!Contains(a->succ, b))
        Append(a->succ, b);
    if (!b->pred)
        b->pred = NewSet(kSetStep);
    if (!Contains(b->pred, a))
        Append(b->pred, a);
}

Node* CreateNode(NameCell* name, Node** chain, int succCapacity, int predCapacity)
{
    auto* node = static_cast<Node*>(ArenaCalloc(1, sizeof(Node)));
    node->name = name;
    node->wordLabel = name;
    node->succ = succCapacity > 0 ? NewSet(succCapacity) : nullptr;
    node->pred = predCapacity > 0 ? NewSet(predCapacity) : nullptr;
    node->chain = *chain;
    *chain = node;
    return node;
}

// Frees a node after taking it off the chain and out of every set.
void FreeNode(Node* node, Node** chain)
{
    // The whole chain is walked, since other nodes may hold links to this one.
    for (Node** p = chain; *p;) {
        if (*p == node) {
            *p = node->chain;
            continue;
        }
        Remove((*p)->succ, node);
        Remove((*p)->pred, node);
        p = &(*p)->chain;
    }
    ReleaseSet(node->succ);
    ReleaseSet(node->pred);
    ArenaFree(node);
}

void FreeChain(Node* chain)
{
    // Links are not tidied as in FreeNode, because the nodes of a definition link only to each
    // other and all of them go.
    while (chain) {
        Node* next = chain->chain;
        ReleaseSet(chain->succ);
        ReleaseSet(chain->pred);
        ArenaFree(chain);
        chain = next;
    }
}

// A copy of a variable's network with the sharing of its link sets.
Ends CloneNetwork(const NetworkDefinition* def, Node** chain)
{
    // Nodes are copied first and links second, since a link may point to a node further down the
    // chain.
    std::unordered_map<const Node*, Node*> copyOf;
    std::vector<const Node*> order;
    for (const Node* n = def->chain; n; n = n->chain)
        order.push_back(n);
    Node* head = nullptr;
    Node** tail = &head;
    for (const Node* n : order) {
        auto* copy = static_cast<Node*>(ArenaCalloc(1, sizeof(Node)));
        copy->name = n->name;
        copy->wordLabel = n->wordLabel;
        copyOf[n] = copy;
        *tail = copy;
        tail = &copy->chain;
    }
    std::unordered_map<const LinkSet*, LinkSet*> setOf;
    auto cloneSet = [&](const LinkSet* set) -> LinkSet* {
        if (!set)
            return nullptr;
        // The first user of a set makes the copy and later users add to its count, so three nodes
        // sharing one set get one copy counted 3. With separate copies, a link added through one
        // node would no longer reach the others.
        auto found = setOf.find(set);
        if (found != setOf.end()) {
            ++found->second->nUse;
            return found->second;
        }
        LinkSet* copy = NewSet(set->maxLinks);
        for (int i = 1; i <= set->nLinks; ++i) {
            auto target = copyOf.find(set->links[i]);
            if (target == copyOf.end())
                Error(999, "CloneNetwork: link outside the network");
            copy->links[++copy->nLinks] = target->second;
        }
        setOf[set] = copy;
        return copy;
    };
    for (const Node* n : order) {
        copyOf[n]->succ = cloneSet(n->succ);
        copyOf[n]->pred = cloneSet(n->pred);
    }
    *tail = *chain;
    *chain = head;
    if (!copyOf.count(def->entry) || !copyOf.count(def->exit))
        Error(999, "CloneNetwork: entry or exit outside the network");
    return {copyOf[def->entry], copyOf[def->exit]};
}

class NetworkParser
{
public:
    explicit NetworkParser(const std::string& text)
        : m_text(text)
    { }

    Network Parse();

private:
    bool ReadLine();
    void NextChar();
    void NextSym();
    [[noreturn]] void ParseError(int code);

    Ends Expression();
    Ends Sequence();
    Ends Factor();
    bool StartsFactor() const;
    void Simplify(Network& net);

    std::string m_text;
    std::size_t m_textPos = 0;
    std::string m_line;
    std::size_t m_pos = 0;
    char m_ch = ' ';
    bool m_end = false;
    Symbol m_sym = UNKNOWN;
    std::string m_ident;
    // Head of the chain that new nodes join; Parse sets it before each outermost Expression.
    Node** m_chain = nullptr;
    int m_depth = 0;
};

bool NetworkParser::ReadLine()
{
    if (m_textPos >= m_text.size())
        return false;
    std::size_t end = m_text.find('\n', m_textPos);
    const bool newline = end != std::string::npos;
    if (!newline)
        end = m_text.size();
    // A line of 300 characters comes as pieces of 254 and 46; the newline is skipped only after
    // the last piece.
    if (end - m_textPos > kMaxLine) {
        end = m_textPos + kMaxLine;
        m_line = m_text.substr(m_textPos, kMaxLine);
        m_textPos = end;
    } else {
        m_line = m_text.substr(m_textPos, end - m_textPos);
        m_textPos = newline ? end + 1 : end;
    }
    // The closing space ends a name at the end of the line and keeps m_line from being empty. It
    // replaces a trailing control character, such as the carriage return of a CRLF line.
    if (!m_line.empty() && static_cast<unsigned char>(m_line.back()) < 32)
        m_line.back() = ' ';
    else
        m_line += ' ';
    m_pos = 0;
    return true;
}

void NetworkParser::NextChar()
{
    while (m_pos >= m_line.size()) {
        if (!ReadLine()) {
            m_end = true;
            m_ch = '\0';
            return;
        }
    }
    m_ch = m_line[m_pos++];
}

// Leaves m_ch on the first character after the symbol, so the next call starts there. At the end
// of the text it gives ENDSYM however often it is called.
void NetworkParser::NextSym()
{
    for (;;) {
        while (!m_end && std::isspace(static_cast<unsigned char>(m_ch)))
            NextChar();
        if (m_end) {
            m_sym = ENDSYM;
            return;
        }
        if (m_ch == '/' && m_pos < m_line.size() && m_line[m_pos] == '*') {
            // Both opening characters are taken before the search, so a slash right after the star
            // does not close the comment. An unclosed comment runs to the end of the text and
            // yields ENDSYM.
            NextChar();
            NextChar();
            char previous = '\0';
            while (!m_end && !(previous == '*' && m_ch == '/')) {
                previous = m_ch;
                NextChar();
            }
            NextChar();
            continue;
        }
        break;
    }
    const char c = m_ch;
    auto single = [&](Symbol s) {
        m_sym = s;
        NextChar();
    };
    switch (c) {
    case '(':
        return single(LPAR);
    case ')':
        return single(RPAR);
    case '{':
        return single(LBRACE);
    case '}':
        return single(RBRACE);
    case '[':
        return single(LBRAK);
    case ']':
        return single(RBRAK);
    case '=':
        return single(EQUALS);
    case ';':
        return single(SEMI);
    case '|':
        return single(BAR);
    case '%':
        return single(PERCENT);
    case '/':
        return single(UNKNOWN);
    case '<':
        NextChar();
        if (m_ch == '<')
            return single(LTWO);
        m_sym = LANGLE;
        return;
    case '>':
        NextChar();
        if (m_ch == '>')
            return single(RTWO);
        m_sym = RANGLE;
        return;
    default:
        break;
    }
    bool variable = false;
    if (c == '$') {
        variable = true;
        NextChar();
    }
    m_ident.clear();
    while (!m_end && !std::isspace(static_cast<unsigned char>(m_ch)) && !std::strchr("{%()/;<=>[]|}", m_ch)) {
        // The character after a backslash loses its special meaning, so a\;b is read as the name
        // a;b.
        if (m_ch == '\\')
            NextChar();
        if (m_end)
            break;
        // Characters past the 80th are read but dropped, so longer names that agree up to there
        // are one name.
        if (m_ident.size() < kMaxIdent)
            m_ident += m_ch;
        NextChar();
    }
    m_sym = variable ? VARIABLE : IDENT;
    if (m_ident.empty())
        m_sym = UNKNOWN;
}

void NetworkParser::ParseError(int code)
{
    static const char* const messages[]
        = {"ParseError: Unknown error number!!!", "ParseError: Unexpected EOF", "ParseError: Garbage at end of file",
            "ParseError: Factor expected", "ParseError: variable expected", "ParseError: = expected",
            "ParseError: ; expected", "ParseError: ) expected", "ParseError: ] expected", "ParseError: } expected",
            "ParseError: > expected", "ParseError: >> expected", "ParseError: External name expected"};
    LogWarning(m_line);
    // m_ch came from index m_pos - 1, so the caret stands under the first character after the
    // symbol: m_pos 5 gives 4 spaces.
    LogWarning(std::string(m_pos > 0 ? m_pos - 1 : 0, ' ') + "^  *** Error " + std::to_string(code));
    const char* message = code >= 1 && code <= 12 ? messages[code] : messages[0];
    Error(22, "%s", message);
    throw LipSyncException(22, message); // Error has raised already
}

// Must agree with the cases from which Factor builds something, because Sequence calls Factor for
// as long as this holds.
bool NetworkParser::StartsFactor() const
{
    return m_sym == IDENT || m_sym == VARIABLE || m_sym == LPAR || m_sym == LBRACE || m_sym == LANGLE || m_sym == LBRAK
        || m_sym == LTWO;
}

Ends NetworkParser::Expression()
{
    // Brackets nest only through this method, so the limit bounds the recursion of Sequence and
    // Factor too.
    if (++m_depth > kMaxDepth)
        Error(22, "ParseError: grammar nested too deeply");
    Node* entry = CreateNode(nullptr, m_chain, kSetStep, kSetStep);
    Node* exit = CreateNode(nullptr, m_chain, kSetStep, kSetStep);
    const Ends first = Sequence();
    JoinNodes(entry, first.entry);
    JoinNodes(first.exit, exit);
    while (m_sym == BAR) {
        NextSym();
        const Ends alt = Sequence();
        // Alternatives share the first one's predecessor and successor sets.
        if (alt.entry->pred != first.entry->pred) {
            ReleaseSet(alt.entry->pred);
            alt.entry->pred = first.entry->pred;
            ++alt.entry->pred->nUse;
        }
        // Only the forward link is added: the shared predecessor set has held entry since the
        // first alternative was joined.
        if (!Contains(entry->succ, alt.entry))
            Append(entry->succ, alt.entry);
        if (alt.exit->succ != first.exit->succ) {
            ReleaseSet(alt.exit->succ);
            alt.exit->succ = first.exit->succ;
            ++alt.exit->succ->nUse;
        }
        if (!Contains(exit->pred, alt.exit))
            Append(exit->pred, alt.exit);
    }
    --m_depth;
    return {entry, exit};
}

Ends NetworkParser::Sequence()
{
    // At least one factor is required, so an empty bracket or a bar with nothing after it ends in
    // a ParseError.
    Ends ends = Factor();
    while (StartsFactor()) {
        const Ends next = Factor();
        JoinNodes(ends.exit, next.entry);
        ends.exit = next.exit;
    }
    return ends;
}

Ends NetworkParser::Factor()
{
    switch (m_sym) {
    case IDENT: {
        Node* node = CreateNode(GetLabId(m_ident.c_str(), true), m_chain, kSetStep, kSetStep);
        NextSym();
        // Word a written as a%b gets the label b, and a%% gets a null label.
        if (m_sym == PERCENT) {
            NextSym();
            if (m_sym == PERCENT)
                node->wordLabel = nullptr;
            else if (m_sym == IDENT)
                node->wordLabel = GetLabId(m_ident.c_str(), true);
            else
                ParseError(12);
            NextSym();
        }
        return {node, node};
    }
    case VARIABLE: {
        NameCell* cell = GetLabId(m_ident.c_str(), true);
        // A variable must be defined before its use. Parse sets subNetwork only after reading the
        // expression, so a variable named in its own definition refers to an earlier one, if there
        // is one.
        if (!cell->subNetwork)
            Error(23, "PVariable: Variable %s is undefined", m_ident.c_str());
        // Each use gets its own copy; joining one network in two places would open paths from one
        // use into the other.
        const Ends ends = CloneNetwork(cell->subNetwork, m_chain);
        NextSym();
        return ends;
    }
    case LPAR: {
        NextSym();
        const Ends ends = Expression();
        if (m_sym != RPAR)
            ParseError(7);
        NextSym();
        return ends;
    }
    case LBRACE: {
        NextSym();
        const Ends ends = Expression();
        if (m_sym != RBRACE)
            ParseError(9);
        NextSym();
        // n is both entry and exit, so a path may pass through it alone, for zero repeats, or go
        // round through the content and come back to it.
        Node* n = CreateNode(nullptr, m_chain, kSetStep, kSetStep);
        JoinNodes(n, ends.entry);
        JoinNodes(ends.exit, n);
        return {n, n};
    }
    case LANGLE:
    case LTWO: {
        // A context loop is built as a plain loop: one or more.
        const Symbol close = m_sym == LANGLE ? RANGLE : RTWO;
        NextSym();
        const Ends ends = Expression();
        if (m_sym != close)
            ParseError(close == RANGLE ? 10 : 11);
        NextSym();
        // The link back allows repeats, and nothing leads past the content, so it is passed at
        // least once.
        JoinNodes(ends.exit, ends.entry);
        return ends;
    }
    case LBRAK: {
        NextSym();
        const Ends ends = Expression();
        if (m_sym != RBRAK)
            ParseError(8);
        NextSym();
        Node* n = CreateNode(nullptr, m_chain, kSetStep, kSetStep);
        // The entry is a nameless node made by Expression, so this link goes past the content
        // without a word.
        JoinNodes(ends.entry, n);
        JoinNodes(ends.exit, n);
        return {ends.entry, n};
    }
    case ENDSYM:
        ParseError(1);
    default:
        ParseError(3);
    }
}

void NetworkParser::Simplify(Network& net)
{
    auto isEnd = [&](const Node* n) { return n == net.entryNode || n == net.exitNode; };
    // Freeing a node can leave a neighbour without links, so the passes go on until one removes
    // nothing. ENTER has no predecessors and EXIT no successors, hence the exemption.
    for (bool removed = true; removed;) {
        removed = false;
        for (Node* n = net.chain; n;) {
            Node* next = n->chain;
            if (!isEnd(n) && (LinkCount(n->succ) == 0 || LinkCount(n->pred) == 0)) {
                FreeNode(n, &net.chain);
                removed = true;
            }
            n = next;
        }
    }
    // A nameless node is replaced by direct links from its predecessors to its successors,
    // provided the nodes on one side are all named. Others wait for a later pass, when their
    // nameless neighbours may be gone. The loop ends when a pass meets no nameless node or removes
    // none.
    for (bool any = true, removed = true; any && removed;) {
        any = false;
        removed = false;
        for (Node* n = net.chain; n;) {
            Node* next = n->chain;
            if (!n->name && !isEnd(n)) {
                any = true;
                const std::vector<Node*> succs = Links(n->succ);
                const std::vector<Node*> preds = Links(n->pred);
                bool succNamed = true, predNamed = true;
                for (const Node* s : succs)
                    succNamed = succNamed && s->name;
                for (const Node* p : preds)
                    predNamed = predNamed && p->name;
                if (succNamed || predNamed) {
                    for (Node* p : preds) {
                        if (p == n)
                            continue;
                        Remove(p->succ, n);
                        // With p's successors {x, n} and n's {a, b}, p ends with {x, a, b}. A set
                        // shared by several predecessors is merged again without further change.
                        Merge(p->succ, succs, n);
                    }
                    for (Node* s : succs) {
                        if (s == n)
                            continue;
                        Remove(s->pred, n);
                        Merge(s->pred, preds, n);
                    }
                    next = n->chain;
                    FreeNode(n, &net.chain);
                    removed = true;
                }
            }
            n = next;
        }
    }
    // Gives back spare capacity: a set with 2 links keeps 3 pointers, place 0 included. The new
    // address is stored in the set itself, so the nodes sharing it stay valid, and a later Append
    // can still grow it.
    std::unordered_set<LinkSet*> shrunk;
    for (Node* n = net.chain; n; n = n->chain) {
        for (LinkSet* set : {n->succ, n->pred}) {
            if (set && set->maxLinks > set->nLinks && shrunk.insert(set).second) {
                set->links = static_cast<Node**>(ArenaRealloc(set->links, sizeof(Node*) * (set->nLinks + 1)));
                set->maxLinks = set->nLinks;
            }
        }
    }
}

Network NetworkParser::Parse()
{
    NextChar();
    NextSym();
    NetworkDefinition* definitions = nullptr;
    // Definitions of the form $name = expression ; come first, and the opening bracket of the main
    // expression ends the loop.
    while (m_sym != LPAR) {
        if (m_sym == ENDSYM)
            ParseError(1);
        if (m_sym != VARIABLE)
            ParseError(4);
        NameCell* cell = GetLabId(m_ident.c_str(), true);
        NextSym();
        if (m_sym != EQUALS)
            ParseError(5);
        NextSym();
        Node* chain = nullptr;
        // This points to a local of the current turn, so it must be set again before nodes are
        // made for the next expression.
        m_chain = &chain;
        const Ends ends = Expression();
        if (m_sym != SEMI)
            ParseError(6);
        NextSym();
        auto* def = static_cast<NetworkDefinition*>(ArenaCalloc(1, sizeof(NetworkDefinition)));
        *def = {cell, ends.entry, ends.exit, chain, definitions};
        // A second definition of a name replaces the first for later uses, while the list keeps
        // both so that both are freed.
        definitions = def;
        cell->subNetwork = def;
    }
    Network net;
    m_chain = &net.chain;
    NextSym();
    const Ends ends = Expression();
    if (m_sym != RPAR)
        ParseError(7);
    NextSym();
    if (m_sym != ENDSYM)
        ParseError(2);
    net.entryNode = CreateNode(GetLabId("ENTER", true), &net.chain, kSetStep, 1);
    net.exitNode = CreateNode(GetLabId("EXIT", true), &net.chain, 1, kSetStep);
    JoinNodes(net.entryNode, ends.entry);
    JoinNodes(ends.exit, net.exitNode);
    // The network holds copies of these nodes, so the originals can go. Clearing subNetwork keeps
    // a later parse from finding a freed definition.
    while (definitions) {
        NetworkDefinition* next = definitions->next;
        FreeChain(definitions->chain);
        definitions->name->subNetwork = nullptr;
        ArenaFree(definitions);
        definitions = next;
    }
    Simplify(net);
    return net;
}

} // namespace

Network ParseNetwork(const char* name, LipSyncConfigAdaptor& streams)
{
    std::istringstream in;
    streams.get_stream(name, in);
    if (in.str().empty())
        Error(3, "InitScan: Cannot open Network Defn file %s", name);
    // The parser keeps its place in the text, so one object serves one Parse.
    return NetworkParser(in.str()).Parse();
}

} // namespace LipSync
