// The results of each pass told to whoever shows the console, beside the dialogue's text: the
// browser's page draws from them where in the sky to look.
#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "console/console.hpp"

namespace varnosk::app {

/// Who is told what each pass found.
class PassListener {
  public:
    virtual ~PassListener() = default;
    virtual void pass_begins() = 0;
    /// A result printed or kept, or a name (the planet, a fault's kind): its field's name as the
    /// records name it, and its text.
    virtual void result(std::string_view field, std::string_view text) = 0;
    /// The pass has ended, by its last result or by a fault.
    virtual void pass_ends() = 0;
};

/// Who is told what each pass of a real run found: the browser's page; nobody on the other
/// systems (a listener that does nothing). One source file per kind of port:
/// app/page_listener_browser.cpp, app/page_listener_none.cpp.
std::unique_ptr<PassListener> page_listener();

/// Shows everything through the inner device, unchanged, and tells the listener the results of
/// each pass as the console hands them on; the answers are not told (the reader typed them).
/// After the azimuth it tells the pass's direction in words too, under the name "direction"
/// ("north-east, azimuth 44.7 deg, 34.3 deg below the horizon"), as --tonight words one.
class AnnouncingDevice : public console::Device {
  public:
    AnnouncingDevice(console::Device& inner, PassListener& listener)
        : inner_(inner), listener_(listener) {}

    void put_text(std::string_view text, std::uint8_t attribute) override {
        inner_.put_text(text, attribute);
    }
    void clear(std::uint8_t attribute) override { inner_.clear(attribute); }
    void standard_output(std::string_view bytes) override { inner_.standard_output(bytes); }
    void standard_error(std::string_view bytes) override { inner_.standard_error(bytes); }
    void flush() override { inner_.flush(); }
    void finish() override { inner_.finish(); }
    void echo_input(std::string_view line) override { inner_.echo_input(line); }
    [[nodiscard]] bool watches_values() const override { return true; }
    void put_value(const console::FieldValue& value) override;
    void begin_pass() override {
        altitude_degrees_.reset();
        listener_.pass_begins();
    }
    void end_pass() override { listener_.pass_ends(); }

  private:
    console::Device& inner_;
    PassListener& listener_;
    std::optional<numeric::Real32> altitude_degrees_;  ///< this pass's, once printed
};

}  // namespace varnosk::app
