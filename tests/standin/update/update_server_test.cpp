#include "standin/update/update_server.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/text/text_codec.h"
#include "service/update/update_http.h"
#include "service/update/update_pack.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;
using namespace kvr::standin;

namespace {

mode_t ModeOf(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(stat(path.c_str(), &info), 0);
    return info.st_mode & 0777;
}

}  // namespace

TEST(UpdateServerKeys, MadeOnceWithAPrivateSecretAndRefusedWhenOthersMayReadIt) {
    TempDir dir;
    UpdateKeyPair first, second;
    std::string error;
    ASSERT_TRUE(LoadOrCreateKeyPair(dir.path(), first, error)) << error;
    EXPECT_EQ(ModeOf(dir / "keys/update_key"), 0600u);
    EXPECT_EQ(ReadFileBytes(dir / "keys/update_key.pub"), PublicKeyHex(first) + "\n");
    ASSERT_TRUE(LoadOrCreateKeyPair(dir.path(), second, error)) << error;
    EXPECT_EQ(PublicKeyHex(first), PublicKeyHex(second));

    chmod((dir / "keys/update_key").c_str(), 0644);
    EXPECT_FALSE(LoadOrCreateKeyPair(dir.path(), second, error));
    EXPECT_NE(error.find("0600"), std::string::npos);
}

TEST(UpdateServerPacks, MakesASignedPackThatTheProgramReads) {
    TempDir dir;
    UpdateKeyPair keys;
    std::string error;
    ASSERT_TRUE(LoadOrCreateKeyPair(dir.path(), keys, error));
    fs::create_directories(dir / "src/lib/pictureFile");
    WriteFileBytes(dir / "src/readme.txt", "readme");
    WriteFileBytes(dir / "src/lib/pictureFile/head.wmf", "head");
    PackSource source{dir / "src", {L"lib/old"}, "p.pack", L"1 0 4"};
    ASSERT_TRUE(MakePack(dir / "out", keys, source, error)) << error;

    const std::string packed = ReadFileBytes(dir / "out/p.pack");
    std::vector<UpdatePublicKey> trusted;
    ASSERT_TRUE(ParseTrustedKeys(kvr::Utf8ToWide(PublicKeyHex(keys)), trusted));
    EXPECT_TRUE(VerifyPackSignature(packed, ReadFileBytes(dir / "out/p.pack.sig"), trusted));
    std::string unpacked;
    ASSERT_TRUE(GunzipPack(packed, unpacked));
    std::vector<PackRecord> records;
    ASSERT_TRUE(ParsePackRecords(unpacked, records));
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].name, L"lib-pictureFile-head.wmf");
    EXPECT_EQ(records[0].data, "head");
    EXPECT_EQ(records[1].name, L"readme.txt");
    EXPECT_EQ(records[2].name, L"del_lib-old");
    EXPECT_EQ(ReadFileBytes(dir / "out/kvr_latestVersion.txt"), "softwareVer=1 0 4,updatePack=p.pack\n");

    WriteFileBytes(dir / "src/two-part.txt", "x");
    EXPECT_FALSE(MakePack(dir / "out", keys, source, error));
    EXPECT_NE(error.find("two-part.txt"), std::string::npos);
}

TEST(UpdateServerHttp, ServesOnlyPlainNamesOfItsFolderOnOneConnection) {
    TempDir dir;
    UpdateKeyPair keys;
    std::string error;
    ASSERT_TRUE(LoadOrCreateKeyPair(dir.path(), keys, error));
    SeedVersionTexts(dir.path());
    WriteFileBytes(dir.path().parent_path() / (dir.path().filename().string() + "-outside"), "secret");
    UpdateServer server(dir.path());
    ASSERT_TRUE(server.Start(0, error)) << error;

    UpdateConnection connection("127.0.0.1", server.Port(), std::chrono::milliseconds(5000));
    ASSERT_TRUE(connection.Connect());
    HttpAnswer answer;
    ASSERT_EQ(connection.Get("/update/kvr/kvr_latestVersion.txt", 1024, answer), HttpFetch::Ok);
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body, "softwareVer=1 0 3,updatePack=\n");
    const std::string outside = "/update/kvr/../" + dir.path().filename().string() + "-outside";
    for (const std::string& path :
         {std::string("/update/kvr/keys"), std::string("/update/kvr/keys/update_key"), outside,
          std::string("/update/kvr/"), std::string("/other/kvr_latestVersion.txt")}) {
        ASSERT_EQ(connection.Get(path, 4096, answer), HttpFetch::Ok) << path;
        EXPECT_EQ(answer.status, 404) << path;
    }
    Script failing = Script::Of(ScriptKind::HttpError, 1);
    failing.httpStatus = 503;
    server.Control().SetScript("kvr_versioninfo.txt", failing);
    ASSERT_EQ(connection.Get("/update/kvr/kvr_versioninfo.txt", 4096, answer), HttpFetch::Ok);
    EXPECT_EQ(answer.status, 503);
    ASSERT_EQ(connection.Get("/update/kvr/kvr_versioninfo.txt", 4096, answer), HttpFetch::Ok);
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(server.Connections(), 1);
    EXPECT_EQ(server.Control().CallCount("kvr_versioninfo.txt"), 2);

    // Over the reader's cap, or without its length, an answer fails instead of growing without end.
    ASSERT_EQ(connection.Get("/update/kvr/kvr_latestVersion.txt", 4, answer), HttpFetch::TooLarge);
    server.Stop();
}
