#!/usr/bin/python3
"""Trains the lip-sync recogniser's eight mouth-shape models and its bigram.

Offline and seeded; the program never runs it. Needs a build of the
program with lipsync_tool and lipsync_synth (libespeak-ng), flite, sox, and
numpy, scipy and scikit-learn from Debian.

    tools/lipsync/train.py --build build --work /tmp/lipsync-train --out lib/MultimediaExLib/LipSync/data

Steps: a corpus synthesised with espeak-ng and flite (training voices only)
whose own phoneme timings label every frame, half of it distorted by sox;
labels mapped to shapes by phoneme_shapes.tsv; features from the
program's own front end (lipsync_tool features); per state and stream a
seven-component full-covariance Gaussian mixture; rounds of Viterbi
re-segmentation within each labelled shape run, scored by the program's own
output probabilities (lipsync_tool outp); the bigram from shape successions;
its shaping and the state stays chosen on a development set of the training
voices; the eleven streams written by the program's own stream writer and checked by
its own loader (lipsync_tool write-model).
"""

import argparse
import os
import pickle
import random
import shutil
import sys
import time
from concurrent.futures import ProcessPoolExecutor, ThreadPoolExecutor

os.environ.setdefault("OMP_NUM_THREADS", "1")
os.environ.setdefault("OPENBLAS_NUM_THREADS", "1")
import warnings  # noqa: E402

import numpy as np  # noqa: E402
from sklearn.mixture import GaussianMixture  # noqa: E402

# A mixture that stops at its iteration limit is still usable.
warnings.filterwarnings("ignore", module="sklearn")

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import lipsync_common as lc  # noqa: E402

# Voices and rates of the training corpus; the evaluation holds out others
# (lipsync_common.HELD_OUT_ESPEAK and the festival and flite test voices).
TRAIN_VOICES = ["en-us", "en-us+m1", "en-us+m2", "en-us+m3", "en-us+f1", "en-us+f2", "en", "en+m4",
                "en-gb-x-rp+m5", "en-gb-x-rp+f3", "en-us+m4", "en+f1"]
# espeak-ng training voices of the development set.
DEV_VOICES = ["en-us", "en-us+f2", "en-us+m4", "en-us+m3", "en-gb-x-rp+m5", "en-us+m1"]
TRAIN_RATES = [130, 150, 170, 190, 210]
STATES = 3
MIXES = 7
MAX_FRAMES = 15000  # per state by default, drawn evenly, to keep the fits short


def corpus_jobs(count, flite_count, festival_count, augmented, seed, espeak_voices, perturb=None):
    """The recordings of the corpus: espeak-ng ones, then flite ones, then
    festival ones. A share of them is distorted (speed, pitch, band limits,
    spectral tilt), so that the models learn the mouth shapes rather than
    one synthesiser's timbre. `perturb` (a dict of the options below) adds
    vocal-tract length perturbation in the front end, room reverberation,
    noise at a signal-to-noise ratio, tempo changes and telephone-like
    channels, each drawn on its own from a
    generator of its own, so that the rest of the corpus stays as it was."""
    rng = random.Random(seed)
    more = random.Random(seed + 1000)
    extra = random.Random(seed + 2000)
    perturb = perturb or {}
    jobs = []
    for i in range(count + flite_count + festival_count):
        engine = "espeak" if i < count else "flite" if i < count + flite_count else "festival"
        voices = {"espeak": espeak_voices, "flite": lc.TRAIN_FLITE_VOICES,
                  "festival": lc.TRAIN_FESTIVAL_VOICES}[engine]
        jobs.append(dict(
            name="train%03d" % i,
            engine=engine,
            voice=voices[i % len(voices)],
            stretch="%.2f" % rng.uniform(0.8, 1.25) if engine == "festival" else "1",
            rate=TRAIN_RATES[rng.randrange(len(TRAIN_RATES))] + rng.randint(-8, 8),
            pitch=rng.randint(30, 70),
            pause="0.2:1.5",
            gain="%.2f" % rng.uniform(0.35, 1.0),
            noise="%.4f" % (rng.choice([0.0, 0.0, 0.001, 0.003])),
            seed=str(1000 + i),
            effects=distortion(rng) if rng.random() < augmented else [],
        ))
        job = jobs[-1]
        lo, hi = perturb.get("vtlp", (1.0, 1.0))
        job["warp"] = "%.3f" % more.uniform(lo, hi) if more.random() < perturb.get("vtlp_share", 0.0) else "1"
        if more.random() < perturb.get("reverb", 0.0):
            job["effects"] = job["effects"] + ["reverb", "%d" % more.randint(10, 60), "50", "%d" % more.randint(20, 90)]
        job["snr"] = "%.0f" % more.uniform(8, 30) if more.random() < perturb.get("snr", 0.0) else ""
        if extra.random() < perturb.get("tempo", 0.0):
            job["effects"] = job["effects"] + ["tempo", "-s", "%.3f" % extra.uniform(0.85, 1.15)]
        if extra.random() < perturb.get("channel", 0.0):
            job["effects"] = job["effects"] + telephone(extra)
    return jobs


def telephone(rng):
    """A telephone-like channel: the speech band only, and the level
    squeezed as a line's automatic gain does."""
    return ["sinc", "%d-%d" % (rng.randint(250, 400), rng.randint(3100, 3500)),
            "compand", "0.01,0.2", "-70,-70,-40,-25,0,-8", "-3", "-90", "0.05"]


def distortion(rng):
    """A sox effect chain: speed (which moves the timings), pitch, band
    limits and spectral tilt, each drawn on its own; the level is set last."""
    effects = []
    if rng.random() < 0.5:
        effects += ["speed", "%.3f" % rng.uniform(0.88, 1.12)]
    if rng.random() < 0.5:
        effects += ["pitch", str(rng.randint(-350, 350))]
    if rng.random() < 0.35:
        effects += ["sinc", "%d-%d" % (rng.randint(80, 350), rng.randint(2700, 3800))]
    if rng.random() < 0.6:
        effects += ["treble", "%+.1f" % rng.uniform(-9, 9), "bass", "%+.1f" % rng.uniform(-9, 9)]
    if not effects:
        effects += ["treble", "%+.1f" % rng.uniform(-9, 9)]
    return effects + ["gain", "-n", "%.1f" % -rng.uniform(1, 12)]


class Track:
    """A recording put together from spoken sentences and pauses, with the
    phone segments timed from the track's start."""

    def __init__(self, rate, pause_label):
        self.audio, self.segs, self.rate, self.at = [], [], rate, 0
        self.pause_label = pause_label

    def silence(self, seconds):
        n = int(seconds * self.rate)
        self.audio.append(np.zeros(n, dtype=np.float64))
        self.segs.append((self.at / self.rate, (self.at + n) / self.rate, self.pause_label))
        self.at += n

    def add(self, samples, phones):
        """Appends one utterance; `phones` yields (end in seconds, phone) in
        order, each phone running from the previous end."""
        start = 0.0
        for end, phone in phones:
            end = min(end, len(samples) / self.rate)
            if end > start:
                self.segs.append((self.at / self.rate + start, self.at / self.rate + end, phone))
            start = max(start, end)
        self.audio.append(samples.astype(np.float64))
        self.at += len(samples)

    def write(self, job, wav, lab):
        """Writes the track with the job's gain and light noise, and its labels."""
        x = np.concatenate(self.audio) * float(job["gain"])
        noise = float(job["noise"])
        if noise > 0:
            x += np.random.default_rng(int(job["seed"])).normal(0.0, noise * 32767.0, len(x))
        lc.write_wave(wav, x, self.rate)
        lc.write_segments(lab, self.segs)


def flite_recording(job, sentences, wav, lab):
    """Sentences spoken by a flite voice with pauses between them, labelled
    with flite's own segment timings (ARPAbet phones)."""
    rng = random.Random(int(job["seed"]))
    lo, hi = (float(v) for v in job["pause"].split(":"))
    track = Track(16000, "pau")
    one = wav + ".one.wav"
    for sentence in sentences:
        track.silence(rng.uniform(lo, hi))
        out = lc.run(["flite", "-voice", job["voice"], "-psdur", "-t", sentence, "-o", one])
        samples, track.rate = lc.read_wave(one)
        phones = []
        for tok in out.split():
            phone, _, end = tok.rpartition(":")
            if phone:
                phones.append((float(end), phone))
        track.add(samples, phones)
    track.silence(rng.uniform(lo, hi))
    os.remove(one)
    track.write(job, wav, lab)


def festival_recording(job, sentences, wav, lab):
    """Sentences spoken by a festival voice of another language, reading the
    English text by its own language's rules, with pauses between them,
    labelled with festival's own segment timings (phone set "sampa")."""
    rng = random.Random(int(job["seed"]))
    lo, hi = (float(v) for v in job["pause"].split(":"))
    base = wav[:-4]
    script = ["(%s)" % job["voice"], "(Parameter.set 'Duration_Stretch %s)" % job["stretch"]]
    for i, sentence in enumerate(sentences):
        text = sentence.replace('"', "").replace("\\", "")
        # A sentence the voice's text rules cannot read is left out.
        script.append("(unwind-protect (begin (set! utt (utt.synth (eval (list 'Utterance 'Text \"%s\")))) "
                      "(utt.save.segs utt \"%s.%d.segs\") (utt.save.wave utt \"%s.%d.wav\" 'riff)) nil)"
                      % (text, base, i, base, i))
    with open(base + ".scm", "w") as f:
        f.write("\n".join(script) + "\n")
    lc.run(["festival", "-b", base + ".scm"])
    track = None
    for i in range(len(sentences)):
        one = "%s.%d" % (base, i)
        if not os.path.exists(one + ".wav"):
            if os.path.exists(one + ".segs"):
                os.remove(one + ".segs")
            continue
        samples, rate = lc.read_wave(one + ".wav")
        if track is None:
            track = Track(rate, "#")
        track.silence(rng.uniform(lo, hi))
        phones = []
        for line in open(one + ".segs"):
            parts = line.split()
            if len(parts) == 3 and parts[0] != "#":
                phones.append((float(parts[0]), parts[2]))
        track.add(samples, phones)
        os.remove(one + ".wav")
        os.remove(one + ".segs")
    if track is None:
        raise SystemExit("%s: festival spoke none of the sentences" % job["voice"])
    track.silence(rng.uniform(lo, hi))
    track.write(job, wav, lab)


def synthesise(build, work, job, sentences, reuse=False):
    """The job's recording, its labels and the decoder's features of it
    (with `reuse`, those a run with the same options left in `work`)."""
    base = os.path.join(work, job["name"])
    wav, lab = base + ".wav", base + ".lab"
    kind = {"espeak": "ipa", "flite": "arpabet", "festival": "sampa"}[job["engine"]]
    if reuse and all(os.path.exists(base + ext) for ext in (".wav", ".lab", ".feat")):
        return wav, lab, base + ".feat", kind
    if job["engine"] == "espeak":
        with open(base + ".txt", "w") as f:
            f.write("\n".join(sentences) + "\n")
        lc.run([lc.synth(build), "--voice", job["voice"], "--rate", str(job["rate"]), "--pitch", str(job["pitch"]),
                "--pause", job["pause"], "--gain", job["gain"], "--noise", job["noise"], "--seed", job["seed"],
                base + ".txt", wav, lab])
    elif job["engine"] == "flite":
        flite_recording(job, sentences, wav, lab)
    else:
        festival_recording(job, sentences, wav, lab)
    if job["effects"]:
        plain = base + ".plain.wav"
        os.replace(wav, plain)
        lc.run(["sox", "-R", plain, wav] + job["effects"])
        os.remove(plain)
        # Speed and tempo change the timings: each phone moves with the sound.
        factor = 1.0
        for i, effect in enumerate(job["effects"]):
            if effect == "speed":
                factor *= float(job["effects"][i + 1])
            elif effect == "tempo":
                factor *= float(job["effects"][i + 2])
        if factor != 1.0:
            lc.write_segments(lab, [(a / factor, b / factor, p) for a, b, p in lc.read_segments(lab)])
    if job.get("snr"):
        # White noise at the given ratio to the speech's mean power (its
        # louder half of the samples, so that pauses do not count).
        x, rate = lc.read_wave(wav)
        x = x.astype(np.float64)
        loud = np.sort(x * x)[len(x) // 2:]
        power = float(np.mean(loud)) if len(loud) else 0.0
        noise = np.random.default_rng(int(job["seed"]) + 77).normal(0.0, 1.0, len(x))
        lc.write_wave(wav, x + noise * np.sqrt(power / 10 ** (float(job["snr"]) / 10)), rate)
    feat = base + ".feat"
    lc.run([lc.tool(build), "features", wav, feat] + ([job["warp"]] if job.get("warp", "1") != "1" else []))
    return wav, lab, feat, kind


def runs_of(track):
    """(start, end, shape) of each run of equal shapes."""
    change = np.flatnonzero(np.diff(track)) + 1
    bounds = np.concatenate(([0], change, [len(track)]))
    return [(int(a), int(b), int(track[a])) for a, b in zip(bounds[:-1], bounds[1:])]


def equal_states(n):
    return np.minimum((np.arange(n) * STATES) // max(n, 1), STATES - 1)


def viterbi_run(ll, log_stay, log_step):
    """Best left-to-right path through the three states over one run's
    frames (ll: n x 3 log likelihoods), starting in the first state and
    ending in the last."""
    n = len(ll)
    if n < STATES:
        return equal_states(n)
    score = np.full((n, STATES), -np.inf)
    back = np.zeros((n, STATES), dtype=np.int8)
    score[0, 0] = ll[0, 0]
    for t in range(1, n):
        for s in range(STATES):
            stay = score[t - 1, s] + log_stay[s]
            move = score[t - 1, s - 1] + log_step[s - 1] if s > 0 else -np.inf
            if move > stay:
                score[t, s], back[t, s] = move + ll[t, s], s - 1
            else:
                score[t, s], back[t, s] = stay + ll[t, s], s
    path = np.zeros(n, dtype=np.int8)
    path[-1] = STATES - 1
    for t in range(n - 1, 0, -1):
        path[t - 1] = back[t, path[t]]
    return path


def fit_state(data, seed, start=None, iterations=40):
    """The four stream mixtures of one state: from a k-means start, or from
    `start` (the state's four mixtures of an earlier model), re-estimated
    by `iterations` rounds of expectation-maximisation."""
    streams = []
    at = 0
    for k, w in enumerate(lc.WIDTHS):
        x = data[:, at:at + w].astype(np.float64)
        at += w
        if start is None:
            gm = GaussianMixture(MIXES, covariance_type="full", reg_covar=1e-3, max_iter=iterations, n_init=1,
                                 random_state=seed, init_params="kmeans")
        else:
            gm = GaussianMixture(MIXES, covariance_type="full", reg_covar=1e-3, max_iter=iterations, n_init=1,
                                 random_state=seed, init_params="random_from_data",
                                 weights_init=start[k].weights_ / start[k].weights_.sum(),
                                 means_init=start[k].means_, precisions_init=start[k].precisions_)
        gm.fit(x)
        streams.append(gm)
    return streams


class Mixture:
    """One stream's mixture of a model read from its files, in the terms of
    scikit-learn's fitted mixtures."""

    def __init__(self, weights, means, precisions):
        self.weights_, self.means_, self.precisions_ = weights, means, precisions


def read_model(folder):
    """The mixtures, self-loops and bigram of a folder of model files, as
    write_params takes them. The files are the stream writer's: every
    symbol, count and number one 32-bit float."""
    models, stay = {}, np.zeros((8, STATES))
    for shape, letter in enumerate(lc.SHAPES):
        v = np.fromfile(os.path.join(folder, letter + ".bin"), dtype="<f4").astype(np.float64)
        at = 14  # the header: states, stream widths, vector size, covariance and parameter kinds
        for s in range(STATES):
            at += 13  # state number, mixture counts and stream weights
            streams = []
            for n in lc.WIDTHS:
                at += 2
                w, mu, prec = np.zeros(MIXES), np.zeros((MIXES, n)), np.zeros((MIXES, n, n))
                for m in range(MIXES):
                    w[m] = v[at + 2]
                    mu[m] = v[at + 5:at + 5 + n]
                    at += 5 + n + 2
                    upper = v[at:at + n * (n + 1) // 2]
                    at += n * (n + 1) // 2 + 2
                    rows, cols = np.triu_indices(n)
                    prec[m][rows, cols] = upper
                    prec[m][cols, rows] = upper
                streams.append(Mixture(w, mu, prec))
            models[(shape, s)] = streams
        trans = v[at + 2:at + 27].reshape(5, 5)
        stay[shape] = [trans[s + 1, s + 1] for s in range(STATES)]
    b = np.fromfile(os.path.join(folder, "bigram.bin"), dtype="<f4").astype(np.float64)
    big = b[1:].reshape(10, 11)[:, 1:]
    return models, stay, big


def fit_models(features, labels, states, seed, jobs, max_frames, start=None, iterations=40, keep=""):
    """Per shape and state, the stream mixtures, fitted on the frames
    aligned to that state (from `start`'s mixtures when given); the shapes
    named in `keep` keep `start`'s mixtures as they are."""
    work = {}
    kept = {(shape, s): start[(shape, s)] for shape in range(8) for s in range(STATES)
            if start and lc.SHAPES[shape] in keep}
    for shape in range(8):
        if lc.SHAPES[shape] in keep and start:
            continue
        for s in range(STATES):
            rows = [f[(l == shape) & (st == s)] for f, l, st in zip(features, labels, states)]
            data = np.concatenate(rows) if rows else np.zeros((0, 27))
            if len(data) > max_frames:
                pick = np.random.default_rng(seed + shape * 10 + s).choice(len(data), max_frames, replace=False)
                data = data[np.sort(pick)]
            if len(data) < MIXES * 4:
                raise SystemExit("too few frames (%d) for shape %s state %d" % (len(data), lc.SHAPES[shape], s + 2))
            work[(shape, s)] = data
    keys = sorted(work)
    with ProcessPoolExecutor(jobs) as pool:
        fitted = pool.map(fit_state, [work[k] for k in keys], [seed] * len(keys),
                          [start[k] if start else None for k in keys], [iterations] * len(keys))
        return {**dict(zip(keys, fitted)), **kept}


def transitions(labels, states):
    """Self-loop probability of each shape's states from their mean stay."""
    stay = np.zeros((8, STATES))
    for shape in range(8):
        for s in range(STATES):
            visits, frames = 0, 0
            for l, st in zip(labels, states):
                mask = (l == shape) & (st == s)
                frames += int(mask.sum())
                visits += int(np.sum(np.diff(np.concatenate(([0], mask.astype(np.int8)))) == 1))
            d = frames / max(visits, 1)
            stay[shape, s] = min(max(1.0 - 1.0 / max(d, 1.0), 0.5), 0.97)
    return stay


def bigram(labels):
    """Probabilities of shape successions; rows and columns A ... G, X,
    ENTER, EXIT. A block starts with rest, a shape never follows itself and
    the end follows only itself."""
    counts = np.zeros((10, 10))
    for l in labels:
        runs = runs_of(l)
        for (_, _, a), (_, _, b) in zip(runs[:-1], runs[1:]):
            counts[a, b] += 1
        counts[runs[-1][2], 9] += 1
    p = counts[:8] + 0.5
    p[:, 8] = 0.0  # ENTER follows nothing
    for r in range(8):
        p[r, r] = 0.0
    p /= p.sum(axis=1, keepdims=True)
    out = np.zeros((10, 10))
    out[:8] = p
    out[8, 7] = 1.0
    out[9, 9] = 1.0
    return out


def write_params(path, models, stay, big):
    values = []
    for shape in range(8):
        t = np.zeros((5, 5))
        t[0, 1] = 1.0
        for s in range(STATES):
            t[s + 1, s + 1] = stay[shape, s]
            t[s + 1, s + 2] = 1.0 - stay[shape, s]
        values.extend(t.ravel())
        for s in range(STATES):
            for gm in models[(shape, s)]:
                w = gm.weights_ / gm.weights_.sum()
                for m in range(MIXES):
                    values.append(w[m])
                    values.extend(gm.means_[m])
                    values.extend(gm.precisions_[m].ravel())
    values.extend(big.ravel())
    np.asarray(values, dtype="<f4").tofile(path)


def shaped_bigram(big, flatten, a_boost):
    """The bigram with its shape rows raised to the power `flatten` (below 1
    the acoustic scores weigh more against the successions) and the
    probability of going to a closure (A) multiplied by `a_boost`, rows
    normalised again; the fixed zeros and ones stay."""
    out = big.copy()
    p = np.power(out[:8], flatten, where=out[:8] > 0, out=np.zeros((8, 10)))
    p[:, 0] *= a_boost
    out[:8] = p / p.sum(axis=1, keepdims=True)
    return out


def scaled_stay(stay, scale):
    """Self-loops for mean stays `scale` times as long."""
    d = scale / (1.0 - stay)
    return np.clip(1.0 - 1.0 / d, 0.5, 0.97)


DEV_SENTENCES = 8  # per recording of the development set
DEV_SEED = 8  # the same development set whatever the training's seed


def dev_jobs():
    """The development set: the training voices (espeak-ng and flite) and two
    speakers that training never hears (an espeak-ng variant and festival's
    czech_ph), speaking sentences that neither the training nor the
    evaluation uses. The evaluation's voices are never seen here."""
    rng = random.Random(DEV_SEED)
    jobs = []
    for i in range(8):
        espeak = i < 6
        jobs.append(dict(
            name="dev%d" % i, group="espeak" if espeak else "flite", engine="espeak" if espeak else "flite",
            voice=DEV_VOICES[i] if espeak else lc.TRAIN_FLITE_VOICES[i % 2],
            rate=TRAIN_RATES[i % len(TRAIN_RATES)], pitch=rng.randint(30, 70), pause="0.3:1.0", gain="0.7",
            noise="0.001", seed=str(5000 + i), effects=[]))
    jobs.append(dict(name="dev8", group="unseen", engine="espeak", voice="en-us+m8", rate=160, pitch=45,
                     pause="0.3:1.0", gain="0.7", noise="0.001", seed="5008", effects=[]))
    jobs.append(dict(name="dev9", group="unseen", engine="festival", voice=lc.DEV_FESTIVAL_VOICE, stretch="1",
                     pause="0.3:1.0", gain="0.7", noise="0.001", seed="5009", effects=[]))
    return jobs


def dev_texts(evaluation_texts):
    return lc.sentences(DEV_SEED, len(dev_jobs()) * DEV_SENTENCES, exclude=evaluation_texts)


def make_dev(args):
    dev_dir = os.path.join(args.work, "dev")
    os.makedirs(dev_dir, exist_ok=True)
    jobs = dev_jobs()
    texts = dev_texts(lc.sentences(lc.EVALUATION_SEED, 200))
    n = DEV_SENTENCES
    with ThreadPoolExecutor(args.jobs) as pool:
        made = list(pool.map(lambda ij: synthesise(args.build, dev_dir, ij[1], texts[ij[0] * n:(ij[0] + 1) * n],
                                                   args.reuse),
                             enumerate(jobs)))
    return [(job["group"],) + m for job, m in zip(jobs, made)]


def dev_score(build, model_dir, dev, table):
    """Per group of the development set: 24 fps frames exact, within one
    frame, and A recall."""
    import evaluate

    totals = {}
    for group, wav, lab, feat, kind in dev:
        guess = evaluate.decode_ours(build, model_dir, wav)[24.0][0]
        truth = lc.driver_track(lc.read_segments(lab), table, kind, 24.0, len(guess))
        near = truth == guess
        near[1:] |= truth[:-1] == guess[1:]
        near[:-1] |= truth[1:] == guess[:-1]
        closed = truth == lc.SHAPES.index("A")
        t = totals.setdefault(group, np.zeros(5))
        t += (len(truth), np.sum(truth == guess), np.sum(near), np.sum(closed), np.sum(guess[closed] == truth[closed]))
    return {group: (t[1] / t[0], t[2] / t[0], t[4] / max(t[3], 1)) for group, t in sorted(totals.items())}


def dev_summary(s, a_weight=0.1):
    """Frames exact and within one frame, equally, on each group, and
    `a_weight` for closures found."""
    score = sum(0.5 * (e + n) + a_weight * a for e, n, a in s.values()) / len(s)
    return "%s score %.4f" % (" ".join("%s %.3f/%.3f/%.3f" % (k, *v) for k, v in s.items()), score), score


def tune(args, models, stay, big, table):
    """Picks the bigram's flattening and closure boost and the stay scale on
    the development set."""
    dev = make_dev(args)
    dev_dir = os.path.join(args.work, "dev")
    params = os.path.join(dev_dir, "params.f32")
    best = None
    flattens, boosts = ((1.0, 0.8, 0.6), (1.0, 2.0, 4.0)) if args.wide_tune else ((1.0, 0.6), (1.0, 2.0))
    if args.boosts:
        boosts = tuple(float(v) for v in args.boosts.split(","))
    for flatten in flattens:
        for a_boost in boosts:
            for scale in (0.7, 0.85, 1.0):
                model_dir = os.path.join(dev_dir, "model")
                os.makedirs(model_dir, exist_ok=True)
                write_params(params, models, scaled_stay(stay, scale), shaped_bigram(big, flatten, a_boost))
                lc.run([lc.tool(args.build), "write-model", params, model_dir])
                text, score = dev_summary(dev_score(args.build, model_dir, dev, table), args.a_weight)
                print("tune: flatten %.1f, A boost %.1f, stay scale %.2f: %s" % (flatten, a_boost, scale, text),
                      flush=True)
                if best is None or score > best[0]:
                    best = (score, flatten, a_boost, scale)
    print("tune: chose flatten %.1f, A boost %.1f, stay scale %.2f" % best[1:], flush=True)
    return scaled_stay(stay, best[3]), shaped_bigram(big, best[1], best[2])


def resegment(args, made, labels, states, model_dir, stay):
    """Re-aligns every labelled run to its three states by Viterbi with the
    models of `model_dir`; returns how many frames changed state."""
    log_stay, log_step = np.log(stay), np.log(1.0 - stay)
    at = 0
    changed = 0
    for (wav, lab, feat, kind) in made:
        ll = state_likelihoods(args.build, model_dir, feat, args.work)
        offset = 0
        for _ in lc.read_features(feat):
            l = labels[at]
            block_ll = ll[offset:offset + len(l)]
            st = np.zeros(len(l), dtype=np.int8)
            for a, b, shape in runs_of(l):
                st[a:b] = viterbi_run(block_ll[a:b, shape, :], log_stay[shape], log_step[shape])
            changed += int(np.sum(st != states[at]))
            states[at] = st
            offset += len(l)
            at += 1
    return changed


def state_likelihoods(build, model_dir, feat, work):
    out = os.path.join(work, os.path.basename(feat) + ".outp")
    lc.run([lc.tool(build), "outp", model_dir, feat, out])
    return np.fromfile(out, dtype="<f4").reshape(-1, 8, 3)


def write_out(args, models, stay, big):
    """Writes the eleven streams into the run's model folder, checked by the
    program's own loader, and copies them to --out."""
    model_dir = os.path.join(args.work, "model")
    params = os.path.join(args.work, "params.f32")
    os.makedirs(model_dir, exist_ok=True)
    write_params(params, models, stay, big)
    lc.run([lc.tool(args.build), "write-model", params, model_dir])
    os.makedirs(args.out, exist_ok=True)
    for name in os.listdir(model_dir):
        shutil.copyfile(os.path.join(model_dir, name), os.path.join(args.out, name))


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--build", required=True)
    ap.add_argument("--work", required=True)
    ap.add_argument("--out", required=True, help="folder that receives the eleven model files")
    ap.add_argument("--recordings", type=int, default=48, help="espeak-ng recordings")
    ap.add_argument("--flite-recordings", type=int, default=24, help="flite recordings")
    ap.add_argument("--festival-recordings", type=int, default=0,
                    help="recordings of festival's voices of other languages")
    ap.add_argument("--more-voices", default="", help="further espeak-ng voices, separated by commas")
    ap.add_argument("--max-frames", type=int, default=MAX_FRAMES, help="frames a state's mixtures learn from")
    ap.add_argument("--augmented", type=float, default=0.5, help="share of recordings distorted by sox")
    ap.add_argument("--sentences", type=int, default=22, help="sentences per recording")
    ap.add_argument("--rounds", type=int, default=2, help="rounds of Viterbi re-segmentation")
    ap.add_argument("--seed", type=int, default=7)
    ap.add_argument("--tune", action=argparse.BooleanOptionalAction, default=True,
                    help="choose the bigram's shaping and the stay scale on a development set")
    ap.add_argument("--vtlp", default="", help="LO:HI, warp factors of vocal-tract length perturbation")
    ap.add_argument("--vtlp-share", type=float, default=0.0, help="share of recordings warped by --vtlp")
    ap.add_argument("--reverb", type=float, default=0.0, help="share of recordings given room reverberation")
    ap.add_argument("--snr", type=float, default=0.0, help="share of recordings given noise at 8-30 dB SNR")
    ap.add_argument("--tempo", type=float, default=0.0, help="share of recordings made 0.85-1.15 times as fast")
    ap.add_argument("--channel", type=float, default=0.0, help="share of recordings sent through a telephone band")
    ap.add_argument("--start", default="",
                    help="a folder of model files whose mixtures the training starts from instead of k-means")
    ap.add_argument("--em-iterations", type=int, default=5,
                    help="rounds of expectation-maximisation of each fit when starting from --start")
    ap.add_argument("--keep", default="", help="shapes (letters) whose --start mixtures are kept as they are")
    ap.add_argument("--reuse", action="store_true",
                    help="reuse the recordings, labels and features a run with the same corpus options left in --work")
    ap.add_argument("--jobs", type=int, default=2)
    ap.add_argument("--score", default="", help="only score this model folder on the development set")
    ap.add_argument("--retune", action="store_true",
                    help="only tune again the models a run left in --work (fitted.pickle) and write them")
    ap.add_argument("--wide-tune", action="store_true",
                    help="a wider grid of bigram flattening (1, 0.8, 0.6) and closure boost (1, 2, 4)")
    ap.add_argument("--boosts", default="", help="closure boosts to tune over, separated by commas")
    ap.add_argument("--a-weight", type=float, default=0.1, help="weight of closures found in the development score")
    args = ap.parse_args()
    os.makedirs(args.work, exist_ok=True)
    started = time.time()
    table = lc.load_table()
    if args.score:
        print("development set:",
              dev_summary(dev_score(args.build, args.score, make_dev(args), table), args.a_weight)[0])
        return
    if args.retune:
        with open(os.path.join(args.work, "fitted.pickle"), "rb") as f:
            models, stay, big = pickle.load(f)
        write_out(args, models, *tune(args, models, stay, big, table))
        print("retuned in %.0f s; the model is in %s" % (time.time() - started, args.out))
        return

    perturb = dict(reverb=args.reverb, snr=args.snr, tempo=args.tempo, channel=args.channel, vtlp_share=args.vtlp_share if args.vtlp else 0.0)
    if args.vtlp:
        perturb["vtlp"] = tuple(float(v) for v in args.vtlp.split(":"))
    jobs = corpus_jobs(args.recordings, args.flite_recordings, args.festival_recordings, args.augmented, args.seed,
                       TRAIN_VOICES + [v for v in args.more_voices.split(",") if v], perturb)
    evaluation_texts = lc.sentences(lc.EVALUATION_SEED, 200)
    texts = lc.sentences(args.seed, len(jobs) * args.sentences,
                         exclude=evaluation_texts + dev_texts(evaluation_texts))
    with ThreadPoolExecutor(args.jobs) as pool:
        made = list(pool.map(lambda ij: synthesise(args.build, args.work, ij[1],
                                                   texts[ij[0] * args.sentences:(ij[0] + 1) * args.sentences],
                                                   args.reuse),
                             enumerate(jobs)))
    features, labels = [], []
    for wav, lab, feat, kind in made:
        blocks = lc.read_features(feat)
        tracks = lc.analysis_track(lc.read_segments(lab), table, kind, [len(b) for b in blocks])
        features.extend(blocks)
        labels.extend(tracks)
    frames = sum(len(l) for l in labels)
    print("corpus: %d recordings, %.1f min, %d frames (%.0f s)" % (len(jobs), frames / 6000.0, frames,
                                                                  time.time() - started), flush=True)
    counts = np.bincount(np.concatenate(labels), minlength=8)
    print("frames per shape:", dict(zip(lc.SHAPES, counts.tolist())), flush=True)

    model_dir = os.path.join(args.work, "model")
    os.makedirs(model_dir, exist_ok=True)
    params = os.path.join(args.work, "params.f32")
    big = bigram(labels)
    start = None
    if args.start:
        # Each labelled run aligned to its states by the earlier model, whose
        # mixtures are then re-estimated on this corpus.
        start, start_stay, _ = read_model(args.start)
        states = [np.zeros(len(l), dtype=np.int8) for l in labels]
        print("start: %d frames aligned by %s" % (resegment(args, made, labels, states, args.start, start_stay),
                                                   args.start), flush=True)
    else:
        states = []
        for l in labels:
            st = np.zeros(len(l), dtype=np.int8)
            for a, b, _ in runs_of(l):
                st[a:b] = equal_states(b - a)
            states.append(st)
    iterations = args.em_iterations if start else 40
    for round_ in range(args.rounds + 1):
        models = fit_models(features, labels, states, args.seed, args.jobs, args.max_frames, start, iterations,
                            args.keep)
        stay = transitions(labels, states)
        write_params(params, models, stay, big)
        lc.run([lc.tool(args.build), "write-model", params, model_dir])
        print("round %d: models written (%.0f s)" % (round_, time.time() - started), flush=True)
        if round_ == args.rounds:
            break
        if start:
            start = models
        changed = resegment(args, made, labels, states, model_dir, stay)
        print("round %d: %d frames changed state" % (round_ + 1, changed), flush=True)

    with open(os.path.join(args.work, "fitted.pickle"), "wb") as f:
        pickle.dump((models, stay, big), f)
    if args.tune:
        stay, big = tune(args, models, stay, big, table)
    write_out(args, models, stay, big)
    print("done in %.0f s; the model is in %s" % (time.time() - started, args.out))


if __name__ == "__main__":
    main()
