// The results of each pass told beside the dialogue's text.
#include "app/announcing_device.hpp"

#include <cstddef>

#include "state/record_fields.hpp"
#include "tonight/night.hpp"

namespace varnosk::app {

namespace {

// Only a direction on the sky has words: an altitude of -90 to 90 degrees and an azimuth of 0 to
// 360 (a not-a-number or a value far out of range, which a pass can print, has none, and is
// never taken through a step here).
bool points_somewhere(numeric::Real32 altitude_degrees, numeric::Real32 azimuth_degrees) {
    const float altitude = altitude_degrees.value();
    const float azimuth = azimuth_degrees.value();
    return altitude >= -90.0f && altitude <= 90.0f && azimuth >= 0.0f && azimuth <= 360.0f;
}

}  // namespace

void AnnouncingDevice::put_value(const console::FieldValue& value) {
    using Kind = console::FieldValue::Kind;
    if ((value.kind == Kind::printed || value.kind == Kind::name) &&
        value.field < state::field_count) {
        listener_.result(state::field_names[static_cast<std::size_t>(value.field)], value.text);
    }
    if (value.kind != Kind::printed) {
        return;
    }
    if (value.field == static_cast<console::FieldId>(state::Field::altitude_degrees)) {
        altitude_degrees_ = value.real;
    } else if (value.field == static_cast<console::FieldId>(state::Field::azimuth_degrees) &&
               altitude_degrees_ && points_somewhere(*altitude_degrees_, value.real)) {
        listener_.result("direction", tonight::direction_words(value.real, *altitude_degrees_));
    }
}

}  // namespace varnosk::app
