// The command line: --help, --version, and the error for every other argument.
#pragma once

#include <string>
#include <string_view>

namespace varnosk::app {

/// What the command line asks for.
struct Request {
    enum class Kind { dialogue, help, version, wrong_argument, csv, json, tonight };
    Kind kind = Kind::dialogue;
    std::string_view argument;  ///< the argument that is wrong, for Kind::wrong_argument
};

/// No argument: the dialogue. One of -h, --help, -V, --version, --csv, --json alone: that
/// option. --tonight first: the night, its own options after it (run_tonight reads them).
/// Anything else: the first argument that is not such a lone option is wrong.
Request read_arguments(int argc, const char* const* argv);

/// The options that --tonight reads after it (run_tonight), named here with the others.
struct TonightOptionNames {
    std::string_view latitude;
    std::string_view longitude;
    std::string_view date;
    std::string_view zone;
    std::string_view json;
    std::string_view csv;
};
extern const TonightOptionNames tonight_option_names;

/// The usage that --help prints.
std::string help_text();
/// The name and version that --version prints.
std::string version_text();
/// The one line on standard error for a wrong argument.
std::string wrong_argument_text(std::string_view argument);

/// Answers a request other than the dialogue: help and version on standard output with exit
/// status 0 (1 when that write fails), a wrong argument on standard error with exit status 2.
int answer(const Request& request);

}  // namespace varnosk::app
