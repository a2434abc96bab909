// The results of each pass told beside the text: what the browser's page draws from.
#include "app/announcing_device.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/dialogue.hpp"
#include "support/capture.hpp"

namespace {

using varnosk::app::AnnouncingDevice;
using varnosk::app::PassListener;
using varnosk::console::CaptureDevice;

class LoggingListener : public PassListener {
  public:
    void pass_begins() override { log.emplace_back("begins"); }
    void result(std::string_view field, std::string_view text) override {
        log.push_back(std::string(field) + "=" + std::string(text));
    }
    void pass_ends() override { log.emplace_back("ends"); }
    std::vector<std::string> log;
};

struct AnnouncedRun {
    std::vector<std::string> told;
    std::string output;
    std::string errors;
};

// The whole dialogue through the announcing device over a capture.
AnnouncedRun run_announced(const std::string& input) {
    varnosk::console::StringInput source(input);
    CaptureDevice capture;
    LoggingListener listener;
    AnnouncingDevice device(capture, listener);
    varnosk::console::Console console(device, source);
    const varnosk::console::ActiveConsole active(console);
    const auto state = std::make_unique<varnosk::state::DialogueState>();
    varnosk::app::run_dialogue(*state);
    return {listener.log, capture.interleaved(), capture.errors()};
}

std::string run_plain(const std::string& input) {
    varnosk::console::CaptureSession session(input);
    const auto state = std::make_unique<varnosk::state::DialogueState>();
    varnosk::app::run_dialogue(*state);
    return session.device().interleaved();
}

// Saturn from 75 W, 40 N at 22:00 in zone -5 on 1997-06-15.
const std::string typical_pass = "22 0\n-5\n1997\n6\n15\n75\n1\n5\n40\n";
// The same pass with a latitude that overflows its read: the fault comes just before the
// altitude and the azimuth.
const std::string fault_pass = "22 0\n-5\n1997\n6\n15\n75\n1\n5\n2e4932\n";
// What both tell before the latitude is read.
const std::vector<std::string> results_before_the_latitude = {
    "begins",
    "ut_whole_hours=3",
    "ut_whole_minutes=0",
    "julian_day=2450614.50",
    "days_since_epoch=2723",
    "gst_hours=20.562595",
    "lst_hours=15.562595",
    "planet=saturn",
    "ra_decimal_hours=1.182299",
    "dec_decimal_degrees=4.983562",
};

TEST(AnnouncingDevice, TellsEachResultOfThePassWithItsPrintedDigitsAndNoAnswer) {
    const AnnouncedRun run = run_announced(typical_pass + "2\n");
    std::vector<std::string> wanted = results_before_the_latitude;
    wanted.insert(wanted.end(),
                  {"altitude_degrees=-34.323643", "azimuth_degrees=44.747906",
                   "direction=north-east, azimuth 44.7 deg, 34.3 deg below the horizon", "ends"});
    EXPECT_EQ(run.told, wanted);
}

TEST(AnnouncingDevice, LeavesTheTextAsItIs) {
    for (const std::string& input :
         {typical_pass + "1\n" + fault_pass + "2\n", std::string("12,30\n")}) {
        EXPECT_EQ(run_announced(input).output, run_plain(input)) << input;
    }
}

TEST(AnnouncingDevice, APassEndedByAFaultTellsTheFaultAndNoDirection) {
    // After a whole pass, whose direction must not be told again in the second.
    const AnnouncedRun run = run_announced(typical_pass + "1\n" + fault_pass + "2\n");
    EXPECT_EQ(run.errors, "arithmetic fault: overflow\r\n");
    const auto second_begins = std::find(run.told.begin() + 1, run.told.end(), "begins");
    const std::vector<std::string> second(second_begins, run.told.end());
    std::vector<std::string> wanted = results_before_the_latitude;
    wanted.insert(wanted.end(), {"fault=overflow", "ends"});
    EXPECT_EQ(second, wanted);
}

}  // namespace
