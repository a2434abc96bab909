// Measures the start-up of a program against a reference program (by default /bin/true): both
// run on empty input with standard output and standard error to /dev/null, alternately, in rounds.
//
//   varnosk_startup_ratio [-r ROUNDS] [-n RUNS] [-b REFERENCE] PROGRAM
//
// Each round runs the reference and the program RUNS times each, one after the other in turn;
// the ratio of their mean times is the round's. Alternating keeps a change of the machine's load
// or clock from favouring either. Prints one JSON object with the mean time of one run (fork, exec
// and wait included) of each side in every round; the statistics are the reader's
// (scripts/bench.py):
//   {"rounds": R, "runs": N, "reference_us": [A1, ...], "program_us": [B1, ...], "failed": F}
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void usage() {
    std::fprintf(stderr,
                 "usage: varnosk_startup_ratio [-r ROUNDS] [-n RUNS] [-b REFERENCE] PROGRAM\n");
    std::exit(2);
}

void print_list(const char* name, const std::vector<double>& values) {
    std::printf("\"%s\": [", name);
    for (std::size_t i = 0; i < values.size(); ++i) {
        std::printf("%s%.3f", i == 0 ? "" : ", ", values[i]);
    }
    std::printf("], ");
}

// One run on empty input, output discarded; its time in microseconds, or a negative value when
// it did not end with status 0.
double timed_run(const char* program, const posix_spawn_file_actions_t& actions) {
    char* const arguments[] = {const_cast<char*>(program), nullptr};
    const Clock::time_point start = Clock::now();
    pid_t pid = 0;
    if (::posix_spawn(&pid, program, &actions, nullptr, arguments, environ) != 0) {
        return -1;
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) {
        return -1;
    }
    const double elapsed_us =
        std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? elapsed_us : -1;
}

}  // namespace

int main(int argc, char** argv) {
    long rounds = 31;
    long runs = 100;
    std::string reference = "/bin/true";
    int option = 0;
    while ((option = ::getopt(argc, argv, "r:n:b:")) != -1) {
        switch (option) {
            case 'r':
                rounds = std::strtol(optarg, nullptr, 10);
                break;
            case 'n':
                runs = std::strtol(optarg, nullptr, 10);
                break;
            case 'b':
                reference = optarg;
                break;
            default:
                usage();
        }
    }
    if (optind != argc - 1 || rounds < 1 || runs < 1) {
        usage();
    }
    const char* program = argv[optind];

    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    ::posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    ::posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

    // A few unmeasured runs of each first, so both start from a warm page cache.
    int failed = 0;
    for (int warm = 0; warm < 20; ++warm) {
        failed += timed_run(reference.c_str(), actions) < 0 ? 1 : 0;
        failed += timed_run(program, actions) < 0 ? 1 : 0;
    }
    std::vector<double> reference_means_us;
    std::vector<double> program_means_us;
    for (long round = 0; round < rounds; ++round) {
        double reference_total_us = 0;
        double program_total_us = 0;
        for (long run = 0; run < runs; ++run) {
            const double reference_us = timed_run(reference.c_str(), actions);
            const double program_us = timed_run(program, actions);
            failed += (reference_us < 0 ? 1 : 0) + (program_us < 0 ? 1 : 0);
            reference_total_us += std::max(reference_us, 0.0);
            program_total_us += std::max(program_us, 0.0);
        }
        reference_means_us.push_back(reference_total_us / static_cast<double>(runs));
        program_means_us.push_back(program_total_us / static_cast<double>(runs));
    }
    ::posix_spawn_file_actions_destroy(&actions);
    std::printf("{\"rounds\": %ld, \"runs\": %ld, ", rounds, runs);
    print_list("reference_us", reference_means_us);
    print_list("program_us", program_means_us);
    std::printf("\"failed\": %d}\n", failed);
    return failed == 0 ? 0 : 1;
}
