"""Shared pieces of the lip-sync training and evaluation tools."""

import os
import struct
import subprocess

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
SHAPES = "ABCDEFGX"
WIDTHS = (8, 8, 8, 3)
FRAME = 0.01  # seconds between analysis frames
WINDOW = 0.025  # seconds of one analysis window
BLOCK = 16.0  # seconds of one recogniser block

# espeak-ng voices and rates of the evaluation, none of them in the training
# corpus.
HELD_OUT_ESPEAK = [("en-us+m7", 120), ("en-gb-scotland+f4", 165), ("en-us+f5", 200), ("en-gb-x-gbclan+m6", 230)]
# The evaluation's sentences are drawn with this seed; the training corpus
# leaves them out.
EVALUATION_SEED = 20261214

# flite's voices: awb and rms speak in the training corpus; slt and kal16
# are held out for the evaluation. flite's kal is neither: it is the same
# speaker and diphones as kal16 and festival's kal.
TRAIN_FLITE_VOICES = ("awb", "rms")
TEST_FLITE_VOICES = ("slt", "kal16")

# festival's voices of other languages (Debian main), reading English text by
# their own rules: more speakers for training. czech_ph is kept for the
# development set, as a speaker that training never hears. festival's English
# voices are the evaluation's.
TRAIN_FESTIVAL_VOICES = ("voice_upc_ca_ona_hts", "voice_lp_diphone", "voice_pc_diphone", "voice_czech_dita",
                         "voice_czech_krb", "voice_czech_machac", "voice_suo_fi_lj_diphone",
                         "voice_hy_fi_mv_diphone")
DEV_FESTIVAL_VOICE = "voice_czech_ph"


def load_table(path=os.path.join(HERE, "phoneme_shapes.tsv")):
    table = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            if not line.strip() or line.startswith("#"):
                continue
            kind, phone, shape = line.rstrip("\n").split("\t")
            table[(kind, phone)] = shape
    return table


def shape_of(table, kind, phone):
    """The mouth shape of a phoneme of a phone set ("ipa", "arpabet" or
    "sampa")."""
    if kind == "ipa":
        key = phone.replace("ˈ", "").replace("ˌ", "").replace(":", "ː")
        for k in (key, key.replace("ː", ""), key[:1]):
            if ("ipa", k) in table:
                return table[("ipa", k)]
        return "X" if not key or key.startswith("_") else "B"
    key = phone.lower() if kind == "arpabet" else phone
    if (kind, key) in table:
        return table[(kind, key)]
    # Length marks.
    stripped = key.strip("',:;!#")
    if (kind, stripped) in table:
        return table[(kind, stripped)]
    for ch in key:
        if ("fallback", ch) in table:
            return table[("fallback", ch)]
    return "B"


def read_segments(path):
    """(start, end, phone) triples of a label file."""
    segs = []
    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            parts = line.split()
            if len(parts) >= 3:
                segs.append((float(parts[0]), float(parts[1]), parts[2]))
    return segs


def write_segments(path, segs):
    with open(path, "w", encoding="utf-8") as f:
        for a, b, p in segs:
            f.write("%.6f %.6f %s\n" % (a, b, p))


def read_wave(path):
    """The samples (int16) and rate of a mono 16-bit wave file."""
    import wave

    with wave.open(path, "rb") as w:
        if w.getnchannels() != 1 or w.getsampwidth() != 2:
            raise SystemExit("%s: not 16-bit mono" % path)
        return np.frombuffer(w.readframes(w.getnframes()), dtype="<i2"), w.getframerate()


def write_wave(path, samples, rate):
    import wave

    data = np.clip(np.round(samples), -32768, 32767).astype("<i2")
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(data.tobytes())


def shape_track(segs, table, kind, rate, length):
    """The oracle shape (index into SHAPES) of `length` frames at `rate` frames
    a second, each frame taking the shape of the phoneme at its centre; time
    not covered by any phoneme is rest."""
    track = np.full(length, SHAPES.index("X"), dtype=np.int8)
    starts = np.array([s for s, _, _ in segs])
    ends = np.array([e for _, e, _ in segs])
    codes = np.array([SHAPES.index(shape_of(table, kind, p)) for _, _, p in segs], dtype=np.int8)
    centres = (np.arange(length) + 0.5) / rate
    idx = np.searchsorted(starts, centres, side="right") - 1
    ok = (idx >= 0) & (centres < ends[np.clip(idx, 0, len(ends) - 1)])
    track[ok] = codes[idx[ok]]
    return track


def driver_track(segs, table, kind, fps, length):
    """The frame codes a perfect recogniser would give through the driver's
    frame conversion: runs of one shape merged, uncovered time as rest, each
    run covering the frames from floor(start x fps) to floor(end x fps) and
    a run that starts in the frame where the next one starts giving way to
    it. Compared with this, a score counts recognition errors only, not the
    conversion's rounding."""
    # Times in the driver's units (100 ns) and runs laid end to end, as the
    # driver's time list is: each run starts where the one before it ended.
    # (Comparing float times instead leaves a frame out wherever a start
    # lies a rounding error after the end before it.)
    runs = []
    t = 0
    for start, end, phone in segs:
        start, end = max(round(start * 1e7), t), round(end * 1e7)
        if end <= start:
            continue
        if start > t:
            runs.append([t, start, "X"])
        shape = shape_of(table, kind, phone)
        if runs and runs[-1][2] == shape:
            runs[-1][1] = end
        else:
            runs.append([start, end, shape])
        t = end
    track = []
    pending = None
    for start, end, shape in runs:
        s, e = int(start * 1e-7 * fps), int(fps * (end * 1e-7))
        if pending and s != pending[0] and e > 0:
            track.extend([pending[2]] * (pending[1] - pending[0]))
        pending = (s, e, SHAPES.index(shape))
    if pending:
        track.extend([pending[2]] * (pending[1] - pending[0]))
    track = track[:length] + [SHAPES.index("X")] * max(0, length - len(track))
    return np.array(track, dtype=np.int8)


def analysis_track(segs, table, kind, block_frames):
    """The oracle shape of each analysis frame of the recogniser: frame t of
    block b covers b * 16 s + t * 10 ms plus one 25 ms window."""
    out = []
    starts = np.array([s for s, _, _ in segs])
    ends = np.array([e for _, e, _ in segs])
    codes = np.array([SHAPES.index(shape_of(table, kind, p)) for _, _, p in segs], dtype=np.int8)
    for b, T in enumerate(block_frames):
        centres = b * BLOCK + np.arange(T) * FRAME + WINDOW / 2
        idx = np.searchsorted(starts, centres, side="right") - 1
        ok = (idx >= 0) & (centres < ends[np.clip(idx, 0, len(ends) - 1)])
        track = np.full(T, SHAPES.index("X"), dtype=np.int8)
        track[ok] = codes[idx[ok]]
        out.append(track)
    return out


def read_features(path):
    """The blocks of a features file: a list of (T, 27) arrays."""
    data = open(path, "rb").read()
    blocks, at = [], 0
    while at + 4 <= len(data):
        (T,) = struct.unpack_from("<i", data, at)
        at += 4
        blocks.append(np.frombuffer(data, dtype="<f4", count=T * 27, offset=at).reshape(T, 27))
        at += T * 27 * 4
    return blocks


def tool(build):
    return os.path.join(build, "tools", "lipsync", "lipsync_tool")


def synth(build):
    return os.path.join(build, "tools", "lipsync", "lipsync_synth")


def run(args, **kw):
    return subprocess.run(args, check=True, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, **kw).stdout


def sentences(seed, count, exclude=()):
    """Sentences from Debian's text packages: fortunes, then random word
    sequences from the word list to reach rarer phonemes. Sorted and seeded,
    so that a run is reproducible. Sentences in `exclude` are never drawn."""
    import random

    rng = random.Random(seed)
    pool = []
    for name in ("fortunes", "literature", "riddles"):
        path = os.path.join("/usr/share/games/fortunes", name)
        if not os.path.exists(path):
            continue
        text = open(path, encoding="utf-8", errors="ignore").read()
        for chunk in text.split("\n%\n"):
            for s in chunk.replace("\n", " ").replace("\t", " ").split(". "):
                s = " ".join(s.split())
                if 3 <= len(s.split()) <= 18 and s.isascii() and not any(c in s for c in "<>|{}[]\\"):
                    pool.append(s.strip(" -") + ".")
    pool = sorted(set(pool) - set(exclude))
    if not pool:
        raise SystemExit("no sentences: install Debian's fortunes package (scripts/debian-packages.txt)")
    words = []
    wl = "/usr/share/dict/american-english"
    if os.path.exists(wl):
        words = sorted(w.strip() for w in open(wl, encoding="utf-8", errors="ignore") if w.strip().isalpha() and w.strip().isascii() and w.strip().islower())
    excluded = set(exclude)
    out = []
    for i in range(count):
        if words and i % 4 == 3:
            s = " ".join(rng.choice(words) for _ in range(rng.randint(3, 9))) + "."
            while s in excluded:
                s = " ".join(rng.choice(words) for _ in range(rng.randint(3, 9))) + "."
            out.append(s)
        else:
            out.append(rng.choice(pool))
    return out
