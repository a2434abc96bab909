// Arithmetic faults, the operations for which the numeric model has no result, and the one
// failure that ends a run: a library that a value needs and that cannot be loaded.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace varnosk::numeric {

enum class FaultKind { invalid_operation, division_by_zero, overflow };

/// The words that name a fault kind in the fault report ("division by zero").
std::string_view fault_kind_name(FaultKind kind);

/// Thrown by the step that meets a fault; the dialogue loop reports it and abandons the pass.
class ArithmeticFault : public std::runtime_error {
  public:
    explicit ArithmeticFault(FaultKind kind, std::string detail = {});

    [[nodiscard]] FaultKind kind() const { return kind_; }
    /// Words naming where the fault arose, or empty.
    [[nodiscard]] const std::string& detail() const { return detail_; }
    /// The report line without its line end: "arithmetic fault: KIND[; detail]".
    [[nodiscard]] std::string report() const;

  private:
    FaultKind kind_;
    std::string detail_;
};

[[noreturn]] void raise_fault(FaultKind kind);

/// Thrown when a value needs a shared library that cannot be loaded. No value can be given
/// without it and a wrong one must not be printed: the run ends, reporting what() on standard
/// error, with status 1. (No step of the numeric model loads a library now.)
class MissingLibrary : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

}  // namespace varnosk::numeric
