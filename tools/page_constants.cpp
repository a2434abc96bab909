// Writes what the browser's page shares with the program, from the program's own constants: the
// colour numbers and their names, the SGR code that terminal mode sends for each, the answers
// kept per question, and the clock-time question, at which the page offers its Now key. The
// browser build runs it under node and serves its output as the site's program.js.
//   page_constants OUTPUT_FILE
#include <cstdio>
#include <string>
#include <string_view>

#include "console/colours.hpp"
#include "editing/answer_history.hpp"
#include "timescales/universal_time.hpp"

namespace {

using namespace varnosk;

std::string quoted(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
        }
        out += c;
    }
    return out + "\"";
}

std::string module_text() {
    namespace colour = console::colour;
    const std::pair<std::string_view, int> colours[] = {
        {     "black",      colour::black},
        {      "blue",       colour::blue},
        {     "green",      colour::green},
        {      "cyan",       colour::cyan},
        {       "red",        colour::red},
        {   "magenta",    colour::magenta},
        {     "brown",      colour::brown},
        {"light_grey", colour::light_grey}
    };
    std::string text =
        "// Made at build time from the program's constants (tools/page_constants.cpp).\n";
    text += "export const colourNumbers = {";
    for (const auto& [name, number] : colours) {
        text += quoted(name) + ":" + std::to_string(number) + (name == "light_grey" ? "" : ",");
    }
    text += "};\nexport const sgrForeground = [";
    for (std::size_t i = 0; i < console::sgr_foreground.size(); ++i) {
        text += (i == 0 ? "" : ",") + std::to_string(console::sgr_foreground[i]);
    }
    text += "];\nexport const answersPerQuestion = " +
            std::to_string(editing::AnswerHistoryFile::answers_per_question) + ";\n";
    text +=
        "export const clockTimeQuestion = " + quoted(timescales::local_time_question.key) + ";\n";
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: page_constants OUTPUT_FILE\n", stderr);
        return 2;
    }
    const std::string text = module_text();
    std::FILE* const file = std::fopen(argv[1], "wb");
    if (file == nullptr || std::fwrite(text.data(), 1, text.size(), file) != text.size() ||
        std::fclose(file) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
