#!/usr/bin/python3
"""Checks that phoneme_shapes.tsv gives one sound one shape in every phone
set: each row below names one sound in IPA (espeak-ng), ARPAbet and, where
festival's other languages have it, their "sampa" set."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import lipsync_common as lc  # noqa: E402

SAME = [  # ipa, arpabet, sampa ("" where the set lacks the sound)
    ("p", "p", "p"), ("b", "b", "b"), ("m", "m", "m"), ("f", "f", "f"), ("v", "v", "v"),
    ("w", "w", "w"), ("ɹ", "r", ""), ("uː", "uw", "u"), ("ʊ", "uh", ""), ("oʊ", "ow", ""),
    ("ɔː", "ao", "O"), ("ɔɪ", "oy", ""), ("ɜː", "er", ""), ("ɚ", "axr", ""), ("o", "", "o"),
    ("ɑː", "aa", ""), ("aɪ", "ay", ""), ("aʊ", "aw", ""),
    ("æ", "ae", ""), ("a", "ae", ""), ("ɛ", "eh", "E"), ("e", "eh", "e"), ("eɪ", "ey", ""),
    ("ʌ", "ah", ""), ("ə", "ax", ""), ("əl", "el", ""),
    ("iː", "iy", "i"), ("ɪ", "ih", ""), ("j", "y", "j"), ("t", "t", "t"), ("d", "d", "d"),
    ("s", "s", "s"), ("ʃ", "sh", "S"), ("k", "k", "k"), ("ɡ", "g", "g"), ("ŋ", "ng", "N"),
    ("l", "l", "l"), ("h", "hh", "h"), ("ɾ", "dx", ""), ("r", "", "r"), ("y", "", "y"),
    ("_", "pau", "pau"),
]


def main():
    table = lc.load_table()
    wrong = []
    for ipa, arpabet, sampa in SAME:
        shapes = {("ipa", ipa): lc.shape_of(table, "ipa", ipa)}
        if arpabet:
            shapes[("arpabet", arpabet)] = lc.shape_of(table, "arpabet", arpabet)
        if sampa:
            shapes[("sampa", sampa)] = lc.shape_of(table, "sampa", sampa)
        if len(set(shapes.values())) != 1:
            wrong.append(shapes)
    # Stress and length marks do not change a sound's shape.
    for marked, plain in (("ˈæ", "æ"), ("a:", "aː"), ("ˌiː", "iː"), ("ɔːɹ", "ɔː"), ("", "_")):
        if lc.shape_of(table, "ipa", marked) != lc.shape_of(table, "ipa", plain):
            wrong.append({marked: lc.shape_of(table, "ipa", marked), plain: lc.shape_of(table, "ipa", plain)})
    for w in wrong:
        print("different shapes for one sound:", w)
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main())
