// Text files for the user: every line break as the platform's line ending, CR LF on Windows, and
// written anew, also in a folder past 260 characters.
#include <gtest/gtest.h>

#include <string>

#include "engine/frame/text_file.h"
#include "tests/support/deep_path.h"
#include "tests/support/temp_dir.h"

namespace ae {
namespace {

TEST(TextFileWriter, WritesThePlatformsLineEndsAndReplacesTheOldText) {
  test::TempDir tmp;
  const auto file = test::deep_folder(tmp.path()) / "_取得失敗一覧.txt";
  test::write_deep_file(file, "an older and much longer text that must not show through");
  TextFileWriter out(file);
  out.text("一行目\n二行目");
  out.line(" 続き");
  out.line("");
  out.close();
#ifdef _WIN32
  EXPECT_EQ(test::read_deep_file(file), "一行目\r\n二行目 続き\r\n\r\n");
#else
  EXPECT_EQ(test::read_deep_file(file), "一行目\n二行目 続き\n\n");
#endif
}

}  // namespace
}  // namespace ae
