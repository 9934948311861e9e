#!/usr/bin/python3
"""Measures the lip-sync recogniser on recordings with known phoneme timings.

    tools/lipsync/evaluate.py --build build [--model DIR] [--peer] [--out EVALUATION.md]

Test sets: held-out espeak-ng voices and rates (in domain) and other
synthesisers, festival (kal, ked, slt) and flite, whose own segment timings
are mapped through the same phoneme-to-shape table. Each recording goes
through the program's lip-sync driver (lipsync_tool decode) at 100 Hz, 24 and
12 frames a second. With --peer, pocketsphinx (en-us acoustic model) decodes
the same audio in all-phone mode (its default settings), its phones mapped
by the same table; --cache keeps its results by the recording's content,
since the recordings are reproducible.

--quick decodes a few espeak-ng sentences and fails below --floor: the
regression guard run by the tests.
"""

import argparse
import os
import shutil
import sys
import tempfile
import time
from concurrent.futures import ThreadPoolExecutor

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import lipsync_common as lc  # noqa: E402

FESTIVAL = [("festival-kal", "voice_kal_diphone"), ("festival-ked", "voice_ked_diphone"),
            ("festival-slt", "voice_cmu_us_slt_arctic_hts")]
PS_MODEL = "/usr/share/pocketsphinx/model/en-us"
X = lc.SHAPES.index("X")


def espeak_items(build, work, texts, per, quick):
    items = []
    voices = lc.HELD_OUT_ESPEAK[:1] if quick else lc.HELD_OUT_ESPEAK
    for i, (voice, rate) in enumerate(voices):
        txt = os.path.join(work, "espeak%d.txt" % i)
        with open(txt, "w") as f:
            f.write("\n".join(texts[i * per:(i + 1) * per]) + "\n")
        wav, lab = txt[:-4] + ".wav", txt[:-4] + ".lab"
        lc.run([lc.synth(build), "--voice", voice, "--rate", str(rate), "--pitch", str(40 + 7 * i),
                "--pause", "0.3:1.0", "--gain", "0.7", "--noise", "0.001", "--seed", str(90 + i), txt, wav, lab])
        items.append((wav, lc.read_segments(lab), "ipa"))
    return items


def festival_items(work, name, voice, texts, per, count):
    items = []
    for i in range(count):
        base = os.path.join(work, "%s%d" % (name, i))
        text = " ".join(texts[i * per:(i + 1) * per]).replace('"', "").replace("\\", "")
        with open(base + ".scm", "w") as f:
            f.write("(%s)\n(set! utt (utt.synth (eval (list 'Utterance 'Text \"%s\"))))\n"
                    "(utt.save.wave utt \"%s.wav\" 'riff)\n(utt.save.segs utt \"%s.segs\")\n"
                    % (voice, text, base, base))
        lc.run(["festival", "-b", base + ".scm"])
        segs, start = [], 0.0
        for line in open(base + ".segs"):
            parts = line.split()
            if len(parts) == 3 and parts[0] != "#":
                end = float(parts[0])
                segs.append((start, end, parts[2]))
                start = end
        items.append((base + ".wav", segs, "arpabet"))
    return items


def flite_items(work, texts, per):
    items = []
    for i, voice in enumerate(lc.TEST_FLITE_VOICES):
        wav = os.path.join(work, "flite%d.wav" % i)
        text = " ".join(texts[i * per:(i + 1) * per])
        out = lc.run(["flite", "-voice", voice, "-psdur", "-t", text, "-o", wav])
        segs, start = [], 0.0
        for tok in out.split():
            phone, _, end = tok.rpartition(":")
            if phone:
                segs.append((start, float(end), phone))
                start = float(end)
        items.append((wav, segs, "arpabet"))
    return items


def decode_ours(build, model, wav):
    args = [lc.tool(build), "decode"] + (["-m", model] if model else []) + [wav, "100", "24", "12"]
    out = {}
    for line in lc.run(args).splitlines():
        fps, took, seconds, letters = (line.split() + [""])[:4]
        out[float(fps)] = (np.array([lc.SHAPES.index(c) for c in letters], dtype=np.int8), float(took),
                           float(seconds))
    return out


def decode_pocketsphinx(work, wav, table, cache):
    key = ""
    if cache:
        import hashlib
        import json
        key = os.path.join(cache, hashlib.sha256(open(wav, "rb").read()).hexdigest() + ".json")
        if os.path.exists(key):
            segs, took = json.load(open(key))
            return [tuple(s) for s in segs], took
    wav16 = os.path.join(work, "ps16k.wav")
    lc.run(["sox", "-R", wav, "-r", "16000", "-c", "1", "-b", "16", wav16])
    start = time.perf_counter()
    out = lc.run(["pocketsphinx_continuous", "-infile", wav16, "-hmm", PS_MODEL + "/en-us", "-allphone",
                  PS_MODEL + "/en-us-phone.lm.bin", "-backtrace", "yes", "-time", "yes", "-logfn", "/dev/null"])
    took = time.perf_counter() - start
    segs = []
    for line in out.splitlines():
        parts = line.split()
        if len(parts) == 4:
            try:
                a, b = float(parts[1]), float(parts[2])
            except ValueError:
                continue
            phone = parts[0].lower()
            phone = "sil" if phone.startswith("+") or phone == "sil" else phone
            segs.append((a, b + 0.01, phone))
    if key:
        import json
        os.makedirs(cache, exist_ok=True)
        json.dump([segs, took], open(key, "w"))
    return segs, took


class Tally:
    def __init__(self):
        self.n = {}
        self.exact = {}
        self.near = {}
        self.confusion = np.zeros((8, 8), dtype=np.int64)
        self.onset = {"A": [], "X": []}
        self.onset_missed = {"A": 0, "X": 0}
        self.seconds = 0.0
        self.took = 0.0

    def add(self, fps, truth, guess):
        m = min(len(truth), len(guess))
        truth, guess = truth[:m], guess[:m]
        if len(guess) < len(truth):
            pass
        self.n[fps] = self.n.get(fps, 0) + m
        self.exact[fps] = self.exact.get(fps, 0) + int(np.sum(truth == guess))
        near = truth == guess
        near[1:] |= truth[:-1] == guess[1:]
        near[:-1] |= truth[1:] == guess[:-1]
        self.near[fps] = self.near.get(fps, 0) + int(np.sum(near))
        if fps == 100.0:
            np.add.at(self.confusion, (truth, guess), 1)
            for letter in ("A", "X"):
                k = lc.SHAPES.index(letter)
                t_on = onsets(truth == k)
                g_on = onsets(guess == k)
                for t in t_on:
                    if len(g_on) == 0:
                        self.onset_missed[letter] += 1
                        continue
                    d = np.min(np.abs(g_on - t))
                    if d <= 10:  # within 100 ms counts as the same closure
                        self.onset[letter].append(d * 10.0)
                    else:
                        self.onset_missed[letter] += 1

    def row(self, name):
        c = self.confusion
        recall = np.diag(c) / np.maximum(c.sum(axis=1), 1)
        a = lc.SHAPES.index("A")
        a_prec = c[a, a] / max(c[:, a].sum(), 1)
        onset = {k: (np.mean(v) if v else float("nan")) for k, v in self.onset.items()}
        return dict(name=name, acc100=self.exact[100.0] / self.n[100.0], acc24=self.exact[24.0] / self.n[24.0],
                    acc12=self.exact[12.0] / self.n[12.0], near24=self.near[24.0] / self.n[24.0],
                    near12=self.near[12.0] / self.n[12.0], a_rec=recall[a], a_prec=a_prec,
                    onsetA=onset["A"], onsetX=onset["X"], recall=recall, confusion=c.copy(),
                    speed=self.seconds / max(self.took, 1e-9), seconds=self.seconds)


def onsets(mask):
    return np.flatnonzero(np.diff(np.concatenate(([0], mask.astype(np.int8)))) == 1)


def decode_item(item, build, model, table, work, peer, index, cache):
    wav, segs, kind = item
    result = decode_ours(build, model, wav)
    psegs, took = ([], 0.0)
    if peer:
        folder = os.path.join(work, "ps%d" % index)
        os.makedirs(folder, exist_ok=True)
        psegs, took = decode_pocketsphinx(folder, wav, table, cache)
    return result, psegs, took


def evaluate(items, build, model, table, work, peer, jobs, cache):
    ours, theirs = Tally(), Tally()
    with ThreadPoolExecutor(jobs) as pool:
        decoded = list(pool.map(lambda ia: decode_item(ia[1], build, model, table, work, peer, ia[0], cache),
                                enumerate(items)))
    for (wav, segs, kind), (result, psegs, took) in zip(items, decoded):
        seconds = result[24.0][2]
        ours.seconds += seconds
        ours.took += result[24.0][1]
        for fps, (guess, _, _) in result.items():
            truth = lc.driver_track(segs, table, kind, fps, len(guess))
            ours.add(fps, truth, guess)
        if peer:
            theirs.seconds += seconds
            theirs.took += took
            for fps in (100.0, 24.0, 12.0):
                n = len(result[fps][0])
                truth = lc.driver_track(segs, table, kind, fps, n)
                guess = lc.driver_track(psegs, table, "arpabet", fps, n)
                theirs.add(fps, truth, guess)
    return ours, theirs


def pct(v):
    return "%.1f" % (100.0 * v)


def table_md(rows):
    head = ("| set | decoder | audio s | 100 Hz exact | 24 fps exact | 24 fps ±1 | 12 fps exact | 12 fps ±1 "
            "| A recall | A precision | A onset ms | X onset ms | × real time |\n"
            "|---|---|---|---|---|---|---|---|---|---|---|---|---|\n")
    lines = []
    for set_name, who, r in rows:
        lines.append("| %s | %s | %.0f | %s | %s | %s | %s | %s | %s | %s | %.0f | %.0f | %.3g |" % (
            set_name, who, r["seconds"], pct(r["acc100"]), pct(r["acc24"]), pct(r["near24"]), pct(r["acc12"]),
            pct(r["near12"]), pct(r["a_rec"]), pct(r["a_prec"]), r["onsetA"], r["onsetX"], r["speed"]))
    return head + "\n".join(lines) + "\n"


def details_md(rows):
    out = []
    for set_name, who, r in rows:
        out.append("\n#### %s, %s\n\nPer-shape recall at 100 Hz: %s\n\nConfusion at 100 Hz (rows: truth, "
                   "columns: recognised, in frames):\n\n| | %s |\n|---|%s" % (
                       set_name, who, ", ".join("%s %s" % (s, pct(v)) for s, v in zip(lc.SHAPES, r["recall"])),
                       " | ".join(lc.SHAPES), "---|" * 8))
        for s, line in zip(lc.SHAPES, r["confusion"]):
            out.append("| %s | %s |" % (s, " | ".join(str(v) for v in line)))
    return "\n".join(out) + "\n"


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--build", required=True)
    ap.add_argument("--model", default="", help="a folder of model files (default: the built-in model)")
    ap.add_argument("--peer", action="store_true", help="also run pocketsphinx on the same audio")
    ap.add_argument("--sets", default="espeak,festival,flite")
    ap.add_argument("--out", default="")
    ap.add_argument("--quick", action="store_true")
    ap.add_argument("--floor", type=float, default=0.0, help="least 100 Hz accuracy of --quick")
    ap.add_argument("--jobs", type=int, default=2)
    ap.add_argument("--cache", default="", help="a folder keeping pocketsphinx's results")
    args = ap.parse_args()
    table = lc.load_table()
    work = tempfile.mkdtemp(prefix="lipsync-eval-")
    try:
        texts = lc.sentences(lc.EVALUATION_SEED, 200)
        rows = []
        sets = ["espeak"] if args.quick else args.sets.split(",")
        for s in sets:
            if s == "espeak":
                named = [("espeak-ng held out", espeak_items(args.build, work, texts, 4 if args.quick else 6,
                                                              args.quick))]
            elif s == "festival":
                named = [(name, festival_items(work, name, voice, texts[60 + 12 * k:], 6, 1))
                         for k, (name, voice) in enumerate(FESTIVAL)]
            elif s == "flite":
                named = [("flite", flite_items(work, texts[100:], 8))]
            else:
                raise SystemExit("unknown set " + s)
            for name, items in named:
                ours, theirs = evaluate(items, args.build, args.model, table, work, args.peer, args.jobs, args.cache)
                rows.append((name, "Pellar", ours.row(name)))
                if args.peer:
                    rows.append((name, "pocketsphinx", theirs.row(name)))
                print(table_md(rows[-2:] if args.peer else rows[-1:]), flush=True)
        text = table_md(rows) + details_md(rows)
        print(text)
        if args.out:
            with open(args.out, "w") as f:
                f.write(text)
        if args.quick and rows[0][2]["acc100"] < args.floor:
            print("frame accuracy %.3f below the floor %.3f" % (rows[0][2]["acc100"], args.floor))
            return 1
        return 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
