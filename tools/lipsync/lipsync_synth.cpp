// Synthesises a training or test recording with libespeak-ng and writes the
// phoneme timings the synthesiser itself reports, so that every frame of the
// recording has an exact label.
//
//   lipsync_synth [options] SENTENCES OUT.wav OUT.lab
//     --voice NAME     espeak-ng voice, e.g. en-us+m3 (default en-us)
//     --rate WPM       words a minute (default 175)
//     --pitch P        base pitch 0 ... 100 (default 50)
//     --pause MIN:MAX  seconds of silence before each sentence, drawn evenly
//     --gain G         scale of the samples (default 1)
//     --noise N        white noise, as a fraction of full scale (default 0)
//     --seed S         seeds the pauses and the noise (default 1)
//
// SENTENCES holds one sentence a line. OUT.lab has one line per phoneme:
// start and end in seconds and the phoneme in the IPA espeak-ng reports for
// it (its mnemonics name different sounds in different voices: "aa" is the
// vowel of "cat" in American English and that of "father" in British);
// silences (pauses and espeak-ng's own) are written as "_".

#include <espeak-ng/speak_lib.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <vector>

namespace {

struct Event
{
    int64_t sample; // from the start of the sentence
    std::string phoneme;
};

std::vector<short> gAudio; // the current sentence
std::vector<Event> gEvents;

int Collect(short* wav, int count, espeak_EVENT* events)
{
    if (wav && count > 0)
        gAudio.insert(gAudio.end(), wav, wav + count);
    for (espeak_EVENT* e = events; e && e->type != espeakEVENT_LIST_TERMINATED; ++e) {
        if (e->type == espeakEVENT_PHONEME) {
            char name[9] = {};
            std::memcpy(name, e->id.string, 8);
            gEvents.push_back({static_cast<int64_t>(e->sample), name});
        }
    }
    return 0;
}

void WriteWave(const std::string& path, const std::vector<short>& samples, int rate)
{
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    const uint32_t bytes = static_cast<uint32_t>(samples.size() * 2);
    out.write("RIFF", 4);
    u32(36 + bytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(static_cast<uint32_t>(rate));
    u32(static_cast<uint32_t>(rate) * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(bytes);
    out.write(reinterpret_cast<const char*>(samples.data()), bytes);
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

} // namespace

int main(int argc, char** argv)
{
    std::string voice = "en-us";
    int rate = 175, pitch = 50;
    double pauseMin = 0.2, pauseMax = 0.8, gain = 1.0, noise = 0.0;
    unsigned seed = 1;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--voice" && hasValue)
            voice = argv[++i];
        else if (a == "--rate" && hasValue)
            rate = std::atoi(argv[++i]);
        else if (a == "--pitch" && hasValue)
            pitch = std::atoi(argv[++i]);
        else if (a == "--pause" && hasValue)
            std::sscanf(argv[++i], "%lf:%lf", &pauseMin, &pauseMax);
        else if (a == "--gain" && hasValue)
            gain = std::atof(argv[++i]);
        else if (a == "--noise" && hasValue)
            noise = std::atof(argv[++i]);
        else if (a == "--seed" && hasValue)
            seed = static_cast<unsigned>(std::atoi(argv[++i]));
        else
            files.push_back(a);
    }
    if (files.size() != 3) {
        std::cerr << "usage: lipsync_synth [--voice V] [--rate R] [--pitch P] [--pause MIN:MAX] [--gain G]"
                     " [--noise N] [--seed S] SENTENCES OUT.wav OUT.lab\n";
        return 2;
    }
    const int sampleRate = espeak_Initialize(
        AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_PHONEME_EVENTS | espeakINITIALIZE_PHONEME_IPA);
    if (sampleRate <= 0 || espeak_SetVoiceByName(voice.c_str()) != EE_OK) {
        std::cerr << "lipsync_synth: espeak-ng cannot start with voice " << voice << "\n";
        return 1;
    }
    espeak_SetSynthCallback(Collect);
    espeak_SetParameter(espeakRATE, rate, 0);
    espeak_SetParameter(espeakPITCH, pitch, 0);

    std::mt19937 random(seed);
    std::uniform_real_distribution<double> pause(pauseMin, pauseMax);
    std::normal_distribution<double> hiss(0.0, noise * 32767.0);
    std::vector<short> audio;
    std::ofstream labels(files[2]);
    auto silence = [&](double seconds) {
        const int64_t start = static_cast<int64_t>(audio.size());
        audio.resize(audio.size() + static_cast<std::size_t>(seconds * sampleRate), 0);
        labels << static_cast<double>(start) / sampleRate << " " << static_cast<double>(audio.size()) / sampleRate
               << " _\n";
    };

    std::ifstream in(files[0]);
    std::string sentence;
    while (std::getline(in, sentence)) {
        if (sentence.empty())
            continue;
        silence(pause(random));
        gAudio.clear();
        gEvents.clear();
        espeak_Synth(sentence.c_str(), sentence.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, nullptr);
        espeak_Synchronize();
        const int64_t base = static_cast<int64_t>(audio.size());
        const int64_t length = static_cast<int64_t>(gAudio.size());
        // Each phoneme lasts until the next one starts; the last until the
        // sentence's audio ends.
        for (std::size_t k = 0; k < gEvents.size(); ++k) {
            const int64_t start = std::min(gEvents[k].sample, length);
            const int64_t end = k + 1 < gEvents.size() ? std::min(gEvents[k + 1].sample, length) : length;
            if (end <= start)
                continue;
            std::string name = gEvents[k].phoneme;
            if (name.empty() || name[0] == '_')
                name = "_";
            labels << static_cast<double>(base + start) / sampleRate << " "
                   << static_cast<double>(base + end) / sampleRate << " " << name << "\n";
        }
        audio.insert(audio.end(), gAudio.begin(), gAudio.end());
    }
    silence(pause(random));
    for (short& s : audio) {
        double v = s * gain + (noise > 0 ? hiss(random) : 0.0);
        s = static_cast<short>(std::lround(std::max(-32768.0, std::min(32767.0, v))));
    }
    WriteWave(files[1], audio, sampleRate);
    espeak_Terminate();
    return labels ? 0 : 1;
}
