// Plain mode through pipes: every run ends, with status 0, in bounded time.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <string_view>

#include "child_process.hpp"

namespace varnosk::end_to_end {
namespace {

constexpr Milliseconds run_timeout{10000};

constexpr std::string_view banner =
    "VARNOSK 2.0\r\n           a calculator for naked-eye astronomy\r\n";
constexpr std::string_view again_line = "      do again? 1=y 2=n\r\n";
// Saturn from longitude 75 W, latitude 40 N, 10 pm on 1997-06-15 in zone -5; then no more.
constexpr std::string_view one_pass = "22 0\n-5\n1997\n6\n15\n75\n1\n5\n40\n";

int occurrences(std::string_view text, std::string_view part) {
    int count = 0;
    for (std::size_t at = text.find(part); at != std::string_view::npos;
         at = text.find(part, at + part.size())) {
        ++count;
    }
    return count;
}

int words(std::string_view input) {
    std::istringstream stream{std::string(input)};
    int count = 0;
    for (std::string word; stream >> word;) {
        ++count;
    }
    return count;
}

// A run that ended as the dialogue ends: status 0 after the do-again question, the start-up line
// ends last, at most one pass per number typed (and one more), only the known reports on
// standard error.
::testing::AssertionResult ended_cleanly(const PipeRun& run, std::string_view input) {
    if (run.timed_out) {
        return ::testing::AssertionFailure()
               << "still running after " << run_timeout.count() << " ms";
    }
    if (run.overflowed) {
        return ::testing::AssertionFailure()
               << "killed after " << run.standard_output.size() << " bytes of output";
    }
    if (!run.ending.exited_with(0)) {
        return ::testing::AssertionFailure() << run.ending.describe();
    }
    if (!run.standard_output.starts_with(banner)) {
        return ::testing::AssertionFailure() << "no banner first: " << run.standard_output;
    }
    if (!run.standard_output.ends_with(std::string(again_line) + "\r\n\r\n")) {
        return ::testing::AssertionFailure()
               << "not the do-again question and the start-up line ends last: "
               << run.standard_output.substr(run.standard_output.size() -
                                             std::min<std::size_t>(run.standard_output.size(), 80));
    }
    const int passes = occurrences(run.standard_output, again_line);
    if (passes > words(input) + 1) {
        return ::testing::AssertionFailure()
               << passes << " passes on " << words(input) << " numbers typed";
    }
    std::istringstream errors(run.standard_error);
    for (std::string line; std::getline(errors, line);) {
        if (!line.starts_with("arithmetic fault: ") && line != "sqrt: DOMAIN error\r") {
            return ::testing::AssertionFailure() << "unexpected standard error: " << line;
        }
    }
    return ::testing::AssertionSuccess();
}

TEST(PlainMode, EndOfInputAtEveryBytePositionEndsTheRunWithStatusZero) {
    const std::string input = std::string(one_pass) + "2\n";
    for (std::size_t length = 0; length <= input.size(); ++length) {
        const std::string_view prefix = std::string_view(input).substr(0, length);
        SCOPED_TRACE(::testing::Message() << "input of " << length << " bytes");
        EXPECT_TRUE(ended_cleanly(run_with_pipes(prefix, run_timeout), prefix));
    }
}

struct EndlessCase {
    std::string_view name;
    std::string input;

    friend void PrintTo(const EndlessCase& sample, std::ostream* out) { *out << sample.name; }
};

class PlainModeBounded : public ::testing::TestWithParam<EndlessCase> {};

// Inputs after which no read can store a number any more: the do-again answer of the pass
// before was 1, so a run that repeated on the unchanged answer would never end.
TEST_P(PlainModeBounded, RunEndsAfterTheInputStopsAnswering) {
    EXPECT_TRUE(ended_cleanly(run_with_pipes(GetParam().input, run_timeout), GetParam().input));
}

std::string repeated(std::string_view text, int times) {
    std::string all;
    for (int i = 0; i < times; ++i) {
        all += text;
    }
    return all;
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, PlainModeBounded,
    ::testing::Values(
        EndlessCase{"input_ends_after_answer_1", std::string(one_pass) + "1\n"},
        EndlessCase{"letter_after_answer_1", std::string(one_pass) + "1\nx\n"},
        EndlessCase{"comma_after_answer_1", std::string(one_pass) + "1\n,"},
        EndlessCase{"point_after_answer_1", std::string(one_pass) + "1\n.\n"},
        EndlessCase{"code_26_after_answer_1",
                    std::string(one_pass) + "1\n\x1a" + std::string(one_pass) + "1\n"},
        EndlessCase{"three_hundred_ones", repeated("1 ", 300)}, EndlessCase{"letter_first", "x"},
        EndlessCase{"typed_infinities_and_not_a_numbers",
                    repeated("22 0\n-5\n1997\n6\n15\n75\n2\n+INF +INF +INF\n-NAN 0 0\n40\n1\n", 3)},
        EndlessCase{"many_passes", repeated(std::string(one_pass) + "1\n", 200)}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace varnosk::end_to_end
