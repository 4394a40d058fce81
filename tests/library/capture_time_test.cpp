/*
 * Checks how capture times become calendar fields and how parse_albums derives them from the
 * database. _gmtime_or_none is tested directly with seconds since 1970; the other tests write raw
 * dates and offsets into a library and read index.dates. A date that cannot be used leaves the
 * file without an entry there but still in all_files.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/library/capture_time.h"
#include "engine/library/parse_albums.h"
#include "tests/library/library_fixture.h"

namespace ae {
namespace {

TEST(CaptureTime, UtcBreakdown) {
  // Fractions round down, not toward zero: -1.5 becomes -2, which is 23:59:58, while 1700000000.9
  // stays in second 20. The year 1 and year 9999 entries are the first and last seconds accepted.
  const std::pair<double, CalendarTime> cases[] = {
      {0.0, {1970, 1, 1, 0, 0, 0}},
      {978307200.0, {2001, 1, 1, 0, 0, 0}},
      {951782400.0, {2000, 2, 29, 0, 0, 0}},
      {-1.5, {1969, 12, 31, 23, 59, 58}},
      {1700000000.9, {2023, 11, 14, 22, 13, 20}},
      {-62135596800.0, {1, 1, 1, 0, 0, 0}},
      {253402300799.0, {9999, 12, 31, 23, 59, 59}},
      {-11676096000.0, {1600, 1, 1, 0, 0, 0}},
  };
  for (const auto& [ts, expected] : cases) {
    const auto got = _gmtime_or_none(ts);
    ASSERT_TRUE(got.has_value()) << ts;
    EXPECT_EQ(*got, expected) << ts;
  }
  // The first two lie one second outside the range. The others fit no integer type, so they have
  // to be refused before any conversion.
  for (const double bad : {-62135596801.0, 253402300800.0, 1e300, std::numeric_limits<double>::infinity(),
                           std::nan("")})
    EXPECT_FALSE(_gmtime_or_none(bad).has_value()) << bad;
}

TEST(CaptureTime, DatesFromTheLibrary) {
  const std::string attributes =
      "CREATE TABLE ZADDITIONALASSETATTRIBUTES (Z_PK INTEGER PRIMARY KEY, ZASSET INTEGER, ZTIMEZONEOFFSET,"
      " ZCAMERACAPTUREDEVICE INTEGER);";
  std::string sql = attributes;
  // Each text holds ZDATECREATED, then the time zone offset in seconds, split at the comma below.
  const std::pair<int, const char*> rows[] = {
      {1, "0, NULL"},                 // no attribute row at all below
      {2, "100.5, 32400"},            // positive offset: nine hours later
      {3, "'2020-01-01', 0"},         // text date: no time
      {4, "50, '+09:00'"},            // text offset: no time at all
      {5, "1e300, 0"},                // beyond the calendar
      {6, "-3000000000000, 0"},       // before year 1
      {7, "NULL, 0"},                 // absent
      {8, "10, -18000.5"},            // negative floating offset
  };
  for (const auto& [pk, values] : rows) {
    sql += test::asset_sql(pk, "IMG_" + std::to_string(pk) + ".HEIC");
    const std::string v = values;
    const auto comma = v.find(", ");
    sql += "UPDATE ZASSET SET ZDATECREATED = " + v.substr(0, comma) + " WHERE Z_PK = " + std::to_string(pk) + ";";
    // Asset 1 gets no attribute row, which must count as offset zero and not as a missing date.
    if (pk != 1)
      sql += "INSERT INTO ZADDITIONALASSETATTRIBUTES (ZASSET, ZTIMEZONEOFFSET) VALUES (" + std::to_string(pk) + ", " +
             v.substr(comma + 2) + ");";
  }
  sql += test::album_sql(1, "A") + test::member_sql(1, 1) + test::member_sql(1, 2) + test::member_sql(1, 3);
  test::LibraryFile lib(sql);
  const auto index = parse_albums(lib.path());
  // Gives nullopt for a file without an entry, so a dropped date is distinct from a date of zero.
  auto date = [&](int pk) -> std::optional<double> {
    const auto it = index.dates.find("DCIM/100APPLE/IMG_" + std::to_string(pk) + ".HEIC");
    if (it == index.dates.end()) return std::nullopt;
    return it->second;
  };
  EXPECT_EQ(date(1), 978307200.0);
  // Stored dates count from 2001-01-01, which is 978307200 in seconds since 1970. Adding 100.5 and
  // nine hours gives 978339700.5, or 09:01:40 local time.
  EXPECT_EQ(date(2), 978307200.0 + 100.5 + 32400);
  EXPECT_EQ(date(3), std::nullopt);
  EXPECT_EQ(date(4), std::nullopt);
  EXPECT_EQ(date(5), std::nullopt);
  EXPECT_EQ(date(6), std::nullopt);
  EXPECT_EQ(date(7), std::nullopt);
  EXPECT_EQ(date(8), 978307200.0 + 10 - 18000.5);
  // Assets 1, 2 and 8 keep a date.
  EXPECT_EQ(index.dates.size(), 3u);
  EXPECT_EQ(index.all_files.size(), 8u);
  // The breakdown shows the local time of capture.
  EXPECT_EQ(_gmtime_or_none(*date(2))->hour, 9);
}

TEST(CaptureTime, NoAttributeTableMeansNoOffset) {
  // The UPDATE has no WHERE but runs while asset 1 is the sole row, so the two assets added later
  // stay undated.
  test::LibraryFile lib(test::asset_sql(1, "IMG_1.HEIC") + "UPDATE ZASSET SET ZDATECREATED = 60;" +
                        test::album_sql(1, "A") + test::member_sql(1, 1) + test::asset_sql(2, "b.JPG") +
                        test::asset_sql(3, "c.JPG") + test::member_sql(1, 2) + test::member_sql(1, 3));
  const auto index = parse_albums(lib.path());
  EXPECT_EQ(index.dates.at("DCIM/100APPLE/IMG_1.HEIC"), 978307260.0);
}

}  // namespace
}  // namespace ae
