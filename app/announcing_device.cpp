// The results of each pass told beside the dialogue's text.
#include "app/announcing_device.hpp"

#include <cstddef>

#include "platform/platform.hpp"
#include "state/record_fields.hpp"

namespace varnosk::app {

void DescriptorListener::pass_begins() {
    platform::announce_pass(descriptor_, platform::PassMark::begins);
}

void DescriptorListener::result(std::string_view field, std::string_view text) {
    platform::announce_result(descriptor_, field, text);
}

void DescriptorListener::pass_ends() {
    platform::announce_pass(descriptor_, platform::PassMark::ends);
}

void AnnouncingDevice::put_value(const console::FieldValue& value) {
    using Kind = console::FieldValue::Kind;
    if ((value.kind == Kind::printed || value.kind == Kind::name) &&
        value.field < state::field_count) {
        listener_.result(state::field_names[static_cast<std::size_t>(value.field)], value.text);
    }
}

}  // namespace varnosk::app
