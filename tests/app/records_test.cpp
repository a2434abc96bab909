// Records for scripts: the fields of a pass, the shortest answers, CSV and JSON lines.
#include "app/records.hpp"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/dialogue.hpp"
#include "app/options.hpp"
#include "console/number_read.hpp"
#include "numeric/bit_cast.hpp"
#include "support/capture.hpp"
#include "support/records_run.hpp"

namespace {

using varnosk::app::RecordFormat;
using varnosk::numeric::Real32;

using varnosk::test_support::RecordsRun;
using varnosk::test_support::run_records;

// Written out instead of built from field_names, so that a renamed or moved column fails here:
// scripts depend on both the names and their order.
constexpr std::string_view header =
    "pass,local_hours,local_minutes,zone_hours,ut_whole_hours,ut_whole_minutes,year,month,day,"
    "julian_day,days_since_epoch,gst_hours,longitude_degrees,lst_hours,mode_choice,"
    "planet_choice,planet,ra_hours,ra_minutes,ra_seconds,dec_degrees,dec_minutes,dec_seconds,"
    "ra_decimal_hours,dec_decimal_degrees,latitude_degrees,altitude_degrees,azimuth_degrees,"
    "fault\n";

// Saturn from 75 W, 40 N at 22:00 in zone -5 on 1997-06-15 (the universal date typed), then
// the same place and time with a typed position.
constexpr std::string_view two_paths =
    "22 0\n-5\n1997\n6\n15\n75\n1\n5\n40\n1\n"
    "22 0\n-5\n1997\n6\n15\n75\n2\n1 10 56\n4 59 1\n40\n2\n";

TEST(Records, CsvHasTheHeaderAndOneRowPerPassWithTheTranscriptsDigits) {
    // Both paths in one run: the first pass answers the do-again question with 1, the second with
    // 2.
    const RecordsRun run = run_records(RecordFormat::csv, std::string(two_paths));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.errors, "");
    // A field that a pass does not reach keeps its place as an empty cell. The planet row has six
    // between saturn and 1.182299, for the typed position's parts; the typed row has two after
    // mode 2, for the planet's number and name. The comma at the end of a row stands before an
    // empty fault.
    EXPECT_EQ(run.records,
              std::string(header) +
                  "1,22,0,-5,3,0,1997,6,15,2450614.50,2723,20.562595,75,15.562595,1,5,saturn,,,,"
                  ",,,1.182299,4.983562,40,-34.323643,44.747906,\n"
                  "2,22,0,-5,3,0,1997,6,15,2450614.50,2723,20.562595,75,15.562595,2,,,1,10,56,4,"
                  "59,1,1.182222,4.983611,40,-34.322979,44.749046,\n");
}

TEST(Records, JsonLinesLeaveOutWhatThePassDidNotReach) {
    const RecordsRun run = run_records(RecordFormat::json, std::string(two_paths));
    // JSON drops the key where CSV leaves an empty cell: no ra_hours in the first line, no planet
    // in the second, no fault in either. Printed results keep their digits, so 2450614.50 holds
    // its last zero, while answers take their shortest form.
    EXPECT_EQ(run.records,
              "{\"pass\":1,\"local_hours\":22,\"local_minutes\":0,\"zone_hours\":-5,"
              "\"ut_whole_hours\":3,\"ut_whole_minutes\":0,\"year\":1997,\"month\":6,\"day\":15,"
              "\"julian_day\":2450614.50,\"days_since_epoch\":2723,\"gst_hours\":20.562595,"
              "\"longitude_degrees\":75,\"lst_hours\":15.562595,\"mode_choice\":1,"
              "\"planet_choice\":5,\"planet\":\"saturn\",\"ra_decimal_hours\":1.182299,"
              "\"dec_decimal_degrees\":4.983562,\"latitude_degrees\":40,"
              "\"altitude_degrees\":-34.323643,\"azimuth_degrees\":44.747906}\n"
              "{\"pass\":2,\"local_hours\":22,\"local_minutes\":0,\"zone_hours\":-5,"
              "\"ut_whole_hours\":3,\"ut_whole_minutes\":0,\"year\":1997,\"month\":6,\"day\":15,"
              "\"julian_day\":2450614.50,\"days_since_epoch\":2723,\"gst_hours\":20.562595,"
              "\"longitude_degrees\":75,\"lst_hours\":15.562595,\"mode_choice\":2,"
              "\"ra_hours\":1,\"ra_minutes\":10,\"ra_seconds\":56,\"dec_degrees\":4,"
              "\"dec_minutes\":59,\"dec_seconds\":1,\"ra_decimal_hours\":1.182222,"
              "\"dec_decimal_degrees\":4.983611,\"latitude_degrees\":40,"
              "\"altitude_degrees\":-34.322979,\"azimuth_degrees\":44.749046}\n");
}

TEST(Records, AFaultEndsTheRecordWithItsKindAndStillGoesToStandardError) {
    // No planet chosen yet: the heliocentric stage divides by a zero period.
    const std::string input = "12 0\n0\n2024\n1\n1\n0\n1\n0\n2\n";
    // Planet 0 faults before the latitude is asked for, so the final 2 of the input answers the
    // do-again question.
    const RecordsRun csv = run_records(RecordFormat::csv, input);
    EXPECT_EQ(csv.errors, "arithmetic fault: division by zero; no planet has been chosen\r\n");
    // The record has just the kind of the fault; the explanation after the semicolon goes to
    // standard error alone. The planet's number 0 was read and is kept, and the twelve fields
    // after it are empty.
    EXPECT_EQ(csv.records, std::string(header) +
                               "1,12,0,0,12,0,2024,1,1,2460310.50,12419,18.709736,0,18.709736,1,"
                               "0,,,,,,,,,,,,,division by zero\n");
    const RecordsRun json = run_records(RecordFormat::json, input);
    EXPECT_EQ(json.errors, csv.errors);
    // The fault follows the planet's number directly: a pass that breaks off leaves out the keys
    // of what it had not yet worked out.
    EXPECT_TRUE(
        json.records.ends_with("\"lst_hours\":18.709736,\"mode_choice\":1,\"planet_choice\":0,"
                               "\"fault\":\"division by zero\"}\n"))
        << json.records;
}

TEST(Records, AnswersAreThoseTheReadsStoredNotWhatTheStagesWroteLater) {
    // January: the Julian day stage stores back the year less 1 and the month plus 12, and keeps
    // its month term in the clock-hours field; the record has the answers as read.
    const RecordsRun run =
        run_records(RecordFormat::json, "23 59.5\n1\n2024\n1\n1.25\n-0\n2\n0 0 0\n0 0 0\n0\n2\n");
    EXPECT_NE(run.records.find("\"local_hours\":23,\"local_minutes\":59.5,\"zone_hours\":1,"),
              std::string::npos)
        << run.records;
    EXPECT_NE(run.records.find("\"year\":2024,\"month\":1,\"day\":1.25,"), std::string::npos)
        << run.records;
    EXPECT_NE(run.records.find("\"longitude_degrees\":-0,"), std::string::npos) << run.records;
}

TEST(Records, AReadThatFaultsLeavesItsFieldEmptyNotTheValueItKept) {
    // On the second pass the clock hours overflow the reader: the field holds the first pass's
    // month term (214), which was neither typed nor printed, and must not be recorded.
    const std::string pass = "-5\n1997\n6\n15\n75\n1\n5\n40\n";
    // The first pass is whole, so every field already holds a value when the second begins;
    // anything copied from the state without a new read would show up in the second record.
    const RecordsRun json =
        run_records(RecordFormat::json, "22 0\n" + pass + "1\n2e4932 0\n" + pass + "2\n");
    EXPECT_EQ(json.errors, "arithmetic fault: overflow\r\n");
    // The line end in front pins the whole last line: the fault came at the very first read, so
    // the pass number and the fault are all it may hold.
    EXPECT_TRUE(json.records.ends_with("\n{\"pass\":2,\"fault\":\"overflow\"}\n")) << json.records;
    // A triple keeps the parts read before the one that faulted; on the typed path the latitude
    // comes after the decimal position, which is recorded.
    const std::string typed = "22 0\n-5\n1997\n6\n15\n75\n2\n";
    // The hours of the right ascension are read as 1 and the minutes overflow. The record keeps
    // the 1 and leaves the ten fields between it and the fault empty; the next line's 2 ends the
    // run.
    const RecordsRun in_triple = run_records(RecordFormat::csv, typed + "1 2e4932\n2\n");
    EXPECT_EQ(in_triple.records, std::string(header) +
                                     "1,22,0,-5,3,0,1997,6,15,2450614.50,2723,20.562595,75,"
                                     "15.562595,2,,,1,,,,,,,,,,,overflow\n");
    // Here the position is complete before the fault: 1 + 10/60 + 56/3600 = 1.182222 and 4 + 59/60
    // + 1/3600 = 4.983611 are recorded, then latitude, altitude and azimuth stay empty.
    const RecordsRun at_latitude =
        run_records(RecordFormat::csv, typed + "1 10 56\n4 59 1\n2e4932\n2\n");
    EXPECT_EQ(at_latitude.records, std::string(header) +
                                       "1,22,0,-5,3,0,1997,6,15,2450614.50,2723,20.562595,75,"
                                       "15.562595,2,,,1,10,56,4,59,1,1.182222,4.983611,,,,"
                                       "overflow\n");
    EXPECT_EQ(at_latitude.errors, "arithmetic fault: overflow\r\n");
}

TEST(Records, NumbersThatAreNoneAreTheTranscriptsTextsAndStringsInJson) {
    // The infinity and the NaN are typed as the first part of each triple and carry through to the
    // decimal value, so the check covers an answer and a result for both.
    const std::string input = "12 0\n0\n2024\n6\n1\n0\n2\n+INF 0 0\n-NAN 0 0\n40\n2\n";
    const RecordsRun csv = run_records(RecordFormat::csv, input);
    EXPECT_NE(csv.records.find(",2,,,+INF,0,0,-NAN,0,0,+INF,-NAN,40,"), std::string::npos)
        << csv.records;
    const RecordsRun json = run_records(RecordFormat::json, input);
    // JSON has no number for infinity or NaN, so these go in quotes; the 0 beside them stays a
    // plain number.
    EXPECT_NE(json.records.find("\"ra_hours\":\"+INF\",\"ra_minutes\":0,"), std::string::npos)
        << json.records;
    EXPECT_NE(json.records.find("\"ra_decimal_hours\":\"+INF\",\"dec_decimal_degrees\":\"-NAN\""),
              std::string::npos)
        << json.records;
}

TEST(Records, ABlockedInputKeepsTheStoredValuesAndEndsTheRun) {
    // The comma stops every later read: the fields keep what they held, 0 on the first pass.
    const RecordsRun run = run_records(RecordFormat::csv, "12,30\n");
    EXPECT_EQ(run.records, std::string(header) +
                               "1,12,0,0,12,0,0,0,0,1721026.50,-726865,16.497700,0,16.497700,0,0,,"
                               ",,,,,,,,,,,division by zero\n");
}

TEST(Records, NoBannerNoStartUpLineEndsNoCarriageReturns) {
    const RecordsRun run = run_records(RecordFormat::json, std::string(two_paths));
    EXPECT_EQ(run.records.find("VARNOSK"), std::string::npos);
    EXPECT_EQ(run.records.find('\r'), std::string::npos);
    // One line for each of the two passes and no more: JSON has no header, and the line ends of
    // the dialogue's start and finish must not get in.
    EXPECT_EQ(std::count(run.records.begin(), run.records.end(), '\n'), 2);
}

TEST(CsvField, QuotedOnlyWhenItMustBe) {
    // A comma, a quote or a line end forces quotes, and a quote inside is doubled: say "x" becomes
    // "say ""x""". A semicolon or a blank does not, and empty text stays an empty cell without
    // quotes.
    const std::vector<std::pair<std::string_view, std::string_view>> cases = {
        {              "saturn",               "saturn"},
        {                    "",                     ""},
        {"division by zero; no", "division by zero; no"},
        {                 "a,b",              "\"a,b\""},
        {           "say \"x\"",    "\"say \"\"x\"\"\""},
        {                "a\nb",             "\"a\nb\""},
    };
    for (const auto& [text, field] : cases) {
        EXPECT_EQ(varnosk::app::csv_field(text), field) << text;
    }
}

TEST(RecordOptions, CsvAndJsonAloneOnlyAnythingElseIsWrong) {
    using Kind = varnosk::app::Request::Kind;
    // Puts the program's name in front, as main receives it, so the options start at index 1. The
    // list is taken by value because it is changed here.
    const auto read = [](std::vector<const char*> arguments) {
        arguments.insert(arguments.begin(), "varnosk");
        return varnosk::app::read_arguments(static_cast<int>(arguments.size()), arguments.data());
    };
    EXPECT_EQ(read({"--csv"}).kind, Kind::csv);
    EXPECT_EQ(read({"--json"}).kind, Kind::json);
    // Each row pairs the arguments with the one to be reported. With two options it is the second,
    // even where that would be valid alone; -csv and --CSV show that both dashes and the lower
    // case count.
    const std::vector<std::pair<std::vector<const char*>, std::string_view>> wrong = {
        {{"--csv", "--json"}, "--json"},
        {{"--json", "--csv"},  "--csv"},
        {     {"--csv", "x"},      "x"},
        {   {"-h", "--json"}, "--json"},
        {    {"--csv", "-V"},     "-V"},
        {           {"-csv"},   "-csv"},
        {          {"--CSV"},  "--CSV"},
    };
    for (const auto& [arguments, named] : wrong) {
        const varnosk::app::Request request = read(arguments);
        EXPECT_EQ(request.kind, Kind::wrong_argument) << named;
        // The request must carry the offending argument itself, so that the message can name it to
        // the user.
        EXPECT_EQ(request.argument, named);
    }
}

}  // namespace
