#include "engine/library/parse_albums.h"

#include <algorithm>
#include <set>
#include <string_view>
#include <unordered_set>

#include "engine/frame/app_dir.h"
#include "engine/frame/errors.h"
#include "engine/frame/language.h"
#include "engine/frame/names.h"
#include "engine/library/album_names.h"
#include "engine/library/asset_trees.h"
#include "engine/library/asset_facts.h"
#include "engine/library/join_table.h"
#include "engine/library/local_availability.h"
#include "engine/library/original_names.h"
#include "engine/library/reading_progress.h"
#include "engine/platform/paths.h"

namespace ae {
namespace {

bool has(const std::vector<std::string>& list, std::string_view name) {
  return std::find(list.begin(), list.end(), name) != list.end();
}

// The result starts with AND, so it can only follow an existing WHERE condition. Comparing with 0
// also leaves out rows whose state is NULL.
std::string trash_filter(const std::vector<std::string>& cols, const std::string& alias) {
  return has(cols, "ZTRASHEDSTATE") ? " AND " + alias + ".ZTRASHEDSTATE = 0" : "";
}

bool has_rows(const Database& db, const std::string& table) {
  auto st = db.prepare("SELECT EXISTS (SELECT 1 FROM " + _qi(table) + ")");
  return st.step() && equals_number(st.column(0), 1);
}

// Must not return: parse_albums dereferences the join table right after the check that calls this.
[[noreturn]] void give_up(const Database& db, std::string_view ja, std::string_view en) {
  const auto dump = app_dir() / std::string(SCHEMA_DUMP);
  dump_schema(db, dump);
  const std::string where = platform::utf8(dump);
  throw RunAborted(t(std::string(ja) + "\n   構造を " + where + " に書き出しました。このファイルを送ってください。",
                     std::string(en) + "\n   Schema written to " + where + ". Please share this file."));
}

std::unordered_map<std::int64_t, AlbumNode> read_album_rows(const Database& db, const std::vector<std::string>& cols,
                                                            ReadingProgress& progress) {
  const std::string parent = has(cols, "ZPARENTFOLDER") ? "g.ZPARENTFOLDER" : "NULL";
  const std::string uuid = has(cols, "ZUUID") ? "g.ZUUID" : "NULL";
  auto st = db.prepare("SELECT g.Z_PK, g.ZTITLE, g.ZKIND, " + parent + ", " + uuid +
                       " FROM ZGENERICALBUM g WHERE 1" + trash_filter(cols, "g"));
  std::unordered_map<std::int64_t, AlbumNode> nodes;
  while (st.step()) {
    progress.beat();
    const auto pk = as_key(st.column(0));
    if (!pk) continue;
    const auto uuid_text = as_text(st.column(4));
    nodes[*pk] = AlbumNode{as_text(st.column(1)), as_key(st.column(2)), as_key(st.column(3)),
                           uuid_text && !uuid_text->empty() ? *uuid_text : "pk" + std::to_string(*pk)};
  }
  return nodes;
}

struct Membership {
  std::int64_t album;
  // A view of the item's path in all_files; empty when the directory or the file name is empty or
  // absent, or refused. Every member is an item of the library: the asset read takes the same rows.
  std::string_view asset_path;
  bool shared = false;  // of an iCloud Shared Album
  bool hidden = false;  // the album shows it only in the Hidden album
};

std::vector<Membership> read_memberships(const Database& db, const JoinTable& join,
                                         const std::vector<std::string>& album_cols,
                                         const std::vector<std::string>& asset_cols, AssetPathFilter& filter,
                                         std::set<std::string>& all_files, ReadingProgress& progress) {
  const std::string hidden = has(asset_cols, "ZHIDDEN") ? "a.ZHIDDEN" : "NULL";
  auto st = db.prepare("SELECT g.Z_PK, a.ZDIRECTORY, a.ZFILENAME, g.ZKIND, " + hidden + " FROM " + _qi(join.table) +
                       " j JOIN ZGENERICALBUM g ON g.Z_PK = j." + _qi(join.album_column) +
                       " JOIN ZASSET a ON a.Z_PK = j." + _qi(join.asset_column) + " WHERE g.ZKIND IN (" +
                       std::to_string(KIND_USER_ALBUM) + ", " + std::to_string(KIND_SHARED_ALBUM) +
                       ") AND g.ZTITLE IS NOT NULL" +
                       trash_filter(asset_cols, "a") + trash_filter(album_cols, "g"));
  std::vector<Membership> rows;
  while (st.step()) {
    progress.row();
    const auto pk = as_key(st.column(0));
    if (!pk) continue;
    const auto directory = st.text(1);
    const auto file = st.text(2);
    const bool named = directory && file && !directory->empty() && !file->empty();
    std::string path = named ? *directory + "/" + *file : std::string();
    std::string_view item;
    if (named && filter.keep(path)) item = *all_files.insert(std::move(path)).first;
    rows.push_back({*pk, item, as_key(st.column(3)) == KIND_SHARED_ALBUM, equals_number(st.column(4), 1)});
  }
  return rows;
}

// Each album's path among the albums of its kind, every album in the order it first met a member.
std::unordered_map<std::int64_t, std::string> album_paths(AlbumNamer& namer, const std::vector<Membership>& rows,
                                                          bool shared) {
  std::vector<std::int64_t> albums;
  std::unordered_set<std::int64_t> seen;
  for (const auto& m : rows)
    if (m.shared == shared && seen.insert(m.album).second) albums.push_back(m.album);
  return namer.name_albums(albums);
}

// The shared albums are named among themselves, each at the top of the shared-albums folder:
// they never sit in the user's folders, nor clash with the user's albums.
AlbumNamer shared_album_namer(const std::unordered_map<std::int64_t, AlbumNode>& nodes,
                              const std::vector<Membership>& rows) {
  std::unordered_map<std::int64_t, AlbumNode> shared;
  for (const auto& m : rows) {
    if (!m.shared) continue;
    const auto node = nodes.find(m.album);
    if (node == nodes.end()) continue;
    AlbumNode top = node->second;
    top.parent.reset();
    shared.emplace(m.album, std::move(top));
  }
  return AlbumNamer(std::move(shared));
}

}  // namespace

AlbumIndex parse_albums(const std::filesystem::path& db_path) {
  Database db(db_path);
  const auto tables = _plain_tables(db);
  if (!has(tables, "ZASSET") || !has(tables, "ZGENERICALBUM"))
    give_up(db, "写真/アルバムの表(ZASSET/ZGENERICALBUM)が見つかりません。",
            "Photo/album tables (ZASSET/ZGENERICALBUM) not found.");
  const ColumnLister cols = [&db](const std::string& table) { return _table_cols(db, table); };
  const auto asset_cols = cols("ZASSET");
  AlbumIndex index;
  // The search for the join table, the memberships, the assets' facts, then what is read of few rows.
  const JoinSearchSize search = join_search_size(db, cols);
  ReadingProgress progress({search.rows, search.largest_table, table_rows(db, "ZASSET"), 0});
  db.while_working([&progress] { progress.beat(); });
  const auto join = find_join_table(db, cols, &progress);
  progress.end_pass();
  // A new phone's library has albums of the app's own but no photo: no table joins them yet.
  if (!join && !has_rows(db, "ZASSET")) {
    progress.finish();
    return index;
  }
  if (!join) {
    progress.break_line();
    give_up(db, "アルバム⇔写真の結合表を特定できませんでした。", "Could not identify the album-asset join table.");
  }

  const auto album_cols = cols("ZGENERICALBUM");
  const auto nodes = read_album_rows(db, album_cols, progress);
  AssetPathFilter filter;
  const auto memberships = read_memberships(db, *join, album_cols, asset_cols, filter, index.all_files, progress);
  progress.end_pass();
  progress.break_line();  // naming the albums may warn of a clash
  AlbumNamer namer(nodes);
  const auto paths = album_paths(namer, memberships, false);
  AlbumNamer shared_namer = shared_album_namer(nodes, memberships);
  const auto shared_paths = album_paths(shared_namer, memberships, true);

  // Each album's list takes the room its members need at once: grown a member at a time, a large
  // library's lists would leave a quarter of their room unused.
  std::unordered_map<std::int64_t, std::size_t> shown_members;
  for (const Membership& m : memberships)
    if (!m.asset_path.empty() && !m.shared && !m.hidden) ++shown_members[m.album];
  // When two albums end up at one path, the album of the later row gives the key.
  std::unordered_map<std::string_view, std::int64_t> key_album, shared_key_album;
  for (const Membership& m : memberships) {
    progress.beat();
    if (m.asset_path.empty()) continue;
    const auto& named = m.shared ? shared_paths : paths;
    const auto path = named.find(m.album);
    if (path == named.end()) continue;
    // An album of hidden members only is still the phone's album, shown empty.
    if (m.shared) {
      // A hidden photo stays hidden, in a shared album too.
      auto& shown = index.shared_albums[path->second];
      if (!m.hidden) shown.push_back(m.asset_path);
      shared_key_album[path->second] = m.album;
      continue;
    }
    auto& shown = index.albums[path->second];
    if (const auto room = shown_members.extract(m.album)) shown.reserve(shown.size() + room.mapped());
    if (m.hidden)
      index.hidden_members[path->second].push_back(m.asset_path);
    else
      shown.push_back(m.asset_path);
    key_album[path->second] = m.album;
  }
  for (const auto& [path, album] : key_album) index.album_keys[std::string(path)] = namer.node(album)->key;
  for (const auto& [name, album] : shared_key_album)
    index.shared_album_keys[std::string(name)] = shared_namer.node(album)->key;
  read_asset_facts(db, tables, cols, trash_filter(asset_cols, "a"), filter, index, progress);
  progress.end_pass();
  read_local_availability(db, tables, cols, trash_filter(asset_cols, "a"), index);
  read_original_names(db, tables, cols, trash_filter(asset_cols, "a"), index);
  progress.finish();
  return index;
}

}  // namespace ae
