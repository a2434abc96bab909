// The night as a table for the terminal and as records for scripts.
#include <array>
#include <cstdio>
#include <string>

#include "console/colours.hpp"
#include "console/number_format.hpp"
#include "console/number_read.hpp"
#include "numeric/extended.hpp"
#include "tonight/night.hpp"

namespace varnosk::tonight {

using numeric::Extended;
using numeric::store;

namespace {

// Turns a computed Night into three outputs: a coloured table, a JSON record and CSV rows. Each
// time arrives as seconds from local noon and goes through local_time; the table rounds it to the
// minute, while JSON and CSV keep the seconds. table_segments builds the coloured pieces and
// format_table joins their text, while night_json and night_csv append to one growing string
// through small helpers. The astronomy is already done before this point. The text relies on the
// Night being consistent: a level whose span is crosses has at least one crossing, and crossings
// stand in time order.
constexpr std::array<std::string_view, 7> weekday_names = {
    "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};

// Takes the last two decimal digits of a value that must not be negative: 7 gives "07", and 131
// would give "31" because the hundreds are dropped.
std::string two_digits(int value) {
    std::string text;
    text += static_cast<char>('0' + value / 10 % 10);
    text += static_cast<char>('0' + value % 10);
    return text;
}

// Zero padding keeps ISO order, so dates with four-digit years sort as text. snprintf is given the
// buffer size and cannot write past it.
std::string date_text(const CivilDate& date) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
    return text;
}

// "+05:30", "-03:30", "+00:00".
std::string offset_text(int zone_minutes) {
    // The sign is taken from the whole count of minutes before it is split. Splitting first would
    // lose it for offsets under an hour: -30 / 60 is 0, yet the result must be "-00:30".
    const int magnitude = zone_minutes < 0 ? -zone_minutes : zone_minutes;
    return std::string(zone_minutes < 0 ? "-" : "+") + two_digits(magnitude / 60) + ":" +
           two_digits(magnitude % 60);
}

// "20:31", or "05:31+1" on the next date: to the nearest minute.
std::string clock_text(const NightRequest& request, int seconds) {
    // Half a minute is added before the split into fields, so a carry reaches the hour and the
    // date as well. 43170 seconds from noon is 23:59:30; adding 30 gives 43200, which reads
    // "00:00+1".
    const LocalTime time = local_time(request, seconds + 30);
    return two_digits(time.hours) + ":" + two_digits(time.minutes) + (time.next_day ? "+1" : "");
}

// Unlike clock_text this does not round, so the same event can show another minute, or even
// another date, in the records than in the table: 43170 seconds is "T23:59:30" on the request's
// date here.
std::string iso_text(const NightRequest& request, int seconds) {
    const LocalTime time = local_time(request, seconds);
    return date_text(time.date) + "T" + two_digits(time.hours) + ":" + two_digits(time.minutes) +
           ":" + two_digits(time.seconds) + offset_text(request.zone_minutes);
}

std::string one_decimal(Real32 value) {
    return std::string(console::fixed_text(value.widened(), 1).view());
}

// "40.00 N", "75.50 W".
std::string place_part(Real32 degrees, char positive, char negative) {
    // The sign becomes a letter, so the number is negated first; otherwise a western longitude
    // would carry both a minus and a "W". Zero counts as positive and takes the N or E letter.
    const bool is_negative = Extended(degrees) < Extended(0.0f);
    const Real32 magnitude = is_negative ? store(-Extended(degrees)) : degrees;
    return std::string(console::fixed_text(magnitude.widened(), 2).view()) + " " +
           (is_negative ? negative : positive);
}

// Text already at or over the width comes back whole, never cut, so an overlong cell pushes the
// rest of its row to the right instead of losing characters.
std::string padded(std::string text, std::size_t width) {
    if (text.size() < width) {
        text.append(width - text.size(), ' ');
    }
    return text;
}

// These words are written out both as the JSON "span" value and as the tail of CSV event names, so
// a change here alters both record formats. A value outside the cases gives an empty string.
std::string_view span_name(Span span) {
    switch (span) {
        case Span::crosses:
            return "crosses";
        case Span::always_above:
            return "always_above";
        case Span::always_below:
            return "always_below";
    }
    return "";
}

std::string_view best_kind_name(BestSeen::Kind kind) {
    switch (kind) {
        case BestSeen::Kind::at_time:
            return "at_time";
        case BestSeen::Kind::evening_twilight:
            return "evening_twilight";
        case BestSeen::Kind::morning_twilight:
            return "morning_twilight";
        case BestSeen::Kind::not_seen:
            return "not_seen";
    }
    return "";
}

// The table asks for letters to keep its last column short, and the JSON asks for the full compass
// point. The twilight answers carry no clock time; the JSON writes that in a field beside these
// words.
std::string best_words(const NightRequest& request, const BestSeen& best, bool letters) {
    switch (best.kind) {
        case BestSeen::Kind::at_time:
            return clock_text(request, best.seconds) + " " + altitude_words(best.altitude_degrees) +
                   " " +
                   std::string(letters ? compass_letters(best.azimuth_degrees)
                                       : compass_point(best.azimuth_degrees));
        case BestSeen::Kind::evening_twilight:
            return "in the evening twilight";
        case BestSeen::Kind::morning_twilight:
            return "in the morning twilight";
        case BestSeen::Kind::not_seen:
            return "not seen tonight";
    }
    return "";
}

// "sets 20:31 WNW, rises 05:31+1 ENE".
std::string crossings_text(const NightRequest& request, const LevelCrossings& level,
                           std::string_view up, std::string_view down, bool with_direction) {
    std::string text;
    for (const Crossing& crossing : level.crossings) {
        // The comma depends on the text so far, so the first event gets none and no trailing
        // separator has to be removed afterwards.
        text += text.empty() ? "" : ", ";
        text += crossing.upward ? up : down;
        text += " ";
        text += clock_text(request, crossing.seconds);
        if (with_direction) {
            text += " ";
            text += compass_letters(crossing.azimuth_degrees);
        }
    }
    return text;
}

// The level here is the Sun's -18 degree line, so being above it all night means no darkness at
// all, and each downward crossing opens a dark span which the next upward one closes.
std::string dark_hours_text(const NightRequest& request, const LevelCrossings& level) {
    if (level.span == Span::always_above) {
        return "no astronomical darkness";
    }
    if (level.span == Span::always_below) {
        return "dark all night (the Sun below -18 deg)";
    }
    std::string text = "dark (the Sun below -18 deg)";
    bool first = true;
    // A start of -1 means no dark span is open. If the first crossing goes up, the Sun was already
    // below the level at noon, so a span is open from second 0. Reading front() needs the crosses
    // span, which the two returns above have left as the remaining case.
    int start = level.crossings.front().upward ? 0 : -1;
    const auto add = [&](int from, int to) {
        text += first ? " " : ", ";
        text += clock_text(request, from) + " to " + clock_text(request, to);
        first = false;
    };
    for (const Crossing& crossing : level.crossings) {
        if (!crossing.upward) {
            start = crossing.seconds;
        } else if (start >= 0) {
            // With a downward crossing at 30000 and an upward one at 56000, start goes from -1 to
            // 30000, and this call writes "20:20 to 03:33+1". Setting start back to -1 keeps the
            // closing step after the loop from writing the span again.
            add(start, crossing.seconds);
            start = -1;
        }
    }
    // A span still open after the last crossing runs to the end of the night; without this step
    // its darkness would be missing from the line.
    if (start >= 0) {
        add(start, night_seconds);
    }
    return text;
}

// An upward crossing is worded "begins" and a downward one "ends", so an ordinary night reads with
// the evening's end first and the morning's beginning second. Compass directions are left out
// because twilight is not seen at one point of the horizon.
std::string twilight_text(const NightRequest& request, const LevelCrossings& level,
                          std::string_view name, std::string_view degrees) {
    std::string text = padded(std::string(name), 9);
    if (level.span == Span::always_above) {
        return text + "the Sun stays above " + std::string(degrees);
    }
    if (level.span == Span::always_below) {
        return text + "the Sun stays below " + std::string(degrees);
    }
    return text + crossings_text(request, level, "begins", "ends", false);
}

// Returns a pointer into the planet's own transit list, valid while that list is unchanged, or
// null when there is no transit in the night. The strict comparison keeps the earlier of two
// equally high transits.
const Transit* highest_transit(const PlanetNight& planet) {
    const Transit* highest = nullptr;
    for (const Transit& transit : planet.transits) {
        if (highest == nullptr ||
            Extended(transit.altitude_degrees) > Extended(highest->altitude_degrees)) {
            highest = &transit;
        }
    }
    return highest;
}

// Gives the first crossing in the wanted direction, or "-" if there is none. Later crossings in
// the same direction are left to extra_crossings_line, so the two functions together account for
// each event once.
std::string first_crossing_cell(const NightRequest& request, const LevelCrossings& level,
                                bool upward) {
    for (const Crossing& crossing : level.crossings) {
        if (crossing.upward == upward) {
            return clock_text(request, crossing.seconds) + " " +
                   std::string(compass_letters(crossing.azimuth_degrees));
        }
    }
    return "-";
}

// The heading and the planet rows both use these widths, so a change keeps them aligned. "up all
// night" has 12 characters and needs the 13 of crossing_width to leave a blank before the next
// cell.
constexpr std::size_t name_width = 9;
constexpr std::size_t crossing_width = 13;
constexpr std::size_t highest_width = 19;

std::string planet_line(const NightRequest& request, const PlanetNight& planet) {
    std::string line = padded(std::string(planet.name), name_width);
    const Transit* highest = highest_transit(planet);
    const std::string highest_cell =
        highest == nullptr ? "-"
                           : clock_text(request, highest->seconds) + " " +
                                 altitude_words(highest->altitude_degrees) + " " +
                                 std::string(compass_letters(highest->azimuth_degrees));
    // A planet that never sets still has a highest point, so the first and last cells carry the
    // words or blanks and the middle one stays filled.
    if (planet.horizon.span == Span::always_above) {
        line += padded("up all night", crossing_width) + padded(highest_cell, highest_width) +
                padded("", crossing_width);
    } else if (planet.horizon.span == Span::always_below) {
        // One phrase spans the three columns, 13 + 19 + 13 = 45 characters, so the last column
        // still starts under its heading.
        line +=
            padded("below the horizon all night", crossing_width + highest_width + crossing_width);
    } else {
        line += padded(first_crossing_cell(request, planet.horizon, true), crossing_width) +
                padded(highest_cell, highest_width) +
                padded(first_crossing_cell(request, planet.horizon, false), crossing_width);
    }
    line += best_words(request, planet.best, true);
    // Padding can leave blanks at the end of the row; they are removed before the newline is
    // added.
    while (!line.empty() && line.back() == ' ') {
        line.pop_back();
    }
    return line + "\n";
}

// The risings and settings after the first of their kind, on a line of their own.
std::string extra_crossings_line(const NightRequest& request, const LevelCrossings& level) {
    std::string text;
    bool seen_up = false;
    bool seen_down = false;
    for (const Crossing& crossing : level.crossings) {
        // The reference picks the flag for this crossing's direction, so the assignment at the end
        // of the loop marks the right one. For rise, set, rise, the first two set their flags and
        // the third is written as "also rises ...". With no repeats the result is empty, and no
        // blank line appears in the table.
        bool& seen = crossing.upward ? seen_up : seen_down;
        if (seen) {
            text += text.empty() ? "also " : ", ";
            text += crossing.upward ? "rises " : "sets ";
            text += clock_text(request, crossing.seconds) + " " +
                    std::string(compass_letters(crossing.azimuth_degrees));
        }
        seen = true;
    }
    return text.empty() ? text : std::string(name_width, ' ') + text + "\n";
}

void append_json_string(std::string& out, std::string_view text) {
    // Only the program's own words and numbers are written: no character needs escaping.
    out += '"';
    out += text;
    out += '"';
}

// The last character written decides the comma: after an opening brace or bracket this is the
// first member and gets none. That requires out to hold at least one character already, since
// back() on an empty string is undefined. Pass quoted as false for numbers, which go in as they
// stand.
void append_json_field(std::string& out, std::string_view key, std::string_view text, bool quoted) {
    if (out.back() != '{' && out.back() != '[') {
        out += ',';
    }
    append_json_string(out, key);
    out += ':';
    if (quoted) {
        append_json_string(out, text);
    } else {
        out += text;
    }
}

// Writes the key and an object holding "span" and an "events" array. The array is present but
// empty when the level is never crossed, so a script can loop over it without testing the span
// first.
void append_json_crossings(std::string& out, const NightRequest& request, std::string_view key,
                           const LevelCrossings& level, std::string_view up,
                           std::string_view down) {
    if (out.back() != '{') {
        out += ',';
    }
    append_json_string(out, key);
    out += ":{";
    append_json_field(out, "span", span_name(level.span), true);
    // The span field has just been written, so the comma before "events" is fixed text and needs
    // no test.
    out += ",\"events\":[";
    for (const Crossing& crossing : level.crossings) {
        // The same last-character test as for fields, here between array elements: after "[" the
        // object opens directly, and after the "}" of an earlier event a comma comes first.
        out += out.back() == '[' ? "{" : ",{";
        append_json_field(out, "event", crossing.upward ? up : down, true);
        append_json_field(out, "time", iso_text(request, crossing.seconds), true);
        append_json_field(out, "azimuth_degrees", one_decimal(crossing.azimuth_degrees), false);
        append_json_field(out, "direction", compass_point(crossing.azimuth_degrees), true);
        out += '}';
    }
    out += "]}";
}

// The five fields after body must stay in the order of the heading written by night_csv. An empty
// field still gets its comma, so the row keeps six columns. Fields are not quoted, so a comma
// inside one would shift the columns.
std::string csv_row(std::string_view body, std::string_view event, std::string_view time,
                    std::string_view altitude, std::string_view azimuth,
                    std::string_view direction) {
    std::string row;
    row += body;
    for (const std::string_view field : {event, time, altitude, azimuth, direction}) {
        row += ',';
        row += field;
    }
    return row + "\n";
}

void append_csv_level(std::string& out, const NightRequest& request, std::string_view body,
                      std::string_view level_name, const LevelCrossings& level, std::string_view up,
                      std::string_view down) {
    // A level that is never crossed gets one row with the state in the event column and the rest
    // empty, such as "sun,horizon_always_above,,,,". Without it a reader could not tell a Sun that
    // never sets from one that never rises.
    if (level.span != Span::crosses) {
        out += csv_row(body, std::string(level_name) + "_" + std::string(span_name(level.span)), "",
                       "", "", "");
        return;
    }
    // The altitude cell stays empty for crossings, because the level crossed already fixes it.
    for (const Crossing& crossing : level.crossings) {
        out +=
            csv_row(body, crossing.upward ? up : down, iso_text(request, crossing.seconds), "",
                    one_decimal(crossing.azimuth_degrees), compass_point(crossing.azimuth_degrees));
    }
}

}  // namespace

// Builds the table as pieces of one colour each, in reading order: heading, Sun, column titles,
// planets, legend. Each piece ends with its own newline, so joining them needs no separator.
std::vector<Segment> table_segments(const Night& night) {
    using console::colour::green;
    using console::colour::light_grey;
    using console::colour::red;
    const NightRequest& request = night.request;
    const CivilDate next = add_days(request.date, 1);
    std::vector<Segment> segments;

    // weekday gives 0 for Monday to 6 for Sunday, which is the order of weekday_names; reordering
    // either one alone would print the wrong day.
    segments.push_back(
        {"Tonight at " + place_part(request.latitude_degrees, 'N', 'S') + ", " +
             place_part(request.longitude_degrees, 'E', 'W') + ", " +
             std::string(weekday_names[static_cast<std::size_t>(weekday(request.date))]) + " " +
             date_text(request.date) + ", UTC" + offset_text(request.zone_minutes) + "\n",
         light_grey});

    std::string sun = padded("Sun", name_width);
    if (night.sun.horizon.span == Span::always_above) {
        sun += "the Sun does not set";
    } else if (night.sun.horizon.span == Span::always_below) {
        sun += "the Sun does not rise";
    } else {
        sun += crossings_text(request, night.sun.horizon, "rises", "sets", true);
    }
    sun += "\n";
    // The darkness and twilight lines are indented by the name column, so they read as a
    // continuation of the Sun's row and share its colour in one segment.
    sun += std::string(name_width, ' ') + dark_hours_text(request, night.sun.astronomical) + "\n";
    sun += std::string(name_width, ' ') +
           twilight_text(request, night.sun.civil, "civil", "-6 deg") + "\n";
    sun += std::string(name_width, ' ') +
           twilight_text(request, night.sun.nautical, "nautical", "-12 deg") + "\n";
    segments.push_back({sun, red});

    segments.push_back({padded("", name_width) + padded("rises", crossing_width) +
                            padded("highest", highest_width) + padded("sets", crossing_width) +
                            "best seen\n",
                        light_grey});
    std::string planets;
    for (const PlanetNight& planet : night.planets) {
        planets += planet_line(request, planet);
        // The extra line follows its planet's row directly because it carries no name of its own;
        // it adds nothing when no direction is repeated.
        planets += extra_crossings_line(request, planet.horizon);
    }
    segments.push_back({planets, green});

    // Explains the "+1" that clock_text adds, naming the actual date so that a night across the
    // end of a month or year is clear.
    segments.push_back({"Local times to the minute; +1 is the next day, " +
                            std::string(weekday_names[static_cast<std::size_t>(weekday(next))]) +
                            " " + date_text(next) +
                            ".\nAltitude: low under 15 deg, high over 60 deg.\n",
                        light_grey});
    return segments;
}

// Drops the colours and joins the text alone, so plain output has the same wording and spacing as
// the coloured table.
std::string format_table(const Night& night) {
    std::string text;
    for (const Segment& segment : table_segments(night)) {
        text += segment.text;
    }
    return text;
}

std::string night_json(const Night& night) {
    const NightRequest& request = night.request;
    // The opening brace must be there before the first append_json_field call, which reads the
    // last character of out.
    std::string out = "{";
    append_json_field(out, "latitude_degrees", console::shortest_decimal(request.latitude_degrees),
                      false);
    append_json_field(out, "longitude_degrees",
                      console::shortest_decimal(request.longitude_degrees), false);
    append_json_field(out, "date", date_text(request.date), true);
    append_json_field(out, "zone", offset_text(request.zone_minutes), true);
    append_json_field(out, "start", iso_text(request, 0), true);
    append_json_field(out, "end", iso_text(request, night_seconds), true);

    // Nested objects and arrays are opened by hand, so their leading commas are written here. The
    // closing text further down must match each opening one, as nothing checks the nesting.
    out += ",\"sun\":{";
    append_json_crossings(out, request, "horizon", night.sun.horizon, "rise", "set");
    append_json_crossings(out, request, "civil", night.sun.civil, "begin", "end");
    append_json_crossings(out, request, "nautical", night.sun.nautical, "begin", "end");
    append_json_crossings(out, request, "astronomical", night.sun.astronomical, "begin", "end");
    out += "},\"planets\":[";
    for (const PlanetNight& planet : night.planets) {
        out += out.back() == '[' ? "{" : ",{";
        append_json_field(out, "name", planet.name, true);
        append_json_crossings(out, request, "horizon", planet.horizon, "rise", "set");
        out += ",\"transits\":[";
        for (const Transit& transit : planet.transits) {
            out += out.back() == '[' ? "{" : ",{";
            append_json_field(out, "time", iso_text(request, transit.seconds), true);
            append_json_field(out, "altitude_degrees", one_decimal(transit.altitude_degrees),
                              false);
            append_json_field(out, "azimuth_degrees", one_decimal(transit.azimuth_degrees), false);
            append_json_field(out, "direction", compass_point(transit.azimuth_degrees), true);
            out += '}';
        }
        out += "],\"best\":{";
        append_json_field(out, "kind", best_kind_name(planet.best.kind), true);
        // A planet that is not seen has no moment to report, so its time, altitude and direction
        // are left out rather than written as zeros. "kind" and "words" are present in either
        // case.
        if (planet.best.kind != BestSeen::Kind::not_seen) {
            append_json_field(out, "time", iso_text(request, planet.best.seconds), true);
            append_json_field(out, "altitude_degrees", one_decimal(planet.best.altitude_degrees),
                              false);
            append_json_field(out, "azimuth_degrees", one_decimal(planet.best.azimuth_degrees),
                              false);
            append_json_field(out, "direction", compass_point(planet.best.azimuth_degrees), true);
        }
        append_json_field(out, "words", best_words(request, planet.best, false), true);
        out += "}}";
    }
    out += "]}\n";
    return out;
}

// Puts everything in one flat table, one event to a row, grouped by body: within a planet come its
// crossings, then its transits, then its best moment. The rows as a whole are therefore not in
// time order.
std::string night_csv(const Night& night) {
    const NightRequest& request = night.request;
    std::string out = "body,event,time,altitude_degrees,azimuth_degrees,direction\n";
    append_csv_level(out, request, "sun", "horizon", night.sun.horizon, "rise", "set");
    // The twilight events carry their level's name because all the Sun's levels share one event
    // column; a bare "begin" would be ambiguous there.
    append_csv_level(out, request, "sun", "civil", night.sun.civil, "civil_begin", "civil_end");
    append_csv_level(out, request, "sun", "nautical", night.sun.nautical, "nautical_begin",
                     "nautical_end");
    append_csv_level(out, request, "sun", "astronomical", night.sun.astronomical,
                     "astronomical_begin", "astronomical_end");
    for (const PlanetNight& planet : night.planets) {
        append_csv_level(out, request, planet.name, "horizon", planet.horizon, "rise", "set");
        for (const Transit& transit : planet.transits) {
            out +=
                csv_row(planet.name, "transit", iso_text(request, transit.seconds),
                        one_decimal(transit.altitude_degrees), one_decimal(transit.azimuth_degrees),
                        compass_point(transit.azimuth_degrees));
        }
        const BestSeen& best = planet.best;
        if (best.kind == BestSeen::Kind::not_seen) {
            out += csv_row(planet.name, "not_seen", "", "", "", "");
        } else {
            // The kind of sighting goes into the event name because the row has no column for it,
            // and the twilight kinds keep the exact time that the table leaves out.
            out += csv_row(
                planet.name,
                best.kind == BestSeen::Kind::at_time
                    ? "best"
                    : (best.kind == BestSeen::Kind::evening_twilight ? "best_evening_twilight"
                                                                     : "best_morning_twilight"),
                iso_text(request, best.seconds), one_decimal(best.altitude_degrees),
                one_decimal(best.azimuth_degrees), compass_point(best.azimuth_degrees));
        }
    }
    return out;
}

}  // namespace varnosk::tonight
