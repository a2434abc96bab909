// The keys of a VT terminal (an xterm, tmux, the page's terminal): the bytes it sends for each
// key, turned into the line model's keys. Free of any system: a port hands it what it reads.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "editing/line_model.hpp"

namespace varnosk::editing {

/// Turns a terminal's bytes into keys: UTF-8 characters (whatever the locale), control
/// characters, the CSI and SS3 sequences of the cursor and editing keys in their xterm, rxvt
/// and tmux forms (with modifiers: Ctrl or Alt and Left is a word to the left), Esc before a key
/// as Alt, and bracketed paste, whose text is typed as it stands (its line ends are Enter, its
/// other control characters dropped but the tab).
///
/// A character or sequence cut at the end of what was read waits for the next bytes, and so
/// does a lone Esc: the key after it decides what it was, so no timer is needed.
class KeyDecoder {
  public:
    /// Appends the keys of the bytes, after those left from the last call, to keys.
    void feed(std::string_view bytes, std::vector<Key>& keys);
    /// Whether a bracketed paste is under way (its end not yet read).
    [[nodiscard]] bool pasting() const { return pasting_; }

  private:
    // The keys of waiting_ from at; returns where the first thing not yet whole starts.
    std::size_t decode(std::vector<Key>& keys);
    std::size_t sequence(std::size_t at, std::vector<Key>& keys);

    std::string waiting_;
    bool pasting_ = false;
    bool after_paste_return_ = false;  // a carriage return in a paste: a line feed next is its pair
};

/// The bytes that a VT terminal turns on and off around the reading of a line: bracketed paste.
inline constexpr std::string_view key_reading_on = "\x1b[?2004h";
inline constexpr std::string_view key_reading_off = "\x1b[?2004l";

}  // namespace varnosk::editing
