#include "engine/backup/reconcile.h"

#include <string>
#include <utility>
#include <vector>

#include "engine/backup/path_guards.h"
#include "engine/backup/recorded_paths.h"
#include "engine/frame/channels.h"
#include "engine/frame/language.h"
#include "engine/frame/names.h"
#include "engine/platform/file_system.h"
#include "engine/platform/paths.h"

namespace ae {
namespace fs = std::filesystem;

namespace {

// A name read from the state file is used as a path only if it is on this list, so a damaged
// record cannot send some other folder away.
bool known_special(const std::string& name) { return _special_whitelist().contains(normalize_name(name)); }

// Whether the name is one of the special folder's own two: an edited state file may name the
// favourites folder as the hidden one, and the two must never merge.
bool own_name(std::string_view key, const std::string& name) {
  const std::string n = normalize_name(name);
  for (const auto& s : SPECIAL)
    if (s.key == key) return n == normalize_name(s.name.ja) || n == normalize_name(s.name.en);
  return false;
}

std::string text_member(const Json& object, const char* name) {
  const auto it = object.find(name);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::string joined(const std::string& folder, const std::string& name) {
  return platform::utf8(platform::from_utf8(folder) / platform::from_utf8(name));
}

// (old relative path, new relative path): media-type folders first, then the special roots. A
// record from before shared albums, hidden items and favourites had folders names none of them:
// nothing of that name to move.
std::vector<std::pair<std::string, std::string>> rename_pairs(const Json& old, const SpecialNames& now) {
  std::string old_media = old.contains("media") ? text_member(old, "media") : now.media;
  if (!known_special(old_media)) old_media = now.media;

  std::vector<std::pair<std::string, std::string>> pairs;
  const Json& old_types = old.contains("types") ? old["types"] : Json::object();
  for (const auto& [key, name] : now.types) {
    const std::string o = text_member(old_types, key.c_str());
    if (!o.empty() && o != name && known_special(o))
      pairs.emplace_back(joined(old_media, safe(o)), joined(now.media, safe(name)));
  }
  const std::pair<const char*, const std::string*> roots[] = {
      {"unsorted", &now.unsorted}, {"removed", &now.removed},     {"media", &now.media},
      {"shared", &now.shared},     {"hidden", &now.hidden},       {"favorites", &now.favorites}};
  for (const auto& [key, name] : roots) {
    const std::string o = text_member(old, key);
    if (!o.empty() && own_name(key, o)) pairs.emplace_back(o, *name);
  }
  return pairs;
}

}  // namespace

void plan_special_moves(const fs::path& out, const StateRecord& prev, MovePlan& plan) {
  // Set before the early return, so that a run without recorded names still records the current
  // ones.
  plan.special = special_names_json();
  if (prev.special.empty()) return;
  for (const auto& [o, n] : rename_pairs(prev.special, special_names())) {
    if (o.empty() || o == n) continue;
    const auto src = safe_managed_path(out, o);
    if (!src) {
      log_suspicious_record(o);
      continue;
    }
    // A folder that is not there needs no move; its new name is recorded all the same through
    // `plan.special`.
    if (!fs::is_directory(platform::status(*src))) continue;
    if (!safe_managed_path(out, n)) {
      log(t("   ⚠ 移動先がシンボリックリンク/ジャンクション経由のためスキップしました: ",
            "   ⚠ skipped: the destination goes through a symlink/junction: ") +
          n);
      continue;
    }
    plan.moves.push_back({o, n, FolderMove::Shown::special_folder, {}});
  }
}

}  // namespace ae
