// A VT terminal's bytes as keys, when a read ends in the middle of a character or a sequence.
#include "editing/terminal_keys.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using varnosk::editing::EditKey;
using varnosk::editing::Key;
using varnosk::editing::KeyDecoder;

std::vector<Key> keys_of(const std::vector<std::string>& reads) {
    KeyDecoder decoder;
    std::vector<Key> keys;
    for (const std::string& bytes : reads) {
        decoder.feed(bytes, keys);
    }
    return keys;
}

TEST(KeyDecoder, ACharacterOrSequenceCutBetweenReadsIsOneKey) {
    const std::vector<Key> expected = {Key::typed(U'\u00B0'),
                                       {EditKey::word_left},
                                       Key::typed(U'\U0001F52D'),
                                       {EditKey::escape},
                                       Key::typed(U'b')};
    // Cut after every byte, and read whole: the same keys.
    const std::string bytes =
        "\xC2\xB0\x1b[1;5D\xF0\x9F\x94\xAD\x1b"
        "b";
    std::vector<std::string> one_by_one;
    for (const char byte : bytes) {
        one_by_one.emplace_back(1, byte);
    }
    EXPECT_EQ(keys_of(one_by_one), expected);
    EXPECT_EQ(keys_of({bytes}), expected);
}

TEST(KeyDecoder, WhatIsNotUtf8OrNoKnownSequenceGivesNoStrayText) {
    // A stray continuation byte is U+FFFD; an unknown sequence (F5 here) and a sequence broken
    // by a control character go whole; the paste's end cut in two still ends it.
    EXPECT_EQ(keys_of({"\x80"
                       "1\x1b[15~2\x1b[1\x01"}),
              (std::vector<Key>{
                  Key::typed(U'\uFFFD'), Key::typed(U'1'), Key::typed(U'2'), {EditKey::home}}));
    EXPECT_EQ(keys_of({"\x1b[200~a\x1b[2", "01~\x01"}),
              (std::vector<Key>{Key::typed(U'a'), {EditKey::home}}));
}

}  // namespace
