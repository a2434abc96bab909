// The operating system as the program sees it: the one header that a port implements, in one
// source file per system (posix.cpp here).
#pragma once

#include <string>

namespace varnosk::platform {

// ---- Shared libraries loaded at run time ----

/// Loads the shared library of that name and major version ("mpfr", 6 is libmpfr.so.6 on
/// Linux, libmpfr.6.dylib on macOS); null when it cannot be loaded. A loaded library stays
/// loaded until the process ends.
void* load_library(const char* name, int major_version);

/// Why the last load_library or library_symbol failed, for a diagnostic.
std::string library_error();

/// The address of a symbol of a loaded library; null when it has none.
void* library_symbol(void* library, const char* symbol);

/// Finds a function of a loaded library as a typed pointer; false when it has none.
template <class FunctionPointer>
bool find_function(void* library, const char* symbol, FunctionPointer& entry) {
    entry = reinterpret_cast<FunctionPointer>(library_symbol(library, symbol));
    return entry != nullptr;
}

}  // namespace varnosk::platform
