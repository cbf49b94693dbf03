"""Checks the stand-in service's content tree and files against the formats the program
reads (data/content/FORMAT.md)."""

import os
import re
import struct
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.environ.get("KVR_TEST_SOURCE_DIR", os.path.normpath(os.path.join(HERE, "..", "..", "..")))
CONTENT = os.path.join(ROOT, "data", "content")
sys.path.insert(0, os.path.join(ROOT, "standin", "tools"))
import build_content  # noqa: E402

HAN = re.compile(r"[\u3400-\u9fff]")
SYLLABLE = re.compile(r"^[a-zāáǎàēéěèīíǐìōóǒòūúǔùüǖǘǚǜ]{1,7}$")
CATEGORIES = ["课文", "唐诗", "生字表", "自定义生字表", "成语填空", "舒尔特表", "算术练习题",
              "作业本", "文本", "简笔画", "jpg", "题卡集", "题卡", "book"]


def rows(name):
    with open(os.path.join(CONTENT, name), encoding="utf-8") as f:
        return [l.rstrip("\n").split("\t") for l in f if l.strip() and not l.startswith("#")]


def text_of(rid):
    with open(os.path.join(CONTENT, "texts", rid + ".txt"), encoding="utf-8") as f:
        return f.read()


def split_annotated(text):
    """As the program splits an annotated text: skip the marker, then character + (reading)."""
    chars, readings = [], []
    i = 1
    while i < len(text):
        chars.append(text[i])
        if i + 1 < len(text) and text[i + 1] == "(":
            j = text.index(")", i + 1)
            readings.append(text[i + 2:j])
            i = j + 1
        else:
            readings.append("")
            i += 1
    return "".join(chars), readings


class TreeTest(unittest.TestCase):
    def setUp(self):
        self.folders = [r[0] for r in rows("folders.tsv")]
        self.resources = rows("resources.tsv")

    def test_folders_and_resources_are_well_formed(self):
        self.assertEqual(len(self.folders), len(set(self.folders)))
        for k, f in enumerate(self.folders):
            self.assertTrue(f and "\\" not in f and ".." not in f and not f.startswith("/"), f)
            if "/" in f:
                self.assertIn(f.rsplit("/", 1)[0], self.folders[:k], "parent listed first")
        ids = [r[1] for r in self.resources]
        self.assertEqual(len(ids), len(set(ids)))
        for r in self.resources:
            self.assertEqual(len(r), 4, r)
            self.assertIn(r[0], self.folders)
            self.assertTrue(all("#" not in x for x in r), r)
            self.assertIn(r[3], CATEGORIES)

    def test_every_category_is_reached_in_school_folders(self):
        types = {r[3] for r in self.resources}
        # the card sets come with the catalogue's cards, which the service lists when it loads
        self.assertEqual(set(CATEGORIES) - types, {"自定义生字表", "题卡集"})
        self.assertIn("自定义生字表", self.folders)
        count = lambda t: sum(1 for r in self.resources if r[3] == t)
        self.assertGreaterEqual(count("课文"), 20)
        self.assertGreaterEqual(count("唐诗"), 30)
        for r in self.resources:
            if r[3] in ("课文", "唐诗", "生字表"):
                self.assertRegex(r[0], "^(课文|唐诗|生字表)/[一二三四五六]年级[上下]册$")

    def test_lesson_and_poem_titles_carry_pinyin(self):
        for folder, rid, title, rtype in self.resources:
            plain_title = re.sub(r"\([^)]*\)", "", title)
            if rtype in ("课文", "唐诗"):
                chars, readings = split_annotated("~" + title)
                self.assertEqual(chars, plain_title)
                for c, r in zip(chars, readings):
                    if HAN.match(c):
                        self.assertRegex(r, SYLLABLE, (rid, c))
            else:
                self.assertEqual(title, plain_title)


class TextTest(unittest.TestCase):
    def setUp(self):
        self.resources = rows("resources.tsv")

    def test_annotated_texts_give_a_reading_for_every_character(self):
        for _, rid, _, rtype in self.resources:
            if rtype not in ("课文", "唐诗", "生字表"):
                continue
            with self.subTest(rid=rid):
                text = text_of(rid)
                self.assertTrue(text.startswith("~"))
                chars, readings = split_annotated(text)
                self.assertTrue(chars)
                for c, r in zip(chars, readings):
                    if HAN.match(c):
                        self.assertRegex(r, SYLLABLE, c)
                    else:
                        self.assertEqual(r, "", c)
                if rtype == "生字表":
                    self.assertFalse(re.search(r"[，。！？、“”：]", chars))

    def test_polyphones_read_as_in_their_word(self):
        cases = [("唐诗/四年级上册/出塞", "人未还", "还", "huán"),
                 ("唐诗/一年级上册/画", "花还在", "还", "hái"),
                 ("唐诗/二年级下册/绝句", "一行白", "行", "háng"),
                 ("唐诗/六年级下册/清明", "上行人", "行", "xíng"),
                 ("唐诗/四年级下册/早发白帝城", "万重山", "重", "chóng"),
                 ("唐诗/五年级下册/春夜喜雨", "花重锦", "重", "zhòng"),
                 ("唐诗/三年级上册/山行", "石径斜", "斜", "xié"),
                 ("唐诗/五年级下册/回乡偶书", "少小离", "少", "shào"),
                 ("唐诗/五年级下册/回乡偶书", "毛衰", "衰", "cuī"),
                 ("唐诗/四年级上册/出塞", "不教胡", "教", "jiào"),
                 ("唐诗/四年级上册/出塞", "里长征", "长", "cháng"),
                 ("唐诗/五年级下册/九月九日忆山东兄弟", "乡为异", "为", "wéi"),
                 ("唐诗/五年级下册/春夜喜雨", "晓看红", "看", "kàn"),
                 ("唐诗/四年级上册/鹿柴", "返景入", "景", "yǐng"),
                 ("课文/二年级下册/一棵小树", "树长高", "长", "zhǎng"),
                 ("课文/三年级上册/灯塔", "为远方", "为", "wèi"),
                 ("课文/三年级下册/雨后", "一场大", "场", "cháng"),
                 ("课文/二年级上册/种豆子", "兴得跳", "得", "de"),
                 # neutral tones as textbooks mark them
                 ("课文/三年级上册/早晨的操场", "热闹", "闹", "nao"),
                 ("课文/三年级下册/蒲公英", "地方", "方", "fang"),
                 ("课文/三年级下册/蒲公英", "那里", "里", "li"),
                 ("课文/三年级上册/读书的乐趣", "故事", "事", "shi"),
                 ("课文/三年级上册/读书的乐趣", "朋友", "友", "you"),
                 ("课文/三年级下册/学骑车", "时候", "候", "hou"),
                 ("课文/二年级上册/秋天的果园", "葡萄", "萄", "tao"),
                 ("课文/一年级下册/小河", "朋友", "友", "you"),
                 ("课文/三年级上册/灯塔", "知道", "道", "dao")]
        for rid, phrase, ch, reading in cases:
            with self.subTest(rid=rid, phrase=phrase):
                chars, readings = split_annotated(text_of(rid))
                at = chars.index(phrase) + phrase.index(ch)
                self.assertEqual(readings[at], reading)

    def test_titles_read_as_their_texts(self):
        titles = {r[1]: r[2] for r in self.resources}
        for rid, ch, reading in [("课文/二年级上册/种豆子", "子", "zi"),
                                 ("课文/二年级上册/种豆子", "种", "zhòng"),
                                 ("课文/一年级上册/数一数", "数", "shǔ")]:
            chars, readings = split_annotated("~" + titles[rid])
            self.assertEqual(readings[chars.index(ch)], reading, rid)

    def test_books_name_existing_resources(self):
        ids = {r[1]: r[3] for r in self.resources}
        ids.update((c, "题卡") for c in build_content.catalogue_cards(ROOT))
        books = [r[1] for r in self.resources if r[3] == "book"]
        self.assertTrue(books)
        for bid in books:
            text = text_of(bid)
            self.assertTrue(text.endswith("\n"))
            for line in text.splitlines():
                key, count, param = line.split("\t")
                self.assertIn(key, ids)
                self.assertGreater(int(count), 0)
                if ids[key] in ("课文", "唐诗"):
                    self.assertIn(int(param), range(4))
                if ids[key] == "舒尔特表":
                    self.assertIn(int(param), range(3, 11))

    def test_plain_and_schulte_texts_exist(self):
        for _, rid, _, rtype in self.resources:
            if rtype in ("文本", "舒尔特表"):
                self.assertTrue(text_of(rid).strip(), rid)


TERMS = build_content.TERMS
# basics a child learns in the first two grades
FIRST_GRADE_BASICS = "一二三四五六七八九十人口手日月水火山石田土木大小上下中天儿母衣寸台言意目耳"


class CharacterTableTest(unittest.TestCase):
    def setUp(self):
        self.tables = []
        for term in TERMS:
            chars, readings = split_annotated(text_of("生字表/%s/%s生字表" % (term, term)))
            chars = chars.replace("\n", "")
            self.tables.append(dict(zip(chars, [r for r in readings if r])))
            self.assertEqual(len(self.tables[-1]), len(chars), term + ": a repeat in the table")
        with open(os.path.join(ROOT, "data", "glyphs", "level1-chars.txt"), encoding="utf-8") as f:
            self.level1 = set(f.read().strip())

    def term_of(self, ch):
        return next((t for t, table in enumerate(self.tables) if ch in table), None)

    def test_twelve_graded_tables_without_repeats(self):
        seen = set()
        for term, table in zip(TERMS, self.tables):
            self.assertTrue(200 <= len(table) <= 300, (term, len(table)))
            self.assertFalse(seen & set(table), term)
            self.assertTrue(set(table) <= self.level1, term)
            seen |= set(table)
        self.assertGreaterEqual(len(seen), 3000)
        # full lines of ten: no table ends on a lone character
        for term in TERMS:
            lines = text_of("生字表/%s/%s生字表" % (term, term))[1:].split("\n")
            self.assertTrue(all(len(split_annotated("~" + l)[0]) == 10 for l in lines), term)
        for ch in FIRST_GRADE_BASICS:
            self.assertIsNotNone(self.term_of(ch), ch)
            self.assertLess(self.term_of(ch), 4, ch)

    def test_lesson_characters_come_no_later_than_their_term(self):
        for name, nfields, term_field in [("lessons.txt", 2, 1), ("poems.txt", 3, 2)]:
            blocks = build_content.parse_blocks(os.path.join(CONTENT, "sources", name), nfields)
            for fields, lines in blocks:
                text, _ = build_content.strip_overrides("".join(lines))
                for ch in set(text) & self.level1:
                    self.assertLessEqual(self.term_of(ch), TERMS.index(fields[term_field]),
                                         (fields[0], ch))

    def test_tables_give_the_common_reading(self):
        with open(os.path.join(ROOT, "data", "reslib", "hzpy.txt"), encoding="utf-8") as f:
            common = dict(l.rstrip("\n").split("\t") for l in f if not l.startswith("#"))
        for table in self.tables:
            for ch, reading in table.items():
                self.assertEqual(reading, common[ch], ch)
        self.assertEqual(self.tables[self.term_of("景")]["景"], "jǐng")

    def test_grading_keeps_frequency_order_within_deadlines(self):
        level1 = list("abcdefghij")
        freq = {c: 100 - k for k, c in enumerate(level1)}
        # j, the rarest, is taught in the first term; x is not a level-1 character
        tables = build_content.graded_tables(freq, level1, ["jx", "", ""], 6)
        self.assertEqual(tables, [["a", "j"], ["b", "c"], ["d", "e"]])
        tables = build_content.graded_tables(freq, level1, ["", "", ""], 9)
        self.assertEqual(tables, [list("abc"), list("def"), list("ghi")])


class FileTest(unittest.TestCase):
    def jpeg(self, name):
        path = os.path.join(CONTENT, "files", name)
        with open(path, "rb") as f:
            data = f.read()
        self.assertTrue(data.startswith(b"\xff\xd8") and data.endswith(b"\xff\xd9"), name)
        self.assertLess(len(data), 200000, name)
        # the frame size from the first start-of-frame marker
        i = 2
        while i < len(data):
            marker, length = data[i + 1], int.from_bytes(data[i + 2:i + 4], "big")
            if marker in (0xC0, 0xC1, 0xC2):
                return int.from_bytes(data[i + 7:i + 9], "big"), int.from_bytes(data[i + 5:i + 7], "big")
            i += 2 + length
        self.fail("no frame in " + name)

    def test_pictures_the_program_asks_for(self):
        names = ["home.jpg"] + ["预览_%s.jpg" % k for k in (
            "缺省图片", "笔记本", "拼音本", "作文本", "数学作业本", "五线谱", "英文本", "田字格练习本", "生字本")]
        for _, rid, title, rtype in rows("resources.tsv"):
            if rtype == "作业本":
                names.append(title + ".jpg")
            if rtype in ("简笔画", "jpg"):
                names.append(rid)
        for name in names:
            with self.subTest(name=name):
                w, h = self.jpeg(name)
                self.assertGreater(w, 0)
                if name.startswith("简笔画/"):
                    self.assertEqual(h % 598, 0)  # whole bands of 598 rows

    def test_every_catalogue_card_has_its_folder(self):
        """The service lists each card of the generator's catalogue in the folder its name's parts
        make; listed here, that folder keeps its place in the tree."""
        folders = [r[0] for r in rows("folders.tsv")]
        cards = build_content.catalogue_cards(ROOT)
        self.assertEqual(len(cards), 51)
        for cid in cards:
            self.assertIn("题卡/" + "/".join(cid.split("-")[:-1]), folders, cid)

    def test_card_files_are_whole_metafiles(self):
        cards = rows("cards.tsv")
        listed = {r[1] for r in rows("resources.tsv") if r[3] == "题卡"}
        # the service's own cards have files; the others are the generator's, files only as a fallback
        self.assertLessEqual(listed, {r[0] for r in cards})
        self.assertLessEqual({r[0] for r in cards}, listed | set(build_content.catalogue_cards(ROOT)))
        for _, question, answer in cards:
            for name in (question, answer):
                with self.subTest(name=name):
                    with open(os.path.join(CONTENT, "files", name), "rb") as f:
                        data = f.read()
                    rtype, size = struct.unpack_from("<II", data, 0)
                    self.assertEqual((rtype, size), (1, 108))
                    sig, _, nbytes, nrecords = struct.unpack_from("<IIII", data, 40)
                    self.assertEqual((sig, nbytes), (0x464D4520, len(data)))
                    pos, count, last = 0, 0, None
                    while pos < len(data):
                        last, size = struct.unpack_from("<II", data, pos)
                        self.assertTrue(size >= 8 and size % 4 == 0 and pos + size <= len(data))
                        pos, count = pos + size, count + 1
                    self.assertEqual((count, last), (nrecords, 14))

    def test_numbers_per_resource(self):
        for r in rows("pagemargins.tsv"):
            self.assertEqual(len(r), 3)
            self.assertRegex(r[2], r"^\d+(,\d+){2,}$")
        for r in rows("imgdpi.tsv"):
            self.assertRegex(r[1], r"^\d+,\d+$")
        for r in rows("weburls.tsv"):
            self.assertTrue(os.path.isfile(os.path.join(CONTENT, "pages", r[1])), r)
        for r in rows("tips.tsv"):
            self.assertIn(len(r), (3, 11), r)
        with open(os.path.join(CONTENT, "ads.txt"), encoding="utf-8") as f:
            self.assertTrue(all(l.strip() for l in f))


if __name__ == "__main__":
    unittest.main()
