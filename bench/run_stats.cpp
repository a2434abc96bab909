// Runs a program a number of times in plain mode and reports its wall-clock time per run and its
// peak resident memory.
//
//   varnosk_run_stats [-n RUNS] [-i INPUT] [-o OUTPUT] [-e ERRORS] PROGRAM
//
// Standard input comes from INPUT and standard output goes to OUTPUT (both /dev/null by
// default), standard error to ERRORS (by default the runner's own). Prints one JSON object with
// every run's time; the statistics are the reader's (scripts/bench.py):
//   {"runs": N, "times_ms": [T1, ...], "max_rss_kib": R, "failed": F}
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

[[noreturn]] void usage() {
    std::fprintf(stderr,
                 "usage: varnosk_run_stats [-n RUNS] [-i INPUT] [-o OUTPUT] [-e ERRORS] PROGRAM\n");
    std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
    long runs = 1;
    std::string input = "/dev/null";
    std::string output = "/dev/null";
    std::string errors;
    int option = 0;
    while ((option = ::getopt(argc, argv, "n:i:o:e:")) != -1) {
        switch (option) {
            case 'n':
                runs = std::strtol(optarg, nullptr, 10);
                break;
            case 'i':
                input = optarg;
                break;
            case 'o':
                output = optarg;
                break;
            case 'e':
                errors = optarg;
                break;
            default:
                usage();
        }
    }
    if (optind != argc - 1 || runs < 1) {
        usage();
    }
    const char* program = argv[optind];

    std::vector<double> times_ms;
    long max_rss_kib = 0;
    int failed = 0;
    for (long run = 0; run < runs; ++run) {
        const auto start = std::chrono::steady_clock::now();
        const pid_t pid = ::fork();
        if (pid < 0) {
            std::perror("fork");
            return 1;
        }
        if (pid == 0) {
            const int in = ::open(input.c_str(), O_RDONLY);
            const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (in < 0 || out < 0) {
                std::perror("open");
                ::_exit(126);
            }
            ::dup2(in, STDIN_FILENO);
            ::dup2(out, STDOUT_FILENO);
            if (!errors.empty()) {
                const int err = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
                if (err < 0) {
                    std::perror("open");
                    ::_exit(126);
                }
                ::dup2(err, STDERR_FILENO);
            }
            ::execl(program, program, static_cast<char*>(nullptr));
            std::perror("exec");
            ::_exit(127);
        }
        int status = 0;
        rusage usage_of_run{};
        if (::wait4(pid, &status, 0, &usage_of_run) != pid) {
            std::perror("wait4");
            return 1;
        }
        const auto end = std::chrono::steady_clock::now();
        times_ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());
        max_rss_kib = std::max(max_rss_kib, usage_of_run.ru_maxrss);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            ++failed;
        }
    }
    std::printf("{\"runs\": %ld, \"times_ms\": [", runs);
    for (std::size_t run = 0; run < times_ms.size(); ++run) {
        std::printf("%s%.4f", run == 0 ? "" : ", ", times_ms[run]);
    }
    std::printf("], \"max_rss_kib\": %ld, \"failed\": %d}\n", max_rss_kib, failed);
    return failed == 0 ? 0 : 1;
}
