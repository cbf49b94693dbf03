#include "service/update/update_pack.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include "platform/text/text_codec.h"
#include "service/update/update_version.h"
#include "service/update/updater.h"
#include "standin/update/update_server.h"

namespace {

using kvr::standin::GzipBytes;
using kvr::standin::PackRecordBytes;

// Returns the parts even when parsing fails, so a failed parse shows up both as its own failure,
// naming the text, and in the comparison that follows.
std::vector<std::uint32_t> Parts(const std::wstring& text) {
    std::vector<std::uint32_t> parts;
    EXPECT_TRUE(ParseVersion(text, parts)) << std::string(text.begin(), text.end());
    return parts;
}

}  // namespace

TEST(UpdateVersion, ComparesNumberByNumberAndMarksMandatory) {
    struct Case {
        const wchar_t* installed;
        const wchar_t* offered;
        int result;
        bool mandatory;
    };
    // Numbers compare as numbers, so 9 then 10 counts as newer, and an extra trailing part is
    // newer too. Mandatory is set only when the first number rises, as in 1 to 2 or 9 to 10. An
    // empty, non-numeric or overflowing offer yields 0.
    const Case cases[] = {
        {L"1 0 3", L"1 0 4", 1, false},  {L"1 0 3", L"2 0 0", 1, true},
        {L"1 0 9", L"1 0 10", 1, false}, {L"1 0 10", L"1 0 9", 0, false},
        {L"1 0 3", L"1 0 3", 0, false},  {L"1 0 3", L"1 0 2", 0, false},
        {L"1 0 3", L"", 0, false},       {L"1 0 3", L"1 0 3 1", 1, false},
        {L"1 0", L"1 0 0", 0, false},    {L"9 9 9", L"10 0 0", 1, true},
        {L"1 0 3", L"1 0 x", 0, false},  {L"1 0 3", L"99999999999", 0, false},
    };
    for (const Case& c : cases) {
        // Starts as the opposite of the expected flag, so the check below proves the call wrote it
        // rather than leaving it alone.
        bool mandatory = !c.mandatory;
        EXPECT_EQ(CompareSoftwareVersion(c.installed, c.offered, mandatory), c.result)
            << std::string(c.installed, c.installed + wcslen(c.installed)) << " / "
            << std::string(c.offered, c.offered + wcslen(c.offered));
        EXPECT_EQ(mandatory, c.mandatory);
    }
    // Runs of spaces and tabs, including leading and trailing ones, separate parts, and dots
    // separate them too.
    EXPECT_EQ(Parts(L"  1  0\t12 "), (std::vector<std::uint32_t>{1, 0, 12}));
    EXPECT_EQ(Parts(L"1.0.3"), (std::vector<std::uint32_t>{1, 0, 3}));
}

TEST(UpdatePack, RecordNamesStayInsideTheProgramFolder) {
    struct Case {
        std::wstring name;
        RecordKind kind;
        const char* relative;
    };
    // A dash becomes a folder step and a "del_" prefix marks a deletion, while "del_" on its own
    // is a plain file. Refused names include dot segments, empty, leading or trailing segments,
    // drive-like or slashed names, control characters, a leading tilde and deleting the program
    // itself.
    const Case cases[] = {
        {L"readme.txt", RecordKind::File, "readme.txt"},
        {L"lib-pictureFile-head.wmf", RecordKind::File, "lib/pictureFile/head.wmf"},
        {L"del_lib-old", RecordKind::Delete, "lib/old"},
        {L"KelVaRon", RecordKind::Program, "KelVaRon"},
        {L"tool.exe", RecordKind::File, "tool.exe"},  // only the running program's own name is the program
        {L"del_x.exe", RecordKind::Delete, "x.exe"},
        {L"..-etc-passwd", RecordKind::Refused, ""},
        {L"lib-..-..-x", RecordKind::Refused, ""},
        {L"lib-.-x", RecordKind::Refused, ""},
        {L"-etc-passwd", RecordKind::Refused, ""},
        {L"C:-Windows-x", RecordKind::Refused, ""},
        {L"lib\\x", RecordKind::Refused, ""},
        {L"lib/x", RecordKind::Refused, ""},
        {L"a--b", RecordKind::Refused, ""},
        {L"a-", RecordKind::Refused, ""},
        {std::wstring(L"a\x01"
                      L"b"),
         RecordKind::Refused, ""},
        {std::wstring(L"a\nb"), RecordKind::Refused, ""},
        {L"~temp-x", RecordKind::Refused, ""},
        {L"del_..", RecordKind::Refused, ""},
        {L"del_-", RecordKind::Refused, ""},
        {L"del_.", RecordKind::Refused, ""},
        {L"del_lib-..-..", RecordKind::Refused, ""},
        {L"del_KelVaRon", RecordKind::Refused, ""},
        {L"del_", RecordKind::File, "del_"},
        {L"", RecordKind::Refused, ""},
    };
    for (const Case& c : cases) {
        const RecordTarget target = ClassifyRecord(c.name, L"KelVaRon");
        EXPECT_EQ(target.kind, c.kind) << kvr::WideToUtf8(c.name);
        // Only accepted names are checked for their path.
        if (c.kind != RecordKind::Refused) {
            EXPECT_EQ(target.relative.string(), c.relative);
        }
    }
}

TEST(UpdatePack, ReadsRecordsAndRefusesCutOrNegativeOnes) {
    const std::string bytes = PackRecordBytes(L"readme.txt", "hello") + PackRecordBytes(L"lib-a", "");
    std::vector<PackRecord> records;
    ASSERT_TRUE(ParsePackRecords(bytes, records));
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].name, L"readme.txt");
    EXPECT_EQ(records[0].data, "hello");
    EXPECT_EQ(records[1].name, L"lib-a");
    EXPECT_TRUE(ParsePackRecords("", records));
    EXPECT_TRUE(records.empty());
    // Cuts fall every 37 bytes, so a good spread of partial records must all fail.
    for (size_t cut = 1; cut < bytes.size(); cut += 37) {
        // This cut ends exactly after the first record, which makes a valid one-record pack.
        if (cut == PackRecordBytes(L"readme.txt", "hello").size()) continue;
        EXPECT_FALSE(ParsePackRecords(bytes.substr(0, cut), records)) << cut;
    }
    std::string negative = PackRecordBytes(L"x", "");
    // Setting the top bit of this byte is what the test relies on to make the first record's
    // length negative.
    negative[259] = '\x80';
    EXPECT_FALSE(ParsePackRecords(negative, records));
    // A name filling all 128 units has no terminator and still ends at the field.
    const std::wstring longName(128, L'n');
    ASSERT_TRUE(ParsePackRecords(PackRecordBytes(longName, "d"), records));
    EXPECT_EQ(records[0].name, longName);
}

TEST(UpdatePack, GunzipsWholeStreamsAndPassesPlainBytes) {
    const std::string plain = PackRecordBytes(L"a", std::string(100000, 'z'));
    const std::string packed = GzipBytes(plain);
    std::string out;
    ASSERT_TRUE(GunzipPack(packed, out));
    EXPECT_EQ(out, plain);
    // Two gzip streams back to back unpack into both payloads joined.
    ASSERT_TRUE(GunzipPack(packed + packed, out));
    EXPECT_EQ(out, plain + plain);
    // Bytes that are not gzip come back unchanged.
    ASSERT_TRUE(GunzipPack(plain, out));
    EXPECT_EQ(out, plain);
    EXPECT_FALSE(GunzipPack(packed.substr(0, packed.size() / 2), out));
    EXPECT_FALSE(GunzipPack(packed.substr(0, packed.size() - 4), out));
    EXPECT_FALSE(GunzipPack(packed + "junk", out));
    // The plain payload is over 100000 bytes, far beyond a 1000-byte cap.
    EXPECT_FALSE(GunzipPack(packed, out, 1000));  // more than the cap
}

TEST(UpdatePack, VerifiesOnlySignaturesOfTrustedKeys) {
    ASSERT_GE(sodium_init(), 0);
    unsigned char pk[32], sk[64], otherPk[32], otherSk[64];
    crypto_sign_keypair(pk, sk);
    crypto_sign_keypair(otherPk, otherSk);
    const std::string pack = "pack bytes";
    std::string signature(64, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr,
                         reinterpret_cast<const unsigned char*>(pack.data()), pack.size(), sk);
    UpdatePublicKey key, other;
    std::copy(pk, pk + 32, key.begin());
    std::copy(otherPk, otherPk + 32, other.begin());

    std::vector<UpdatePublicKey> keys;
    // The keys are comma-separated hex, and the signing key is second in the list.
    ASSERT_TRUE(ParseTrustedKeys(kvr::Utf8ToWide(KeyToHex(other) + ", " + KeyToHex(key)), keys));
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_TRUE(VerifyPackSignature(pack, signature, keys));
    EXPECT_FALSE(VerifyPackSignature(pack + "x", signature, keys));
    EXPECT_FALSE(VerifyPackSignature(pack, signature.substr(1), keys));
    EXPECT_FALSE(VerifyPackSignature(pack, signature, {other}));
    EXPECT_FALSE(VerifyPackSignature(pack, signature, {}));

    EXPECT_TRUE(ParseTrustedKeys(L"", keys));
    EXPECT_TRUE(keys.empty());
    // Dropping two hex digits leaves a key of the wrong length.
    EXPECT_FALSE(ParseTrustedKeys(kvr::Utf8ToWide(KeyToHex(key)).substr(2), keys));
    EXPECT_FALSE(ParseTrustedKeys(kvr::Utf8ToWide(KeyToHex(key)) + L" zz", keys));
    // A failed parse leaves no keys behind, not even the valid first one.
    EXPECT_TRUE(keys.empty());
}

TEST(UpdateCheckTexts, VersionInformationStopsAtTheFirstEmptyLine) {
    // Lines end in CRLF whatever they ended in before, and reading stops at the first empty line.
    EXPECT_EQ(NormalizeInfoLines(L"one\ntwo\r\n\r\nhidden\n"), L"one\r\ntwo\r\n");
    EXPECT_EQ(NormalizeInfoLines(L"one\n\nhidden"), L"one\r\n");
    EXPECT_EQ(NormalizeInfoLines(L"last"), L"last\r\n");
    EXPECT_EQ(NormalizeInfoLines(std::wstring(kUpdateErrorMarker)),
              std::wstring(kUpdateErrorMarker) + L"\r\n");
    // A long first line is cut to 1023 units and gets no line ending.
    EXPECT_EQ(NormalizeInfoLines(std::wstring(2000, L'x') + L"\nmore"), std::wstring(1023, L'x'));
}
