/*
 * Decides once per folder whether placement may write there, and creates the accepted ones in a
 * real run. open looks up or makes the verdict through judge, and then create builds the missing
 * folders. Creation and the callers' own changes gather in one set of folders, which reaches the
 * disk only when flush_changed is called, so that call has to follow the last change.
 */
#include "engine/backup/target_folders.h"

#include <system_error>
#include <vector>

#include "engine/backup/path_guards.h"
#include "engine/frame/channels.h"
#include "engine/frame/language.h"
#include "engine/platform/file_system.h"
#include "engine/platform/final_name.h"
#include "engine/platform/link_guards.h"
#include "engine/platform/path_forms.h"
#include "engine/platform/paths.h"

namespace ae {
namespace fs = std::filesystem;

TargetFolders::TargetFolders(std::optional<fs::path> out_root, RunMode mode)
    : out_root_(std::move(out_root)), mode_(mode) {}

// Tests without creating anything, which lets a dry run share it. With a root, the folder is first
// expressed relative to it and then rebuilt by safe_managed_path; a folder with no relative form
// leaves `guarded` empty and is refused in the same way.
TargetFolders::Verdict TargetFolders::judge(const fs::path& dst_dir) const {
  Verdict v;
  try {
    if (out_root_) {
      const std::optional<fs::path> rel = platform::relative_form(dst_dir, *out_root_);
      std::optional<fs::path> guarded;
      if (rel) guarded = safe_managed_path(*out_root_, platform::utf8(*rel));
      if (!guarded) return {Refusal::outside_or_through_link, {}};
      v.folder = std::move(*guarded);
    } else {
      if (has_linkish_ancestor(dst_dir)) return {Refusal::through_link, {}};
      v.folder = platform::absolute_form(dst_dir);
    }
  } catch (const std::system_error&) {
    // No working directory to make the folder absolute: nothing could be tested.
    return {out_root_ ? Refusal::outside_or_through_link : Refusal::through_link, {}};
  }
  if (is_linkish(v.folder)) return {Refusal::is_link, {}};
  return v;
}

void TargetFolders::create(const fs::path& folder) {
  std::vector<fs::path> missing;
  std::error_code ec;
  // Missing folders have to be listed before the creation, since afterwards nothing tells new ones
  // from old. If only /out exists, /out/a/b lists b and then a, and notes /out/a and /out as
  // changed. The has_relative_path test ends the climb at the top of the drive, whose parent is
  // itself.
  for (fs::path f = folder; f.has_relative_path() && !fs::is_directory(platform::status(f, ec)); f = f.parent_path())
    missing.push_back(f);
  platform::create_directories(folder);
  for (const fs::path& made : missing) changed(made.parent_path());
}

void TargetFolders::changed(const fs::path& folder) { changed_.insert(folder); }

void TargetFolders::flush_changed() {
  for (const fs::path& folder : changed_) platform::flush_folder(folder);
  changed_.clear();
}

std::optional<fs::path> TargetFolders::open(const fs::path& dst_dir) {
  // The key is the path as passed, so two spellings of one folder are judged separately. A new
  // entry starts with Refusal::none and an empty folder, which would read as accepted if it
  // outlived a failure below.
  auto [it, fresh] = verdicts_.try_emplace(dst_dir.native());
  if (fresh) {
    try {
      it->second = judge(dst_dir);
      if (it->second.refusal == Refusal::none && mode_ == RunMode::backup) create(it->second.folder);
    } catch (...) {
      verdicts_.erase(it);  // judged again next time rather than taken as ready
      throw;
    }
  }
  const Verdict& v = it->second;
  if (v.refusal == Refusal::none) return v.folder;
  const std::string shown = platform::utf8(dst_dir);
  switch (v.refusal) {
    // Already returned above; the case is there so that the switch names each value of Refusal.
    case Refusal::none:
      break;
    case Refusal::outside_or_through_link:
      log(t("   ⚠ 保存先の外、またはシンボリックリンク/ジャンクション経由のため書き込みを拒否しました: " + shown,
            "   ⚠ refused to write outside the destination or through a symlink/junction: " + shown));
      break;
    case Refusal::through_link:
      log(t("   ⚠ シンボリックリンク/ジャンクション経由のため書き込みを拒否しました: " + shown,
            "   ⚠ refused to write through a symlink/junction: " + shown));
      break;
    case Refusal::is_link:
      log(t("   ⚠ シンボリックリンク/ジャンクションのため書き込みを拒否しました: " + shown,
            "   ⚠ refused to write through a symlink/junction: " + shown));
      break;
  }
  return std::nullopt;
}

}  // namespace ae
