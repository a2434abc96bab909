// The night for the page: the records and the table of --tonight, with the chart's curves.
#include "app/page_night.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using varnosk::numeric::Real32;
using namespace varnosk::tonight;

TEST(PageNight, CarriesTheRecordsTheTableAndACurvePerBody) {
    // The zone is in minutes: -300 is five hours behind universal time.
    const NightRequest request{
        Real32(40.0f), Real32(-75.0f), {1997, 6, 16},
          -300
    };
    const Night night = compute_night(request);
    const std::string text = varnosk::app::page_night(request);

    // The last character of the records is dropped, so that the table's key can follow them
    // directly within one object.
    std::string records = night_json(night);
    records.pop_back();
    EXPECT_EQ(text.rfind("{\"night\":" + records + ",\"table\":[[\"Tonight at 40.00 N", 0), 0U);
    // Every line of the table, its line end written as JSON's.
    std::string table = format_table(night);
    // Takes the table apart line by line: the text before each line end is looked for in the
    // page's text, then erased together with the line end, until none is left.
    for (std::size_t end = table.find('\n'); end != std::string::npos; end = table.find('\n')) {
        EXPECT_NE(text.find(table.substr(0, end)), std::string::npos) << table.substr(0, end);
        table.erase(0, end + 1);
    }
    EXPECT_EQ(text.find('\n'), std::string::npos);

    const std::size_t curves = text.find(",\"step_seconds\":300,\"altitudes\":{\"sun\":[");
    ASSERT_NE(curves, std::string::npos);
    // The search starts at the curves, since the same names before that point would prove nothing
    // about them.
    for (const char* name :
         {"\"mercury\":[", "\"venus\":[", "\"mars\":[", "\"jupiter\":[", "\"saturn\":["}) {
        EXPECT_NE(text.find(name, curves), std::string::npos) << name;
    }
    // 289 values a body, noon to noon every 5 minutes: 288 commas within each list.
    const std::size_t sun_start = text.find('[', curves);
    // The first closing bracket ends the sun's list, as its values are plain numbers.
    const std::size_t sun_end = text.find(']', sun_start);
    EXPECT_EQ(std::count(text.begin() + static_cast<std::ptrdiff_t>(sun_start),
                         text.begin() + static_cast<std::ptrdiff_t>(sun_end), ','),
              288);
    // The three closers end the last curve, the altitudes and the whole object.
    EXPECT_EQ(text.substr(text.size() - 3), "]}}");
}

TEST(PageNight, TheExportedCallReadsPlainNumbersAndRefusesThoseOutOfRange) {
    const NightRequest request{
        Real32(-33.87f), Real32(151.21f), {2010, 7, 4},
          600
    };
    EXPECT_EQ(varnosk_page_night(-33.87f, 151.21f, 2010, 7, 4, 600),
              varnosk::app::page_night(request));
    // Each refused call breaks one limit: a latitude beyond 90, February 29 in a common year, and
    // a zone of 15 hours, 900 minutes.
    const std::string refused = "{\"error\":\"no night for that place, date or zone\"}";
    EXPECT_EQ(varnosk_page_night(90.5f, 0.0f, 1997, 6, 15, 0), refused);
    EXPECT_EQ(varnosk_page_night(0.0f, 0.0f, 2023, 2, 29, 0), refused);
    EXPECT_EQ(varnosk_page_night(0.0f, 0.0f, 2023, 2, 28, 15 * 60), refused);
}

}  // namespace
