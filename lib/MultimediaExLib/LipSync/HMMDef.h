#pragma once

#include "DataFile.h"
#include "Label.h"
#include "Matrix.h"

#include <cstdint>

namespace LipSync {

class LipSyncConfigAdaptor;
struct XInfo;

enum CovKind : short
{
    DIAGC = 0,
    FULLC = 1,
    XFORMC = 2
};
enum DurKind : short
{
    NULLD = 0,
    POISSOND = 1,
    GAMMAD = 2,
    GEND = 3
};

// One Gaussian mixture component.
struct MixPDF
{
    void* outCache;
    int32_t nUse;
    SVector* mean;
    SVector* var; // diagonal covariance
    SMatrix* inv; // full covariance: the inverse, symmetric
    SMatrix* xform; // transform covariance
    float gConst; // n ln(2 pi) + ln |covariance|
};

struct MixtureElem
{
    float weight;
    MixPDF* mpdf;
};

struct StreamElem
{
    int32_t nMix;
    MixtureElem* spdf; // components 1 ... nMix
};

struct StateInfo
{
    void* outCache;
    int32_t nUse;
    SVector* weights; // stream weights, or null
    StreamElem* pdf; // streams 1 ... S
    SVector* dur;
};

struct StateElem
{
    StateInfo* info;
    NameCell* name;
};

// One hidden Markov model: states 1 and N do not emit.
struct HMMDef
{
    short numStates;
    short vecSize;
    short swidth[kMaxStreams + 1]; // swidth[0] = S
    short parmKind;
    short ckind;
    short dkind;
    StateElem* svec; // states 2 ... N - 1
    SMatrix* transP; // natural-log transition probabilities
    int32_t nUse;
    XInfo* hook; // the decoder's output cache
};

struct HMMEntry
{
    NameCell* logical;
    NameCell* physical;
    HMMDef* def;
};

struct HMMList
{
    short numLogical = 0;
    short numPhysical = 0;
    HMMEntry* entries = nullptr; // 1 ... numLogical
    HMMDef** physical = nullptr; // 1 ... numPhysical
};

// Reads the model list from the named stream.
HMMList CreateHMMList(const char* listName, LipSyncConfigAdaptor& streams);
// Reads one definition per distinct physical name from the stream of that
// name (plus "." and the extension when one is given).
void LoadHMMDefs(HMMList* list, LipSyncConfigAdaptor& streams, const char* extension);

// Symbol codes of the binary definition streams.
enum HMMSymbol : int
{
    BEGINHMM = 0,
    USEMACRO = 1,
    ENDHMM = 2,
    NUMMIXES = 3,
    NUMSTATES = 4,
    STREAMINFO = 5,
    VECSIZE = 6,
    NDUR = 7,
    PDUR = 8,
    GDUR = 9,
    GENDUR = 10,
    DIAGCSYM = 11,
    FULLCSYM = 12,
    XFORMCSYM = 13,
    STATE = 14,
    TMIX = 15,
    MIXTURE = 16,
    STREAM = 17,
    SWEIGHTS = 18,
    MEAN = 19,
    VARIANCE = 20,
    INVCOVAR = 21,
    XFORM = 22,
    GCONST = 23,
    DURATION = 24,
    STATENAME = 25,
    TRANSP = 26,
    PARMKIND = 27, // coded as 500 in the stream: the kind MFCC_E_D_A
    EOFSYM = 29,
};
constexpr float kParmKindCode = 500.0f;

} // namespace LipSync
