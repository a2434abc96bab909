// The handlers that a console part installs for the signals that end a run, and puts back.
#pragma once

#include <signal.h>

#include <array>
#include <cstddef>

namespace varnosk::console {

/// One handler for each of a set of signals, with the actions found before it.
///
/// A signal that the run started with ignored (nohup, a background job) stays ignored. The
/// handler is reset to the one found when it is entered and does not block its own signal, so
/// that raising it again takes the effect that was there before.
template <std::size_t Count>
class EndingSignals {
  public:
    constexpr explicit EndingSignals(std::array<int, Count> signals) : signals_(signals) {}

    void install(void (*handler)(int)) {
        struct sigaction action {};
        action.sa_handler = handler;
        sigemptyset(&action.sa_mask);
        action.sa_flags = static_cast<int>(SA_RESETHAND | SA_NODEFER);
        for (std::size_t i = 0; i < Count; ++i) {
            struct sigaction found {};
            installed_[i] = false;
            if (::sigaction(signals_[i], nullptr, &found) != 0 || found.sa_handler == SIG_IGN) {
                continue;
            }
            installed_[i] = ::sigaction(signals_[i], &action, &previous_[i]) == 0;
        }
    }

    /// Puts back the action found for one signal; async-signal-safe.
    void restore(int signal_number) {
        for (std::size_t i = 0; i < Count; ++i) {
            if (signals_[i] == signal_number && installed_[i]) {
                ::sigaction(signal_number, &previous_[i], nullptr);
                installed_[i] = false;
            }
        }
    }

    /// Puts back every action found.
    void restore_all() {
        for (const int signal_number : signals_) {
            restore(signal_number);
        }
    }

  private:
    std::array<int, Count> signals_;
    std::array<struct sigaction, Count> previous_{};
    std::array<bool, Count> installed_{};
};

}  // namespace varnosk::console
