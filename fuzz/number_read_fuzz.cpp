// The number reader on arbitrary bytes: "%d" and "%f" reads in an order the first byte picks,
// the input handed over in blocks whose size the second byte picks.
//
// Every read must return -1, 0 or 1; only a "%f" read may fault, and only by overflow; the end
// of input, once reported, must stay; and the reads must get through the input, so that a loop
// of reads that skips each character a read fails on ends within a bound on the input length.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console/input_buffer.hpp"
#include "console/number_read.hpp"
#include "numeric/faults.hpp"

namespace {

using varnosk::console::InputBuffer;
using varnosk::console::ReadResult;

void require(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "number reader: %s\n", what);
        std::abort();
    }
}

// Standard input in blocks of a fixed size, like a pipe or lines typed one by one.
class BlockSource : public varnosk::console::InputSource {
  public:
    BlockSource(const std::uint8_t* data, std::size_t size, std::size_t block)
        : data_(data), size_(size), block_(block) {}

    std::size_t read_some(char* buffer, std::size_t size) override {
        const std::size_t count = std::min({size, block_, size_ - position_});
        std::memcpy(buffer, data_ + position_, count);
        position_ += count;
        return count;
    }

  private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t block_;
    std::size_t position_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    const unsigned order = data[0];
    BlockSource source(data + 2, size - 2, 1 + data[1] % 64);
    InputBuffer input(source, [] {});

    const std::size_t read_limit = 2 * size + 4;
    bool ended = false;
    for (std::size_t reads = 0;; ++reads) {
        require(reads <= read_limit, "the reads make no progress through the input");
        const bool as_integer = ((order >> (reads % 8)) & 1U) != 0;
        ReadResult result = ReadResult::nothing;
        try {
            if (as_integer) {
                std::int16_t field = 0;
                result = varnosk::console::read_int16(input, field);
            } else {
                varnosk::numeric::Real32 field{};
                result = varnosk::console::read_real32(input, field);
            }
        } catch (const varnosk::numeric::ArithmeticFault& fault) {
            // Only a "%f" number beyond the extended range may fault, and only by overflow.
            require(!as_integer, "a \"%d\" read faulted");
            require(fault.kind() == varnosk::numeric::FaultKind::overflow,
                    "a read faulted other than by overflow");
            continue;
        }
        require(result == ReadResult::end_of_input || result == ReadResult::nothing ||
                    result == ReadResult::stored,
                "a read returned a value other than its three results");
        if (ended) {
            require(result == ReadResult::end_of_input,
                    "a read after the end of input did not report the end");
            return 0;
        }
        if (result == ReadResult::end_of_input) {
            require(input.peek() == InputBuffer::end_of_input, "end reported before the end");
            ended = true;  // one more read must report it again
        } else if (result == ReadResult::nothing && input.peek() != InputBuffer::end_of_input) {
            input.advance();  // the character every later read would fail on
        }
    }
}
