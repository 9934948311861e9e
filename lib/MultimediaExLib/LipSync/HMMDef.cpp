/*
 * Builds the recogniser's models in the arena from a text list of names and one binary stream for
 * each distinct model. CreateHMMList makes the entries with no definitions attached, and
 * LoadHMMDefs then fills them, so the two run in that order. A definition is parsed by a
 * DefinitionReader, a descent parser with a single symbol of lookahead: its methods test the
 * current symbol, read the numbers that belong to it and step on. Once the closing symbols are
 * read, a final check validates the whole model and computes the constants that the stream left
 * out. Arrays are indexed from 1, so they carry one extra slot at index 0.
 */
#include "HMMDef.h"

#include "LipSyncConfigAdaptor.h"
#include "LipSyncException.h"
#include "LipSyncState.h"
#include "LogMath.h"

#include <cmath>
#include <cstring>
#include <sstream>
#include <string>

namespace LipSync {

namespace {

// Sizes beyond these cannot come from a model definition of this program;
// refusing them keeps a damaged stream from asking for huge allocations.
constexpr int kMaxStates = 64;
constexpr int kMaxWidth = 1024;
constexpr int kMaxMixes = 1024;

// Asks for at least one element, so a count of 0 is still a valid request. The reader counts on
// zero-filled memory: a null pointer or a weight of 0 later means that the stream gave no value.
template <class T> T* ArenaArray(int count)
{
    return static_cast<T*>(ArenaCalloc(count > 0 ? count : 1, sizeof(T)));
}

// Parses one definition. It keeps the stream by reference and the name by pointer, so both must
// outlive the reader.
class DefinitionReader
{
public:
    DefinitionReader(std::istream& in, const char* name)
        : m_in(in)
        , m_name(name)
    { }

    HMMDef* Read();

private:
    [[noreturn]] void Syntax(const std::string& message);
    float GetFloat();
    // A number that follows a symbol; -1 when it is no usable number.
    int GetIndex();
    int GetInt(int low, int high, const char* what);
    void NextSymbol();
    void Expect(int symbol, const char* message);
    void ReadOptions(HMMDef* def, int* nMix);
    void ReadState(HMMDef* def);
    MixPDF* ReadComponent(const HMMDef* def);
    void FillEmptyComponents(const HMMDef* def, StateInfo* info);
    void ReadTransP(HMMDef* def);
    void Check(HMMDef* def);

    std::istream& m_in;
    const char* m_name;
    // The symbol read last, or -1 before the first one. ReadOptions, ReadState and ReadComponent
    // leave it on the first symbol that is not theirs, while ReadTransP stops after its matrix and
    // leaves the step to Read.
    int m_symbol = -1;
};

// Logs the stream name and current symbol before raising the error. The closing throw keeps the
// [[noreturn]] promise, which callers rely on when they use a value right after a range test.
void DefinitionReader::Syntax(const std::string& message)
{
    LogWarning(std::string(40, '-'));
    LogWarning(std::string("HMM Def Error: ") + m_name + " at symbol " + std::to_string(m_symbol));
    LogWarning(message);
    LogWarning(std::string(40, '-'));
    Error(10, "HMError: %s", message.c_str());
    throw LipSyncException(10, message); // Error has raised already
}

// Symbols, counts and values are all stored as raw floats in the byte order of the machine. A
// stream that is empty or cut short ends here, because a partial read counts as a failure.
float DefinitionReader::GetFloat()
{
    float v;
    if (!m_in.read(reinterpret_cast<char*>(&v), sizeof v))
        Syntax("GetFloat: Float Expected");
    return v;
}

int DefinitionReader::GetIndex()
{
    const float v = GetFloat();
    // The limit keeps the conversion to int defined. The result -1 needs no test of its own, since
    // it fails the range or equality test that each caller makes.
    return std::isfinite(v) && std::fabs(v) < 1.0e6f ? static_cast<int>(v) : -1;
}

int DefinitionReader::GetInt(int low, int high, const char* what)
{
    const float v = GetFloat();
    // The test is written as a negation so that NaN is refused too. The upper bound allows for
    // truncation: with high = 64, the value 64.5 passes and becomes 64, while 65 is refused.
    if (!(v >= low && v < high + 1.0f))
        Syntax(std::string(what) + " out of range");
    return static_cast<int>(v);
}

void DefinitionReader::NextSymbol()
{
    const float v = GetFloat();
    // This test must come before the range test below, which would refuse 500 as too large.
    if (v == kParmKindCode) {
        m_symbol = PARMKIND;
        return;
    }
    // Checking the range first keeps the cast defined for infinities and huge values. The limit of
    // 30 lies just above EOFSYM, the highest code.
    const int code = std::isfinite(v) && v > -1.0f && v < 30.0f ? static_cast<int>(v) : -1;
    // Code 27 is refused because PARMKIND is reached only through its special value above, and 28
    // belongs to no symbol.
    if (code < 0 || code == 27 || code == 28) {
        m_symbol = -1;
        Error(1, "Str2SampKind: Unknown Sample Kind %s", "???");
    }
    m_symbol = code;
    // These symbols need a text argument, which a stream made of floats cannot carry.
    if (code == USEMACRO || code == TMIX || code == STATENAME)
        Syntax("GetString: String in a binary stream");
}

void DefinitionReader::Expect(int symbol, const char* message)
{
    if (m_symbol != symbol)
        Syntax(message);
}

// Sets defaults first and then lets options override them until the first STATE symbol. Any symbol
// that is not an option is an error, so a definition without states is refused here.
void DefinitionReader::ReadOptions(HMMDef* def, int* nMix)
{
    def->numStates = 5;
    def->vecSize = 12;
    def->swidth[0] = 1;
    def->swidth[1] = 12;
    def->parmKind = MFCC;
    def->ckind = DIAGC;
    def->dkind = NULLD;
    for (int s = 1; s <= kMaxStreams; ++s)
        nMix[s] = 1;
    while (m_symbol != STATE) {
        switch (m_symbol) {
        case NUMSTATES:
            def->numStates = static_cast<short>(GetInt(3, kMaxStates, "NumStates"));
            break;
        case STREAMINFO: {
            const int S = GetInt(1, 1000, "StreamInfo");
            // Must stay ahead of the loop below, because swidth has room for only kMaxStreams
            // widths after its count.
            if (S > kMaxStreams)
                Syntax("Stream limit exceeded");
            def->swidth[0] = static_cast<short>(S);
            for (int s = 1; s <= S; ++s)
                def->swidth[s] = static_cast<short>(GetInt(1, kMaxWidth, "Stream width"));
            break;
        }
        case VECSIZE:
            def->vecSize = static_cast<short>(GetInt(1, kMaxWidth, "VecSize"));
            // With a single stream the vector is the stream, so its width follows: a size of 39
            // gives swidth[1] = 39. With several streams the widths come from STREAMINFO and are
            // left alone.
            if (def->swidth[0] == 1)
                def->swidth[1] = def->vecSize;
            break;
        case NDUR:
        case PDUR:
        case GDUR:
        case GENDUR:
            // Relies on the duration symbols and DurKind having the same order: GDUR is 9, and 9 -
            // 7 = 2 is GAMMAD. A change to either enum must keep this.
            def->dkind = static_cast<short>(m_symbol - NDUR);
            break;
        case DIAGCSYM:
        case FULLCSYM:
        case XFORMCSYM:
            // The same mapping as for durations: FULLCSYM is 12, and 12 - 11 = 1 is FULLC.
            def->ckind = static_cast<short>(m_symbol - DIAGCSYM);
            break;
        case PARMKIND:
            def->parmKind = MFCC_E_D_A;
            break;
        default:
            Syntax("GetOption: Ilegal Option Symbol");
        }
        NextSymbol();
    }
    // The sum is taken only now because the options may come in any order. Three streams of 13,
    // for example, need a vector size of 39.
    int sum = 0;
    for (int s = 1; s <= def->swidth[0]; ++s)
        sum += def->swidth[s];
    if (sum != def->vecSize)
        Error(10, "LoadOptions: Sum of Stream widths %d != vecSize %d", sum, def->vecSize);
}

// Reads a mean, then the one form of covariance that the model's ckind calls for, then an optional
// constant. The options must therefore be complete before any component is read.
MixPDF* DefinitionReader::ReadComponent(const HMMDef* def)
{
    auto* mp = ArenaArray<MixPDF>(1);
    Expect(MEAN, "<Mean> symbol expected in GetMean");
    mp->mean = new SVector(GetInt(1, kMaxWidth, "Mean size"));
    mp->mean->Read(m_in);
    NextSymbol();
    switch (def->ckind) {
    case DIAGC:
        Expect(VARIANCE, "<Variance> symbol expected in GetVariance");
        mp->var = new SVector(GetInt(1, kMaxWidth, "Variance size"));
        mp->var->Read(m_in);
        break;
    case FULLC: {
        Expect(INVCOVAR, "<InvCovar> symbol expected in GetInvcovar");
        const int n = GetInt(1, kMaxWidth, "InvCovar size");
        mp->inv = new SMatrix(n, n);
        mp->inv->ReadSymMatrix(m_in);
        break;
    }
    default: {
        Expect(XFORM, "<XFORMTBT> symbol expected in GetTransform");
        const int rows = GetInt(1, kMaxWidth, "Xform rows");
        const int columns = GetInt(1, kMaxWidth, "Xform columns");
        mp->xform = new SMatrix(rows, columns);
        mp->xform->Read(m_in);
        break;
    }
    }
    NextSymbol();
    // LZERO marks the constant as not given. Check looks for exactly this value and computes the
    // constant from the covariance.
    mp->gConst = static_cast<float>(LZERO);
    if (m_symbol == GCONST) {
        mp->gConst = GetFloat();
        NextSymbol();
    }
    return mp;
}

// Gives each component that the stream skipped a placeholder with unit variance, so that no mpdf
// stays null. There is one placeholder per stream index, kept in the shared reader state, so
// states and models point to the same object and must not change it for themselves.
void DefinitionReader::FillEmptyComponents(const HMMDef* def, StateInfo* info)
{
    MixPDF** empty = LipsyncMemoryManager::Current().State().modelReader.emptyPdf;
    for (int s = 1; s <= def->swidth[0]; ++s) {
        StreamElem& stream = info->pdf[s];
        const int n = def->swidth[s];
        for (int m = 1; m <= stream.nMix; ++m) {
            if (stream.spdf[m].mpdf)
                continue;
            if (def->ckind == XFORMC)
                Error(1000, "EmptyMixPDF: Empty transform component");
            MixPDF*& shared = empty[s];
            // A placeholder made for an earlier model is reused, so its width has to match this
            // model's stream.
            if (shared && shared->mean->Size() != n)
                Error(999, "EmptyMixPDF: Size mismatch %d vs %d in EmptyMixPDF", n, shared->mean->Size());
            if (!shared) {
                shared = ArenaArray<MixPDF>(1);
                shared->mean = new SVector(n);
                if (def->ckind == DIAGC) {
                    shared->var = new SVector(n);
                    for (int i = 1; i <= n; ++i)
                        (*shared->var)(i) = 1.0f;
                } else {
                    shared->inv = new SMatrix(n, n);
                    for (int i = 1; i <= n; ++i)
                        (*shared->inv)(i, i) = 1.0f;
                }
                shared->gConst = static_cast<float>(LZERO);
            }
            stream.spdf[m].mpdf = shared;
        }
    }
}

// Reads one emitting state, numbered 2 to N - 1; with 5 states that is 2, 3 or 4. A state number
// given twice keeps the later definition.
void DefinitionReader::ReadState(HMMDef* def)
{
    const int S = def->swidth[0];
    const int s = GetIndex();
    if (s < 2 || s >= def->numStates)
        Syntax("State number out of range");
    auto* info = ArenaArray<StateInfo>(1);
    def->svec[s].info = info;
    info->pdf = ArenaArray<StreamElem>(S + 1);
    NextSymbol();
    int nMix[kMaxStreams + 1];
    // One component per stream is assumed when NUMMIXES is absent.
    for (int k = 1; k <= S; ++k)
        nMix[k] = 1;
    if (m_symbol == NUMMIXES) {
        for (int k = 1; k <= S; ++k)
            nMix[k] = GetInt(1, kMaxMixes, "NumMixes");
        NextSymbol();
    }
    for (int k = 1; k <= S; ++k) {
        info->pdf[k].nMix = nMix[k];
        info->pdf[k].spdf = ArenaArray<MixtureElem>(nMix[k] + 1);
    }
    if (m_symbol == SWEIGHTS) {
        if (GetIndex() != S)
            Syntax("Incorrect number of stream weights");
        info->weights = new SVector(S);
        info->weights->Read(m_in);
        NextSymbol();
    }
    // Both STREAM and MIXTURE may be left out. A state with one stream and one component can go
    // straight to MEAN, and it then fills component 1 of stream 1 with weight 1. The inner loop
    // takes further components of the same stream, the outer one further streams.
    do {
        int stream = 1;
        if (m_symbol == STREAM) {
            stream = GetIndex();
            if (stream < 1 || stream > S)
                Syntax("Stream index out of range");
            NextSymbol();
        }
        StreamElem& pdf = info->pdf[stream];
        do {
            int m = 1;
            float weight = 1.0f;
            if (m_symbol == MIXTURE) {
                m = GetIndex();
                if (m < 1 || m > pdf.nMix)
                    Syntax("Mixture index out of range");
                weight = GetFloat();
                NextSymbol();
            }
            pdf.spdf[m].weight = weight;
            pdf.spdf[m].mpdf = ReadComponent(def);
        } while (m_symbol == MIXTURE);
    } while (m_symbol == STREAM);
    // Durations must be present exactly when the model declares a duration kind; either mismatch
    // is an error.
    if (def->dkind != NULLD) {
        Expect(DURATION, "<Duration> symbol expected in GetDuration");
        info->dur = new SVector(GetInt(1, kMaxWidth, "Duration size"));
        info->dur->Read(m_in);
        NextSymbol();
    } else if (m_symbol == DURATION) {
        Syntax("Duration found when NULLD");
    }
    // Check demands weights when there are several streams, so missing ones become 1 each. With a
    // single stream the pointer may stay null.
    if (S > 1 && !info->weights) {
        info->weights = new SVector(S);
        for (int k = 1; k <= S; ++k)
            (*info->weights)(k) = 1.0f;
    }
    // Has to come last, since it takes each component that is still null to be missing.
    FillEmptyComponents(def, info);
}

void DefinitionReader::ReadTransP(HMMDef* def)
{
    Expect(TRANSP, "Transition Matrix Missing");
    const int N = def->numStates;
    if (GetIndex() != N)
        Error(15, "Trans Mat Dimensions not %d x %d", N, N);
    def->transP = new SMatrix(N, N);
    def->transP->Read(m_in);
    SMatrix& tm = *def->transP;
    const bool enableTeeMods = LipsyncMemoryManager::Current().State().modelReader.enableTeeMods;
    if (!enableTeeMods && tm(1, N) > 0) {
        float sum = 0.0f;
        for (int c = 1; c < N; ++c)
            sum += tm(1, c);
        for (int c = 1; c < N; ++c)
            tm(1, c) /= sum;
    }
    // Adds up each row as probabilities while replacing its cells with logarithms, so the sum must
    // take p before the cell is overwritten. Values below kMinLogArg become LZERO, which avoids
    // the logarithm of 0. The row sum may be off by 0.01.
    for (int r = 1; r < N; ++r) {
        float sum = 0.0f;
        for (int c = 1; c <= N; ++c) {
            const float p = tm(r, c);
            sum += p;
            tm(r, c) = p >= kMinLogArg ? static_cast<float>(std::log(p)) : static_cast<float>(LZERO);
        }
        if (!(sum >= 0.99f && sum <= 1.01f))
            Error(10, "GetTransMat: Bad Trans Mat Sum in Row %d\n", r);
    }
    // Nothing leaves the last state, so its row is set to LZERO whatever the stream held, and its
    // sum is not tested.
    for (int c = 1; c <= N; ++c)
        tm(N, c) = static_cast<float>(LZERO);
}

// Runs on the complete definition, and besides testing it fills in each gConst that is still
// LZERO.
void DefinitionReader::Check(HMMDef* def)
{
    const int S = def->swidth[0];
    for (int j = 2; j < def->numStates; ++j) {
        StateInfo* info = def->svec[j].info;
        if (!info)
            Error(15, "CheckHMM: %s: state %d has NULL info", m_name, j);
        if (!info->pdf)
            Error(15, "CheckState: %s: state %d has no pdf", m_name, j);
        if (S > 1 && !info->weights)
            Error(15, "CheckState: %s: Stream weights missing in state %d", m_name, j);
        if (def->dkind != NULLD && !info->dur)
            Error(15, "CheckState: %s: duration vector missing in state %d", m_name, j);
        for (int s = 1; s <= S; ++s) {
            const StreamElem& stream = info->pdf[s];
            if (!stream.spdf)
                Error(15, "CheckState: %s: Stream %d missing in state %d", m_name, s, j);
            float sum = 0.0f;
            for (int m = 1; m <= stream.nMix; ++m) {
                const MixtureElem& me = stream.spdf[m];
                sum += me.weight;
                // A component this light counts towards the sum but is neither tested nor given a
                // constant. This is how skipped components pass, as their weight is 0.
                if (me.weight <= 1.0e-5f)
                    continue;
                MixPDF* mp = me.mpdf;
                if (!mp)
                    Error(15, "CheckStream: %s: MixDef %d missing in stream %d of state %d", m_name, m, s, j);
                const int n = def->swidth[s];
                if (!mp->mean)
                    Error(15, "CheckMix: %s: pdf for stream %d state %d mix %d has NULL mean", m_name, s, j, m);
                if (mp->mean->Size() != n)
                    Error(15, "CheckMix: %s: mean for stream %d state %d mix %d has bad vecSize", m_name, s, j, m);
                if (def->ckind == DIAGC) {
                    if (!mp->var)
                        Error(
                            15, "CheckMix: %s: pdf for stream %d state %d mix %d has NULL covariance", m_name, s, j, m);
                    if (mp->var->Size() != n)
                        Error(15, "CheckMix: %s: var for stream %d state %d mix %d has bad vecSize", m_name, s, j, m);
                } else if (def->ckind == FULLC) {
                    if (!mp->inv)
                        Error(
                            15, "CheckMix: %s: pdf for stream %d state %d mix %d has NULL covariance", m_name, s, j, m);
                    if (mp->inv->Rows() != n)
                        Error(
                            15, "CheckMix: %s: inv for stream %d state %d mix %d has bad dimensions", m_name, s, j, m);
                } else {
                    if (!mp->xform)
                        Error(
                            15, "CheckMix: %s: pdf for stream %d state %d mix %d has NULL covariance", m_name, s, j, m);
                    if (mp->xform->Columns() != n)
                        Error(15, "CheckMix: %s: xform for stream %d state %d mix %d has bad dimensions", m_name, s, j,
                            m);
                }
                // The comparison is exact, which works because ReadComponent stored the same cast
                // of LZERO.
                if (mp->gConst == static_cast<float>(LZERO)) {
                    if (def->ckind == DIAGC) {
                        // Adds the logarithms of the variances to n ln(2 pi). For n = 2 and
                        // variances of 1 the result is 2 x 1.8379 = 3.6758.
                        double g = n * std::log(2 * M_PI);
                        for (int i = 1; i <= n; ++i)
                            g += std::log((*mp->var)(i));
                        // A variance of 0 gives minus infinity and a negative one NaN, so this one
                        // test refuses both.
                        if (!std::isfinite(g))
                            Error(9, "FixDiagGConst: Numeric Error in log op");
                        mp->gConst = static_cast<float>(g);
                    } else if (def->ckind == FULLC) {
                        // The matrix held is the inverse, and ln |inverse| = -ln |covariance|,
                        // hence the minus sign.
                        mp->gConst = static_cast<float>(n * std::log(2 * M_PI) - CovDet(*mp->inv));
                    } else {
                        Error(15, "CheckMix: No GConst set for xformc covariance matrix");
                    }
                }
            }
            // Weights such as 0.6 and 0.4 must add up to 1 within 0.01. The negated test also
            // refuses NaN.
            if (!(sum >= 0.99f && sum <= 1.01f))
                Error(15, "CheckStream: %s: Mix weights sum %e in stream %d state %d", m_name, sum, s, j);
        }
    }
    if (S > 1) {
        int sum = 0;
        for (int s = 1; s <= S; ++s)
            sum += def->swidth[s];
        if (sum != def->vecSize)
            Error(15, "CheckHMM: %s: hmm swidth sum %d != vecSize %d", m_name, sum, def->vecSize);
    }
}

// Fixes the order of a stream: BEGINHMM, options, states, transition matrix, ENDHMM, EOFSYM. The
// last is a symbol in the data, not the physical end of the stream, so it must be present.
HMMDef* DefinitionReader::Read()
{
    NextSymbol();
    Expect(BEGINHMM, "<BeginHMM> symbol expected");
    NextSymbol();
    auto* def = ArenaArray<HMMDef>(1);
    int nMix[kMaxStreams + 1];
    ReadOptions(def, nMix);
    // The array can be made only after the options, which set the number of states.
    def->svec = ArenaArray<StateElem>(def->numStates + 1);
    while (m_symbol == STATE)
        ReadState(def);
    ReadTransP(def);
    NextSymbol();
    Expect(ENDHMM, "<EndHMM> symbol expected");
    NextSymbol();
    Expect(EOFSYM, "Garbage at end of macro file");
    Check(def);
    return def;
}

// Reads up to the next newline; false at the end of the stream.
std::string ReadLine(std::istream& in, bool& sawNewline)
{
    std::string line;
    char c;
    // Text that ends without a newline is still returned, with the flag left false.
    sawNewline = false;
    while (in.get(c)) {
        if (c == '\n') {
            sawNewline = true;
            break;
        }
        line += c;
    }
    return line;
}

} // namespace

// Takes one model per line, a logical name and optionally a physical one after blanks. "a-b+c b"
// maps a-b+c to the model b, while "A" alone uses A for both.
HMMList CreateHMMList(const char* listName, LipSyncConfigAdaptor& streams)
{
    std::istringstream in;
    streams.get_stream(listName, in);
    if (in.str().empty())
        Error(3, "CreateHMMList: Cannot open HMM List file %s", listName);
    // This is a copy of the text, so counting its lines does not move the read position and
    // ReadLine still starts at the first line.
    const std::string& text = in.str();
    int count = 0;
    // Only lines ended by a newline are counted, so the last entry needs one too.
    for (char c : text)
        count += c == '\n';
    // The counts in HMMList are shorts, and 32767 is the largest value they hold.
    if (count > 32767)
        Error(16, "CreateHMMList: too many models in %s", listName);
    HMMList list;
    list.numLogical = static_cast<short>(count);
    list.entries = ArenaArray<HMMEntry>(count + 1);
    for (int i = 1; i <= count; ++i) {
        bool newline;
        std::string line = ReadLine(in, newline);
        std::size_t end = line.find_first_of(" \t");
        // Without a blank, end is npos and the whole line is the name, cut to 99 characters. A
        // line that is empty or starts with a blank gives an empty name and is refused.
        std::string logical = line.substr(0, std::min<std::size_t>(end, 99));
        if (logical.empty())
            Error(16, "CreateHMMList: Unable to find the %d'th HMM logical name", i);
        std::string rest = end == std::string::npos ? std::string() : line.substr(end);
        const std::size_t start = rest.find_first_not_of(" \t");
        std::string physical = start == std::string::npos ? logical : rest.substr(start);
        if (physical.empty())
            Error(16, "CreateHMMList: Expected a physical name for %d'th HMM", i);
        // Equal names give the same cell, which lets LoadHMMDefs compare physical names by
        // address.
        list.entries[i].logical = GetLabId(logical.c_str(), true);
        list.entries[i].physical = GetLabId(physical.c_str(), true);
    }
    return list;
}

void LoadHMMDefs(HMMList* list, LipSyncConfigAdaptor& streams, const char* extension)
{
    int physical = 0;
    HMMDef* first = nullptr;
    for (int i = 1; i <= list->numLogical; ++i) {
        HMMEntry& entry = list->entries[i];
        // A physical name met before shares its definition instead of being read again. The use
        // count stays 0 for one user and goes to 2 at the second, so three entries of one model
        // end with 3.
        for (int k = 1; k < i; ++k) {
            if (list->entries[k].physical == entry.physical) {
                entry.def = list->entries[k].def;
                entry.def->nUse = entry.def->nUse == 0 ? 2 : entry.def->nUse + 1;
                break;
            }
        }
        if (entry.def)
            continue;
        std::string name = entry.physical->name;
        if (extension && *extension)
            name += std::string(".") + extension;
        std::istringstream in;
        streams.get_stream(name.c_str(), in);
        entry.def = DefinitionReader(in, name.c_str()).Read();
        ++physical;
        // The first definition read is the reference for all later ones, which must agree with it
        // in vector size, covariance kind and parameter kind.
        if (!first) {
            first = entry.def;
        } else {
            if (entry.def->vecSize != first->vecSize)
                Error(17, "LoadHMM: HMMs have incompatible vecSizes");
            if (entry.def->ckind != first->ckind)
                Error(17, "LoadHMM: HMMs have different covariance kinds");
            if (entry.def->parmKind != first->parmKind)
                Error(17, "LoadHMM: HMMs have different sample kinds");
        }
    }
    list->numPhysical = static_cast<short>(physical);
    list->physical = ArenaArray<HMMDef*>(physical + 1);
    int added = 0;
    // Collects each definition once, in order of first use: entries A, B, A, C give A, B, C. The
    // bound on added keeps the writes inside the array.
    for (int i = 1; i <= list->numLogical; ++i) {
        HMMDef* def = list->entries[i].def;
        bool seen = false;
        for (int k = 1; k <= added; ++k)
            seen = seen || list->physical[k] == def;
        if (!seen && added < physical)
            list->physical[++added] = def;
    }
    if (added != physical)
        Error(999, "LoadHMMDefs: physical model count wrong");
}

} // namespace LipSync
