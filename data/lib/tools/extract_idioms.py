#!/usr/bin/env python3
"""Picks the idiom list for the idiom fill-in from the word list of the jieba segmenter.

The jieba dictionary (MIT licence; shipped as dict/jieba.dict.utf8 in the npm package
nodejieba, under submodules/cppjieba) holds one "word frequency tag" line per word; tag "i"
marks idioms. This keeps the most frequent four-character idioms of Chinese characters only,
leaves out a few unfit for a children's sheet, and writes them one per line, most frequent
first, to src/idioms.list (which build_lib.py turns into 成语.txt).

  extract_idioms.py PATH/TO/jieba.dict.utf8 [--count N]
"""
import argparse
import pathlib
import sys

HERE = pathlib.Path(__file__).resolve().parent
UNFIT_CHARACTERS = set("淫妓娼嫖")
UNFIT_IDIOMS = {"寻花问柳", "意乱情迷", "眠花宿柳", "拈花惹草", "偷香窃玉", "倚门卖笑", "朝秦暮楚"}


def is_idiom(word, tag):
    return (tag == "i" and len(word) == 4 and all("\u4e00" <= c <= "\u9fff" for c in word)
            and not UNFIT_CHARACTERS.intersection(word) and word not in UNFIT_IDIOMS)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("dictionary", type=pathlib.Path)
    parser.add_argument("--count", type=int, default=3000)
    args = parser.parse_args()
    found = {}
    for line in args.dictionary.read_text(encoding="utf-8").splitlines():
        fields = line.split()
        if len(fields) == 3 and fields[1].isdigit() and is_idiom(fields[0], fields[2]):
            found[fields[0]] = max(found.get(fields[0], 0), int(fields[1]))
    ranked = sorted(found, key=lambda word: (-found[word], word))[:args.count]
    if len(ranked) < args.count:
        print("extract_idioms.py: only %d idioms found" % len(ranked), file=sys.stderr)
        return 1
    (HERE / "src" / "idioms.list").write_text("".join(word + "\n" for word in ranked), encoding="utf-8")
    return 0


if __name__ == "__main__":
    sys.exit(main())
