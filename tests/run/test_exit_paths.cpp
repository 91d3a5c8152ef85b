/*
** How footplate run ends when it does not end by itself: a signal from the
** user or the system while a run is going, or a plug-in that crashes inside a
** call. Either way the train folder (under the test's own TMPDIR) and every
** output's part-written file are gone, no output is left half-written, and
** the process ends as the signal ends it, with a line that says why.
*/
#include "common/files.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

/* A run far longer than any test waits for: a day at 1 ms frames. */
const char* const LONG_RUN = "[run]\nframe_ms = 1\nduration_s = 86400\n";

class ExitPathTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/footplate-exit-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        fs::create_directory(dir_ / "tmp");
        std::ofstream(dir_ / "s.toml") << LONG_RUN;
        std::ofstream(dir_ / "ATS.cfg") << "";
    }
    void TearDown() override { fs::remove_all(dir_); }

    /* Starts "footplate run s.toml ARGS" in the test's folder, with signals at
       their defaults and no core file; standard error goes to err.txt. */
    pid_t Start(const std::vector<std::string>& args)
    {
        const pid_t pid = fork();
        if (pid == 0) {
            if (chdir(dir_.c_str()) != 0)
                _exit(127);
            setenv("TMPDIR", "tmp", 1);
            const rlimit noCore{0, 0};
            setrlimit(RLIMIT_CORE, &noCore);
            for (int s : {SIGINT, SIGTERM, SIGHUP})
                std::signal(s, SIG_DFL);
            const int out = open("out.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int err = open("err.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(out, STDOUT_FILENO);
            dup2(err, STDERR_FILENO);
            std::vector<std::string> all = {FOOTPLATE_PROGRAM, "run", "s.toml"};
            all.insert(all.end(), args.begin(), args.end());
            std::vector<char*> argv;
            for (std::string& a : all)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(FOOTPLATE_PROGRAM, argv.data());
            _exit(127);
        }
        return pid;
    }

    /* Waits for the process to end; its raw wait status. */
    static int Wait(pid_t pid)
    {
        int status = 0;
        waitpid(pid, &status, 0);
        return status;
    }

    /* Waits until the run is under way: its train folder made and a frame written to the call list. */
    bool Running(pid_t pid)
    {
        for (int i = 0; i < 3000; ++i) {   /* up to 30 s: a loaded machine starts slowly */
            bool folder = !fs::is_empty(dir_ / "tmp");
            bool frames = false;
            for (const auto& entry : fs::directory_iterator(dir_))
                frames |= entry.path().filename().string().rfind(".calls.txt.", 0) == 0 && entry.file_size() > 0;
            if (folder && frames)
                return true;
            if (waitpid(pid, nullptr, WNOHANG) == pid)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    /* Every name the run left in the test's folder and its TMPDIR but the test's own files. */
    std::vector<std::string> Leftovers()
    {
        std::vector<std::string> names;
        for (const fs::path& folder : {dir_, dir_ / "tmp"})
            for (const auto& entry : fs::directory_iterator(folder)) {
                const std::string name = entry.path().filename().string();
                if (name != "tmp" && name != "s.toml" && name != "ATS.cfg" && name != "out.txt" &&
                    name != "err.txt")
                    names.push_back(name);
            }
        return names;
    }

    std::string Err()
    {
        std::string bytes, reason;
        footplate::ReadInputFile(dir_ / "err.txt", bytes, reason);
        return bytes;
    }

    fs::path dir_;
};

TEST_F(ExitPathTest, ASignalDuringARunLeavesNothingBehind)
{
    const struct {
        int         signal;
        const char* line;
    } cases[] = {
        {SIGINT, "footplate: error: stopped by SIGINT; its temporary files are removed\n"},
        {SIGTERM, "footplate: error: stopped by SIGTERM; its temporary files are removed\n"},
        {SIGHUP, "footplate: error: stopped by SIGHUP; its temporary files are removed\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(strsignal(c.signal));
        const pid_t pid = Start({"--plugin", FOOTPLATE_PLUGIN, "--quiet", "--trace", "trace.csv", "--report",
                                 "report.html", "--calls", "calls.txt"});
        ASSERT_TRUE(Running(pid)) << Err();
        kill(pid, c.signal);
        const int status = Wait(pid);
        ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status) << ": " << Err();
        EXPECT_EQ(WTERMSIG(status), c.signal);
        EXPECT_NE(Err().find(c.line), std::string::npos) << Err();
        EXPECT_EQ(Leftovers(), std::vector<std::string>{}) << "no train folder, no output, whole or in part";
    }
}

TEST_F(ExitPathTest, APlugInThatCrashesLeavesNothingBehind)
{
    /* The crashing plug-in is no Footplate: it runs alone. It faults in its third frame. */
    const pid_t pid = Start({"--plugin", CRASHING_PLUGIN, "--no-causes", "--quiet", "--trace", "trace.csv", "--calls",
                             "calls.txt"});
    const int status = Wait(pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status) << ": " << Err();
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);
    EXPECT_NE(Err().find("footplate: error: crashed with SIGSEGV (in the plug-in, or in the program itself); "
                         "its temporary files are removed\n"),
              std::string::npos)
        << Err();
    EXPECT_EQ(Leftovers(), std::vector<std::string>{});
}

} // namespace
