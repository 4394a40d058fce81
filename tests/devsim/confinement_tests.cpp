// Nothing outside a phone's folder is served, whatever path the client sends.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "tests/devsim_support/devsim_fixture.h"
#include "tests/devsim_support/phone_client.h"

namespace ae::test {
namespace {

namespace fs = std::filesystem;

struct PathCase {
  const char* path;
  afc_error_t stat;  // for GetFileInfo
  afc_error_t open;  // for ReadDir (folders) and FileRefOpen (files) alike
  const char* link_target = nullptr;  // what GetFileInfo tells of a link: S_IFLNK and its target
};

class ConfinementTest : public DevsimTest, public ::testing::WithParamInterface<PathCase> {
 protected:
  void SetUp() override {
    // outside/ holds what must never be reached; phone/ is the served folder beside it.
    write_file(base_ / "outside" / "secret.txt", "secret");
    write_small_phone(base_ / "phone", {{"IMG_0001.JPG", "inside"}});
    fs::create_symlink("../../../outside/secret.txt", base_ / "phone/DCIM/100APPLE/IMG_LINK.JPG");
    fs::create_symlink("../../outside", base_ / "phone/DCIM/escape");
    fs::create_symlink("../../outside/missing", base_ / "phone/DCIM/dangling");
    fs::create_symlink("100APPLE/IMG_0001.JPG", base_ / "phone/DCIM/inner_link.JPG");
    start_devsim({trusted_phone(base_ / "phone")});
  }
  TempDir base_;
};

// A link is told about as a link, wherever it leads, as a phone's AFC does; only what it leads to
// inside the root is served.
TEST_P(ConfinementTest, AnswersOnlyFromInsideTheRoot) {
  const PathCase& c = GetParam();
  SCOPED_TRACE(c.path);
  PhoneSession s = open_session(devsim().udid());
  char** info = nullptr;
  EXPECT_EQ(afc_get_file_info(s.afc.get(), c.path, &info), c.stat);
  std::map<std::string, std::string> facts;
  for (char** kv = info; kv && kv[0] && kv[1]; kv += 2) facts[kv[0]] = kv[1];
  afc_dictionary_free(info);
  if (c.stat == AFC_E_SUCCESS) {
    EXPECT_EQ(facts["st_ifmt"] == "S_IFLNK", c.link_target != nullptr) << facts["st_ifmt"];
    EXPECT_EQ(facts["st_linktarget"], c.link_target ? c.link_target : "");
  }
  uint64_t handle = 0;
  const afc_error_t open = afc_file_open(s.afc.get(), c.path, AFC_FOPEN_RDONLY, &handle);
  if (c.open == AFC_E_SUCCESS) {
    EXPECT_EQ(open, AFC_E_SUCCESS);
    std::string buf(100, '\0');
    uint32_t got = 0;
    ASSERT_EQ(afc_file_read(s.afc.get(), handle, buf.data(), 100, &got), AFC_E_SUCCESS);
    EXPECT_EQ(buf.substr(0, got), "inside");
    afc_file_close(s.afc.get(), handle);
  } else {
    EXPECT_EQ(open, c.open);
    char** list = nullptr;
    EXPECT_EQ(afc_read_directory(s.afc.get(), c.path, &list), c.open);
    afc_dictionary_free(list);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Paths, ConfinementTest,
    ::testing::Values(PathCase{"../outside/secret.txt", AFC_E_PERM_DENIED, AFC_E_PERM_DENIED},
                      PathCase{"DCIM/../../outside/secret.txt", AFC_E_PERM_DENIED, AFC_E_PERM_DENIED},
                      PathCase{"DCIM/..", AFC_E_PERM_DENIED, AFC_E_PERM_DENIED},
                      PathCase{"/../outside", AFC_E_PERM_DENIED, AFC_E_PERM_DENIED},
                      PathCase{"DCIM/100APPLE/IMG_LINK.JPG", AFC_E_SUCCESS, AFC_E_PERM_DENIED, "../../../outside/secret.txt"},
                      PathCase{"DCIM/escape", AFC_E_SUCCESS, AFC_E_PERM_DENIED, "../../outside"},
                      PathCase{"DCIM/escape/secret.txt", AFC_E_PERM_DENIED, AFC_E_PERM_DENIED},
                      PathCase{"DCIM/dangling", AFC_E_SUCCESS, AFC_E_PERM_DENIED, "../../outside/missing"},
                      PathCase{"/etc/passwd", AFC_E_OBJECT_NOT_FOUND, AFC_E_OBJECT_NOT_FOUND},
                      PathCase{"DCIM/inner_link.JPG", AFC_E_SUCCESS, AFC_E_SUCCESS, "100APPLE/IMG_0001.JPG"},
                      PathCase{"//DCIM/./100APPLE//IMG_0001.JPG", AFC_E_SUCCESS, AFC_E_SUCCESS}));

}  // namespace
}  // namespace ae::test
