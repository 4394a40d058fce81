// The "\\?\" form that lets the system take paths past 260 characters on Windows: the rule as a
// table on every platform, and the identity where there is no such limit.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/platform/long_path.h"
#include "tests/support/temp_dir.h"

namespace ae::platform {
namespace {
namespace fs = std::filesystem;

// Each wide character is cut down to one char, and both sides of the comparison pass through here,
// so a case with other letters could compare equal by mistake.
std::string narrow(const std::wstring& w) { return std::string(w.begin(), w.end()); }  // the cases are ASCII

// Windows takes a path behind "\\?\" literally: it resolves no "." or ".." and accepts no "/" as a
// separator. The form must therefore be made absolute and tidy before the prefix is added, or it
// would name something else.
TEST(LongPathForm, AbsoluteNormalizedAndPrefixed) {
  // 298 characters in all, so past 260, with no single name longer than 200.
  const std::wstring deep = L"C:\\" + std::wstring(40, L'a') + L"\\" + std::wstring(40, L'b') + L"\\" +
                            std::wstring(200, L'c') + L"\\IMG_0001.JPG";
  // The working directory is passed in rather than asked from the system, which lets the Windows
  // rules run on every platform.
  struct Case {
    const wchar_t* path;
    const wchar_t* working_dir;
    std::wstring want;
  };
  // In "c:\a\.\b\..\\c" the dot goes, ".." cancels b, the doubled separator shrinks to one and the
  // drive becomes a capital: C:\a\c. Extra ".." steps stop at the root, which for a share is
  // \\server\share. "D:name" joins the working directory because that is on D:, while "e:name"
  // starts at the root of E:. Paths already starting with "\\?\" or "\\.\" stay as they are.
  const Case cases[] = {
      {L"C:\\Photos\\Album", L"D:\\w", L"\\\\?\\C:\\Photos\\Album"},
      {L"C:/Photos/Album/", L"D:\\w", L"\\\\?\\C:\\Photos\\Album"},
      {L"c:\\a\\.\\b\\..\\\\c", L"D:\\w", L"\\\\?\\C:\\a\\c"},
      {L"C:\\..\\..\\a", L"D:\\w", L"\\\\?\\C:\\a"},
      {L"C:\\", L"D:\\w", L"\\\\?\\C:\\"},
      {L"\\\\server\\share\\x\\y", L"D:\\w", L"\\\\?\\UNC\\server\\share\\x\\y"},
      {L"//server/share/../../x", L"D:\\w", L"\\\\?\\UNC\\server\\share\\x"},
      {L"\\\\?\\C:\\kept\\..\\as\\is", L"D:\\w", L"\\\\?\\C:\\kept\\..\\as\\is"},
      {L"\\\\.\\COM1", L"D:\\w", L"\\\\.\\COM1"},
      {L"Album\\a.jpg", L"C:\\Out", L"\\\\?\\C:\\Out\\Album\\a.jpg"},
      {L"..\\b", L"C:\\Out\\x", L"\\\\?\\C:\\Out\\b"},
      {L".", L"C:\\Out", L"\\\\?\\C:\\Out"},
      {L"\\top\\f", L"D:\\work\\x", L"\\\\?\\D:\\top\\f"},
      {L"D:name", L"D:\\w", L"\\\\?\\D:\\w\\name"},
      {L"e:name", L"D:\\w", L"\\\\?\\E:\\name"},
      {L"rel", L"\\\\srv\\sh\\dir", L"\\\\?\\UNC\\srv\\sh\\dir\\rel"},
      {L"\\rooted", L"\\\\srv\\sh\\dir", L"\\\\?\\UNC\\srv\\sh\\rooted"},
      {L"rel", L"\\\\?\\C:\\w", L"\\\\?\\C:\\w\\rel"},
      {L"rel", L"\\\\?\\UNC\\srv\\sh", L"\\\\?\\UNC\\srv\\sh\\rel"},
      {deep.c_str(), L"D:\\w", L"\\\\?\\" + deep},
  };
  for (const Case& c : cases)
    EXPECT_EQ(narrow(long_path_form(c.path, c.working_dir)), narrow(c.want))
        << narrow(c.path) << " in " << narrow(c.working_dir);
}

TEST(LongPath, IsTheLongFormOnlyOnWindows) {
  test::TempDir tmp;
  const fs::path p = tmp / "Album" / ".." / "a.jpg";
#ifdef _WIN32
  EXPECT_EQ(long_path(p).native(), long_path_form(p.native(), L""));
  EXPECT_TRUE(long_path(p).native().starts_with(L"\\\\?\\"));
  EXPECT_EQ(long_path(fs::path(L"a.jpg")).native(), long_path_form(L"a.jpg", fs::current_path().native()));
#else
  // Even the ".." stays. On these systems, removing it together with the name before it could
  // change the target when that name is a symbolic link.
  EXPECT_EQ(long_path(p), p);
  EXPECT_EQ(long_path("a.jpg"), fs::path("a.jpg"));
#endif
}

}  // namespace
}  // namespace ae::platform
