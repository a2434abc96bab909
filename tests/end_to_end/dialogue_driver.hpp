// A person at the terminal: reads the screen, answers each prompt as it appears.
#pragma once

#include <deque>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "child_process.hpp"
#include "virtual_terminal.hpp"

namespace varnosk::end_to_end {

/// The text of the last line a stage writes before it reads, and what to type there.
struct Reply {
    std::string_view prompt;
    std::string answer;
};

// The prompts as the screen shows them, the last line of each stage before it reads.
inline constexpr std::string_view first_prompt = "enter local time in hours,mins";
inline constexpr std::string_view zone_prompt = "enter time zone in hours";
inline constexpr std::string_view year_prompt = "enter year";
inline constexpr std::string_view month_prompt = "enter month";
inline constexpr std::string_view day_prompt = "enter day";
inline constexpr std::string_view longitude_prompt = "     enter longitude";
inline constexpr std::string_view mode_prompt =
    "     do you want (1)= ra/dec for a planet or (2)=altaz for known ra/dec";
inline constexpr std::string_view planet_prompt = "     (5)= saturn";
inline constexpr std::string_view latitude_prompt = "     input latitude";
inline constexpr std::string_view again_prompt = "      do again? 1=y 2=n";

/// The keys as a terminal of the xterm kind sends them (Home and End in the forms that wine
/// takes too).
namespace keys {
inline constexpr std::string_view enter = "\r";
inline constexpr std::string_view up = "\x1b[A";
inline constexpr std::string_view left = "\x1b[D";
inline constexpr std::string_view right = "\x1b[C";
inline constexpr std::string_view home = "\x1b[H";
inline constexpr std::string_view end = "\x1b[F";
inline constexpr std::string_view backspace = "\x7f";
inline constexpr std::string_view delete_key = "\x1b[3~";
}  // namespace keys

/// A fresh folder, removed with what it holds at the end of the test.
class TemporaryFolder {
  public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    [[nodiscard]] std::string path(std::string_view name) const { return (path_ / name).string(); }
    /// The same as wine names it (its drive Z: is the root).
    [[nodiscard]] std::string wine_path(std::string_view name) const { return "Z:" + path(name); }

  private:
    std::filesystem::path path_;
};

/// The bytes of a file (none when it cannot be read).
std::string file_text(const std::string& path);

/// The lines of a pass on the screen, from its first question to its do-again question (none
/// when either is not there).
std::vector<std::string> pass_lines(const VirtualTerminal& screen, int pass);

/// Answers for every prompt of a pass: 10 pm on 1997-06-15 in zone -5, longitude 75, then the
/// planet path to saturn (or, with mode 2, a typed position) and latitude 40. Prompts that a
/// stage does not print yet are simply never met.
std::vector<Reply> standard_replies(std::string mode_answer);

/// The program on a pseudo-terminal of the given size, its output fed to a virtual terminal.
class TerminalSession {
  public:
    static constexpr int rows = 40;
    static constexpr int columns = 100;

    /// The program with the environment of PtyProcess, changed as given, and its standard
    /// input from the file named, if one is.
    explicit TerminalSession(const Environment& environment = {},
                             const std::optional<std::string>& input_file = std::nullopt);

    PtyProcess& process() { return process_; }
    VirtualTerminal& screen() { return screen_; }
    /// Every byte the terminal received so far: the program's output and the echo.
    [[nodiscard]] const std::string& received() const { return received_; }

    /// Moves what arrived within the timeout to the screen; false once the output has ended.
    bool pump(Milliseconds timeout);

    /// Answers the prompts as they appear, in the order they appear; the answers of the
    /// do-again question come from again_answers, one per pass. Stops without answering when
    /// stop_prompt has appeared for the occurrence-th time (true) or when the output ends or
    /// the timeout passes first (false).
    bool answer_until(const std::vector<Reply>& replies, std::deque<std::string>& again_answers,
                      std::string_view stop_prompt, int occurrence, Milliseconds timeout);

    /// Reads the rest of the output and waits for the end of the program.
    std::optional<Ending> finish(Milliseconds timeout);

  private:
    PtyProcess process_;
    VirtualTerminal screen_;
    std::string received_;
    std::size_t scanned_ = 0;
    std::map<std::string, int, std::less<>> seen_;
};

}  // namespace varnosk::end_to_end
