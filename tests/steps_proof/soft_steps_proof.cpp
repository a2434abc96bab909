// The long comparison of the soft steps (add, subtract, multiply, divide, square root) with the
// x87 hardware, bits and exception flags.
//
//   soft_steps_proof [operand pairs] [seed]
//       draws that many operand pairs (default 1000000000) across every class of the format,
//       takes each step on both, and prints the pairs compared and the differences (the first
//       few in full); exits 1 on any difference. VARNOSK_STEPS_THREADS sets the number of
//       threads (default: one per core).
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "support/soft_steps_check.hpp"

#if !VARNOSK_HAVE_X87
int main() {
    std::fprintf(stderr, "soft_steps_proof needs the x87 hardware as its judge\n");
    return 2;
}
#else

namespace {

using namespace varnosk::soft_steps_check;

void print(const char* label, const varnosk::numeric::ExtendedBits bits, unsigned flags) {
    std::printf("%s %04x:%016llx flags %02x", label, bits.sign_exponent,
                static_cast<unsigned long long>(bits.significand), flags);
}

}  // namespace

int main(int argc, char** argv) {
    const std::uint64_t count = argc >= 2 ? std::strtoull(argv[1], nullptr, 10) : 1000000000;
    const std::uint64_t seed = argc >= 3 ? std::strtoull(argv[2], nullptr, 10) : 1;
    const char* threads_text = std::getenv("VARNOSK_STEPS_THREADS");
    const unsigned threads = threads_text != nullptr
                                 ? static_cast<unsigned>(std::strtoul(threads_text, nullptr, 10))
                                 : std::max(1u, std::thread::hardware_concurrency());
    const auto start = std::chrono::steady_clock::now();
    std::atomic<std::uint64_t> differences{0};
    std::mutex lock;
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            varnosk::numeric::use_extended_precision();
            // Each thread its own stream of pairs, from the seed and its number.
            Operands operands(seed * 0x9E3779B97F4A7C15ULL + t);
            const std::uint64_t share = count / threads + (t < count % threads ? 1 : 0);
            for (std::uint64_t i = 0; i < share; ++i) {
                const varnosk::numeric::ExtendedBits a = operands.next();
                const varnosk::numeric::ExtendedBits b = operands.next();
                for (const Step step : every_step) {
                    const Outcome soft = soft_step(step, a, b);
                    const Outcome hardware = hardware_step(step, a, b);
                    if (!(soft == hardware) && differences.fetch_add(1) < 20) {
                        const std::lock_guard<std::mutex> guard(lock);
                        std::printf("%s(%04x:%016llx, %04x:%016llx): ", step_name(step),
                                    a.sign_exponent, static_cast<unsigned long long>(a.significand),
                                    b.sign_exponent,
                                    static_cast<unsigned long long>(b.significand));
                        print("x87", hardware.bits, hardware.flags);
                        print(", soft", soft.bits, soft.flags);
                        std::printf("\n");
                    }
                }
            }
        });
    }
    for (std::thread& worker : workers) {
        worker.join();
    }
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
    std::printf(
        "operand pairs %llu (each through the five steps), differences %llu, %.1f s on %u "
        "threads\n",
        static_cast<unsigned long long>(count), static_cast<unsigned long long>(differences.load()),
        seconds.count(), threads);
    return differences.load() == 0 ? 0 : 1;
}

#endif
