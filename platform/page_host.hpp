// The browser's page as the line editor reaches it: whether its terminal hands the program its
// keys, and the earlier answers that it keeps in the browser's storage. Implemented by
// platform/browser.cpp alone: only that port has a page.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace varnosk::platform::page {

/// Tells the page which question the next line answers (its answer field shows it, and its
/// Now key answers the clock-time question).
void announce_question(std::string_view question);

/// A pass begins (its first question is next) or has ended, by its last result or by a fault.
enum class PassMark { begins, ends };

/// Tells the page that a pass begins or has ended: it draws where in the sky a pass's altitude
/// and azimuth point, from the results it is told, never from the text on its terminal.
void announce_pass(PassMark mark);

/// Tells the page a result of the pass under way: its field's name (as the records name it)
/// and its text, the digits printed or a name (the planet's, a fault's kind).
void announce_result(std::string_view field, std::string_view text);

/// The question's answers that the page keeps, oldest first.
std::vector<std::string> kept_answers(std::string_view question);

/// Tells the page the line that was read (its text, without the line end).
void line_read(std::string_view text);

/// Has the page keep an answer to the question.
void keep_answer(std::string_view question, std::string_view answer);

}  // namespace varnosk::platform::page
