/*
 * Tests names for links before the engine writes or descends through them. The read-only checks
 * answer false when a status cannot be read, while the guard before a write throws in that case,
 * because going on could change a file elsewhere.
 */
#include "engine/platform/link_guards.h"

#include <cerrno>
#include <optional>
#include <string>
#include <system_error>

#include "engine/frame/language.h"
#include "engine/platform/file_system.h"
#include "engine/platform/links.h"
#include "engine/platform/path_forms.h"
#include "engine/platform/paths.h"

namespace ae {
namespace fs = std::filesystem;

namespace {

// An operating-system error whose text is the user's message alone.
class RefusedWrite final : public std::system_error {
 public:
  // The message is kept apart because std::system_error adds the error code's text to its own
  // what().
  RefusedWrite(int errnum, std::string message)
      : std::system_error(errnum, std::generic_category()), message_(std::move(message)) {}
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
};

}  // namespace

bool is_linkish(const fs::path& path) {
  std::error_code ec;
  const std::optional<platform::NameStatus> status = platform::name_status(path, ec);
  return status && status->link != platform::LinkKind::none;
}

// Climbs from the path itself, comparing with the stop before testing for a link. For /out/a/b
// with stop /out it tests /out/a/b and /out/a, then ends. Both sides go through absolute_form and
// case_key, so they are compared in one form.
bool has_linkish_ancestor(const fs::path& path, const fs::path& stop) {
  try {
    std::optional<std::string> stop_key;
    if (!stop.empty()) stop_key = platform::case_key(platform::absolute_form(stop));
    for (fs::path current = platform::absolute_form(path);;) {
      if (stop_key && platform::case_key(current) == *stop_key) return false;
      if (is_linkish(current)) return true;
      fs::path parent = current.parent_path();
      // The top of a drive is its own parent; without this test the loop would not end.
      if (parent == current) return false;
      current = std::move(parent);
    }
  } catch (const std::system_error&) {
    return false;  // no working directory to make the path absolute: nothing could be tested
  }
}

void _drop_link_before_write(const fs::path& path) {
  std::error_code ec;
  const std::optional<platform::NameStatus> status = platform::name_status(path, ec);
  if (ec) throw fs::filesystem_error("cannot read the status of a file about to be written", path, ec);
  if (!status) return;
  if (status->link == platform::LinkKind::none && status->link_count <= 1) return;
  // A POSIX directory usually has a link count above one, so it gets past the test above and is
  // refused here rather than removed.
  if (status->link == platform::LinkKind::junction || platform::leads_to_directory(path)) {
    const std::string shown = platform::utf8(path);
    throw RefusedWrite(EEXIST, t("リンクのため書き込みを拒否しました: " + shown,
                                 "refused to write through a link: " + shown));
  }
  platform::remove(path);
}

}  // namespace ae
