// The bits of one value read as another type of the same size. The C++ library of some
// toolchains (emscripten's libc++ 13) has no std::bit_cast; the compiler's built-in does the same.
#pragma once

#include <type_traits>
#include <version>

#if defined(__cpp_lib_bit_cast)
#include <bit>
#endif

namespace varnosk {

template <class To, class From>
requires(sizeof(To) == sizeof(From) && std::is_trivially_copyable_v<To> &&
         std::is_trivially_copyable_v<From>) [[nodiscard]] constexpr To
    bit_cast(const From& value) noexcept {
#if defined(__cpp_lib_bit_cast)
    return std::bit_cast<To>(value);
#else
    return __builtin_bit_cast(To, value);
#endif
}

}  // namespace varnosk
