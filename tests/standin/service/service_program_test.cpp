// The kvr-content-service program as the run script uses it: started with --port 0, its first output
// line is the endpoint, it serves the demo account, and SIGTERM ends it cleanly.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "tests/standin/service/stub_client.h"
#include "tests/standin/service/temp_dir.h"

extern char** environ;

namespace kvr::standin {
namespace {

// Reads up to the first line feed, or to the end of the output.
std::string ReadLine(int fd) {
    std::string line;
    char c;
    while (read(fd, &c, 1) == 1 && c != '\n') line += c;
    return line;
}

TEST(ServiceProgramTest, PrintsItsEndpointServesTheDemoAccountAndStopsOnSigterm) {
    TempDir dir;
    const auto conf = dir.path() / "service.conf";
    std::ofstream(conf)
        << "password_hash = min\ndemo_user = demo\ndemo_password = demo2011\ndemo_points = 9\n";
    const std::string confText = conf.string(), db = (dir.path() / "s.db").string();
    const std::string data = std::string(KVR_TEST_FIXTURES) + "/data/content";
    const char* argv[] = {KVR_SERVICE_PROGRAM, "--config", confText.c_str(), "--port", "0", "--db",
                          db.c_str(),          "--data",   data.c_str(),     nullptr};
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, KVR_SERVICE_PROGRAM, &actions, nullptr, const_cast<char**>(argv), environ),
              0);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);

    const std::string endpoint = ReadLine(out[0]);
    // The reader may go away after the first line, as the run script's does.
    close(out[0]);
    ASSERT_EQ(endpoint.rfind("http://127.0.0.1:", 0), 0u) << endpoint;
    EXPECT_NE(endpoint.find("/kelvaronWS/service.asmx"), std::string::npos);

    StubClient client(endpoint);
    for (int round = 0; round < 2; ++round) {
        client.Call(Req<_ns1__CheckLogin>({client.W("demo"), client.W("demo2011")}),
                    [](int status, const _ns1__CheckLoginResponse& r) {
                        EXPECT_EQ(status, 0);
                        EXPECT_EQ(U(r.CheckLoginResult), "1\t登录成功");
                    });
    }
    client.Call(Req<_ns1__GetPoint>({client.W("demo")}),
                [](int, const _ns1__GetPointResponse& r) { EXPECT_EQ(r.GetPointResult, 9); });

    ASSERT_EQ(kill(pid, SIGTERM), 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(ServiceProgramTest, RefusesABadCommandLine) {
    const char* argv[] = {KVR_SERVICE_PROGRAM, "--port", "not-a-port", nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, KVR_SERVICE_PROGRAM, nullptr, nullptr, const_cast<char**>(argv), environ), 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
}

}  // namespace
}  // namespace kvr::standin
