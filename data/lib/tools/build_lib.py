#!/usr/bin/env python3
"""Writes the card generator's library files (data/lib/*.txt) from the readable tables in src/.

Record tables (cards.tables, templates.tables, attention.tables and the further tables listed
in RECORD_FILES) hold one block per record:
a "[key]" line, then "field = value" lines naming the record's fields (integer0, text2,
columns, keys, ...); "#" starts a comment line. A template key may appear on two blocks (the
two templates of a comparison). Fields a block leaves out are written with the value a new
record starts with, so every field the generators read is written out in the file. Section
texts (*.section) are copied line by line. Output: UTF-8 with byte-order mark, CR LF line ends.

  build_lib.py [--out DIR]     (default: the data/lib folder above this script)
"""
import argparse
import pathlib
import sys

HERE = pathlib.Path(__file__).resolve().parent
SRC = HERE / "src"

# Column order of each record line after its key, with the value a field takes when not given.
CARD_COLUMNS = [("integer0", "0"), ("integer1", "0"), ("columns", "0"), ("questionCount", "0"),
                ("text0", ""), ("text1", ""), ("real0", "0"), ("real1", "0"), ("text2", ""),
                ("text3", "")]
TEMPLATE_DEFAULTS = {"integer4": "2", "integer7": "3", "text4": "直接填空", "text19": "从大到小",
                     "text20": "真分数", "text21": "无括号", "text31": "\\lib\\ShengZiBiao.txt"}
TEMPLATE_COLUMNS = ([("integer14", "0")] + [("integer%d" % i, "0") for i in range(14)]
                    + [("text%d" % i, "") for i in range(13)]
                    + [("text%d" % i, "") for i in range(14, 32)] + [("text13", "")])
TEMPLATE_COLUMNS = [(name, TEMPLATE_DEFAULTS.get(name, default)) for name, default in TEMPLATE_COLUMNS]
ATTENTION_COLUMNS = [("integer0", "0"), ("text0", ""), ("integer1", "0"), ("text1", ""),
                     ("integer2", "0"), ("integer3", "0"), ("text2", ""), ("text3", "")]

# A library file may be made of several tables, written one after the other.
RECORD_FILES = [(("cards.tables", "attention-cards.tables", "comparison-cards.tables",
                  "arithmetic-cards.tables"), "TiKaInfor.txt", CARD_COLUMNS, "card"),
                (("templates.tables", "comparison-templates.tables", "arithmetic-templates.tables"),
                 "TikaLib.txt", TEMPLATE_COLUMNS, "template"),
                (("attention.tables",), "ConcentrationLib.txt", ATTENTION_COLUMNS, "attention")]
TEXT_FILES = [("rules.section", "TiXingShuoMing.txt"), ("characters.section", "ShengZiBiao.txt"),
              ("idioms.list", "成语.txt"), ("attention-material.section", "ZhuYiLiSuCai.txt")]


class TableError(Exception):
    pass


def read_blocks(path):
    blocks = []
    for number, raw in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
        line = raw.strip()
        if not line or line.startswith("#"):
            continue
        if line.startswith("[") and line.endswith("]"):
            blocks.append((line[1:-1], {}, number))
            continue
        if "=" not in line or not blocks:
            raise TableError("%s:%d: expected [key] or field = value" % (path.name, number))
        name, value = (part.strip() for part in line.split("=", 1))
        fields = blocks[-1][1]
        if name in fields:
            raise TableError("%s:%d: %s given twice" % (path.name, number, name))
        fields[name] = value
    return blocks


def record_line(key, fields, columns, kind, where):
    known = {name for name, _ in columns} | ({"keys"} if kind == "card" else set())
    unknown = set(fields) - known
    if unknown:
        raise TableError("%s: unknown fields %s" % (where, ", ".join(sorted(unknown))))
    values = [key] + [fields.get(name, default) for name, default in columns]
    if kind == "card":
        keys = [k.strip() for k in fields.get("keys", "").split(",") if k.strip()]
        if not keys:
            raise TableError("%s: a card needs keys" % where)
        values += [str(len(keys))] + keys
    for value in values:
        if ";" in value or value != value.strip():
            raise TableError("%s: value %r holds ';' or surrounding blanks" % (where, value))
    return "".join(value + ";" for value in values)


def write_lines(path, lines):
    path.write_bytes(b"\xef\xbb\xbf" + "".join(line + "\r\n" for line in lines).encode("utf-8"))


def build(out):
    out.mkdir(parents=True, exist_ok=True)
    for sources, target, columns, kind in RECORD_FILES:
        lines = [record_line(key, fields, columns, kind, "%s:%d" % (source, number))
                 for source in sources for key, fields, number in read_blocks(SRC / source)]
        write_lines(out / target, lines)
    for source, target in TEXT_FILES:
        lines = [line.rstrip() for line in (SRC / source).read_text(encoding="utf-8").splitlines()]
        write_lines(out / target, [line for line in lines if line])


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", type=pathlib.Path, default=HERE.parent)
    args = parser.parse_args()
    try:
        build(args.out)
    except (TableError, OSError) as error:
        print("build_lib.py: %s" % error, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
