/*
 * Checks the media-type report on libraries whose raw column values are known: the counts per type
 * on the output channel and the diagnostics file that groups assets by their raw values. Each test
 * writes a library, reads it with parse_albums and hands the index to the report code, with the
 * language set beforehand because headings and type names are translated. The first test covers
 * typed assets, the second a schema without type columns.
 */
#include <gtest/gtest.h>

#include "engine/frame/language.h"
#include "engine/library/parse_albums.h"
#include "engine/library/shown_items.h"
#include "engine/run/media_report.h"
#include "tests/library/library_fixture.h"
#include "tests/support/capture.h"
#include "tests/support/native_text.h"

namespace ae {
namespace {

// Assets with the raw values (kind, subtype, playback, depth) and a front-camera flag.
std::string typed_assets() {
  // Assets 1, 2 and 7 share one combination of values, and 4, 5 and 9 another. Asset 8 has no
  // extension and a floating kind; in an INTEGER column SQLite would store that 0.0 as 0, and the
  // last diagnostics line would change.
  const char* rows[] = {
      "(1, 'DCIM/D', 'IMG_1.HEIC', 0, 2, 3, 1)",  "(2, 'DCIM/D', 'IMG_2.HEIC', 0, 2, 3, 1)", "(3, 'DCIM/D', 'IMG_3.MOV', 1, 103, 0, 0)",
      "(4, 'DCIM/D', 'IMG_4.JPG', 0, 0, NULL, 0)", "(5, 'DCIM/D', 'IMG_5.JPG', 0, 0, NULL, 0)", "(6, 'DCIM/D', 'a.gif', 0, 0, 1, 0)",
      "(7, 'DCIM/D', 'IMG_7.HEIC', 0, 2, 3, 1)",  "(8, 'DCIM/D', 'noext', 0.0, 10, NULL, 0)", "(9, 'DCIM/D', 'IMG_9.JPG', 0, 0, NULL, 0)",
  };
  // Assets without a row here show None as their capture device, while asset 8, which has a row
  // with 0, shows 0.
  std::string sql =
      "CREATE TABLE ZADDITIONALASSETATTRIBUTES (Z_PK INTEGER PRIMARY KEY, ZASSET INTEGER, ZTIMEZONEOFFSET INTEGER,"
      " ZCAMERACAPTUREDEVICE INTEGER);"
      "INSERT INTO ZADDITIONALASSETATTRIBUTES (ZASSET, ZCAMERACAPTUREDEVICE) VALUES (1, 1), (2, 1), (7, 1), (8, 0);";
  for (const char* r : rows)
    sql += std::string("INSERT INTO ZASSET (Z_PK, ZDIRECTORY, ZFILENAME, ZKIND, ZKINDSUBTYPE, ZPLAYBACKSTYLE, ZDEPTHTYPE)"
                       " VALUES ") + r + ";";
  // Asset 7 is in no album but still counts: Portrait is 3 from assets 1, 2 and 7.
  return sql + test::album_sql(1, "A") + test::member_sql(1, 1) + test::member_sql(1, 2) + test::member_sql(1, 3);
}

// Type columns without a declared type keep a floating 0.0 as it was stored.
const std::string UNTYPED_SCHEMA = R"(
CREATE TABLE ZASSET (Z_PK INTEGER PRIMARY KEY, ZDIRECTORY, ZFILENAME, ZKIND, ZKINDSUBTYPE, ZPLAYBACKSTYLE, ZDEPTHTYPE);
CREATE TABLE ZGENERICALBUM (Z_PK INTEGER PRIMARY KEY, ZTITLE, ZKIND, ZTRASHEDSTATE DEFAULT 0, ZPARENTFOLDER, ZUUID);
CREATE TABLE Z_28ASSETS (Z_28ALBUMS INTEGER, Z_3ASSETS INTEGER, Z_FOK_3ASSETS INTEGER);
)";

TEST(MediaReport, CountsAndDiagnosticsFile) {
  test::LibraryFile lib(typed_assets(), UNTYPED_SCHEMA);
  const auto index = parse_albums(lib.path());
  test::TempDir out;
  RunOptions options;
  // The report puts _media_type_diagnostics.txt in this folder, where the last check reads it.
  options.out = out.path().string();
  set_language("en");
  test::ChannelCapture capture;
  report_media_types(index, shown_items(index).library, options);
  set_language("ja");
  // An asset counts once under each type it has, so the numbers do not add up to the nine assets:
  // asset 3 is both a screen recording and a video. Types with no asset are still listed with 0,
  // and the plain JPGs appear under none.
  EXPECT_EQ(capture.text(),
            "   Media types (compare with the counts in the iPhone \"Media Types\" screen)\n"
            "     🏷 Screen Recordings: 1\n"
            "     🏷 Slo-mo: 0\n"
            "     🏷 Time-lapse: 0\n"
            "     🏷 Videos: 1\n"
            "     🏷 Screenshots: 1\n"
            "     🏷 Panoramas: 0\n"
            "     🏷 Animated: 1\n"
            "     🏷 Portrait: 3\n"
            "     🏷 Live Photos: 3\n"
            "     🏷 Selfies: 3\n");
  // Ties keep first-met order: the JPG combination (3 rows) was met after the HEIC one (3 rows).
  EXPECT_EQ(test::read_file(out / "_media_type_diagnostics.txt"),
            test::native_lines("Raw values used for media-type detection (share this file if the counts differ from the iPhone)\n"
            "ZKIND\tZKINDSUBTYPE\tZPLAYBACKSTYLE\tZDEPTHTYPE\tZCAMERACAPTUREDEVICE\text\tcount\ttype\n"
            "0\t2\t3\t1\t1\t.HEIC\t3\tPortrait, Live Photos, Selfies\n"
            "0\t0\tNone\t0\tNone\t.JPG\t3\tPhoto\n"
            "1\t103\t0\t0\tNone\t.MOV\t1\tScreen Recordings, Videos\n"
            "0\t0\t1\t0\tNone\t.GIF\t1\tAnimated\n"
            "0.0\t10\tNone\t0\t0\t\t1\tScreenshots\n"));
}

TEST(MediaReport, WithoutTypeColumnsOnlyExtensionsDecide) {
  // The album holds assets 1 to 3 only; d.GIF is outside it and must still be counted.
  const std::string schema =
      "CREATE TABLE ZASSET (Z_PK INTEGER PRIMARY KEY, ZDIRECTORY, ZFILENAME);"
      "CREATE TABLE ZGENERICALBUM (Z_PK INTEGER PRIMARY KEY, ZTITLE, ZKIND);"
      "CREATE TABLE Z_28ASSETS (Z_28ALBUMS INTEGER, Z_3ASSETS INTEGER);"
      "INSERT INTO ZASSET VALUES (1, 'DCIM/D', 'a.gif'), (2, 'DCIM/D', 'b.heic'), (3, 'DCIM/D', 'c.HEIC'), (4, 'DCIM/D', 'd.GIF');"
      "INSERT INTO ZGENERICALBUM VALUES (1, 'A', 2);"
      "INSERT INTO Z_28ASSETS VALUES (1, 1), (1, 2), (1, 3);";
  test::LibraryFile lib("", schema);
  const auto index = parse_albums(lib.path());
  test::TempDir out;
  set_language("ja");
  // Called directly, the writer takes the full file path and needs no RunOptions.
  write_media_diagnostics(index, out / "diag.txt");
  // Extensions are grouped without regard to case: a.gif and d.GIF make .GIF 2, b.heic and c.HEIC
  // make .HEIC 2. With no raw values, .GIF alone is enough for the animated type, while .HEIC
  // falls back to a plain photo.
  EXPECT_EQ(test::read_file(out / "diag.txt"),
            test::native_lines("種類判定の元データ（件数が iPhone と合わない時に、このファイルを共有してください）\n"
            "ZKIND\tZKINDSUBTYPE\tZPLAYBACKSTYLE\tZDEPTHTYPE\tZCAMERACAPTUREDEVICE\t拡張子\t件数\t判定\n"
            "None\tNone\tNone\tNone\tNone\t.GIF\t2\tアニメーション\n"
            "None\tNone\tNone\tNone\tNone\t.HEIC\t2\t写真\n"));
}

}  // namespace
}  // namespace ae
