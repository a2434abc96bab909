// The platform layer on POSIX systems: Linux, the BSDs and macOS.
#include <dlfcn.h>

#include <string>

#include "platform/platform.hpp"

namespace varnosk::platform {

void* load_library(const char* name, int major_version) {
#if defined(__APPLE__)
    const std::string file =
        "lib" + std::string(name) + "." + std::to_string(major_version) + ".dylib";
#else
    const std::string file = "lib" + std::string(name) + ".so." + std::to_string(major_version);
#endif
    return ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
}

std::string library_error() {
    const char* const text = ::dlerror();
    return text == nullptr ? std::string("no error") : std::string(text);
}

void* library_symbol(void* library, const char* symbol) {
    return ::dlsym(library, symbol);
}

}  // namespace varnosk::platform
