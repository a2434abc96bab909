// The night for the page, and the call by which the page asks for it in a browser.
#include "app/page_night.hpp"

#include <cstdint>
#include <vector>

#include "console/number_read.hpp"
#include "numeric/faults.hpp"
#include "planets/orbital_elements.hpp"

namespace varnosk::app {

namespace {

// A JSON string of ASCII text.
void append_string(std::string& out, std::string_view text) {
    // Builds the page's view of a night as one JSON text, written by hand into a string.
    // page_night computes the night and the altitude curves first, and only then appends the
    // records, the table and the curves in turn. varnosk_page_night checks the plain numbers from
    // the page, and keeps the text alive for the caller.
    static constexpr char hex[] = "0123456789abcdef";
    out += '"';
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (static_cast<unsigned char>(c) < 0x20) {
            out += "\\u00";
            out += hex[(c >> 4) & 0xF];
            out += hex[c & 0xF];
        } else {
            out += c;
        }
    }
    out += '"';
}

}  // namespace

std::string page_night(const tonight::NightRequest& request) {
    try {
        const tonight::Night night = tonight::compute_night(request);
        std::vector<int> moments;
        // Both ends count: a night of 86400 seconds gives 86400 / 300 + 1 = 289 moments.
        for (int seconds = 0; seconds <= tonight::night_seconds; seconds += chart_step_seconds) {
            moments.push_back(seconds);
        }
        const auto altitudes = tonight::altitudes_at(request, moments);

        std::string night_text = tonight::night_json(night);
        night_text.pop_back();  // its line end
        std::string out = "{\"night\":";
        out += night_text;
        out += ",\"table\":[";
        for (const tonight::Segment& segment : tonight::table_segments(night)) {
            // The text ends in '[' only before the first piece, since every piece closes with ']'.
            out += out.back() == '[' ? "[" : ",[";
            append_string(out, segment.text);
            out += ',';
            out += std::to_string(segment.colour);
            out += ']';
        }
        out += "],\"step_seconds\":";
        out += std::to_string(chart_step_seconds);
        out += ",\"altitudes\":{";
        for (std::size_t body = 0; body < altitudes.size(); ++body) {
            out += body == 0 ? "" : ",";
            // Index 0 is the Sun; from 1 on the index is the planet number that name_of takes.
            append_string(out, body == 0 ? std::string_view("sun")
                                         : planets::name_of(static_cast<std::int16_t>(body)));
            out += ":[";
            for (std::size_t index = 0; index < altitudes[body].size(); ++index) {
                out += index == 0 ? "" : ",";
                out += console::shortest_decimal(altitudes[body][index]);
            }
            out += "]";
        }
        out += "}}";
        return out;
    } catch (const numeric::ArithmeticFault& fault) {
        // Starts a new text, so a fault never leaves half a night in the answer.
        std::string out = "{\"error\":";
        append_string(out, fault.what());
        return out + "}";
    }
}

}  // namespace varnosk::app

// The page's call: see page_night.hpp.
extern "C" const char* varnosk_page_night(float latitude_degrees, float longitude_degrees, int year,
                                          int month, int day, int zone_minutes) {
    // Static because the pointer returned points into it; a local string would be gone by then.
    static std::string text;
    varnosk::tonight::NightRequest request;
    if (varnosk::tonight::plain_request(latitude_degrees, longitude_degrees, year, month, day,
                                        zone_minutes, request)) {
        text = varnosk::app::page_night(request);
    } else {
        text = "{\"error\":\"no night for that place, date or zone\"}";
    }
    return text.c_str();
}
