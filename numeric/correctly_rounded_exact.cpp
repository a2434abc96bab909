// The exact fallback of the correctly rounded functions: MPFR at the 64-bit significand, linked
// with the soft backend, which needs it anyway, and loaded at run time on the x87 backend.
#include <gmp.h>
#include <mpfr.h>

#include <string>

#include "numeric/correctly_rounded.hpp"
#include "numeric/correctly_rounded_fixed.hpp"
#include "numeric/faults.hpp"
#include "numeric/mpfr_bits.hpp"
#include "platform/platform.hpp"

namespace varnosk::numeric {

namespace crmath {

namespace {

// The entry points of MPFR that the exact fallback calls. Where the hardware steps serve the
// rest of the program (the x87 backend), nothing else needs MPFR, and the library is loaded at
// run time, when the first fallback is taken: a run that takes none loads nothing of it. The
// build sets VARNOSK_MPFR_AT_RUN_TIME where it does so; elsewhere MPFR is linked in.
struct MpfrEntries {
    decltype(&mpfr_get_emin) get_emin;
    decltype(&mpfr_get_emax) get_emax;
    decltype(&mpfr_set_emin) set_emin;
    decltype(&mpfr_set_emax) set_emax;
    decltype(&mpfr_get_emin_min) get_emin_min;
    decltype(&mpfr_get_emax_max) get_emax_max;
    decltype(&mpfr_flags_save) flags_save;
    decltype(&mpfr_flags_restore) flags_restore;
    decltype(&mpfr_init2) init2;
    decltype(&mpfr_clear) clear;
    decltype(&mpfr_set_d) set_d;
    decltype(&mpfr_sin) sin;
    decltype(&mpfr_cos) cos;
    decltype(&mpfr_atan) atan;
    decltype(&mpfr_free_cache) free_cache;
};

#if VARNOSK_MPFR_AT_RUN_TIME

const MpfrEntries& mpfr_entries() {
    static const MpfrEntries entries = [] {
        MpfrEntries found{};
        void* const library = platform::load_library("mpfr", 6);
        const auto find = [library](const char* name, auto& entry) {
            return platform::find_function(library, name, entry);
        };
        const bool complete =
            library != nullptr && find("mpfr_get_emin", found.get_emin) &&
            find("mpfr_get_emax", found.get_emax) && find("mpfr_set_emin", found.set_emin) &&
            find("mpfr_set_emax", found.set_emax) &&
            find("mpfr_get_emin_min", found.get_emin_min) &&
            find("mpfr_get_emax_max", found.get_emax_max) &&
            find("mpfr_flags_save", found.flags_save) &&
            find("mpfr_flags_restore", found.flags_restore) && find("mpfr_init2", found.init2) &&
            find("mpfr_clear", found.clear) && find("mpfr_set_d", found.set_d) &&
            find("mpfr_sin", found.sin) && find("mpfr_cos", found.cos) &&
            find("mpfr_atan", found.atan) && find("mpfr_free_cache", found.free_cache);
        if (!complete) {
            const std::string reason =
                library == nullptr ? platform::library_error() : "a function is missing";
            throw MissingLibrary("an exact function value needs GNU MPFR (" +
                                 platform::library_file_name("mpfr", 6) + "): " + reason);
        }
        return found;
    }();
    return entries;
}

#else

const MpfrEntries& mpfr_entries() {
    static constexpr MpfrEntries entries = {
        &mpfr_get_emin,     &mpfr_get_emax,     &mpfr_set_emin,   &mpfr_set_emax,
        &mpfr_get_emin_min, &mpfr_get_emax_max, &mpfr_flags_save, &mpfr_flags_restore,
        &mpfr_init2,        &mpfr_clear,        &mpfr_set_d,      &mpfr_sin,
        &mpfr_cos,          &mpfr_atan,         &mpfr_free_cache};
    return entries;
}

#endif

// The exact fallback: MPFR at the 64-bit significand in its widest exponent range (which holds
// every argument and result as a normal number), leaving the caller's range and flags as they
// were.
}  // namespace

ExtendedBits through_mpfr(Function function, double argument) {
    const MpfrEntries& mpfr = mpfr_entries();
    const mpfr_exp_t caller_emin = mpfr.get_emin();
    const mpfr_exp_t caller_emax = mpfr.get_emax();
    const mpfr_flags_t caller_flags = mpfr.flags_save();
    mpfr.set_emin(mpfr.get_emin_min());
    mpfr.set_emax(mpfr.get_emax_max());
    mpfr_t value;
    mpfr.init2(value, 64);
    mpfr.set_d(value, argument, MPFR_RNDN);
    switch (function) {
        case Function::sine:
            mpfr.sin(value, value, MPFR_RNDN);
            break;
        case Function::cosine:
            mpfr.cos(value, value, MPFR_RNDN);
            break;
        case Function::arc_tangent:
            mpfr.atan(value, value, MPFR_RNDN);
            break;
    }
    // Every result is a normal number, or a positive default not-a-number.
    const ExtendedBits bits = extended_bits_of(
        value, {ExtendedBits::integer_bit | ExtendedBits::quiet_bit, ExtendedBits::exponent_mask});
    mpfr.clear(value);
    // The constants that the functions cache (pi among them) are given back at once: fallbacks
    // are rare, and a thread that ends would otherwise leave its cache behind.
    mpfr.free_cache();
    mpfr.set_emin(caller_emin);
    mpfr.set_emax(caller_emax);
    mpfr.flags_restore(caller_flags, MPFR_FLAGS_ALL);
    return bits;
}

}  // namespace crmath

std::uint64_t correctly_rounded_slow_evaluations() {
    return crmath::slow_evaluation_count;
}

std::uint64_t correctly_rounded_fallbacks() {
    return crmath::fallback_count;
}

}  // namespace varnosk::numeric
