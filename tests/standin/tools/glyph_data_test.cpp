// Checks the shipped glyph data and character resources: every stroke's painting strips lie
// inside its outline, for every character of both faces, and every character the content
// or the common-character list needs is there.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/text/text_codec.h"

namespace {

struct Pt {
    double x;
    double y;
};
using Poly = std::vector<Pt>;
using Strip = std::vector<Pt>;

struct Glyph {
    std::vector<Poly> outlines;
    std::vector<std::vector<Strip>> strips;
};

std::string SourceDir() {
    const char* dir = std::getenv("KVR_TEST_SOURCE_DIR");
    return dir ? std::string(dir) : std::string(".");
}

std::vector<std::string> Split(const std::string& text, char sep) {
    std::vector<std::string> out;
    std::string cur;
    for (char c : text) {
        if (c == sep) {
            out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    out.push_back(cur);
    return out;
}

// "N:(x,y) (x,y) ..." -> polygon
bool ParseLkEntry(const std::string& entry, Poly& poly) {
    size_t colon = entry.find(':');
    if (colon == std::string::npos) return false;
    size_t pos = colon + 1;
    while ((pos = entry.find('(', pos)) != std::string::npos) {
        size_t comma = entry.find(',', pos);
        size_t close = entry.find(')', pos);
        if (comma == std::string::npos || close == std::string::npos || comma > close) return false;
        poly.push_back({std::atof(entry.substr(pos + 1, comma - pos - 1).c_str()),
                        std::atof(entry.substr(comma + 1, close - comma - 1).c_str())});
        pos = close + 1;
    }
    return true;
}

// "N:x y x y;x y ...;" -> strips
bool ParseMhEntry(const std::string& entry, std::vector<Strip>& strips) {
    size_t colon = entry.find(':');
    if (colon == std::string::npos) return false;
    for (const std::string& part : Split(entry.substr(colon + 1), ';')) {
        if (part.empty()) continue;
        std::istringstream in(part);
        std::vector<double> nums;
        double v;
        while (in >> v) nums.push_back(v);
        if (nums.size() % 2 != 0) return false;
        Strip s;
        for (size_t i = 0; i + 1 < nums.size(); i += 2) s.push_back({nums[i], nums[i + 1]});
        strips.push_back(s);
    }
    return true;
}

std::map<std::string, Glyph> LoadFace(const std::string& path, std::string& error) {
    std::map<std::string, Glyph> glyphs;
    gzFile f = gzopen(path.c_str(), "rb");
    if (!f) {
        error = "cannot open " + path;
        return glyphs;
    }
    std::string text;
    char buf[65536];
    int n;
    while ((n = gzread(f, buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
    gzclose(f);
    for (const std::string& line : Split(text, '\n')) {
        if (line.empty()) continue;
        std::vector<std::string> fields = Split(line, '\t');
        if (fields.size() != 3) {
            error = "bad record: " + line.substr(0, 40);
            return glyphs;
        }
        Glyph g;
        for (const std::string& e : Split(fields[1], '|')) {
            g.outlines.emplace_back();
            if (!ParseLkEntry(e, g.outlines.back())) error = "bad outline of " + fields[0];
        }
        for (const std::string& e : Split(fields[2], '|')) {
            g.strips.emplace_back();
            if (!ParseMhEntry(e, g.strips.back())) error = "bad strips of " + fields[0];
        }
        glyphs[fields[0]] = std::move(g);
    }
    return glyphs;
}

bool InPolygon(const Pt& p, const Poly& poly) {
    bool inside = false;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const Pt& a = poly[i];
        const Pt& b = poly[j];
        if ((a.y > p.y) != (b.y > p.y)) {
            double xc = a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y);
            if (p.x < xc) inside = !inside;
        }
    }
    return inside;
}

double DistanceToPolygon(const Pt& p, const Poly& poly) {
    double best = 1e9;
    for (size_t i = 0; i < poly.size(); ++i) {
        const Pt& a = poly[i];
        const Pt& b = poly[(i + 1) % poly.size()];
        double dx = b.x - a.x, dy = b.y - a.y;
        double l2 = dx * dx + dy * dy;
        double t = l2 == 0 ? 0 : ((p.x - a.x) * dx + (p.y - a.y) * dy) / l2;
        t = std::fmax(0.0, std::fmin(1.0, t));
        best = std::fmin(best, std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy));
    }
    return best;
}

// Rounding the points to whole units may put one a fraction of a unit outside.
constexpr double kTolerance = 1.0;

bool Inside(const Pt& p, const Poly& poly) {
    return InPolygon(p, poly) || DistanceToPolygon(p, poly) <= kTolerance;
}

// Every strip point, and the edge midpoints and centre of every quad the tracing view fills
// (points 2k .. 2k+3 of a strip), lie inside the stroke's outline.
std::string CheckGlyph(const std::string& ch, const Glyph& g) {
    if (g.outlines.size() != g.strips.size()) return ch + ": outline and strip counts differ";
    for (size_t s = 0; s < g.outlines.size(); ++s) {
        const Poly& poly = g.outlines[s];
        if (poly.size() < 3) return ch + ": stroke " + std::to_string(s) + " has no polygon";
        for (const Pt& p : poly) {
            if (p.x < 0 || p.y < 0 || p.x > 768 || p.y > 768) return ch + ": outline leaves the square";
        }
        if (g.strips[s].empty()) return ch + ": stroke " + std::to_string(s) + " has no strip";
        for (const Strip& strip : g.strips[s]) {
            if (strip.size() < 4 || strip.size() % 2 != 0) return ch + ": strip without a whole quad";
            for (const Pt& p : strip) {
                if (!Inside(p, poly)) return ch + ": strip point outside stroke " + std::to_string(s);
            }
            for (size_t k = 0; k + 4 <= strip.size(); k += 2) {
                const Pt* q = &strip[k];
                Pt centre{(q[0].x + q[1].x + q[2].x + q[3].x) / 4, (q[0].y + q[1].y + q[2].y + q[3].y) / 4};
                if (!Inside(centre, poly)) return ch + ": quad outside stroke " + std::to_string(s);
                for (int e = 0; e < 4; ++e) {
                    Pt m{(q[e].x + q[(e + 1) % 4].x) / 2, (q[e].y + q[(e + 1) % 4].y) / 2};
                    if (!Inside(m, poly)) return ch + ": quad edge outside stroke " + std::to_string(s);
                }
            }
        }
    }
    return "";
}

std::set<std::string> HanCharacters(const std::string& utf8) {
    std::set<std::string> out;
    for (wchar_t c : kvr::Utf8ToWide(utf8)) {
        if (c >= 0x3400 && c <= 0x9FFF) out.insert(kvr::WideToUtf8(std::wstring(1, c)));
    }
    return out;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::map<std::string, std::string> ReadTsv(const std::string& path) {
    std::map<std::string, std::string> out;
    for (const std::string& line : Split(ReadFile(path), '\n')) {
        if (line.empty() || line[0] == '#') continue;
        size_t tab = line.find('\t');
        if (tab != std::string::npos) out[line.substr(0, tab)] = line.substr(tab + 1);
    }
    return out;
}

// The check itself: a strip inside passes; a point outside, or a quad that cuts across the
// notch of an L-shaped stroke although its corners are inside, fails.
TEST(GlyphCheckTest, FindsStripsOutsideTheirStroke) {
    Poly ell = {{0, 0}, {100, 0}, {100, 40}, {40, 40}, {40, 100}, {0, 100}};
    struct Case {
        Strip strip;
        bool ok;
    } cases[] = {
        {{{5, 5}, {5, 35}, {90, 35}, {90, 5}}, true},
        {{{5, 5}, {5, 35}, {150, 35}, {90, 5}}, false},
        {{{5, 5}, {5, 90}, {35, 90}, {99, 39}}, false},
        {{{5, 5}, {5, 35}}, false},
    };
    for (const Case& c : cases) {
        Glyph g;
        g.outlines = {ell};
        g.strips = {{c.strip}};
        EXPECT_EQ(CheckGlyph("x", g).empty(), c.ok) << c.strip.size() << " " << c.strip[1].x;
    }
    Glyph missing;
    missing.outlines = {ell};
    missing.strips = {{}};
    EXPECT_FALSE(CheckGlyph("x", missing).empty());
}

// Each face file is unpacked and parsed once for all tests of this program.
const std::map<std::string, Glyph>& Face(const std::string& stem, std::string& error) {
    static std::map<std::string, std::map<std::string, Glyph>> faces;
    static std::map<std::string, std::string> errors;
    if (!faces.count(stem)) {
        faces[stem] = LoadFace(SourceDir() + "/data/glyphs/" + stem + ".txt.gz", errors[stem]);
    }
    error = errors[stem];
    return faces[stem];
}

class GlyphDataTest : public ::testing::TestWithParam<const char*> {};

TEST_P(GlyphDataTest, EveryStripLiesInsideItsStroke) {
    std::string error;
    const auto& glyphs = Face(GetParam(), error);
    ASSERT_EQ(error, "");
    ASSERT_GT(glyphs.size(), 3500u);
    int failures = 0;
    for (const auto& [ch, g] : glyphs) {
        std::string why = CheckGlyph(ch, g);
        if (!why.empty() && ++failures <= 10) ADD_FAILURE() << why;
    }
    EXPECT_EQ(failures, 0);
}

TEST_P(GlyphDataTest, CoversTheContentAndTheCommonCharacters) {
    std::string error;
    const auto& glyphs = Face(GetParam(), error);
    ASSERT_EQ(error, "");
    std::set<std::string> needed = HanCharacters(ReadFile(SourceDir() + "/data/glyphs/level1-chars.txt"));
    EXPECT_EQ(needed.size(), 3500u);
    for (const std::string& c : HanCharacters(ReadFile(SourceDir() + "/data/content/resources.tsv")))
        needed.insert(c);
    int texts = 0;
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(SourceDir() + "/data/content/texts")) {
        if (!entry.is_regular_file()) continue;
        ++texts;
        for (const std::string& c : HanCharacters(ReadFile(entry.path().string()))) needed.insert(c);
    }
    EXPECT_GT(texts, 50);
    std::string absent;
    for (const std::string& c : needed) {
        if (!glyphs.count(c)) absent += c;
    }
    EXPECT_EQ(absent, "");
}

INSTANTIATE_TEST_SUITE_P(Faces, GlyphDataTest, ::testing::Values("kaiti", "fangsong"));

// The program's own resources hold one stroke kind per outline stroke and a pinyin for
// every character that has glyph data.
TEST(CharacterResourcesTest, MatchTheGlyphData) {
    std::string error;
    const auto& glyphs = Face("kaiti", error);
    ASSERT_EQ(error, "");
    auto kinds = ReadTsv(SourceDir() + "/data/reslib/hzbh.txt");
    auto pinyin = ReadTsv(SourceDir() + "/data/reslib/hzpy.txt");
    EXPECT_EQ(kinds.size(), glyphs.size());
    EXPECT_EQ(pinyin.size(), glyphs.size());
    int bad = 0;
    for (const auto& [ch, g] : glyphs) {
        auto k = kinds.find(ch);
        auto p = pinyin.find(ch);
        bool ok = k != kinds.end() && p != pinyin.end() && !p->second.empty() &&
                  Split(k->second, ' ').size() == g.outlines.size() &&
                  k->second.find_first_not_of("hspdz ") == std::string::npos;
        if (!ok && ++bad <= 10) ADD_FAILURE() << "resources of " << ch;
    }
    EXPECT_EQ(bad, 0);
}

}  // namespace
