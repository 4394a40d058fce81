/*
 * Pins down how a folder path is rewritten to one spelling and when it counts as a full path, each
 * as a table of literal inputs and expected results. The path style comes with each row, so the
 * Windows and POSIX rules are both checked on whichever system runs the tests. A failed row prints
 * its input and the rest still run.
 */
#include "window/folder_path.h"

#include <gtest/gtest.h>

namespace ae::gui {
namespace {

TEST(FolderPath, NormalizesWhatTheChooserGives) {
  struct Case {
    const char* in;
    PathStyle style;
    const char* out;
  };
  // A ".." at a root has nothing to remove and is dropped; for a network path the root is server
  // plus share, so two of them still leave \\nas\photos. A relative path keeps what it cannot
  // resolve: in a/../../b the first ".." cancels a and the second stays, giving ../b.
  const Case cases[] = {
      {"E:/iPhoneAlbums", PathStyle::windows, "E:\\iPhoneAlbums"},
      {"E:/Photos//2024/./albums/", PathStyle::windows, "E:\\Photos\\2024\\albums"},
      {"E:\\Photos\\old\\..\\new", PathStyle::windows, "E:\\Photos\\new"},
      {"E:/..", PathStyle::windows, "E:\\"},
      {"E:/", PathStyle::windows, "E:\\"},
      {"C:/Users/aki/../../写真", PathStyle::windows, "C:\\写真"},
      {"//nas/photos/iphone", PathStyle::windows, "\\\\nas\\photos\\iphone"},
      {"\\\\nas\\photos\\..\\..\\x", PathStyle::windows, "\\\\nas\\photos\\x"},
      {"//nas//photos///a/./b/", PathStyle::windows, "\\\\nas\\photos\\a\\b"},
      {"//nas", PathStyle::windows, "\\\\nas"},
      {"/home/aki//Pictures/./x/../backup/", PathStyle::posix, "/home/aki/Pictures/backup"},
      {"/..", PathStyle::posix, "/"},
      {"/", PathStyle::posix, "/"},
      {"a/../../b", PathStyle::posix, "../b"},
      {"", PathStyle::posix, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(normalize_folder(c.in, c.style), c.out) << c.in;
}

TEST(FolderPath, FullPathNamesOnePlaceWhereverTheProgramStarted) {
  struct Case {
    const char* typed;
    PathStyle style;
    bool full;
  };
  const Case cases[] = {
      {"D:\\iPhone", PathStyle::windows, true},
      {"d:/iPhone/2024", PathStyle::windows, true},
      {"D:\\", PathStyle::windows, true},
      {"\\\\nas\\photos\\iphone", PathStyle::windows, true},
      {"//nas/photos", PathStyle::windows, true},
      {"D:iPhone", PathStyle::windows, false},  // relative to drive D's working folder
      {"D:", PathStyle::windows, false},
      {"\\iPhone", PathStyle::windows, false},  // the root of whichever drive is current
      {"\\\\nas", PathStyle::windows, false},  // a server without a share
      {"iPhone\\2024", PathStyle::windows, false},
      {"..\\backup", PathStyle::windows, false},
      {"/home/aki/backup", PathStyle::posix, true},
      {"/", PathStyle::posix, true},
      {"backup", PathStyle::posix, false},
      {"./backup", PathStyle::posix, false},
      {"", PathStyle::posix, false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_full_path(c.typed, c.style), c.full) << c.typed;
}

}  // namespace
}  // namespace ae::gui
