/*
 * Finds the most likely word sequence for a block of observations by passing tokens through a
 * network of models, and writes it out as timed mouth letters. Initialise loads models, network
 * and bigram into the shared DecoderState and must run before MatchData. For each frame, MatchData
 * scores the states, steps the active models, passes exit tokens on to the following words and
 * records the word boundaries crossed. Tokens point to chains of these records, which
 * OutputResults follows backwards after the last frame.
 */
#include "Decoder.h"

#include "Bigram.h"
#include "CLipSyncProgressCallBack.h"
#include "LipSyncException.h"
#include "LipSyncState.h"
#include "LogMath.h"
#include "StateOutput.h"

#include <cstring>
#include <limits>
#include <string>

namespace LipSync {

namespace {

// Counts records handed out since the last collection, not records alive.
constexpr int kCollectEvery = 400;
constexpr int kMaxStatesStack = 65; // states of the largest definition the reader accepts, plus one

DecoderState& State()
{
    return LipsyncMemoryManager::Current().State().decoder;
}

// A null `where` marks an empty token, and code that reads tokens tests it before using the
// likelihood or the path.
const Token kNoToken = {LZERO, nullptr, nullptr};

bool IsEnd(const DecoderState& dec, const Node* node)
{
    return node == dec.net.entryNode || node == dec.net.exitNode;
}

int TokenCount(const PhoneInstance* inst)
{
    return inst->hmm ? inst->hmm->numStates : 1;
}

// The token that leaves an instance.
Token& ExitToken(PhoneInstance* inst)
{
    return inst->tokens[TokenCount(inst)];
}

// Clears the tokens on joining, because the array may still hold those of an earlier block. An
// instance that is already active keeps its tokens and is not listed twice.
void Activate(DecoderState& dec, PhoneInstance* inst)
{
    if (inst->active)
        return;
    inst->active = true;
    for (int i = 1; i <= TokenCount(inst); ++i)
        inst->tokens[i] = kNoToken;
    dec.active.push_back(inst);
}

void AttachInstances(DecoderState& dec)
{
    for (Node* node = dec.net.chain; node; node = node->chain) {
        // The entry and exit nodes get no instance, which is why later walks over the chain test
        // node->inst for null.
        if (IsEnd(dec, node))
            continue;
        auto* inst = static_cast<PhoneInstance*>(ArenaCalloc(1, sizeof(PhoneInstance)));
        inst->node = node;
        node->inst = inst;
        if (node->name && node->name == dec.wdBeginId) {
            inst->kind = WORD_BEGIN_MARKER;
        } else if (node->name && node->name == dec.wdEndId) {
            inst->kind = WORD_END_MARKER;
        } else {
            // Names are compared by name cell address, not by text.
            for (int i = 1; i <= dec.hmmList.numLogical && !inst->hmm; ++i)
                if (dec.hmmList.entries[i].logical == node->name)
                    inst->hmm = dec.hmmList.entries[i].def;
            if (!inst->hmm)
                Error(340, "AttachDefinition: Cannot find def %s to attach", node->name ? node->name->name : "");
            ++dec.numModels;
        }
        // One element more than there are tokens, because states are numbered from 1.
        inst->tokens = static_cast<Token*>(ArenaCalloc(TokenCount(inst) + 1, sizeof(Token)));
        inst->lastFrame = 0;
    }
}

void MarkWordInternal(PhoneInstance* inst)
{
    // Walks from a word-begin marker to the word-end markers.
    std::vector<PhoneInstance*> todo = {inst};
    while (!todo.empty()) {
        PhoneInstance* p = todo.back();
        todo.pop_back();
        for (int i = 1; i <= LinkCount(p->node->succ); ++i) {
            PhoneInstance* s = p->node->succ->links[i]->inst;
            // Labelling an instance before it is queued makes loops in the network end, and
            // markers stop the walk because they already have a kind.
            if (s && s->kind == UNLABELLED) {
                s->kind = WORD_INTERNAL;
                todo.push_back(s);
            }
        }
    }
}

void LabelPhoneInsts(DecoderState& dec)
{
    int begins = 0, ends = 0;
    for (Node* node = dec.net.chain; node; node = node->chain) {
        if (node->inst) {
            begins += node->inst->kind == WORD_BEGIN_MARKER;
            ends += node->inst->kind == WORD_END_MARKER;
        }
    }
    if (begins != ends)
        Error(341, "LabelPhoneInsts: Different num WD_BEGIN (%d) & WD_END nodes (%d)", begins, ends);
    if (begins > 0) {
        for (Node* node = dec.net.chain; node; node = node->chain)
            if (node->inst && node->inst->kind == WORD_BEGIN_MARKER)
                MarkWordInternal(node->inst);
    }
    // What lies outside the markers is a complete word in a single model. Without any markers this
    // applies to all the models, and PropagateExits passes on tokens only from this kind.
    for (Node* node = dec.net.chain; node; node = node->chain)
        if (node->inst && node->inst->kind == UNLABELLED)
            node->inst->kind = WORD_END;
}

// Copies each word's row number from its name cell into the instance, so LoadBigram must have run
// first. Word-internal instances are skipped, as no bigram is applied between the parts of a word.
void SetBigramIndex(DecoderState& dec, const char* bigramName)
{
    for (Node* node = dec.net.chain; node; node = node->chain) {
        if (IsEnd(dec, node) || !node->inst || node->inst->kind == WORD_INTERNAL)
            continue;
        NameCell* label = node->wordLabel ? node->wordLabel : node->name;
        std::string word = label ? label->name : "";
        // Works on a copy, so the text in the name cell stays as it is.
        TriStrip(word.data());
        NameCell* cell = GetLabId(word.c_str(), true);
        if (cell->bigramIndex == 0)
            Error(344, "SetBigramIndex: Label %s not found in bigram file %s", word.c_str(), bigramName);
        node->inst->bigramIndex = static_cast<short>(cell->bigramIndex);
    }
}

// Puts the decoder back to the start of a block: nothing is active except the instances behind the
// entry node, and no boundary has been passed.
void InitModels(DecoderState& dec)
{
    for (Node* node = dec.net.chain; node; node = node->chain) {
        if (node->inst) {
            node->inst->active = false;
            node->inst->lastFrame = 0;
        }
    }
    dec.active.clear();
    dec.wdBegins.clear();
    dec.wdEnds.clear();
    const LinkSet* first = dec.net.entryNode->succ;
    for (int i = 1; i <= LinkCount(first); ++i) {
        PhoneInstance* inst = first->links[i]->inst;
        if (!inst || inst->kind == WORD_END_MARKER)
            Error(342, "InitModels: inappropriate unit connected to entry node in syn net");
        Activate(dec, inst);
        // Likelihood 0 is the logarithm of 1: the starting words are equally likely, and no bigram
        // value is added for the first word.
        inst->tokens[1] = {0.0, inst, nullptr};
    }
    // Every record goes back to the free list.
    while (dec.usedPLR) {
        // The records can be reused at once, because the tokens just placed have no path and other
        // instances are cleared when they are activated.
        PLR* next = dec.usedPLR->link;
        dec.usedPLR->link = dec.freePLR;
        dec.freePLR = dec.usedPLR;
        dec.usedPLR = next;
    }
    dec.plrMade = 0;
}

// One Viterbi step: each emitting state takes the best token that can reach it, adds the
// transition and the state's output value, and keeps only that one. On a tie the lower state wins.
void StepModel(DecoderState& dec, PhoneInstance* inst)
{
    const HMMDef* hmm = inst->hmm;
    if (!hmm)
        return;
    const int N = hmm->numStates;
    const Matrix& a = *hmm->transP;
    const float* b = hmm->hook->values;
    Token* tok = inst->tokens;
    // New tokens are collected apart from the old ones, since writing them in place would let a
    // token pass several states in one frame. Initialise makes sure that the state count fits this
    // array.
    Token fresh[kMaxStatesStack];
    for (int j = 2; j < N; ++j) {
        int best = 0;
        double bestValue = 0.0;
        for (int i = 1; i < N; ++i) {
            // Transitions at or below LSMALL count as impossible.
            if (tok[i].where && a(i, j) > LSMALL) {
                const double v = tok[i].like + a(i, j);
                if (!best || v > bestValue) {
                    best = i;
                    bestValue = v;
                }
            }
        }
        if (best) {
            fresh[j] = tok[best];
            // The output values start at state 2, so state j uses element j - 2.
            fresh[j].like = bestValue + b[j - 2];
            if (fresh[j].like > dec.bestLike)
                dec.bestLike = fresh[j].like;
        } else {
            fresh[j] = kNoToken;
        }
    }
    for (int j = 2; j < N; ++j)
        tok[j] = fresh[j];
    // The exit state N consumes no observation, so it is filled from the tokens just updated, and
    // no output value is added.
    int best = 0;
    double bestValue = 0.0;
    for (int i = 2; i < N; ++i) {
        if (tok[i].where && a(i, N) > LSMALL) {
            const double v = tok[i].like + a(i, N);
            if (!best || v > bestValue) {
                best = i;
                bestValue = v;
            }
        }
    }
    if (best) {
        tok[N] = tok[best];
        tok[N].like = bestValue;
        if (bestValue > dec.bestLike)
            dec.bestLike = bestValue;
    } else {
        tok[N] = kNoToken;
    }
}

void PropagateExits(DecoderState& dec)
{
    for (PhoneInstance* marker : dec.wdBegins)
        marker->active = false;
    for (PhoneInstance* marker : dec.wdEnds)
        marker->active = false;
    dec.wdBegins.clear();
    dec.wdEnds.clear();
    // Activate appends to the list inside this loop, which could invalidate iterators. The count
    // is fixed first, since instances added now have no exit token yet.
    const std::size_t count = dec.active.size();
    for (std::size_t k = 0; k < count; ++k) {
        PhoneInstance* w = dec.active[k];
        if (w->kind != WORD_END || !w->hmm)
            continue;
        const Token exit = ExitToken(w);
        if (!(exit.like > LZERO))
            continue;
        const LinkSet* succ = w->node->succ;
        for (int i = 1; i <= LinkCount(succ); ++i) {
            PhoneInstance* s = succ->links[i]->inst;
            if (!s)
                continue;
            Activate(dec, s);
            // The row is the word being left and the column the word being entered.
            const double y = exit.like + (*dec.bigram)(w->bigramIndex, s->bigramIndex);
            // Only the best arrival is kept. `where` still names the word that ended;
            // RecordDecisions needs it and then replaces it.
            if (y > LSMALL && y > s->tokens[1].like)
                s->tokens[1] = {y, exit.where, exit.path};
        }
    }
}

// Takes a record from the free list if there is one and otherwise allocates it. It goes to the
// head of the used list, where CollectPLR can find it.
PLR* NewPLR(DecoderState& dec)
{
    PLR* p = dec.freePLR;
    if (p)
        dec.freePLR = p->link;
    else
        p = static_cast<PLR*>(ArenaMalloc(sizeof(PLR)));
    *p = PLR {};
    p->link = dec.usedPLR;
    dec.usedPLR = p;
    ++dec.plrMade;
    return p;
}

void RecordDecisions(DecoderState& dec, int t)
{
    for (PhoneInstance* q : dec.active) {
        Token& entry = q->tokens[1];
        if (!(entry.like > LSMALL))
            continue;
        PhoneInstance* p = entry.where;
        if (p && p->kind != WORD_INTERNAL) {
            // One exit token may have entered several words in this frame. They share a single
            // record, as they have the same history. Frames count from 1, so a lastFrame of 0
            // matches none.
            if (p->lastFrame != t) {
                PLR* record = NewPLR(dec);
                record->prev = entry.path;
                record->word = p;
                record->like = entry.like;
                record->frame = t;
                p->plr = record;
                p->lastFrame = t;
            }
            entry.path = p->plr;
        }
        // From here on the token belongs to the word it has entered, and the copies StepModel
        // makes carry this along to the exit.
        entry.where = q;
    }
}

// Mark and sweep: records that can be reached from a live token are kept, the others go to the
// free list. The instances' own plr pointers need no tracing, because RecordDecisions reads one
// only in the frame that set it, and collection runs before that.
void CollectPLR(DecoderState& dec)
{
    for (PLR* p = dec.usedPLR; p; p = p->link)
        p->mark = false;
    for (PhoneInstance* inst : dec.active) {
        for (int i = 1; i <= TokenCount(inst); ++i) {
            if (!inst->tokens[i].where)
                continue;
            // Stops at a marked record, since everything before it in the chain is marked already.
            for (PLR* p = inst->tokens[i].path; p && !p->mark; p = p->prev)
                p->mark = true;
        }
    }
    // Holds the address of the link to the current record, so the head of the list is unlinked
    // like any other.
    PLR** link = &dec.usedPLR;
    while (*link) {
        PLR* p = *link;
        if (p->mark) {
            link = &p->link;
        } else {
            *link = p->link;
            p->link = dec.freePLR;
            dec.freePLR = p;
        }
    }
    dec.plrMade = 0;
}

void AppendSpan(
    const DecoderState& dec, std::vector<LipSincer::OneMouth_t>& times, int first, int last, const PhoneInstance* word)
{
    const NameCell* label = word->node->wordLabel;
    if (!label)
        return;
    const char c = label->name[0];
    // Letters other than A to G and X are written as X.
    const char letter = c == 'X' || (c >= 'A' && c <= 'G') ? c : 'X';
    // Both ends are included: frames 3 to 7 at a period of 100000 units of 100 ns give 5 * 100000,
    // which is 50 ms. The product is formed in 64 bits and checked before it is narrowed.
    const int64_t duration = static_cast<int64_t>(last - first + 1) * dec.samplePeriod;
    if (duration > std::numeric_limits<int32_t>::max())
        Error(1000, "OutputResults: a word of %d frames is too long", last - first + 1);
    times.push_back({letter, static_cast<int32_t>(duration)});
}

// Picks the best token among the instances that lead to the exit node and writes out its history.
// If there is none, `times` is left unchanged.
void OutputResults(DecoderState& dec, std::vector<LipSincer::OneMouth_t>& times, const char* name, int T)
{
    const Token* best = nullptr;
    const PhoneInstance* winner = nullptr;
    const LinkSet* pred = dec.net.exitNode->pred;
    for (int i = 1; i <= LinkCount(pred); ++i) {
        PhoneInstance* inst = pred->links[i]->inst;
        if (!inst || !inst->active)
            continue;
        const Token& tok = inst->hmm ? ExitToken(inst) : inst->tokens[1];
        if (tok.where && tok.like > LZERO && (!best || tok.like > best->like)) {
            best = &tok;
            winner = inst;
        }
    }
    if (!best) {
        Error(0, "No tokens survived to end of input for %s", name);
        return;
    }
    // The records link from the newest to the oldest, so they are gathered first and written in
    // reverse.
    std::vector<const PLR*> chain;
    for (const PLR* p = best->path; p; p = p->prev)
        chain.push_back(p);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const PLR* r = *it;
        // A word starts one frame after the previous one ended. Records at frames 12 and 30 with T
        // = 50 give 1 to 12, 13 to 30 and, from the call after the loop, 31 to 50 for the winner.
        AppendSpan(dec, times, r->prev ? r->prev->frame + 1 : 1, r->frame, r->word);
    }
    AppendSpan(dec, times, best->path ? best->path->frame + 1 : 1, T, winner);
}

} // namespace

void InitDecoder(LipSyncConfigAdaptor& streams)
{
    // Must come first: LoadBigram takes a name cell that already has an index for a duplicate row.
    InitLabel();
    Initialise("reclist", "network", "bigram", streams);
}

// The order matters. The special names and the network's names must be in the name table before
// the bigram is read, because LoadBigram only looks names up, and the instances must be labelled
// before they get their bigram indices.
void Initialise(const char* listName, const char* netName, const char* bigramName, LipSyncConfigAdaptor& streams)
{
    LipSyncState& state = LipsyncMemoryManager::Current().State();
    DecoderState& dec = state.decoder;
    dec.hmmList = CreateHMMList(listName, streams);
    LoadHMMDefs(&dec.hmmList, streams, nullptr);
    if (dec.hmmList.numPhysical < 1)
        Error(340, "AttachDefinition: Cannot find def %s to attach", listName);
    const HMMDef* first = dec.hmmList.physical[1];
    dec.vecSize = first->vecSize;
    dec.numStreams = first->swidth[0];
    dec.parmKind = first->parmKind;
    // CheckData compares observations with these values.
    state.models = {dec.vecSize, dec.parmKind};
    for (int i = 1; i <= dec.hmmList.numPhysical; ++i) {
        HMMDef* def = dec.hmmList.physical[i];
        if (def->numStates > kMaxStatesStack - 1)
            Error(1000, "Initialise: %d states are more than the decoder handles", def->numStates);
        // StepModel reads the output values of the current frame through this hook.
        def->hook = static_cast<XInfo*>(ArenaCalloc(1, sizeof(XInfo)));
        def->hook->values = static_cast<float*>(ArenaCalloc(def->numStates, sizeof(float)));
        dec.maxStates = std::max<int>(dec.maxStates, def->numStates);
    }
    MakeStreams(&dec.ot, first->swidth);
    dec.exitId = GetLabId("EXIT", true);
    dec.enterId = GetLabId("ENTER", true);
    dec.wdBeginId = GetLabId("WD_BEGIN", true);
    dec.wdEndId = GetLabId("WD_END", true);
    dec.net = ParseNetwork(netName, streams);
    AttachInstances(dec);
    LabelPhoneInsts(dec);
    if (bigramName) {
        dec.bigram = LoadBigram(bigramName, streams);
        dec.useBigram = true;
        SetBigramIndex(dec, bigramName);
    }
    dec.active.reserve(dec.numModels);
}

int MatchData(DataFile* observations, std::vector<LipSincer::OneMouth_t>& times, CLipSyncProgressCallBack* progress)
{
    DecoderState& dec = State();
    SpOp(observations);
    CheckData(observations, "dummy");
    dec.samplePeriod = observations->sampPeriod;
    InitModels(dec);
    const int T = observations->nSamples;
    if (progress)
        progress->SetMax(T);
    for (int t = 1; t <= T; ++t) {
        GetStreams(observations, t - 1, dec.ot);
        PSetbjot();
        dec.bestLike = LZERO;
        for (std::size_t k = 0; k < dec.active.size(); ++k)
            StepModel(dec, dec.active[k]);
        // The entry tokens have been used by the step above. They must be emptied before
        // PropagateExits, which keeps the better of the old and the new token; otherwise a word
        // could be entered again by last frame's token.
        for (PhoneInstance* inst : dec.active)
            inst->tokens[1] = kNoToken;
        PropagateExits(dec);
        if (dec.plrMade >= kCollectEvery)
            CollectPLR(dec);
        // The last word is still open at frame T, so OutputResults closes it itself and no
        // boundary is recorded.
        if (t == T)
            OutputResults(dec, times, "nil", T);
        else
            RecordDecisions(dec, t);
        // A cancel skips SpClose, so the record keeps its data area.
        if (progress && !progress->StepTo(t))
            return -1;
    }
    SpClose(observations);
    return 0;
}

// Active tokens may still point to the freed records, so decoding can only continue through
// InitModels, as MatchData does.
void DisposePLR()
{
    DecoderState& dec = State();
    for (PLR** list : {&dec.usedPLR, &dec.freePLR}) {
        while (*list) {
            PLR* next = (*list)->link;
            ArenaFree(*list);
            *list = next;
        }
    }
    dec.plrMade = 0;
}

} // namespace LipSync
