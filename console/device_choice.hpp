// Which device the console of a real run uses, from standard output and the environment.
#pragma once

#include <memory>

#include "console/console.hpp"
#include "console/terminal_device.hpp"

namespace varnosk::console {

/// The escape sequences that the conventions of the environment allow a terminal: none when
/// TERM is unset or "dumb", no colour when NO_COLOR is set and not empty, else all. Each
/// argument is the variable's value, or null when it is unset.
Escapes escapes_for(const char* no_color, const char* term);

/// Terminal mode when the output descriptor is a terminal, with the escapes that NO_COLOR and
/// TERM allow; plain mode otherwise.
std::unique_ptr<Device> device_for(int output_descriptor, int error_descriptor);

}  // namespace varnosk::console
