// Which drive a path lies on, for the warning that output and cache cannot share hard links.
#include <gtest/gtest.h>

#include "engine/platform/path_forms.h"

namespace ae::platform {
namespace {

TEST(WindowsDrivePart, DriveLettersAndSharesWithoutRegardToCase) {
  // The answer is a capital drive letter with its colon, or server and share in capitals:
  // "//Nas/Photos/backup" gives \\NAS\PHOTOS. A "\\?\" prefix is looked through, and a path that
  // names no drive gives an empty text.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"C:\\Users\\hanako\\Pictures", "C:"},
      {"d:\\iPhoneAlbums", "D:"},
      {"e:relative", "E:"},
      {"C:/mixed/separators", "C:"},
      {"\\\\nas\\photos\\backup", "\\\\NAS\\PHOTOS"},
      {"//Nas/Photos/backup", "\\\\NAS\\PHOTOS"},
      {"\\\\nas\\photos", "\\\\NAS\\PHOTOS"},
      {"\\\\nas", "\\\\NAS"},
      {"\\\\?\\C:\\long\\path", "C:"},
      {"\\\\?\\UNC\\nas\\photos\\x", "\\\\NAS\\PHOTOS"},
      {"\\\\サーバー\\共有\\x", "\\\\サーバー\\共有"},
      {"\\rooted\\without\\drive", ""},
      {"relative\\path", ""},
      {"/home/hanako", ""},
      {"", ""},
  };
  for (const auto& [path, drive] : cases) EXPECT_EQ(windows_drive_part(path), drive) << path;
  EXPECT_EQ(windows_drive_part("\\\\NAS\\Photos\\a"), windows_drive_part("\\\\nas\\photos\\b"));
  // Two shares of one server count as different drives, since hard links can't cross from one to
  // the other.
  EXPECT_NE(windows_drive_part("\\\\nas\\photos\\a"), windows_drive_part("\\\\nas\\videos\\a"));
}

#ifndef _WIN32
TEST(DrivePart, NoDrivesHereSoNothingDiffers) {
  // The answer is empty for a mounted disk too, so comparing drive parts can't tell two file
  // systems apart here.
  EXPECT_EQ(drive_part("/mnt/usb/backup"), "");
  EXPECT_EQ(drive_part("/home/hanako/out"), drive_part("/mnt/other"));
}
#endif

}  // namespace
}  // namespace ae::platform
