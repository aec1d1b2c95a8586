// SPDX-License-Identifier: GPL-3.0-or-later
// Times Dimerello's real start-up against two floors, all run in turn: a bare Qt window,
// and the content floor (the same widgets and texts in plain Qt); and Dimerello with its
// voice on (--voce) against itself. Prints tables of first-frame time and peak memory with
// Dimerello's ratio to each floor and the voice's to Dimerello, the medians of the
// round-by-round ratios.
// Usage: startup_bench <bare> <content-floor> <dimerello-probed> <dimerello> [runs]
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
#include <utility>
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

struct Program
{
    std::string path;
    std::string argument;
};

Sample runOnce(const Program &program, const std::string &platform)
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
    std::string path = program.path;
    std::string argument = program.argument;
    char *argv[] = {path.data(), argument.empty() ? nullptr : argument.data(), nullptr};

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
        std::fprintf(stderr, "%s printed no timing\n", program.path.c_str());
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
    if (argc < 5) {
        std::fprintf(stderr,
                     "usage: %s <bare> <content-floor> <dimerello-probed> <dimerello> [runs]\n",
                     argv[0]);
        return 2;
    }
    const std::string shipped = argv[4];
    const std::vector<Program> programs {
        {argv[1], {}}, {argv[2], {}}, {argv[3], {}}, {argv[3], "--voce"}};
    enum { Bare, Floor, Ours, Voice, Count };
    const int runs = argc > 5 ? std::atoi(argv[5]) : 21;
    constexpr int warmUp = 3;

    std::vector<std::string> platforms;
    if (std::getenv("DISPLAY"))
        platforms.push_back("xcb");
    platforms.push_back("offscreen");

    std::string timeTable =
        "| platform | runs | bare window | content floor | Dimerello | Dimerello --voce | "
        "Dimerello / bare | Dimerello / floor | --voce / Dimerello |\n"
        "|---|---|---|---|---|---|---|---|---|\n";
    std::string memoryTable = timeTable;
    for (const std::string &platform : platforms) {
        for (int i = 0; i < warmUp; ++i) {
            for (const Program &program : programs)
                runOnce(program, platform);
        }
        std::vector<double> ms[Count], kb[Count], timeRatios[3], memoryRatios[3];
        for (int i = 0; i < runs; ++i) {
            // Each round starts with a different program, so that none always meets a
            // warmer machine.
            Sample round[Count];
            for (int k = 0; k < Count; ++k) {
                const int which = (i + k) % Count;
                round[which] = runOnce(programs[which], platform);
            }
            for (int which = 0; which < Count; ++which) {
                ms[which].push_back(round[which].ms);
                kb[which].push_back(round[which].kb);
            }
            // Dimerello to each floor, and the voice to Dimerello.
            const std::pair<int, int> pairs[3] {{Ours, Bare}, {Ours, Floor}, {Voice, Ours}};
            for (int r = 0; r < 3; ++r) {
                const auto [over, under] = pairs[r];
                timeRatios[r].push_back(round[over].ms / round[under].ms);
                memoryRatios[r].push_back(round[over].kb / round[under].kb);
            }
        }
        char row[320];
        std::snprintf(row, sizeof row,
                      "| %s | %d | %.1f ms | %.1f ms | %.1f ms | %.1f ms | %.2f | %.2f | %.2f |\n",
                      platform.c_str(), runs, median(ms[Bare]), median(ms[Floor]), median(ms[Ours]),
                      median(ms[Voice]), median(timeRatios[0]), median(timeRatios[1]),
                      median(timeRatios[2]));
        timeTable += row;
        std::snprintf(
            row, sizeof row,
            "| %s | %d | %.1f MiB | %.1f MiB | %.1f MiB | %.1f MiB | %.2f | %.2f | %.2f |\n",
            platform.c_str(), runs, median(kb[Bare]) / 1024, median(kb[Floor]) / 1024,
            median(kb[Ours]) / 1024, median(kb[Voice]) / 1024, median(memoryRatios[0]),
            median(memoryRatios[1]), median(memoryRatios[2]));
        memoryTable += row;
    }
    std::printf("First frame, from process start:\n\n%s\nPeak memory (VmHWM):\n\n%s",
                timeTable.c_str(), memoryTable.c_str());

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
