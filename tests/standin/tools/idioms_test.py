"""Checks the card generator's idiom list (data/lib/成语.txt) and the tool that picks it."""

import os
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.environ.get("KVR_TEST_SOURCE_DIR", os.path.normpath(os.path.join(HERE, "..", "..", "..")))
sys.path.insert(0, os.path.join(ROOT, "data", "lib", "tools"))
import extract_idioms  # noqa: E402

# entries a reader found: non-idioms, doubled words, a misspelling and a variant, and entries
# unfit for a children's crossword
FOUND = ["精神文明", "解放思想", "以彼之道", "前前后后", "日日夜夜", "快快乐乐", "完完全全",
         "老奸巨滑", "名符其实", "一丝不挂", "好色之徒", "三妻四妾", "碎尸万段", "五马分尸",
         "千刀万剐", "断子绝孙", "杀人如麻", "尸横遍野"]


def shipped():
    with open(os.path.join(ROOT, "data", "lib", "成语.txt"), "rb") as f:
        raw = f.read()
    assert raw.startswith(b"\xef\xbb\xbf")
    return raw[3:].decode("utf-8").split("\r\n")[:-1]


class ShippedIdiomTest(unittest.TestCase):
    def test_list_is_free_of_found_entries_and_patterns(self):
        idioms = shipped()
        self.assertGreaterEqual(len(idioms), 2000)
        self.assertEqual(len(idioms), len(set(idioms)))
        for w in FOUND:
            self.assertNotIn(w, idioms)
        for w in idioms:
            self.assertRegex(w, r"^[\u4e00-\u9fff]{4}$")
            self.assertFalse(w[0] == w[1] and w[2] == w[3], w)
            self.assertNotIn(w, extract_idioms.MISSPELLINGS)
            self.assertNotIn(w, extract_idioms.UNFIT_IDIOMS)
            self.assertFalse(extract_idioms.UNFIT_CHARACTERS.intersection(w), w)
        for w in ["老奸巨猾", "名副其实", "一心一意", "画蛇添足"]:
            self.assertIn(w, idioms)

    def test_list_prefers_level1_characters(self):
        with open(os.path.join(ROOT, "data", "glyphs", "level1-chars.txt"), encoding="utf-8") as f:
            level1 = set(f.read().strip())
        idioms = shipped()
        outside = [k for k, w in enumerate(idioms) if not set(w) <= level1]
        inside = [k for k, w in enumerate(idioms) if set(w) <= level1]
        self.assertTrue(not outside or min(outside) > max(inside))


class ChooseTest(unittest.TestCase):
    def test_rules(self):
        freq = {"精神文明": 900, "日日夜夜": 800, "老奸巨滑": 700, "老奸巨猾": 600, "名符其实": 50,
                "名副其实": 500, "一丝不挂": 400, "画蛇添足": 300, "魑魅魍魉": 1000, "一心一意": 200,
                "三心二意": 100}
        second = set(freq) - {"精神文明"}
        level1 = set("日夜老奸巨滑猾名符副其实一丝不挂画蛇添足心意三二")
        readings = {"滑": ["huá"], "猾": ["huá"], "符": ["fú"], "副": ["fù"], "一": ["yī"],
                    "三": ["sān"], "心": ["xīn"], "二": ["èr"]}
        got = extract_idioms.choose(freq, second, level1, readings, 10)
        # the misspelling 老奸巨滑 is listed; of a same-sound pair the rarer goes; 魑魅魍魉 is
        # the most frequent but not of level 1, so it comes last
        self.assertEqual(got, ["老奸巨猾", "名副其实", "画蛇添足", "一心一意", "三心二意", "魑魅魍魉"])
        self.assertEqual(extract_idioms.choose(freq, second, level1, readings, 2),
                         ["老奸巨猾", "名副其实"])

    def test_same_sound_rule_keeps_the_more_frequent(self):
        freq = {"甲乙丙丁": 5, "甲乙丙叮": 9, "甲乙丙顶": 7}
        readings = {"丁": ["dīng"], "叮": ["dīng"], "顶": ["dǐng"]}
        self.assertEqual(extract_idioms.same_sound_variants(list(freq), freq, readings),
                         {"甲乙丙丁", "甲乙丙顶"})


if __name__ == "__main__":
    unittest.main()
