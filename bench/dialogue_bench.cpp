// One pass of the dialogue in-process, on each path: the stages, then the do-again question
// answered with 1, the console text sent nowhere.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "app/dialogue.hpp"
#include "bench/fastest.hpp"
#include "console/console.hpp"

namespace {

using namespace varnosk;

// Standard input that repeats one pass's answers without end.
class RepeatingInput : public console::InputSource {
  public:
    explicit RepeatingInput(std::string_view text) : text_(text) {}

    std::size_t read_some(char* buffer, std::size_t size) override {
        for (std::size_t i = 0; i < size; ++i) {
            buffer[i] = text_[position_];
            position_ = (position_ + 1) % text_.size();
        }
        return size;
    }

  private:
    std::string text_;
    std::size_t position_ = 0;
};

// Counts what a run prints and keeps none of it.
class CountingDevice : public console::Device {
  public:
    void put_text(std::string_view text, std::uint8_t /*attribute*/) override {
        text_bytes += text.size();
    }
    void clear(std::uint8_t /*attribute*/) override {}
    void standard_output(std::string_view /*bytes*/) override {}
    void standard_error(std::string_view bytes) override { error_bytes += bytes.size(); }

    std::size_t text_bytes = 0;
    std::size_t error_bytes = 0;
};

void run_passes(benchmark::State& bench, std::string_view pass_answers) {
    RepeatingInput input(pass_answers);
    CountingDevice device;
    console::Console console(device, input);
    const console::ActiveConsole active(console);
    const auto state = std::make_unique<state::DialogueState>();

    for (auto _ : bench) {
        app::run_pass(*state);
        if (!app::ask_again(*state)) {
            bench.SkipWithError("the pass did not end with the answer 1");
            break;
        }
    }
    if (device.error_bytes != 0) {
        bench.SkipWithError("a pass wrote to standard error: not the pass meant to be measured");
    }
    const auto passes = static_cast<double>(bench.iterations());
    bench.counters["text_bytes_per_pass"] =
        passes > 0 ? static_cast<double>(device.text_bytes) / passes : 0.0;
}

// Saturn from 75 W, 40 N at 10 pm on 1997-06-15 in zone -5.
void planet_path_pass(benchmark::State& bench) {
    run_passes(bench, "22 0\n-5\n1997\n6\n15\n75\n1\n5\n40\n1\n");
}

// The same sky, the position typed as 1h 10m 56s, +4 59' 1".
void typed_path_pass(benchmark::State& bench) {
    run_passes(bench, "22 0\n-5\n1997\n6\n15\n75\n2\n1 10 56\n4 59 1\n40\n1\n");
}

}  // namespace

BENCHMARK(planet_path_pass)->ComputeStatistics("min", varnosk::bench::fastest);
BENCHMARK(typed_path_pass)->ComputeStatistics("min", varnosk::bench::fastest);
