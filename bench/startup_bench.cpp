// SPDX-License-Identifier: GPL-3.0-or-later
// Times the start of a bare Qt window against Dimerello's real start-up, run alternately,
// and prints a table. Usage: startup_bench <bare> <dimerello-probed> <dimerello> [runs]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {
struct Sample
{
    double ms = 0;
    double kb = 0;
};

long long monotonicNs()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1'000'000'000LL + now.tv_nsec;
}

Sample runOnce(const std::string &program, const std::string &platform)
{
    int out[2];
    if (pipe(out) != 0)
        std::exit(1);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

    std::vector<std::string> env;
    for (char **e = environ; *e; ++e) {
        const std::string entry = *e;
        if (entry.rfind("QT_QPA_PLATFORM=", 0) != 0 && entry.rfind("DIMERELLO_BENCH_T0=", 0) != 0)
            env.push_back(entry);
    }
    env.push_back("QT_QPA_PLATFORM=" + platform);
    const long long t0 = monotonicNs();
    env.push_back("DIMERELLO_BENCH_T0=" + std::to_string(t0));
    std::vector<char *> envp;
    for (std::string &entry : env)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string path = program;
    char *argv[] = {path.data(), nullptr};

    pid_t pid = 0;
    if (posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, envp.data()) != 0)
        std::exit(1);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    char line[128] = {};
    const ssize_t got = read(out[0], line, sizeof line - 1);
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    Sample sample;
    if (got <= 0 || std::sscanf(line, "%lf %lf", &sample.ms, &sample.kb) != 2) {
        std::fprintf(stderr, "%s printed no timing\n", program.c_str());
        std::exit(1);
    }
    return sample;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::string command(const std::string &line)
{
    std::string output;
    std::unique_ptr<FILE, int (*)(FILE *)> pipe(popen(line.c_str(), "r"), pclose);
    char buffer[512];
    while (pipe && fgets(buffer, sizeof buffer, pipe.get()))
        output += buffer;
    return output;
}
} // namespace

int main(int argc, char *argv[])
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s <bare> <dimerello-probed> <dimerello> [runs]\n", argv[0]);
        return 2;
    }
    const std::string bare = argv[1], real = argv[2], shipped = argv[3];
    const int runs = argc > 4 ? std::atoi(argv[4]) : 21;
    constexpr int warmUp = 3;

    std::vector<std::string> platforms;
    if (std::getenv("DISPLAY"))
        platforms.push_back("xcb");
    platforms.push_back("offscreen");

    std::printf("| platform | runs | bare window: first frame | Dimerello: first frame | "
                "time ratio | bare window: peak RSS | Dimerello: peak RSS | memory ratio |\n");
    std::printf("|---|---|---|---|---|---|---|---|\n");
    for (const std::string &platform : platforms) {
        for (int i = 0; i < warmUp; ++i) {
            runOnce(bare, platform);
            runOnce(real, platform);
        }
        std::vector<double> bareMs, realMs, timeRatios, bareKb, realKb, memoryRatios;
        for (int i = 0; i < runs; ++i) {
            // Alternate which goes first, so that neither always meets a warmer machine.
            Sample b, r;
            if (i % 2) {
                b = runOnce(bare, platform);
                r = runOnce(real, platform);
            } else {
                r = runOnce(real, platform);
                b = runOnce(bare, platform);
            }
            bareMs.push_back(b.ms);
            realMs.push_back(r.ms);
            timeRatios.push_back(r.ms / b.ms);
            bareKb.push_back(b.kb);
            realKb.push_back(r.kb);
            memoryRatios.push_back(r.kb / b.kb);
        }
        std::printf("| %s | %d | %.1f ms | %.1f ms | %.2f | %.1f MiB | %.1f MiB | %.2f |\n",
                    platform.c_str(), runs, median(bareMs), median(realMs), median(timeRatios),
                    median(bareKb) / 1024, median(realKb) / 1024, median(memoryRatios));
    }

    const std::string stripped = std::filesystem::temp_directory_path() / "dimerello-stripped";
    command("strip -o '" + stripped + "' '" + shipped + "'");
    std::printf("\nBinary: %s, %.0f KiB; %.0f KiB stripped\n", shipped.c_str(),
                double(std::filesystem::file_size(shipped)) / 1024,
                double(std::filesystem::file_size(stripped)) / 1024);
    std::filesystem::remove(stripped);
    std::printf("Shared libraries it needs:\n%s",
                command("readelf -d '" + shipped
                        + "' | sed -n 's/.*Shared library: \\[\\(.*\\)\\]/  \\1/p'")
                    .c_str());
    return 0;
}
