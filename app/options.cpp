// The command line.
#include "app/options.hpp"

#include "app/exit_status.hpp"
#include "app/help_places.hpp"
#include "console/console.hpp"
#include "platform/platform.hpp"

#ifndef VARNOSK_VERSION
#error "the build defines VARNOSK_VERSION from the project's version"
#endif

namespace varnosk::app {

namespace {

// Turns the command line into a Request and answers the kinds that need no console. read_arguments
// looks at the first argument and, except after --tonight, accepts nothing behind it. answer then
// writes the help, the version or the complaint straight to a descriptor and gives the exit
// status. The texts are built by functions of their own, apart from the writing.
bool is_help(std::string_view argument) {
    return argument == "-h" || argument == "--help";
}

bool is_version(std::string_view argument) {
    return argument == "-V" || argument == "--version";
}

bool is_records(std::string_view argument) {
    return argument == "--csv" || argument == "--json";
}

}  // namespace

// Filled by position, in the order of the struct's members, with json before csv. All six have the
// same type, so two names swapped here would still compile.
const TonightOptionNames tonight_option_names = {"--latitude", "--longitude", "--date",
                                                 "--zone",     "--json",      "--csv"};

// Checks run from the broadest to the narrowest, and the first that applies decides. For "varnosk
// foo --help" the wrong argument is foo; for "varnosk --help --csv" it is --csv, since --help must
// stand alone. The views in the result point into argv, so they hold as long as argv does.
Request read_arguments(int argc, const char* const* argv) {
    // Also covers an argc of 0, where there is no argv[1] to read.
    if (argc <= 1) {
        return {};
    }
    const std::string_view first = argv[1];
    // Comes before the check on argc, because this option alone may have others after it; they are
    // not judged here.
    if (first == "--tonight") {
        return {Request::Kind::tonight, {}};
    }
    if (!is_help(first) && !is_version(first) && !is_records(first)) {
        return {Request::Kind::wrong_argument, first};
    }
    if (argc > 2) {
        return {Request::Kind::wrong_argument, argv[2]};
    }
    // From here on the first argument is a known option and stands alone, so two choices settle
    // the kind.
    if (is_records(first)) {
        return {first == "--csv" ? Request::Kind::csv : Request::Kind::json, {}};
    }
    return {is_help(first) ? Request::Kind::help : Request::Kind::version, {}};
}

// Adjacent literals are joined at compile time, so the two VARNOSK_HELP_ macros must expand to
// string literals. A doubled backslash prints as one: the reader sees \n in the printf examples,
// and the shell's printf makes the line ends. The option names are written out again here, so
// renaming one means changing this text as well as read_arguments or tonight_option_names.
std::string help_text() {
    return "Usage: varnosk [-h | --help | -V | --version | --csv | --json]\n"
           "       varnosk --tonight --latitude DEGREES --longitude DEGREES\n"
           "               [--date YYYY-MM-DD] [--zone HOURS] [--json | --csv]\n"
           "\n"
           "An interactive calculator for naked-eye astronomy. It asks for the local time,\n"
           "the time zone, the date and the longitude, and prints universal time, the Julian\n"
           "day and the sidereal times; then the right ascension and declination of a planet\n"
           "(or a position you type) and, for your latitude, its altitude and azimuth.\n"
           "Answers are numbers on standard input.\n"
           "\n"
           "Console modes:\n"
           "  terminal  standard output is a terminal: coloured text, the screen cleared at\n"
           "            the end\n"
           "  plain     standard output is a file or a pipe: the same text without escape\n"
           "            sequences, every line ending in CR LF\n"
           "\n"
           "Scripted use, all answers at once (saturn at 22:00 on 1997-06-15 in zone -5,\n"
           "seen from 75 W, 40 N; the day typed is that of universal time):\n"
           "  printf '22 0\\n-5\\n1997\\n6\\n16\\n75\\n1\\n5\\n40\\n2\\n'"
           " | varnosk > transcript.txt\n"
           "\n"
           "Records for scripts: --csv or --json read the same answers and write, in place of\n"
           "the transcript, one record per pass: the pass number, the answers as stored, the\n"
           "results with the digits the transcript prints, and the fault that ended the pass.\n"
           "  --csv   a header line, then one row per pass (RFC 4180, \"\\n\" line ends); a field\n"
           "          that the pass did not reach is empty\n"
           "  --json  one JSON object per line (JSON Lines); a field that the pass did not reach\n"
           "          is left out, and +INF, -INF, +NAN, -NAN are strings\n"
           "  printf '22 0\\n-5\\n1997\\n6\\n16\\n75\\n1\\n5\\n40\\n2\\n' | varnosk --csv\n"
           "\n"
           "Tonight: --tonight prints, for a place and a night (local noon to the next noon),\n"
           "when the Sun sets and rises, when twilight ends and begins, and when each planet\n"
           "rises, stands highest and sets, with where to look and when it is best seen.\n"
           "  --latitude   degrees north (-33.9 or 33.9S is south); required\n"
           "  --longitude  degrees east (-77 or 77W is west); required\n"
           "  --date       the local date that the night begins on (default: today)\n"
           "  --zone       the clock's hours east of universal time, +5.5 or +05:30 too\n"
           "               (default: the system's present offset)\n"
           "  --json       the same values as one JSON object, times in ISO 8601\n"
           "  --csv        the same values as CSV, one row per event\n"
           "  varnosk --tonight --latitude 40N --longitude 75W --date 1997-06-15 --zone -5\n"
           "\n"
           "Environment:\n"
           "  NO_COLOR  set and not empty: terminal mode writes no colours\n"
           "  TERM      unset or \"dumb\": terminal mode writes no escape sequences at all\n"
           "  VARNOSK_HISTORY\n"
           "            the file of the answers kept at a terminal (default\n"
           "            " VARNOSK_HELP_HISTORY_DEFAULT
           ");\n"
           "            none, or set and empty: none kept\n"
           "\n"
           "Options:\n"
           "  -h, --help     print this help and exit\n"
           "  -V, --version  print the version and exit\n"
           "      --csv      one CSV row per pass in place of the transcript\n"
           "      --json     one JSON line per pass in place of the transcript\n"
           "      --tonight  the night's events (see Tonight above) in place of the dialogue\n"
           "\n"
           "Exit status: 0 at the end of the dialogue, 1 when reading standard input or\n"
           "writing standard output or standard error failed, 2 for a wrong argument.\n"
           "\n"
           "The manual: " VARNOSK_HELP_MANUAL "\n";
}

std::string version_text() {
    // VARNOSK_VERSION has to be a quoted literal: it is joined to its neighbours by the compiler,
    // and a bare number would not build.
    return "varnosk " VARNOSK_VERSION "\n";
}

// The argument goes in as it was typed: --foo gives "varnosk: unknown argument '--foo'; see
// 'varnosk --help'" and a line end.
std::string wrong_argument_text(std::string_view argument) {
    std::string text = "varnosk: unknown argument '";
    text += argument;
    text += "'; see 'varnosk --help'\n";
    return text;
}

// Expects help, version or wrong_argument. Any other kind would print the version, so main sends
// the rest elsewhere first.
int answer(const Request& request) {
    if (request.kind == Request::Kind::wrong_argument) {
        // The result of the write is dropped because the status is 2 whether or not the line got
        // out.
        static_cast<void>(
            platform::write_all(platform::standard_error, wrong_argument_text(request.argument)));
        return exit_wrong_argument;
    }
    const std::string text = request.kind == Request::Kind::help ? help_text() : version_text();
    // write_all gives 0 on success, else the error number that write_failure_text puts into words.
    // The status is 1 even if that second write fails too.
    if (const int error = platform::write_all(platform::standard_output, text); error != 0) {
        static_cast<void>(platform::write_all(
            platform::standard_error, write_failure_text(console::Stream::standard_output, error)));
        return exit_stream_failure;
    }
    return exit_success;
}

}  // namespace varnosk::app
