// Runs every operation of the numeric model on the x87 and the soft backend side by side and
// tells where they differ: the ctest property test and the fuzz target share it. Both backends
// take the same correctly rounded sine, cosine and arc tangent, so every result, the functions'
// included, must have the same bits.
#pragma once

#include "numeric/backend_x87.hpp"

#if VARNOSK_HAVE_X87

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "numeric/bit_cast.hpp"
#include "numeric/extended.hpp"
#include "numeric/faults.hpp"
#include "numeric/math_functions.hpp"
#include "numeric/truncate.hpp"

namespace varnosk::backend_comparison {

using numeric::BasicExtended;
using numeric::ExtendedBits;
using numeric::SoftBackend;
using numeric::X87Backend;
using Hardware = BasicExtended<X87Backend>;
using Soft = BasicExtended<SoftBackend>;

/// What an operation gave: a value's bits (or a truth value, widened), or the fault it raised,
/// and what it reported.
struct Outcome {
    std::optional<numeric::FaultKind> fault;
    ExtendedBits bits;
    std::string report;

    friend bool operator==(const Outcome&, const Outcome&) = default;
};

/// An extended value as the hardware can hold it: the integer bit set exactly when the exponent
/// field is not zero (the other encodings are invalid operands on the hardware).
[[nodiscard]] inline ExtendedBits canonical(ExtendedBits bits) {
    if (bits.biased_exponent() == 0) {
        bits.significand &= ~ExtendedBits::integer_bit;
    } else {
        bits.significand |= ExtendedBits::integer_bit;
    }
    return bits;
}

namespace detail {

inline std::string* captured_report = nullptr;

inline void capture_report(std::string_view line) {
    if (captured_report != nullptr) {
        captured_report->append(line);
    }
}

template <class Operation>
Outcome run(Operation operation) {
    Outcome outcome;
    captured_report = &outcome.report;
    const numeric::MathErrorReporter previous = numeric::set_math_error_reporter(capture_report);
    try {
        outcome.bits = operation();
    } catch (const numeric::ArithmeticFault& fault) {
        outcome.fault = fault.kind();
        outcome.bits = {};
    }
    numeric::set_math_error_reporter(previous);
    captured_report = nullptr;
    return outcome;
}

inline ExtendedBits of_float(float v) {
    return {varnosk::bit_cast<std::uint32_t>(v), 0};
}
inline ExtendedBits of_double(double v) {
    return {varnosk::bit_cast<std::uint64_t>(v), 0};
}
inline ExtendedBits of_integer(std::int64_t v) {
    return {static_cast<std::uint64_t>(v), 0};
}
inline ExtendedBits of_truth(bool v) {
    return {v ? 1u : 0u, 0};
}

}  // namespace detail

[[nodiscard]] inline std::string hex(ExtendedBits bits) {
    char text[32];
    std::snprintf(text, sizeof text, "%04x:%016llx", bits.sign_exponent,
                  static_cast<unsigned long long>(bits.significand));
    return text;
}

/// The differences found, each a line naming the operation and both outcomes.
class Findings {
  public:
    void check(std::string_view operation, std::string_view operands, const Outcome& hardware,
               const Outcome& soft) {
        ++compared_;
        if (!(hardware == soft)) {
            add(operation, operands, hardware, soft);
        }
    }
    [[nodiscard]] const std::vector<std::string>& lines() const { return lines_; }
    [[nodiscard]] long compared() const { return compared_; }

  private:
    static std::string describe(const Outcome& o) {
        if (o.fault) {
            return "fault " + std::string(numeric::fault_kind_name(*o.fault));
        }
        return hex(o.bits) + (o.report.empty() ? std::string() : " report \"" + o.report + "\"");
    }
    void add(std::string_view operation, std::string_view operands, const Outcome& hardware,
             const Outcome& soft) {
        lines_.push_back(std::string(operation) + "(" + std::string(operands) + "): x87 " +
                         describe(hardware) + ", soft " + describe(soft));
    }

    std::vector<std::string> lines_;
    long compared_ = 0;
};

/// Every operation of one extended operand, then of the pair: steps, comparisons, stores,
/// conversions and truncations.
inline void compare_operations(ExtendedBits a_bits, ExtendedBits b_bits, Findings& findings) {
    const Hardware ha = Hardware::from_bits(canonical(a_bits));
    const Hardware hb = Hardware::from_bits(canonical(b_bits));
    const Soft sa = Soft::from_bits(canonical(a_bits));
    const Soft sb = Soft::from_bits(canonical(b_bits));
    const std::string one = hex(canonical(a_bits));
    const std::string two = one + ", " + hex(canonical(b_bits));
    using detail::of_double;
    using detail::of_float;
    using detail::of_integer;
    using detail::of_truth;
    using detail::run;

    const auto unary = [&](std::string_view name, auto operation) {
        findings.check(name, one, run([&] { return operation(ha); }),
                       run([&] { return operation(sa); }));
    };
    unary("negate", [](auto x) { return (-x).bits(); });
    unary("abs", [](auto x) { return abs(x).bits(); });
    unary("store", [](auto x) { return of_float(numeric::store(x).value()); });
    unary("store_toward_zero",
          [](auto x) { return of_float(numeric::store_toward_zero(x).value()); });
    unary("argument64", [](auto x) { return of_double(numeric::argument64(x)); });
    unary("truncate", [](auto x) { return of_integer(numeric::truncate_toward_zero(x)); });
    unary("truncate16", [](auto x) { return of_integer(numeric::truncate_toward_zero_16(x)); });
    unary("tests", [](auto x) {
        return ExtendedBits{static_cast<std::uint64_t>(x.is_nan()) |
                                static_cast<std::uint64_t>(x.is_infinity()) << 1 |
                                static_cast<std::uint64_t>(x.is_finite()) << 2 |
                                static_cast<std::uint64_t>(x.is_zero()) << 3 |
                                static_cast<std::uint64_t>(x.sign_bit()) << 4,
                            0};
    });

    const auto binary = [&](std::string_view name, auto operation) {
        findings.check(name, two, run([&] { return operation(ha, hb); }),
                       run([&] { return operation(sa, sb); }));
    };
    binary("add", [](auto x, auto y) { return (x + y).bits(); });
    binary("subtract", [](auto x, auto y) { return (x - y).bits(); });
    binary("multiply", [](auto x, auto y) { return (x * y).bits(); });
    binary("divide", [](auto x, auto y) { return (x / y).bits(); });
    binary("less", [](auto x, auto y) { return of_truth(x < y); });
    binary("greater", [](auto x, auto y) { return of_truth(x > y); });
    binary("less_or_equal", [](auto x, auto y) { return of_truth(x <= y); });
    binary("greater_or_equal", [](auto x, auto y) { return of_truth(x >= y); });
    binary("equal", [](auto x, auto y) { return of_truth(x == y); });
    binary("not_equal", [](auto x, auto y) { return of_truth(x != y); });
}

/// The ways a 32-bit float, a 64-bit real and the integers enter a step.
inline void compare_conversions(std::uint32_t float_bits, std::uint64_t double_bits,
                                Findings& findings) {
    using detail::run;
    const auto f = varnosk::bit_cast<float>(float_bits);
    const auto d = varnosk::bit_cast<double>(double_bits);
    char text[48];
    std::snprintf(text, sizeof text, "%08x", float_bits);
    findings.check("from_float", text, run([&] { return Hardware(f).bits(); }),
                   run([&] { return Soft(f).bits(); }));
    findings.check("from_real32", text, run([&] { return Hardware(numeric::Real32(f)).bits(); }),
                   run([&] { return Soft(numeric::Real32(f)).bits(); }));
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(double_bits));
    findings.check("from_double", text, run([&] { return Hardware(d).bits(); }),
                   run([&] { return Soft(d).bits(); }));
    const auto i32 = static_cast<std::int32_t>(float_bits);
    const auto i16 = static_cast<std::int16_t>(float_bits & 0xFFFF);
    std::snprintf(text, sizeof text, "%d, %d", i32, i16);
    findings.check("from_integers", text,
                   run([&] { return (Hardware(i32) + Hardware(i16)).bits(); }),
                   run([&] { return (Soft(i32) + Soft(i16)).bits(); }));
}

/// The five functions of a 64-bit real, edges included (the 2^53 limit and beyond, infinities,
/// not-a-numbers, signed zeros): the same bits, the same report.
inline void compare_functions(std::uint64_t double_bits, Findings& findings) {
    using detail::run;
    const auto d = varnosk::bit_cast<double>(double_bits);
    char text[32];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(double_bits));
    findings.check("sqrt", text,
                   run([&] { return numeric::basic_math_sqrt<X87Backend>(d).bits(); }),
                   run([&] { return numeric::basic_math_sqrt<SoftBackend>(d).bits(); }));
    findings.check("sin", text, run([&] { return numeric::basic_math_sin<X87Backend>(d).bits(); }),
                   run([&] { return numeric::basic_math_sin<SoftBackend>(d).bits(); }));
    findings.check("cos", text, run([&] { return numeric::basic_math_cos<X87Backend>(d).bits(); }),
                   run([&] { return numeric::basic_math_cos<SoftBackend>(d).bits(); }));
    findings.check("tan", text, run([&] { return numeric::basic_math_tan<X87Backend>(d).bits(); }),
                   run([&] { return numeric::basic_math_tan<SoftBackend>(d).bits(); }));
    findings.check("atan", text,
                   run([&] { return numeric::basic_math_atan<X87Backend>(d).bits(); }),
                   run([&] { return numeric::basic_math_atan<SoftBackend>(d).bits(); }));
}

/// The reading of a decimal "DIGITSeEXPONENT": one rounding to 64 significant bits.
inline void compare_reading(const char* decimal, Findings& findings) {
    using detail::run;
    findings.check("from_decimal", decimal,
                   run([&] { return Hardware::from_decimal(decimal).bits(); }),
                   run([&] { return Soft::from_decimal(decimal).bits(); }));
}

}  // namespace varnosk::backend_comparison

#endif
