// varnosk --tonight.
#include "app/tonight_command.hpp"

#include <cstdint>
#include <string_view>

#include "app/device_choice.hpp"
#include "app/exit_status.hpp"
#include "app/options.hpp"
#include "console/console.hpp"
#include "numeric/extended.hpp"
#include "numeric/faults.hpp"

namespace varnosk::app {

using numeric::Extended;
using numeric::Real32;

namespace {

// At most this many digits after the point: one more makes read_decimal reject the whole text
// instead of rounding it.
constexpr int max_fraction_digits = 9;

// A plain decimal: an optional sign, digits, an optional point and digits. Its value rounded
// once to the extended step, then stored, as a typed answer is.
std::optional<Real32> read_decimal(std::string_view text) {
    // The sign is held apart from the digits and applied only at the end, so the loop below builds
    // a magnitude.
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // The digits gather as one integer with the point left out, and the point survives as a count
    // of the digits after it: "33.9" becomes 339 with one fraction digit, that is 339 * 10^-1. No
    // binary fraction is involved until the single conversion at the end.
    std::int64_t digits = 0;
    int fraction_digits = 0;
    int digit_count = 0;
    bool point = false;
    for (const char c : text) {
        // Only the first point is taken; a second one falls through to the last branch and fails
        // the text.
        if (c == '.' && !point) {
            point = true;
        } else if (c >= '0' && c <= '9') {
            // Fifteen digits, leading zeros included, stay far below the range of a 64-bit
            // integer, so the multiplication below can't overflow.
            if (digit_count >= 15 || (point && fraction_digits >= max_fraction_digits)) {
                return std::nullopt;
            }
            digits = digits * 10 + (c - '0');
            ++digit_count;
            fraction_digits += point ? 1 : 0;
        } else {
            return std::nullopt;
        }
    }
    // Rejects an empty text, a lone sign and a lone point. A digit on either side of the point is
    // enough, so "5." and ".5" both pass.
    if (digit_count == 0) {
        return std::nullopt;
    }
    // Zero returns early and without its sign, so "-0" gives the same plain zero as "0".
    if (digits == 0) {
        return Real32(0.0f);
    }
    const Extended value = Extended::from_decimal_parts(digits, -fraction_digits);
    return numeric::store(negative ? -value : value);
}

// A number with an optional side letter after it: the negative letter turns its sign.
std::optional<Real32> read_with_side(std::string_view text, char positive, char negative,
                                     float limit) {
    // Set when the letter asks for the opposite sign: "33.9S" is read as 33.9 and turned to -33.9
    // at the end.
    bool turn = false;
    if (!text.empty()) {
        const char last = text.back();
        // Lower-case letters count as their capitals, by ASCII arithmetic that doesn't depend on
        // the locale.
        const char upper = last >= 'a' && last <= 'z' ? static_cast<char>(last - 'a' + 'A') : last;
        if (upper == positive || upper == negative) {
            turn = upper == negative;
            text.remove_suffix(1);
            // The letter already gives the direction, so "-33.9S" is refused instead of being read
            // as a double negative.
            if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
                return std::nullopt;  // a sign and a side
            }
        }
    }
    // A text that was only a letter is empty by now and fails here. The limit itself is allowed,
    // on both sides of zero.
    const std::optional<Real32> value = read_decimal(text);
    if (!value || abs(Extended(*value)) > Extended(limit)) {
        return std::nullopt;
    }
    // A zero isn't turned, so "0S" and "0N" give the same value without a negative zero.
    return turn && !Extended(*value).is_zero() ? numeric::store(-Extended(*value)) : *value;
}

// Reads one to four decimal digits and nothing else, no sign or space, which keeps the result
// within 0 to 9999. The value may be partly written when this returns false, so callers use it
// only after true.
bool read_whole(std::string_view text, int& value) {
    if (text.empty() || text.size() > 4) {
        return false;
    }
    value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
        value = value * 10 + (c - '0');
    }
    return true;
}

// Builds the one-line error for an option. read_tonight_options searches the result for " takes "
// to extend the sentence, so that wording has to change in both places.
std::string option_error(std::string_view option, std::string_view form) {
    std::string text = "varnosk: --tonight: ";
    text += option;
    text += " takes ";
    text += form;
    text += '\n';
    return text;
}

// Each form completes the sentence of option_error after "takes".
constexpr std::string_view latitude_form = "degrees north, -90 to 90, or 40N, 33.9S";
constexpr std::string_view longitude_form = "degrees east, -180 to 180, or 77W, 151.2E";
constexpr std::string_view date_form = "a date YYYY-MM-DD";
constexpr std::string_view zone_form =
    "hours east of universal time, -14 to 14 in whole minutes: +5.5, -3.5, +05:30";

}  // namespace

std::optional<Real32> read_latitude(std::string_view text) {
    return read_with_side(text, 'N', 'S', 90.0f);
}

std::optional<Real32> read_longitude(std::string_view text) {
    return read_with_side(text, 'E', 'W', 180.0f);
}

std::optional<tonight::CivilDate> read_date(std::string_view text) {
    tonight::CivilDate date;
    // The length is tested first, which makes the two indexed dashes and the fixed slices safe to
    // read. With exactly ten characters every field has its full width, so "2024-6-1" is refused.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-' ||
        !read_whole(text.substr(0, 4), date.year) || !read_whole(text.substr(5, 2), date.month) ||
        !read_whole(text.substr(8, 2), date.day)) {
        return std::nullopt;
    }
    // The month's range is checked before days_in_month is called, so that function is given a
    // month of 1 to 12 only. The year 0000 passes read_whole and is stopped here.
    if (date.year < 1 || date.month < 1 || date.month > 12 || date.day < 1 ||
        date.day > tonight::days_in_month(date.year, date.month)) {
        return std::nullopt;
    }
    return date;
}

std::optional<int> read_zone_minutes(std::string_view text) {
    bool negative = false;
    std::string_view rest = text;
    if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
        negative = rest.front() == '-';
        rest.remove_prefix(1);
    }
    int minutes = 0;
    // A colon selects the hours-and-minutes form; otherwise the text is hours with an optional
    // decimal fraction.
    if (const std::size_t colon = rest.find(':'); colon != std::string_view::npos) {
        int hours = 0;
        int extra = 0;
        // The 3 counts the colon and exactly two minute digits: "+05:30" gives 5 * 60 + 30 = 330,
        // while "5:3" is refused.
        if (!read_whole(rest.substr(0, colon), hours) || rest.size() - colon != 3 ||
            !read_whole(rest.substr(colon + 1), extra) || extra > 59) {
            return std::nullopt;
        }
        minutes = hours * 60 + extra;
    } else {
        // Hours with a fraction that makes whole minutes: in integers, digit by digit.
        const std::size_t point = rest.find('.');
        int hours = 0;
        // Without a point, find returns npos and the slice is the whole text. Hours are needed
        // before a point, so ".5" is refused.
        if (!read_whole(rest.substr(0, point), hours)) {
            return std::nullopt;
        }
        long long fraction = 0;
        long long scale = 1;
        if (point != std::string_view::npos) {
            const std::string_view digits = rest.substr(point + 1);
            // A point must be followed by one to six digits, which keeps the products below small.
            if (digits.empty() || digits.size() > 6) {
                return std::nullopt;
            }
            for (const char c : digits) {
                if (c < '0' || c > '9') {
                    return std::nullopt;
                }
                fraction = fraction * 10 + (c - '0');
                scale *= 10;
            }
        }
        // The fraction is fraction / scale of an hour. "5.75" gives 75 * 60 / 100 = 45 with no
        // remainder, so 345 minutes; "5.33" gives 1980 / 100, which leaves 80 and is refused.
        if (fraction * 60 % scale != 0) {
            return std::nullopt;
        }
        minutes = hours * 60 + static_cast<int>(fraction * 60 / scale);
    }
    // The sign is still apart, so one comparison bounds both directions: 14:00 passes and 14:01
    // doesn't.
    if (minutes > 14 * 60) {
        return std::nullopt;
    }
    return negative ? -minutes : minutes;
}

// Stops at the first wrong option with the error set; the request is filled in only after all
// arguments are read. A repeated option replaces its earlier value. The clock comes in as a
// parameter, so the defaults depend on nothing but the arguments given here.
TonightOptions read_tonight_options(const std::vector<std::string_view>& arguments,
                                    const platform::LocalClock& clock) {
    TonightOptions options;
    std::optional<Real32> latitude;
    std::optional<Real32> longitude;
    std::optional<tonight::CivilDate> date;
    std::optional<int> zone;
    for (std::size_t index = 0; index < arguments.size(); ++index) {
        std::string_view name = arguments[index];
        // Stays unset without an "=", which keeps "--name=" (an empty value, left for the reader
        // to judge) apart from a bare "--name".
        std::optional<std::string_view> value;
        if (const std::size_t equals = name.find('='); equals != std::string_view::npos) {
            value = name.substr(equals + 1);
            name = name.substr(0, equals);
        }
        // Taking the next argument moves the loop's own index, so that argument isn't read again
        // as an option. It is taken even when it begins with a dash, as a negative latitude such
        // as -33.9 does.
        const auto take_value = [&]() -> std::optional<std::string_view> {
            if (value) {
                return value;
            }
            if (index + 1 < arguments.size()) {
                return arguments[++index];
            }
            return std::nullopt;
        };
        // The option's value read into its place; false, with the error, when it is wrong.
        const auto read_value = [&](auto& place, auto reader, std::string_view form) {
            // A missing value and an unreadable one both leave the place empty and give the same
            // error.
            const std::optional<std::string_view> text = take_value();
            place = text ? reader(*text) : std::nullopt;
            if (!place) {
                options.error = option_error(name, form);
            }
            return place.has_value();
        };
        const TonightOptionNames& names = tonight_option_names;
        if (name == names.json || name == names.csv) {
            // The format options are bare switches, so one written with "=" is an error. The last
            // of them given decides the format.
            if (value) {
                options.error = option_error(name, "no value");
                return options;
            }
            options.format = name == names.json ? TonightFormat::json : TonightFormat::csv;
        } else if (name == names.latitude) {
            if (!read_value(latitude, read_latitude, latitude_form)) {
                return options;
            }
        } else if (name == names.longitude) {
            if (!read_value(longitude, read_longitude, longitude_form)) {
                return options;
            }
        } else if (name == names.date) {
            if (!read_value(date, read_date, date_form)) {
                return options;
            }
        } else if (name == names.zone) {
            if (!read_value(zone, read_zone_minutes, zone_form)) {
                return options;
            }
        } else {
            // Quotes the argument as typed, with any "=" part that was cut from the name.
            options.error = "varnosk: --tonight: unknown option '" + std::string(arguments[index]) +
                            "'; see 'varnosk --help'\n";
            return options;
        }
    }
    if (!latitude) {
        options.error = option_error(tonight_option_names.latitude, latitude_form);
        // Inserted before " takes ", this makes the sentence read "... is required; it takes ...",
        // so a missing option is told with the same form as a wrong one.
        options.error.insert(options.error.find(" takes "), " is required; it");
        return options;
    }
    if (!longitude) {
        options.error = option_error(tonight_option_names.longitude, longitude_form);
        options.error.insert(options.error.find(" takes "), " is required; it");
        return options;
    }
    options.request.latitude_degrees = *latitude;
    options.request.longitude_degrees = *longitude;
    // The zone is settled apart from the date, whose default below depends on whether a zone was
    // given: at 23:00 universal time a zone of +330 minutes is already in the next day.
    options.request.zone_minutes = zone ? *zone : clock.zone_minutes;
    // Today in the zone asked for: by the system's own date when no zone is given.
    options.request.date = date   ? *date
                           : zone ? tonight::date_at(clock.unix_seconds, *zone)
                                  : tonight::CivilDate{clock.year, clock.month, clock.day};
    return options;
}

// Works in order: options, computation, output. Standard output isn't touched until the night is
// computed, so a failure before that leaves it empty.
int run_tonight(const std::vector<std::string_view>& arguments) {
    const TonightOptions options = read_tonight_options(arguments, platform::local_clock());
    if (!options.error.empty()) {
        // The result of a write to standard error is dropped here and below: the exit status still
        // tells of the failure.
        static_cast<void>(platform::write_all(platform::standard_error, options.error));
        return exit_wrong_argument;
    }
    tonight::Night night;
    try {
        night = tonight::compute_night(options.request);
    } catch (const numeric::ArithmeticFault& fault) {
        static_cast<void>(
            platform::write_all(platform::standard_error, "varnosk: " + fault.report() + "\n"));
        return exit_stream_failure;
    } catch (const numeric::MissingLibrary& missing) {
        static_cast<void>(platform::write_all(platform::standard_error,
                                              std::string("varnosk: ") + missing.what() + "\n"));
        return exit_missing_library;
    }
    // Records are built as one whole string and written straight to standard output, bypassing the
    // console device and its colours.
    if (options.format != TonightFormat::table) {
        const std::string text = options.format == TonightFormat::json ? tonight::night_json(night)
                                                                       : tonight::night_csv(night);
        // A nonzero result is the error number, which goes into the message.
        if (const int error = platform::write_all(platform::standard_output, text); error != 0) {
            static_cast<void>(
                platform::write_all(platform::standard_error,
                                    write_failure_text(console::Stream::standard_output, error)));
            return exit_stream_failure;
        }
        return exit_success;
    }
    // The table through the console's device: colours at a terminal, as NO_COLOR and TERM
    // allow; plain text elsewhere.
    const std::unique_ptr<console::Device> device =
        device_for(platform::standard_output, platform::standard_error);
    // Device writes report failure by throwing, unlike write_all. finish stays inside the try so
    // that a WriteFailure from it also becomes a message and an exit status.
    try {
        for (const tonight::Segment& segment : tonight::table_segments(night)) {
            device->put_text(segment.text, static_cast<std::uint8_t>(segment.colour));
        }
        device->finish();
    } catch (const console::WriteFailure& failure) {
        static_cast<void>(
            platform::write_all(platform::standard_error,
                                write_failure_text(failure.stream(), failure.error_number())));
        return exit_stream_failure;
    }
    return exit_success;
}

}  // namespace varnosk::app
