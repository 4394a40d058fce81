#include "engine/backup/check_hardlink.h"

#include <algorithm>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

#include "engine/frame/channels.h"
#include "engine/frame/language.h"
#include "engine/frame/random_id.h"
#include "engine/platform/file_system.h"
#include "engine/platform/folder_walk.h"
#include "engine/platform/hard_link.h"
#include "engine/platform/links.h"
#include "engine/platform/local_file.h"
#include "engine/platform/long_path.h"
#include "engine/platform/paths.h"

namespace ae {
namespace fs = std::filesystem;

namespace {

// A name this probe created, removed again when the probe ends.
class ProbeName {
 public:
  explicit ProbeName(fs::path path) : path_(std::move(path)) {}
  ~ProbeName() {
    std::error_code ignored;
    if (created_) platform::remove(path_, ignored);
  }
  ProbeName(const ProbeName&) = delete;
  ProbeName& operator=(const ProbeName&) = delete;
  const fs::path& path() const { return path_; }
  void created() { created_ = true; }

 private:
  fs::path path_;
  bool created_ = false;
};

constexpr std::string_view PROBE_PREFIX = ".iab_linktest_";
constexpr std::size_t PROBE_ID_LENGTH = 32;
constexpr std::string_view LINK_SUFFIX = ".link";
constexpr std::string_view PROBE_CONTENT = "test";

// A probe name exactly as links_work makes it: the prefix, 32 lower-case hexadecimal digits and
// the suffix.
bool is_probe_name(std::string_view name, std::string_view suffix) {
  if (name.size() != PROBE_PREFIX.size() + PROBE_ID_LENGTH + suffix.size() || !name.starts_with(PROBE_PREFIX) ||
      !name.ends_with(suffix))
    return false;
  const std::string_view id = name.substr(PROBE_PREFIX.size(), PROBE_ID_LENGTH);
  return std::ranges::all_of(id, [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// What the probe writes, or nothing when it was cut off right after creating the file.
bool holds_probe_content(const fs::path& file) {
  std::ifstream in(platform::long_path(file), std::ios::binary);
  std::string content(PROBE_CONTENT.size() + 1, '\0');
  in.read(content.data(), static_cast<std::streamsize>(content.size()));
  content.resize(static_cast<std::size_t>(in.gcount()));
  return content.empty() || content == PROBE_CONTENT;
}

// A run cut off during the probe leaves its files behind; the next probe removes them: plain files
// under a probe name that hold what the probe writes. Best effort: a folder that cannot be read
// keeps what it has.
void remove_probe_leftovers(const fs::path& folder, std::string_view suffix) {
  try {
    for (const platform::FolderEntry& entry : platform::list_folder(folder)) {
      const fs::path file = folder / entry.name;
      std::error_code ignored;
      if (entry.kind == platform::EntryKind::file && is_probe_name(platform::utf8(entry.name), suffix) &&
          holds_probe_content(file))
        platform::remove(file, ignored);
    }
  } catch (const std::exception&) {
    // left for the next run
  }
}

bool links_work(const fs::path& cache, const fs::path& out) {
  remove_probe_leftovers(cache, "");
  remove_probe_leftovers(out, LINK_SUFFIX);
  const std::string name = std::string(PROBE_PREFIX) + random_uuid_hex();
  // Declared source first, so that the link goes first.
  ProbeName source(cache / name);
  ProbeName link(out / (name + std::string(LINK_SUFFIX)));
  try {
    platform::LocalFile file(source.path(), platform::LocalFile::Mode::create_new);
    source.created();
    file.write(PROBE_CONTENT.data(), PROBE_CONTENT.size());
    file.close();
    if (platform::make_hard_link(source.path(), link.path()) != platform::LinkOutcome::made) return false;
    link.created();
    return platform::same_file(source.path(), link.path());
  } catch (const std::system_error&) {
    return false;
  }
}

}  // namespace

bool check_hardlink(const fs::path& cache, const fs::path& out) {
  platform::create_directories(cache);
  platform::create_directories(out);
  if (links_work(cache, out)) {
    log(t("   ✅ ハードリンクが使えます（アルバム・種類別フォルダを作っても容量は増えません）",
          "   ✅ Hard links work (album and media-type folders cost no extra space)"));
    return true;
  }
  log(t("   ⚠ この保存先ではハードリンクが使えません。", "   ⚠ Hard links are not available on this destination."));
  log(t("     同じ写真がアルバムと種類別フォルダにそれぞれ実体コピーされるため、容量が数倍必要になります。",
        "     Each photo will be copied into every folder it belongs to, so it needs several times the space."));
  log(t("     保存先とキャッシュを同じドライブ（NTFS）にすると解決します。",
        "     Putting the destination and the cache on the same NTFS drive fixes this."));
  return false;
}

}  // namespace ae
