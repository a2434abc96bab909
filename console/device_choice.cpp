// The choice of the console device.
#include "console/device_choice.hpp"

#include <unistd.h>

#include <cstdlib>
#include <string_view>

#include "console/plain_device.hpp"

namespace varnosk::console {

// Picks the terminal or the plain device by testing the output descriptor alone, and reads the
// environment only for a terminal.
Escapes escapes_for(const char* no_color, const char* term) {
    // The null test must come first, since a string_view cannot be built from null. A "dumb"
    // terminal gets no escapes whatever NO_COLOR says.
    if (term == nullptr || std::string_view(term) == "dumb") {
        return Escapes::none;
    }
    if (no_color != nullptr && *no_color != '\0') {
        return Escapes::clear_only;
    }
    return Escapes::all;
}

std::unique_ptr<Device> device_for(int output_descriptor, int error_descriptor) {
    if (::isatty(output_descriptor) == 1) {
        return std::make_unique<TerminalDevice>(
            output_descriptor, error_descriptor,
            escapes_for(std::getenv("NO_COLOR"), std::getenv("TERM")));
    }
    return std::make_unique<PlainDevice>(output_descriptor, error_descriptor);
}

}  // namespace varnosk::console
