// The destination of the mathematical functions' reports.
#include "numeric/math_functions.hpp"

#include <cstdio>

namespace varnosk::numeric {

namespace {

// Passes each report line to one replaceable function pointer held for the whole process,
// initially a writer to standard error.
void write_to_standard_error(std::string_view line) {
    std::fwrite(line.data(), 1, line.size(), stderr);
}

MathErrorReporter reporter = write_to_standard_error;

}  // namespace

MathErrorReporter set_math_error_reporter(MathErrorReporter next) {
    const MathErrorReporter previous = reporter;
    // Null restores the default, so reporter is never null and report_math_error calls it
    // unchecked.
    reporter = next != nullptr ? next : write_to_standard_error;
    return previous;
}

namespace detail {

void report_math_error(std::string_view line) {
    reporter(line);
}

}  // namespace detail

}  // namespace varnosk::numeric
