// A VT terminal's bytes as keys.
#include "editing/terminal_keys.hpp"

#include <optional>

namespace varnosk::editing {

namespace {

constexpr char escape = '\x1b';
constexpr std::string_view paste_end = "\x1b[201~";

// The length of the UTF-8 character that the lead byte starts; 1 for a byte that starts none.
std::size_t utf8_length(unsigned char lead) {
    if (lead >= 0xC2 && lead < 0xE0) {
        return 2;
    }
    if (lead >= 0xE0 && lead < 0xF0) {
        return 3;
    }
    if (lead >= 0xF0 && lead < 0xF5) {
        return 4;
    }
    return 1;
}

// The characters of a run that is known whole (or cut by a byte that is no continuation).
std::size_t character_at(std::string_view bytes, std::size_t at, std::vector<Key>& keys,
                         bool& cut) {
    const auto lead = static_cast<unsigned char>(bytes[at]);
    const std::size_t length = utf8_length(lead);
    std::size_t end = at + 1;
    while (end < at + length && end < bytes.size() &&
           (static_cast<unsigned char>(bytes[end]) & 0xC0U) == 0x80) {
        ++end;
    }
    if (end < at + length && end == bytes.size()) {
        cut = true;  // the rest of the character is still on its way
        return at;
    }
    // A sequence that is not UTF-8 gives U+FFFD for its first byte and goes on after it.
    const std::u32string characters = from_utf8(bytes.substr(at, end - at));
    keys.push_back(Key::typed(characters.front()));
    return characters.size() == 1 ? end : at + 1;
}

// The number of a CSI parameter list's field (1 when it is empty or absent).
int field_of(std::string_view parameters, int index) {
    std::size_t start = 0;
    for (int skipped = 0; skipped < index; ++skipped) {
        start = parameters.find(';', start);
        if (start == std::string_view::npos) {
            return 1;
        }
        ++start;
    }
    int value = 0;
    bool any = false;
    for (std::size_t at = start;
         at < parameters.size() && parameters[at] >= '0' && parameters[at] <= '9' && value < 100000;
         ++at) {
        value = value * 10 + (parameters[at] - '0');
        any = true;
    }
    return any ? value : 1;
}

// The key of a whole CSI (ESC [) or SS3 (ESC O) sequence; nothing for one without a meaning.
std::optional<Key> key_of_sequence(char introducer, std::string_view parameters, char final) {
    // xterm's modifier field: 1 plus 1 for Shift, 2 for Alt, 4 for Ctrl.
    const int modifiers = field_of(parameters, 1) - 1;
    const bool by_word = (modifiers & (2 | 4)) != 0;
    switch (final) {
        case 'A':
            return Key{EditKey::previous};
        case 'B':
            return Key{EditKey::next};
        case 'C':
            return Key{by_word ? EditKey::word_right : EditKey::right};
        case 'D':
            return Key{by_word ? EditKey::word_left : EditKey::left};
        case 'c':  // rxvt's Ctrl-Right and Ctrl-Left (ESC O), Shift-Right and Shift-Left (ESC [)
            return Key{introducer == 'O' ? EditKey::word_right : EditKey::right};
        case 'd':
            return Key{introducer == 'O' ? EditKey::word_left : EditKey::left};
        case 'H':
            return Key{EditKey::home};
        case 'F':
            return Key{EditKey::end};
        case 'M':  // Enter on the keypad in its application mode
            return Key{EditKey::enter};
        case '~':
            switch (field_of(parameters, 0)) {
                case 1:  // tmux and screen, and the Linux console
                case 7:  // rxvt
                    return Key{EditKey::home};
                case 4:
                case 8:
                    return Key{EditKey::end};
                case 3:
                    return Key{EditKey::delete_forward};
                default:
                    return std::nullopt;
            }
        default:
            return std::nullopt;
    }
}

}  // namespace

void KeyDecoder::feed(std::string_view bytes, std::vector<Key>& keys) {
    waiting_.append(bytes);
    waiting_.erase(0, decode(keys));
}

std::size_t KeyDecoder::decode(std::vector<Key>& keys) {
    const std::string_view bytes = waiting_;
    std::size_t at = 0;
    while (at < bytes.size()) {
        const char byte = bytes[at];
        const auto code = static_cast<unsigned char>(byte);
        if (pasting_) {
            if (byte == escape) {
                const std::string_view rest = bytes.substr(at, paste_end.size());
                if (paste_end.starts_with(rest) && rest.size() < paste_end.size()) {
                    return at;  // perhaps the paste's end, not yet whole
                }
                if (rest == paste_end) {
                    pasting_ = false;
                    after_paste_return_ = false;
                    at += paste_end.size();
                    continue;
                }
                ++at;  // an escape inside a paste does nothing
                continue;
            }
            const bool line_feed_of_pair = byte == '\n' && after_paste_return_;
            after_paste_return_ = byte == '\r';
            if (byte == '\r' || (byte == '\n' && !line_feed_of_pair)) {
                keys.push_back({EditKey::enter});
            } else if (byte == '\t') {
                keys.push_back(Key::typed(U'\t'));
            } else if (code >= 0x20 && code != 0x7F) {
                bool cut = false;
                const std::size_t next = character_at(bytes, at, keys, cut);
                if (cut) {
                    return at;
                }
                at = next;
                continue;
            }
            ++at;
            continue;
        }
        if (byte == escape) {
            const std::size_t next = sequence(at, keys);
            if (next == at) {
                return at;
            }
            at = next;
            continue;
        }
        if (code < 0x20 || code == 0x7F) {
            if (const std::optional<Key> key = key_of_control(code)) {
                keys.push_back(*key);
            }
            ++at;
            continue;
        }
        bool cut = false;
        const std::size_t next = character_at(bytes, at, keys, cut);
        if (cut) {
            return at;
        }
        at = next;
    }
    return at;
}

// The escape at at and what follows it; returns at itself while the sequence is not yet whole.
std::size_t KeyDecoder::sequence(std::size_t at, std::vector<Key>& keys) {
    const std::string_view bytes = waiting_;
    if (at + 1 == bytes.size()) {
        return at;  // a lone Esc: the next key says whether it begins a sequence
    }
    const char introducer = bytes[at + 1];
    if (introducer != '[' && introducer != 'O') {
        // Esc before another key (Alt and the key, in most terminals): the model gives the key
        // its meaning after Esc.
        keys.push_back({EditKey::escape});
        return at + 1;
    }
    // Parameters (0x30 to 0x3F), intermediates (0x20 to 0x2F), then the final byte.
    std::size_t end = at + 2;
    while (end < bytes.size() && bytes[end] >= 0x30 && bytes[end] <= 0x3F) {
        ++end;
    }
    const std::size_t parameters_end = end;
    while (end < bytes.size() && bytes[end] >= 0x20 && bytes[end] <= 0x2F) {
        ++end;
    }
    if (end == bytes.size()) {
        return at;
    }
    const char final = bytes[end];
    if (final < 0x40 || final > 0x7E) {
        return end;  // not a sequence: dropped up to the byte that broke it
    }
    const std::string_view parameters = bytes.substr(at + 2, parameters_end - at - 2);
    if (introducer == '[' && final == '~' && field_of(parameters, 0) == 200) {
        pasting_ = true;
        after_paste_return_ = false;
    } else if (const std::optional<Key> key = key_of_sequence(introducer, parameters, final)) {
        keys.push_back(*key);
    }
    return end + 1;
}

}  // namespace varnosk::editing
