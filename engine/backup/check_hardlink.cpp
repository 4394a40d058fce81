#include "engine/backup/check_hardlink.h"

#include <string>
#include <system_error>

#include "engine/frame/channels.h"
#include "engine/frame/language.h"
#include "engine/frame/random_id.h"
#include "engine/platform/file_system.h"
#include "engine/platform/hard_link.h"
#include "engine/platform/links.h"
#include "engine/platform/local_file.h"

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

bool links_work(const fs::path& cache, const fs::path& out) {
  const std::string name = ".iab_linktest_" + random_uuid_hex();
  // Declared source first, so that the link goes first.
  ProbeName source(cache / name);
  ProbeName link(out / (name + ".link"));
  try {
    platform::LocalFile file(source.path(), platform::LocalFile::Mode::create_new);
    source.created();
    file.write("test", 4);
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
