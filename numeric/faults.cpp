// Arithmetic faults and their report line.
#include "numeric/faults.hpp"

#include <utility>

namespace varnosk::numeric {

// Turns a fault kind into fixed words, which alone form the what() text of the exception and also
// open its report(), where the detail follows after "; " if there is any.
std::string_view fault_kind_name(FaultKind kind) {
    switch (kind) {
        case FaultKind::invalid_operation:
            return "invalid operation";
        case FaultKind::division_by_zero:
            return "division by zero";
        case FaultKind::overflow:
            return "overflow";
    }
    // Reached only by a value outside the enumerators, such as one made by a cast.
    return "invalid operation";
}

ArithmeticFault::ArithmeticFault(FaultKind kind, std::string detail)
    : std::runtime_error(std::string(fault_kind_name(kind))),
      kind_(kind),
      detail_(std::move(detail)) {}

std::string ArithmeticFault::report() const {
    std::string line = "arithmetic fault: ";
    line += fault_kind_name(kind_);
    if (!detail_.empty()) {
        line += "; ";
        line += detail_;
    }
    return line;
}

void raise_fault(FaultKind kind) {
    throw ArithmeticFault(kind);
}

}  // namespace varnosk::numeric
