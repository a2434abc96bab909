// The program as a command: its options, and the exit status when a read or write fails, with
// real descriptors (a full device, a closed descriptor, a directory, a pipe nobody reads).
#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "child_process.hpp"

namespace varnosk::end_to_end {
namespace {

// Ten seconds for one child. run_child kills a child that takes longer, so a hung program shows up
// as a wrong ending instead of stalling the test run.
constexpr Milliseconds run_timeout{10000};

// Opens in binary mode so that carriage returns survive for the exact comparisons below. A file
// that cannot be opened gives an empty string, not an error.
std::string file_text(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The folder is joined to the file name by literal concatenation, so the build has to define
// VARNOSK_TRANSCRIPTS_DIR as a quoted string.
std::string typical_input() {
    return file_text(VARNOSK_TRANSCRIPTS_DIR "/typical_pass.in");
}
std::string typical_output() {
    return file_text(VARNOSK_TRANSCRIPTS_DIR "/typical_pass.out");
}

// Leaves the environment changes empty and all three descriptors at their default, a pipe. Tests
// that need another descriptor replace that one field afterwards.
Launch with_arguments(std::vector<std::string> arguments) {
    Launch launch;
    launch.arguments = std::move(arguments);
    return launch;
}

// A whole dialogue's input waits on standard input, so a program that went on into the dialogue
// would have answers to read and its transcript would show up in the output.
TEST(Options, HelpSaysWhatTheProgramIsAndStartsNoDialogue) {
    for (const char* option : {"--help", "-h"}) {
        const PipeRun run = run_child(with_arguments({option}), typical_input(), run_timeout);
        EXPECT_TRUE(run.ending.exited_with(0)) << option << ": " << run.ending.describe();
        EXPECT_EQ(run.standard_error, "") << option;
        const std::string& help = run.standard_output;
        EXPECT_TRUE(help.starts_with("Usage: varnosk")) << help;
        for (const std::string_view part :
             {"terminal", "plain", "printf '22 0\\n", "| varnosk", "NO_COLOR", "TERM",
              "VARNOSK_HISTORY", "--version", "The manual: "}) {
            EXPECT_NE(help.find(part), std::string::npos) << option << " does not name " << part;
        }
        // The places of the program's own system: the history file's default and the manual.
        const bool windows = program_path().ends_with(".exe");
        // The expected places follow the name of the program under test, not the system the test
        // was built on: a path ending in .exe selects the Windows texts.
        for (const std::string_view place :
             {windows ? R"(%LOCALAPPDATA%\varnosk\history)" : "~/.local/state/varnosk/history",
              windows ? "The manual: varnosk.txt" : "The manual: man varnosk"}) {
            EXPECT_NE(help.find(place), std::string::npos) << option << " does not name " << place;
        }
        // The dialogue opens with this banner and ends its lines with \r\n, so a banner or a
        // carriage return here would mean dialogue output mixed into the help.
        EXPECT_EQ(help.find("VARNOSK 2.0"), std::string::npos) << "the dialogue began";
        EXPECT_EQ(help.find('\r'), std::string::npos) << "help is not console text";
    }
}

TEST(Options, VersionPrintsTheProjectVersion) {
    for (const char* option : {"--version", "-V"}) {
        const PipeRun run = run_child(with_arguments({option}), typical_input(), run_timeout);
        EXPECT_TRUE(run.ending.exited_with(0)) << option << ": " << run.ending.describe();
        // Compares the whole output, so an extra line fails too. VARNOSK_VERSION has to be a
        // string literal for the concatenation to compile.
        EXPECT_EQ(run.standard_output, "varnosk " VARNOSK_VERSION "\n") << option;
        EXPECT_EQ(run.standard_error, "") << option;
    }
}

// An argument list and the one argument the program must quote in its complaint.
struct WrongArguments {
    std::vector<std::string> arguments;
    std::string named;
};

TEST(Options, AnyOtherArgumentIsNamedOnStandardErrorWithStatusTwo) {
    // The pairs fix which argument is blamed. In "--help 1" it is the second, since help does not
    // excuse what follows it; in "2 --help" it is the first. Two valid options together are
    // refused as well: "-V --help" names --help. An empty argument still counts and is shown as
    // ''.
    const std::vector<WrongArguments> cases = {
        {         {"foo"},     "foo"},
        {          {"-x"},      "-x"},
        {     {"--helps"}, "--helps"},
        {          {"--"},      "--"},
        {            {""},        ""},
        { {"--help", "1"},       "1"},
        {{"-V", "--help"},  "--help"},
        { {"2", "--help"},       "2"},
    };
    for (const WrongArguments& c : cases) {
        const PipeRun run = run_child(with_arguments(c.arguments), typical_input(), run_timeout);
        EXPECT_TRUE(run.ending.exited_with(2)) << c.named << ": " << run.ending.describe();
        EXPECT_EQ(run.standard_output, "") << c.named;
        EXPECT_EQ(run.standard_error,
                  "varnosk: unknown argument '" + c.named + "'; see 'varnosk --help'\n");
    }
}

// Arguments to follow --tonight, and the end of the expected message: what comes after "varnosk:
// --tonight: ", with its newline.
struct WrongNight {
    std::vector<std::string> arguments;
    std::string line;
};

TEST(Options, TonightRefusesAWrongOptionInOneLineWithStatusTwo) {
    const std::string latitude = "--latitude takes degrees north, -90 to 90, or 40N, 33.9S\n";
    const std::string longitude = "--longitude takes degrees east, -180 to 180, or 77W, 151.2E\n";
    const std::string date = "--date takes a date YYYY-MM-DD\n";
    const std::string zone =
        "--zone takes hours east of universal time, -14 to 14 in whole minutes: +5.5, -3.5, "
        "+05:30\n";
    // Each value breaks one rule: 90.5 passes the limit of 90, -40N has both a sign and a side,
    // 77X has no valid side, 2023 has no February 29, and 1997-6-15 lacks a month digit. For
    // zones, +14.5 is beyond 14, +5.01 is 300.6 minutes and so not whole, and 5:60 has too many
    // minutes. A last option without its value gets the same line as a bad value.
    const std::vector<WrongNight> cases = {
        {                                   {"--longitude", "77W"},
         "--latitude is required; it takes degrees north, -90 to 90, or "
         "40N, 33.9S\n"                                                                      },
        {                                     {"--latitude", "40"},
         "--longitude is required; it takes degrees east, -180 to 180, or "
         "77W, 151.2E\n"                                                                     },
        {               {"--latitude", "90.5", "--longitude", "0"},                  latitude},
        {               {"--latitude", "-40N", "--longitude", "0"},                  latitude},
        {              {"--latitude", "forty", "--longitude", "0"},                  latitude},
        {             {"--latitude", "0", "--longitude", "180.01"},                 longitude},
        {                {"--latitude", "0", "--longitude", "77X"},                 longitude},
        {                       {"--latitude", "0", "--longitude"},                 longitude},
        {{"--latitude=0", "--longitude=0", "--date", "2023-02-29"},                      date},
        {    {"--latitude=0", "--longitude=0", "--date=1997-6-15"},                      date},
        {     {"--latitude=0", "--longitude=0", "--zone", "+14.5"},                      zone},
        {     {"--latitude=0", "--longitude=0", "--zone", "+5.01"},                      zone},
        {      {"--latitude=0", "--longitude=0", "--zone", "5:60"},                      zone},
        {            {"--latitude=0", "--longitude=0", "--json=1"}, "--json takes no value\n"},
        {            {"--latitude=0", "--longitude=0", "--planet"},
         "unknown option '--planet'; see 'varnosk --help'\n"                                 },
    };
    for (const WrongNight& c : cases) {
        std::vector<std::string> arguments = {"--tonight"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const PipeRun run = run_child(with_arguments(arguments), "", run_timeout);
        EXPECT_TRUE(run.ending.exited_with(2)) << c.line << ": " << run.ending.describe();
        EXPECT_EQ(run.standard_output, "") << c.line;
        // Equality with the full text also proves that one line is written, with no second
        // complaint after the first.
        EXPECT_EQ(run.standard_error, "varnosk: --tonight: " + c.line);
    }
}

TEST(Options, TonightTakesSidesLettersAndFractionalZones) {
    // The same place and night in two spellings give the same records.
    const PipeRun letters =
        run_child(with_arguments({"--tonight", "--latitude", "28.61N", "--longitude=77.21E",
                                  "--date", "2030-03-08", "--zone", "+05:30", "--json"}),
                  "", run_timeout);
    // The same request with the options reordered, "=" and separate values swapped, and the zone
    // as a decimal: +05:30 is 5 + 30/60 = 5.5 hours.
    const PipeRun numbers =
        run_child(with_arguments({"--tonight", "--json", "--latitude=28.61", "--longitude", "77.21",
                                  "--date=2030-03-08", "--zone=5.5"}),
                  "", run_timeout);
    EXPECT_TRUE(letters.ending.exited_with(0)) << letters.standard_error;
    EXPECT_EQ(letters.standard_output, numbers.standard_output);
    // Two runs that agree could still be wrong together, so the records are also held against a
    // stored file, kept in a folder beside the transcripts.
    EXPECT_EQ(letters.standard_output,
              file_text(VARNOSK_TRANSCRIPTS_DIR "/../nights/half_hour_zone.json"));
}

TEST(Options, TonightWithoutDateOrZoneTakesTheClocks) {
    const PipeRun run =
        run_child(with_arguments({"--tonight", "--latitude", "51.5", "--longitude", "0", "--csv"}),
                  "", run_timeout);
    EXPECT_TRUE(run.ending.exited_with(0)) << run.standard_error;
    // The records depend on the day and zone of the machine running the test, so the check stops
    // at the fixed header line.
    EXPECT_TRUE(run.standard_output.starts_with(
        "body,event,time,altitude_degrees,azimuth_degrees,direction\n"));
}

TEST(Options, TonightOnAFullDeviceFails) {
    Launch launch = with_arguments({"--tonight", "--latitude", "40", "--longitude", "0"});
    // /dev/full opens normally and then fails writes with ENOSPC, so the error has to be noticed
    // when the records are written, not when the descriptor is set up.
    launch.output = Redirect::to_file("/dev/full");
    const PipeRun run = run_child(launch, "", run_timeout);
    EXPECT_TRUE(run.ending.exited_with(1)) << run.ending.describe();
    EXPECT_EQ(run.standard_error,
              "varnosk: cannot write to standard output: No space left on device\n");
}

// Help takes a different path from --tonight and the dialogue, and must also turn a failed write
// into status 1 instead of reporting success.
TEST(Options, HelpOnAFullDeviceFails) {
    Launch launch = with_arguments({"--help"});
    launch.output = Redirect::to_file("/dev/full");
    const PipeRun run = run_child(launch, "", run_timeout);
    EXPECT_TRUE(run.ending.exited_with(1)) << run.ending.describe();
    EXPECT_EQ(run.standard_error,
              "varnosk: cannot write to standard output: No space left on device\n");
}

TEST(Streams, WithoutArgumentsTheTranscriptIsTheGoldenOne) {
    const PipeRun run = run_with_pipes(typical_input(), run_timeout);
    EXPECT_TRUE(run.ending.exited_with(0)) << run.ending.describe();
    EXPECT_EQ(run.standard_output, typical_output());
    EXPECT_EQ(run.standard_error, "");
}

// The name labels failure messages; the report is everything expected on standard error.
struct WriteCase {
    std::string_view name;
    Redirect output;
    std::string report;
};

TEST(Streams, AFailedWriteToStandardOutputIsNamedWithStatusOne) {
    // The two cases fail with different errors: writing to the full device gives ENOSPC, writing
    // to a descriptor that is not open gives EBADF.
    const std::vector<WriteCase> cases = {
        {      "full_device", Redirect::to_file("/dev/full"),
         "varnosk: cannot write to standard output: No space left on device\n"},
        {"closed_descriptor",             Redirect::closed(),
         "varnosk: cannot write to standard output: Bad file descriptor\n"    },
    };
    for (const WriteCase& c : cases) {
        // Empty input normally leads to a fault report on standard error. Running it as well shows
        // that the failed write comes first and that its report stands alone.
        for (const std::string& input : {typical_input(), std::string()}) {
            Launch launch;
            launch.output = c.output;
            const PipeRun run = run_child(launch, input, run_timeout);
            EXPECT_TRUE(run.ending.exited_with(1)) << c.name << ": " << run.ending.describe();
            // The run ends at the failed write, before any report of the dialogue's own.
            EXPECT_EQ(run.standard_error, c.report) << c.name;
        }
    }
}

TEST(Streams, AFailedWriteToStandardErrorEndsWithStatusOne) {
    Launch launch;
    launch.error = Redirect::to_file("/dev/full");
    // Empty input reaches the planet path without a planet: a fault report on standard error.
    const PipeRun faulted = run_child(launch, "", run_timeout);
    // Standard error goes to the device here and is not captured, so the exit status is the
    // evidence that the failure was noticed.
    EXPECT_TRUE(faulted.ending.exited_with(1)) << faulted.ending.describe();
    // What the dialogue said before the failure is not lost.
    EXPECT_TRUE(faulted.standard_output.starts_with("VARNOSK 2.0\r\n")) << faulted.standard_output;
    // A run that writes nothing to standard error does not notice it.
    const PipeRun typical = run_child(launch, typical_input(), run_timeout);
    EXPECT_TRUE(typical.ending.exited_with(0)) << typical.ending.describe();
    EXPECT_EQ(typical.standard_output, typical_output());
}

TEST(Streams, ABrokenPipeEndsTheRunByItsSignal) {
    Launch launch;
    launch.output = Redirect::broken_pipe();
    const PipeRun run = run_child(launch, typical_input(), run_timeout);
    // The first write to a pipe without a reader raises SIGPIPE, whose default action ends the
    // process. A program that ignored the signal would get EPIPE from the write and exit by
    // itself, which fails this check.
    EXPECT_TRUE(run.ending.killed_by(SIGPIPE)) << run.ending.describe();
    EXPECT_EQ(run.standard_error, "");
}

// The report is just the line about the read; the test puts it after what an empty input already
// writes to standard error.
struct ReadCase {
    std::string_view name;
    Redirect input;
    std::string report;
};

TEST(Streams, AFailedReadEndsTheDialogueAsTheEndOfInputThenIsNamed) {
    // The run on empty input is the baseline for both cases. It is asserted, since the comparisons
    // below mean nothing if it went wrong.
    const PipeRun empty = run_with_pipes("", run_timeout);
    ASSERT_TRUE(empty.ending.exited_with(0)) << empty.ending.describe();
    // A directory can be opened for reading, but read then fails with EISDIR; the closed
    // descriptor fails with EBADF.
    const std::vector<ReadCase> cases = {
        {        "directory", Redirect::to_file("/"),
         "varnosk: cannot read standard input: Is a directory\n"     },
        {"closed_descriptor",     Redirect::closed(),
         "varnosk: cannot read standard input: Bad file descriptor\n"},
    };
    for (const ReadCase& c : cases) {
        Launch launch;
        launch.input = c.input;
        const PipeRun run = run_child(launch, "", run_timeout);
        EXPECT_TRUE(run.ending.exited_with(1)) << c.name << ": " << run.ending.describe();
        EXPECT_EQ(run.standard_output, empty.standard_output) << c.name;
        // The order matters: first the dialogue's own report, as at a plain end of input, then the
        // read error. The status changes from 0 to 1.
        EXPECT_EQ(run.standard_error, empty.standard_error + c.report) << c.name;
    }
}

}  // namespace
}  // namespace varnosk::end_to_end
