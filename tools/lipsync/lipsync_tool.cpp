// The command-line side of the lip-sync recogniser, for building and
// measuring its models offline: it reuses the program's own front end,
// loaders, decoder and driver, so that training and evaluation see exactly
// what a user's computation sees.
//
//   lipsync_tool check [DIR]            load the built-in streams (or DIR's) with every check
//   lipsync_tool placeholder DIR        write the structurally valid placeholder model set
//   lipsync_tool write-model PARAMS DIR write the eleven streams from trained numbers
//   lipsync_tool features WAV OUT [WARP]  the decoder's observations, block by block,
//                                       optionally through a warped filterbank (training only)
//   lipsync_tool outp DIR FEATURES OUT  every emitting state's log likelihood per frame
//   lipsync_tool decode [-m DIR] WAV FPS...  the driver's frame codes at each frame rate

#include "AS_DopeSheetSoundCell.h"
#include "LS_PlaceholderModel.h"
#include "LipSync/Bigram.h"
#include "LipSync/CLipSyncProgressCallBack.h"
#include "LipSync/DataFile.h"
#include "LipSync/Decoder.h"
#include "LipSync/HMMDef.h"
#include "LipSync/Label.h"
#include "LipSync/LipSincer.h"
#include "LipSync/LipSyncConfigAdaptor.h"
#include "LipSync/LipSyncEnc.h"
#include "LipSync/LipSyncException.h"
#include "LipSync/LipSyncStreamWriter.h"
#include "LipSync/LipsyncMemoryManager.h"
#include "LipSync/StateOutput.h"
#include "LipSyncAlgorithm.h"
#include "MMX_SoundBuffer.h"
#include "MMX_SoundBufferDataIterator.h"
#include "MMX_SoundData.h"
#include "MMX_SoundDataIterator.h"
#include "UT_String.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace LipSync;

namespace {

const char* const kStreams[] = {"reclist", "network", "bigram", "A", "B", "C", "D", "E", "F", "G", "X"};
const char kLetters[] = "ABCDEFGX";
constexpr int kWidths[] = {8, 8, 8, 3};
constexpr short kStreamWidths[] = {4, 8, 8, 8, 3};
constexpr int kVector = 27;

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

// Serves the streams of a folder of model files (NAME.bin).
class FolderStreams : public LipSyncConfigAdaptor
{
public:
    explicit FolderStreams(std::string folder)
        : m_folder(std::move(folder))
    { }
    void get_stream(const char* name, std::istringstream& stream) override
    {
        std::ifstream in(m_folder + "/" + name + ".bin", std::ios::binary);
        if (!in)
            return;
        stream.str(std::string(std::istreambuf_iterator<char>(in), {}));
        stream.clear();
    }

private:
    std::string m_folder;
};

// Every stream has its fixed size and the whole set loads into a decoder.
int Check(LipSyncConfigAdaptor& streams, const std::string& what)
{
    const std::size_t sizes[] = {17, 48, 444, 15292, 15292, 15292, 15292, 15292, 15292, 15292, 15292};
    int failures = 0;
    for (std::size_t i = 0; i < std::size(kStreams); ++i) {
        std::istringstream in;
        streams.get_stream(kStreams[i], in);
        if (in.str().size() != sizes[i]) {
            std::cerr << what << ": stream " << kStreams[i] << " holds " << in.str().size() << " bytes, not "
                      << sizes[i] << "\n";
            ++failures;
        }
    }
    try {
        LipsyncMemoryManager arena;
        InitDecoder(streams);
    } catch (const LipSyncException& e) {
        std::cerr << what << ": the model does not load: " << e.what() << " (status " << e.GetStatus() << ")\n";
        ++failures;
    }
    if (failures == 0)
        std::cout << what << ": the eleven lip-sync model streams load with every check\n";
    return failures == 0 ? 0 : 1;
}

void WriteSet(const std::string& folder, const std::vector<LipSyncShapeModel>& models, const std::string& bigram)
{
    WriteFile(folder + "/reclist.bin", LipSyncData::fileRecList());
    WriteFile(folder + "/network.bin", LipSyncData::fileNetwork());
    WriteFile(folder + "/bigram.bin", bigram);
    for (int i = 0; i < 8; ++i)
        WriteFile(folder + "/" + kLetters[i] + ".bin", LipSyncStreamWriter::WriteShapeModel(models[i]));
}

int Placeholder(const std::string& folder)
{
    std::vector<LipSyncShapeModel> models;
    for (int i = 0; i < 8; ++i)
        models.push_back(MakePlaceholderShapeModel(kLetters[i]));
    WriteSet(folder, models, MakePlaceholderBigram());
    FolderStreams streams(folder);
    return Check(streams, folder);
}

// Reads the trainer's numbers: per shape A ... G, X the 25 transition
// probabilities, then per emitting state, stream and component its weight,
// mean and full inverse covariance; then the 10 x 10 bigram probabilities.
// The Gaussian constants are computed here, as the loader would.
int WriteModel(const std::string& paramsPath, const std::string& folder)
{
    const std::string bytes = ReadFile(paramsPath);
    std::vector<float> values(bytes.size() / sizeof(float));
    std::memcpy(values.data(), bytes.data(), values.size() * sizeof(float));
    std::size_t at = 0;
    auto take = [&](std::size_t n) {
        if (at + n > values.size())
            throw std::runtime_error("trained numbers end early in " + paramsPath);
        std::vector<float> out(
            values.begin() + static_cast<std::ptrdiff_t>(at), values.begin() + static_cast<std::ptrdiff_t>(at + n));
        at += n;
        return out;
    };
    std::vector<LipSyncShapeModel> models(8);
    for (auto& model : models) {
        model.transP = take(25);
        model.states.assign(3, std::vector<std::vector<LipSyncComponent>>(4));
        for (auto& state : model.states) {
            for (int k = 0; k < 4; ++k) {
                const int n = kWidths[k];
                for (int m = 0; m < 7; ++m) {
                    LipSyncComponent c;
                    c.weight = take(1)[0];
                    c.mean = take(static_cast<std::size_t>(n));
                    c.inverse = take(static_cast<std::size_t>(n * n));
                    c.gConst = LipSyncStreamWriter::GConst(c.inverse, n);
                    state[k].push_back(std::move(c));
                }
            }
        }
    }
    std::vector<float> labels;
    for (const char* p = kLetters; *p; ++p)
        labels.push_back(static_cast<float>(*p));
    labels.push_back(-1.0f);
    labels.push_back(-2.0f);
    std::vector<std::vector<float>> bigram;
    for (int r = 0; r < 10; ++r)
        bigram.push_back(take(10));
    if (at != values.size())
        throw std::runtime_error("trailing numbers in " + paramsPath);
    WriteSet(folder, models, LipSyncStreamWriter::WriteBigram(labels, bigram));
    FolderStreams streams(folder);
    return Check(streams, folder);
}

std::unique_ptr<MMX_SoundBuffer> LoadSound(const std::string& path, float& seconds)
{
    const std::string bytes = ReadFile(path);
    UT_SharedPtr<MMX_SoundData> sound(new MMX_SoundData);
    if (!sound->ImportFile_priv(reinterpret_cast<const unsigned char*>(bytes.data()),
            static_cast<uint32_t>(bytes.size()), UT_String(path.c_str())))
        throw std::runtime_error("cannot decode " + path);
    auto buffer = std::make_unique<MMX_SoundBuffer>(sound);
    std::unique_ptr<MMX_SoundDataIterator> decoder(MMX_SoundDataIterator::CreateSoundIterator(sound));
    if (!decoder || decoder->GetSourceRate() == 0)
        throw std::runtime_error("no sound format for " + path);
    seconds = static_cast<float>(static_cast<double>(decoder->GetSourceSampleCount()) / decoder->GetSourceRate());
    buffer->m_inPoint = 0.0f;
    buffer->m_outPoint = seconds;
    return buffer;
}

// Writes, per 16 s block as the driver cuts it: the number of frames T
// (int32), then T vectors of 27 floats in stream order (8 cepstra, their
// differences, their second differences, then energy and its two
// differences).
int Features(const std::string& wav, const std::string& outPath, float warp)
{
    float seconds = 0;
    std::unique_ptr<MMX_SoundBuffer> buffer = LoadSound(wav, seconds);
    MMX_SoundBufferDataIterator iterator(buffer.get(), -1);
    iterator.Begin(LipSincer::kSampleRate, 16, 1);
    std::vector<short> samples(LipSincer::kBlockSamples);
    std::ofstream out(outPath, std::ios::binary);
    for (;;) {
        uint32_t count = static_cast<uint32_t>(samples.size());
        if (!iterator.FillNextBuffer(samples.data(), count) || count == 0)
            break;
        LipsyncMemoryManager arena;
        DataFile observations;
        LipSyncEnc(samples.data(), static_cast<int>(count * 2), &observations, warp);
        SpOp(&observations);
        Streams holder;
        MakeStreams(&holder, kStreamWidths);
        const int32_t T = observations.nSamples;
        out.write(reinterpret_cast<const char*>(&T), sizeof T);
        for (int t = 0; t < T; ++t) {
            GetStreams(&observations, t, holder);
            for (int s = 1; s <= 4; ++s)
                out.write(reinterpret_cast<const char*>(holder.stream[s - 1]->Data()),
                    static_cast<std::streamsize>(sizeof(float) * kWidths[s - 1]));
        }
        SpClose(&observations);
    }
    return out ? 0 : 1;
}

// For every frame of a features file, the log likelihood of emitting states
// 2, 3, 4 of each shape A ... G, X (24 floats) by the program's own output
// probabilities.
int StateOutputs(const std::string& folder, const std::string& featuresPath, const std::string& outPath)
{
    const std::string bytes = ReadFile(featuresPath);
    FolderStreams streams(folder);
    LipsyncMemoryManager arena;
    InitLabel();
    HMMList list = CreateHMMList("reclist", streams);
    LoadHMMDefs(&list, streams, nullptr);
    Streams holder;
    MakeStreams(&holder, kStreamWidths);
    std::ofstream out(outPath, std::ios::binary);
    std::size_t at = 0;
    std::vector<float> values(24);
    while (at + sizeof(int32_t) <= bytes.size()) {
        int32_t T = 0;
        std::memcpy(&T, bytes.data() + at, sizeof T);
        at += sizeof T;
        if (T < 0 || static_cast<uint64_t>(T) * kVector * sizeof(float) > bytes.size() - at)
            throw std::runtime_error("malformed features file " + featuresPath);
        for (int t = 0; t < T; ++t) {
            for (int s = 1; s <= 4; ++s) {
                std::memcpy(holder.stream[s - 1]->Data(), bytes.data() + at, sizeof(float) * kWidths[s - 1]);
                at += sizeof(float) * kWidths[s - 1];
            }
            for (int i = 1; i <= 8; ++i)
                for (int j = 2; j <= 4; ++j)
                    values[(i - 1) * 3 + (j - 2)] = OutP(holder, list.entries[i].def, j);
            out.write(reinterpret_cast<const char*>(values.data()), sizeof(float) * 24);
        }
    }
    return out ? 0 : 1;
}

// Runs the driver on the whole sound at each frame rate and prints one line
// per rate: the rate, the seconds the driver took, then the shape letters.
int Decode(const std::string& folder, const std::string& wav, const std::vector<double>& rates)
{
    float seconds = 0;
    std::unique_ptr<MMX_SoundBuffer> owned = LoadSound(wav, seconds);
    MMX_SoundBuffer* buffer = owned.release(); // the cell owns its buffer
    buffer->m_startFrame = 0;
    buffer->m_endFrame = 1u << 30;
    AS_DopeSheetSoundCell cell(buffer);
    std::vector<AS_DopeSheetSoundCell*> cells {&cell};
    CLipSyncQuietProgress progress;
    std::unique_ptr<FolderStreams> streams;
    if (!folder.empty())
        streams = std::make_unique<FolderStreams>(folder);
    auto recogniser = [&](short* samples, unsigned long byteCount, std::vector<LipSincer::OneMouth_t>& times,
                          CLipSyncProgressCallBack* callback) {
        if (streams)
            LipSincer::Init(*streams);
        return LipSincer::DecodeSound(samples, byteCount, times, callback);
    };
    for (double fps : rates) {
        const auto start = std::chrono::steady_clock::now();
        LipSyncAlgorithm::CoreLipSyncCompute(cells, fps, &progress, recogniser);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        const std::vector<uint8_t>& codes = cell.GetLipSyncCodes();
        std::string letters;
        for (uint8_t code : codes)
            letters += code == 8 ? 'X' : (code >= 1 && code <= 7 ? static_cast<char>('A' + code - 1) : '?');
        std::printf("%g %.6f %.3f %s\n", fps, took.count(), static_cast<double>(seconds), letters.c_str());
    }
    return 0;
}

int Usage()
{
    std::cerr << "usage: lipsync_tool check [DIR] | placeholder DIR | write-model PARAMS DIR | features WAV OUT [WARP]"
                 " | outp DIR FEATURES OUT | decode [-m DIR] WAV FPS...\n";
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty())
        return Usage();
    try {
        const std::string& command = args[0];
        if (command == "check" && args.size() == 1) {
            LipSyncConfigAdaptor builtIn;
            return Check(builtIn, "built-in");
        }
        if (command == "check" && args.size() == 2) {
            FolderStreams streams(args[1]);
            return Check(streams, args[1]);
        }
        if (command == "placeholder" && args.size() == 2)
            return Placeholder(args[1]);
        if (command == "write-model" && args.size() == 3)
            return WriteModel(args[1], args[2]);
        if (command == "features" && (args.size() == 3 || args.size() == 4))
            return Features(args[1], args[2], args.size() == 4 ? std::stof(args[3]) : 1.0f);
        if (command == "outp" && args.size() == 4)
            return StateOutputs(args[1], args[2], args[3]);
        if (command == "decode" && args.size() >= 3) {
            std::size_t at = 1;
            std::string folder;
            if (args[at] == "-m" && args.size() >= 5) {
                folder = args[at + 1];
                at += 2;
            }
            const std::string wav = args[at++];
            std::vector<double> rates;
            for (; at < args.size(); ++at)
                rates.push_back(std::stod(args[at]));
            if (rates.empty())
                return Usage();
            return Decode(folder, wav, rates);
        }
    } catch (const std::exception& e) {
        std::cerr << "lipsync_tool: " << e.what() << "\n";
        return 1;
    }
    return Usage();
}
