#pragma once

#include "DataFile.h"
#include "HMMDef.h"
#include "LipSincer.h"
#include "Matrix.h"
#include "Network.h"

#include <vector>

class CLipSyncProgressCallBack;

namespace LipSync {

class LipSyncConfigAdaptor;
struct PhoneInstance;
struct PLR;

// A hypothesis: its log likelihood, the instance of the word it is in (null:
// no token) and the last word boundary it passed.
struct Token
{
    double like;
    PhoneInstance* where;
    PLR* path;
};

enum InstanceKind : int
{
    UNLABELLED = 0,
    WORD_INTERNAL = 1,
    WORD_END = 2,
    WORD_BEGIN_MARKER = 3,
    WORD_END_MARKER = 4
};

// The decoder's view of one network node.
struct PhoneInstance
{
    HMMDef* hmm; // null for word-begin and word-end markers
    Node* node;
    bool active;
    int kind;
    short bigramIndex;
    Token* tokens; // states 1 ... N (one token for markers)
    int lastFrame; // the frame of the last path record made for a word leaving here
    PLR* plr;
};

// A word boundary on a path.
struct PLR
{
    bool mark;
    double like;
    PhoneInstance* word; // the word that ended
    PLR* prev;
    int frame; // the frame at which it ended
    PLR* link; // in the used or the free list
};

// The output values of one definition's emitting states for the current
// frame.
struct XInfo
{
    float* values; // states 2 ... N - 1
    bool computed;
};

struct DecoderState
{
    HMMList hmmList;
    int vecSize = 0;
    int numStreams = 0;
    short parmKind = 0;
    Streams ot;
    NameCell* enterId = nullptr;
    NameCell* exitId = nullptr;
    NameCell* wdBeginId = nullptr;
    NameCell* wdEndId = nullptr;
    Network net;
    int numModels = 0;
    int maxStates = 0;
    Matrix* bigram = nullptr;
    bool useBigram = false;
    std::vector<PhoneInstance*> active;
    std::vector<PhoneInstance*> wdBegins;
    std::vector<PhoneInstance*> wdEnds;
    PLR* usedPLR = nullptr;
    PLR* freePLR = nullptr;
    int plrMade = 0;
    int samplePeriod = 0;
    double bestLike = 0.0;
};

// Empties the name table and sets the decoder up from the built-in streams.
void InitDecoder(LipSyncConfigAdaptor& streams);
// Loads the models, the network and the bigram and attaches an instance to
// every word node.
void Initialise(const char* listName, const char* netName, const char* bigramName, LipSyncConfigAdaptor& streams);
// Decodes one block of MFCC_E observations into a time list. Returns 0 when
// done, -1 when the callback asked to cancel. `progress` may be null.
int MatchData(DataFile* observations, std::vector<LipSincer::OneMouth_t>& times, CLipSyncProgressCallBack* progress);
// Frees every path record, used and free.
void DisposePLR();

} // namespace LipSync
