// The results of each pass told beside the dialogue's text.
#include "app/announcing_device.hpp"

#include <cstddef>

#include "state/record_fields.hpp"

namespace varnosk::app {

void AnnouncingDevice::put_value(const console::FieldValue& value) {
    using Kind = console::FieldValue::Kind;
    if ((value.kind == Kind::printed || value.kind == Kind::name) &&
        value.field < state::field_count) {
        listener_.result(state::field_names[static_cast<std::size_t>(value.field)], value.text);
    }
}

}  // namespace varnosk::app
