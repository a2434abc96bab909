// A thread started after the program's start computes as its main thread does: the same bits
// and the same faults.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

#include "numeric/extended.hpp"
#include "numeric/faults.hpp"

namespace {

using varnosk::numeric::ArithmeticFault;
using varnosk::numeric::Extended;
using varnosk::numeric::ExtendedBits;
using varnosk::numeric::FaultKind;

struct Outcome {
    std::optional<ExtendedBits> bits;
    std::optional<FaultKind> fault;
    friend bool operator==(const Outcome&, const Outcome&) = default;
};

// Steps whose bits tell a 64-bit significand and rounding to nearest from the others, and
// steps that have no result.
std::vector<Outcome> compute() {
    const auto outcome = [](auto step) {
        try {
            return Outcome{step().bits(), std::nullopt};
        } catch (const ArithmeticFault& fault) {
            return Outcome{std::nullopt, fault.kind()};
        }
    };
    const Extended one(1.0);
    const Extended tiny(0x1p-63);  // kept at 64 bits, lost at 53
    const Extended third = one / Extended(3.0);
    const Extended zero(0.0);
    const Extended largest(DBL_MAX);
    return {
        outcome([&] { return one + tiny; }),
        outcome([&] { return one - tiny; }),
        outcome([&] { return third; }),
        outcome([&] { return -third * Extended(3.0); }),
        outcome([&] { return one / zero; }),
        outcome([&] { return zero / zero; }),
        outcome([&] { return Extended::infinity() - Extended::infinity(); }),
        outcome([&] {
            Extended power = largest;  // about 2^1024, squared five times: beyond 2^16384
            for (int i = 0; i < 5; ++i) {
                power = power * power;
            }
            return power;
        }),
    };
}

// Readies a new thread as it starts on Windows x64, at a 53-bit significand (Linux and wine
// start at 64), and checks the control word that the thread then computes with.
void ready_as_on_windows() {
#if VARNOSK_EXTENDED_X87
    using namespace varnosk::numeric;
    const std::uint16_t masks = x87_control_word() & 0x3FU;
    const auto double_precision =
        static_cast<std::uint16_t>((x87_control_word() & ~x87_precision_and_rounding) | 0x0200);
    asm volatile("fldcw %0" : : "m"(double_precision));
    prepare_computing_thread();
    EXPECT_EQ(x87_control_word() & x87_precision_and_rounding, x87_extended_to_nearest);
    EXPECT_EQ(x87_control_word() & 0x3FU, masks) << "the exception masks stay as they were";
#else
    varnosk::numeric::prepare_computing_thread();
#endif
}

TEST(ComputingThread, ANewThreadGivesTheMainThreadsBitsAndFaults) {
    // qemu's user-mode emulator hangs when such a program starts a thread (wine runs them).
    const char* const emulator = std::getenv("VARNOSK_UNDER_EMULATOR");
    if (emulator != nullptr && std::string_view(emulator) == "qemu") {
        GTEST_SKIP() << "no threads under the user-mode emulator";
    }
    const std::vector<Outcome> on_main = compute();
    ASSERT_EQ(on_main[4].fault, FaultKind::division_by_zero);
    ASSERT_EQ(on_main[5].fault, FaultKind::invalid_operation);
    ASSERT_EQ(on_main[6].fault, FaultKind::invalid_operation);
    ASSERT_EQ(on_main[7].fault, FaultKind::overflow);
    ASSERT_EQ(on_main[0].bits->significand, 0x8000000000000001U);

    std::vector<Outcome> on_thread;
    std::thread worker([&] {
        ready_as_on_windows();
        on_thread = compute();
    });
    worker.join();
    EXPECT_EQ(on_thread, on_main);
}

}  // namespace
