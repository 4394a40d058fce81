#include "engine/backup/moves.h"

#include <cerrno>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "engine/backup/cross_volume_move.h"
#include "engine/backup/names_on_disk.h"
#include "engine/backup/placed_name.h"
#include "engine/frame/channels.h"
#include "engine/frame/language.h"
#include "engine/frame/names.h"
#include "engine/frame/running_count.h"
#include "engine/platform/file_system.h"
#include "engine/platform/final_name.h"
#include "engine/platform/link_guards.h"
#include "engine/platform/links.h"
#include "engine/platform/error_numbers.h"
#include "engine/platform/rename_no_replace.h"
#include "engine/platform/path_forms.h"
#include "engine/platform/paths.h"

namespace ae {
namespace fs = std::filesystem;

namespace {

constexpr int LAST_NUMBER = 9999;
constexpr std::size_t MERGE_COUNTER_EVERY = 2000;

// "{stem}_{i}{ext}", the extension split off as in the placed names.
fs::path numbered_name(const fs::path& dst, int i) {
  const std::string name = platform::utf8(dst.filename());
  const std::size_t dot = extension_start(name);
  const std::string stem = name.substr(0, dot);
  const std::string ext = dot == std::string::npos ? std::string() : name.substr(dot);
  return dst.parent_path() / platform::from_utf8(stem + "_" + std::to_string(i) + ext);
}

// Two names of one file are one directory entry when they stand in the same folder under names
// that the file system may take for one (letter case on a case-insensitive disk). Such a name is
// never removed as a surplus one.
bool one_entry(const fs::path& a, const fs::path& b) {
  return platform::same_file(a.parent_path(), b.parent_path()) &&
         normalize_name(platform::utf8(a.filename())) == normalize_name(platform::utf8(b.filename()));
}

// Whether `dst_dir`, or a folder above it, is the folder `src_dir` (by identity, so another
// spelling of the same folder is caught too).
bool inside_itself(const fs::path& src_dir, const fs::path& dst_dir) {
  for (fs::path p = platform::absolute_form(dst_dir);; p = p.parent_path()) {
    if (platform::same_file(p, src_dir)) return true;
    if (p.parent_path() == p) return false;
  }
}

void log_skipped_link(const fs::path& p) {
  log(t("   ⚠ シンボリックリンク/ジャンクションのため処理をスキップしました: ", "   ⚠ skipped a symlink/junction: ") +
      platform::utf8(p));
}

void log_skipped_link_destination(const fs::path& p) {
  log(t("   ⚠ 移動先がシンボリックリンク/ジャンクションのため処理をスキップしました: ",
        "   ⚠ skipped: the destination is a symlink/junction: ") +
      platform::utf8(p));
}

}  // namespace

bool move_to_free_name(const fs::path& from, const fs::path& to) {
  try {
    return platform::rename_no_replace(from, to);
  } catch (const std::system_error& e) {
    if (platform::error_number(e.code()) != EXDEV) throw;
  }
  try {
    copy_then_remove(from, to);
    return true;
  } catch (const std::system_error& e) {
    if (platform::error_number(e.code()) == EEXIST) return false;
    throw;
  }
}

fs::path move_without_loss(const fs::path& src, const fs::path& dst) {
  if (!name_taken(dst) && move_to_free_name(src, dst)) return dst;
  if (!is_linkish(dst) && platform::same_file(src, dst)) {
    if (!one_entry(src, dst)) platform::remove(src);
    return dst;
  }
  for (int i = 2; i <= LAST_NUMBER; ++i) {
    const fs::path candidate = numbered_name(dst, i);
    if (!name_taken(candidate) && move_to_free_name(src, candidate)) return candidate;
  }
  throw std::runtime_error(t("同名ファイルの退避先を作れませんでした: ", "could not find a free name for: ") +
                           platform::utf8(dst));
}

namespace {

// The files that one merge moved one by one, shown as a running count: a large album folder merged
// into another takes a while.
void merge(const fs::path& src_dir, const fs::path& dst_dir, RunningCount& count) {
  if (is_linkish(src_dir) || is_linkish(dst_dir) || inside_itself(src_dir, dst_dir))
    count.break_line();  // the lines below stand on their own
  if (is_linkish(src_dir)) return log_skipped_link(src_dir);
  if (is_linkish(dst_dir)) return log_skipped_link_destination(dst_dir);
  if (inside_itself(src_dir, dst_dir)) {
    log(t("   ⚠ フォルダをそれ自身の中へは移動できないためスキップしました: ",
          "   ⚠ skipped: a folder cannot be moved into itself: ") +
        platform::utf8(src_dir) + " → " + platform::utf8(dst_dir));
    return;
  }
  if (!name_taken(dst_dir)) {
    if (dst_dir.has_parent_path()) platform::create_directories_durably(dst_dir.parent_path());
    if (move_to_free_name(src_dir, dst_dir)) return;
    return merge(src_dir, dst_dir, count);  // a name appeared meanwhile: merge into it
  }
  for (const fs::path& s : folder_entries(src_dir)) {
    const fs::path d = dst_dir / s.filename();
    if (is_linkish(d) || is_linkish(s)) count.break_line();
    if (is_linkish(d))
      log_skipped_link_destination(d);
    else if (is_linkish(s))
      log_skipped_link(s);
    else if (fs::is_directory(platform::symlink_status(s)))
      merge(s, d, count);
    else {
      move_without_loss(s, d);
      count.step();
    }
  }
  std::error_code ignored;
  platform::remove(src_dir, ignored);  // only an empty folder goes; links left behind keep it
}

}  // namespace

void _move_merge(const fs::path& src_dir, const fs::path& dst_dir) {
  RunningCount count("organize", {"フォルダを統合中… {n} 個", "merging folders… {n} files"}, MERGE_COUNTER_EVERY);
  merge(src_dir, dst_dir, count);
  count.finish();
}

}  // namespace ae
