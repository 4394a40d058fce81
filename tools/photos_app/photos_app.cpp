/*
 * Edits and reads a phone's Photos database and moves the media files that belong to the rows it
 * changes. Albums are named by a path of titles and assets by their path under the phone's root;
 * find and find_asset turn these into primary keys and throw unless exactly one row matches. The
 * table joining albums to assets has a number in its name, so its name and columns are worked out
 * from the schema at run time and pasted into the SQL, while titles and paths are bound as values.
 */
#include "tools/photos_app/photos_app.h"

#include <fstream>
#include <set>

#include <regex>
#include <stdexcept>
#include <vector>

#include "tools/samplelib/dcim_files.h"
#include "tools/samplelib/library_model.h"
#include "tools/samplelib/photos_schema.h"

namespace samplelib {
namespace {

// One-column query results, read with the raw API: the statement handle of sqlite_handle.h only
// writes.
class Query {
 public:
  Query(Database& db, const std::string& sql) : db_(db) {
    if (sqlite3_prepare_v2(db.get(), sql.c_str(), -1, &stmt_, nullptr) != SQLITE_OK) db.fail("prepare");
  }
  ~Query() { sqlite3_finalize(stmt_); }
  Query(const Query&) = delete;
  Query& operator=(const Query&) = delete;

  // Indexes start at 1. Bindings survive a run, so a reused query has to rebind only the values
  // that change.
  Query& bind(int index, std::int64_t v) {
    sqlite3_bind_int64(stmt_, index, v);
    return *this;
  }
  Query& bind(int index, std::string_view v) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so the view's memory may go away before the
    // query runs.
    sqlite3_bind_text(stmt_, index, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    return *this;
  }
  // A NULL column reads as 0 here and as an empty string in texts, so neither can tell it from a
  // real 0 or empty text.
  std::vector<std::int64_t> ints() { return rows<std::int64_t>([this] { return sqlite3_column_int64(stmt_, 0); }); }
  std::vector<std::string> texts() {
    return rows<std::string>([this] {
      const auto* p = sqlite3_column_text(stmt_, 0);
      return p ? std::string(reinterpret_cast<const char*>(p)) : std::string();
    });
  }

 private:
  template <class T, class Read>
  std::vector<T> rows(Read read) {
    std::vector<T> out;
    int rc;
    while ((rc = sqlite3_step(stmt_)) == SQLITE_ROW) out.push_back(read());
    if (rc != SQLITE_DONE) db_.fail("query");
    // Lets the same Query be bound and run again, as find and contents do in their loops: SQLite
    // refuses new bindings on a statement that is still in the middle of a run.
    sqlite3_reset(stmt_);
    return out;
  }

  // Held by reference, so the database must outlive the query.
  Database& db_;
  sqlite3_stmt* stmt_ = nullptr;
};

// "Travel/Rome" gives Travel and Rome, "Travel/" gives just Travel, and an empty path gives
// nothing. The results are views into `path`. A title that itself contains a slash cannot be
// reached this way.
std::vector<std::string_view> split_titles(std::string_view path) {
  std::vector<std::string_view> out;
  while (!path.empty()) {
    const auto slash = path.find('/');
    out.push_back(path.substr(0, slash));
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return out;
}

// Two matches are an error as much as none: titles can repeat, and taking the first would change
// an arbitrary album. `what` names the thing sought in the message.
std::int64_t single(const std::vector<std::int64_t>& found, std::string_view what) {
  if (found.size() != 1)
    throw std::runtime_error(std::string(what) + (found.empty() ? ": not found" : ": more than one match"));
  return found.front();
}

}  // namespace

PhotosApp::PhotosApp(const std::filesystem::path& phone_root)
    : root_(phone_root), db_(phone_root / "PhotoData" / "Photos.sqlite") {}

std::int64_t PhotosApp::root_folder() {
  return single(Query(db_, "SELECT Z_PK FROM ZGENERICALBUM WHERE ZKIND = ?").bind(1, std::int64_t{KIND_ROOT_FOLDER}).ints(),
                "the root folder");
}

// Goes down from the root folder, one title per level. For "Travel/Rome", Travel must be a folder,
// and Rome a user album, or a folder too when `folder` is true. An empty path returns the root
// folder itself. Trashed rows do not match, so a deleted album's title can be used again.
std::int64_t PhotosApp::find(std::string_view title_path, bool folder) {
  std::int64_t at = root_folder();
  const auto titles = split_titles(title_path);
  Query child(db_,
              "SELECT Z_PK FROM ZGENERICALBUM WHERE ZPARENTFOLDER = ? AND ZTITLE = ? AND ZKIND = ? "
              "AND ZTRASHEDSTATE = 0");
  for (std::size_t i = 0; i < titles.size(); ++i) {
    const bool last = i + 1 == titles.size();
    const int kind = last && !folder ? KIND_USER_ALBUM : KIND_FOLDER;
    // The message carries the whole path, whichever level failed to match.
    at = single(child.bind(1, at).bind(2, titles[i]).bind(3, std::int64_t{kind}).ints(), title_path);
  }
  return at;
}

// The number in the name is matched by pattern instead of being assumed. regex_match needs the
// whole name to fit, so a longer name that merely contains the pattern is passed over.
std::string PhotosApp::join_table() {
  static const std::regex name("Z_[0-9]+ASSETS");
  for (const std::string& t : Query(db_, "SELECT name FROM sqlite_master WHERE type = 'table'").texts())
    if (std::regex_match(t, name)) return t;
  throw std::runtime_error("no album join table");
}

void PhotosApp::rename_album(std::string_view album, const std::string& new_title) {
  const std::int64_t pk = find(album, false);
  Statement(db_, "UPDATE ZGENERICALBUM SET ZTITLE = ? WHERE Z_PK = ?").run(new_title, pk);
}

void PhotosApp::move_album(std::string_view album, std::string_view folder) {
  const std::int64_t pk = find(album, false);
  // The new parent is resolved before anything is written, so an unknown folder leaves the album
  // where it was.
  const std::int64_t parent = folder.empty() ? root_folder() : find(folder, true);
  Statement(db_, "UPDATE ZGENERICALBUM SET ZPARENTFOLDER = ? WHERE Z_PK = ?").run(parent, pk);
}

// Marks the album as trashed and keeps its row and memberships; find and contents skip it from
// then on. The trash date is the creation date plus one day in seconds, so it depends on the row
// and not on the clock: a creation date of 0 gives 86400.
void PhotosApp::delete_album(std::string_view album) {
  const std::int64_t pk = find(album, false);
  Statement(db_, "UPDATE ZGENERICALBUM SET ZTRASHEDSTATE = 1, ZTRASHEDDATE = ZCREATIONDATE + 86400 WHERE Z_PK = ?")
      .run(pk);
}

std::string PhotosApp::album_column() {
  const std::string table = join_table();
  // The 8 is two characters of "Z_" plus six of "ASSETS". For Z_28ASSETS, ten characters long,
  // this takes two from position 2, "28", and builds Z_28ALBUMS.
  return "Z_" + table.substr(2, table.size() - 8) + "ALBUMS";  // Z_<n>ASSETS
}

std::int64_t PhotosApp::find_asset(std::string_view asset_path) {
  const auto slash = asset_path.rfind('/');
  if (slash == std::string_view::npos) throw std::runtime_error(std::string(asset_path) + ": not an asset path");
  return single(Query(db_, "SELECT Z_PK FROM ZASSET WHERE ZDIRECTORY = ? AND ZFILENAME = ?")
                    .bind(1, asset_path.substr(0, slash))
                    .bind(2, asset_path.substr(slash + 1))
                    .ints(),
                asset_path);
}

void PhotosApp::remove_from_album(std::string_view album, std::string_view asset_path) {
  const std::int64_t pk = find(album, false);
  const std::int64_t asset = find_asset(asset_path);
  const std::string sql =
      "DELETE FROM " + join_table() + " WHERE " + album_column() + " = ? AND " + join_asset_column() + " = ?";
  Statement(db_, sql).run(pk, asset);
  // The count belongs to the latest DELETE on this connection, so the check must directly follow
  // it. Zero means the photo was not in the album.
  if (sqlite3_changes(db_.get()) != 1) throw std::runtime_error(std::string(asset_path) + ": not in " + std::string(album));
}

void PhotosApp::add_to_album(std::string_view album, std::string_view asset_path) {
  add_member(find(album, false), find_asset(asset_path), std::string(asset_path) + ": already in " + std::string(album));
}

// Takes keys already resolved, so user albums and shared albums can both use it. `what` is the
// complete error text for an asset that is already a member.
void PhotosApp::add_member(std::int64_t pk, std::int64_t asset, std::string_view what) {
  const std::string table = join_table(), album_col = album_column();
  const std::int64_t already =
      Query(db_, "SELECT COUNT(*) FROM " + table + " WHERE " + album_col + " = ? AND " + join_asset_column() + " = ?")
          .bind(1, pk)
          .bind(2, asset)
          .ints()
          .front();
  if (already != 0) throw std::runtime_error(std::string(what));
  // The app keeps an album's order in steps of 1024, so that a photo can go between two others.
  const std::int64_t last =
      Query(db_, "SELECT COALESCE(MAX(" + join_order_column() + "), 0) FROM " + table + " WHERE " + album_col + " = ?")
          .bind(1, pk)
          .ints()
          .front();
  // The new photo goes last: a highest order value of 2048 gives 3072, and an empty album starts
  // at 1024.
  Statement(db_, "INSERT INTO " + table + " (" + album_col + ", " + join_asset_column() + ", " + join_order_column() +
                     ") VALUES (?,?,?)")
      .run(pk, asset, last + 1024);
}

// Shared by folders, user albums and shared albums, which differ in kind and UUID prefix. Siblings
// with the same title are not refused, but find then reports more than one match for that path.
std::string PhotosApp::insert_album(std::string_view parent, const std::string& title, int kind,
                                    const std::string& uuid_prefix) {
  const std::int64_t parent_pk = parent.empty() ? root_folder() : find(parent, true);
  const std::int64_t pk = Query(db_, "SELECT COALESCE(MAX(Z_PK), 0) + 1 FROM ZGENERICALBUM").ints().front();
  // The entity number is copied from the parent's row, which lives in the same table, so it fits
  // the database at hand without being written into the code.
  const std::int64_t entity = Query(db_, "SELECT Z_ENT FROM ZGENERICALBUM WHERE Z_PK = ?").bind(1, parent_pk).ints().front();
  // The UUID is the prefix plus the new key, such as FOLDER-12, which makes repeated runs on the
  // same database give the same rows.
  Statement(db_,
            "INSERT INTO ZGENERICALBUM (Z_PK, Z_ENT, Z_OPT, ZKIND, ZTRASHEDSTATE, ZCACHEDCOUNT, ZPARENTFOLDER, "
            "ZCREATIONDATE, ZTITLE, ZUUID) VALUES (?,?,1,?,0,0,?,0,?,?)")
      .run(pk, entity, kind, parent_pk, title, uuid_prefix + std::to_string(pk));
  // Returns the path in the form that find accepts, so it can name the new entry in a later call.
  return parent.empty() ? title : std::string(parent) + "/" + title;
}

std::string PhotosApp::create_folder(std::string_view parent, const std::string& title) {
  return insert_album(parent, title, KIND_FOLDER, "FOLDER-");
}

std::string PhotosApp::create_album(std::string_view folder, const std::string& title) {
  return insert_album(folder, title, KIND_USER_ALBUM, "ALBUM-");
}

void PhotosApp::rename_folder(std::string_view folder, const std::string& new_title) {
  const std::int64_t pk = find(folder, true);
  Statement(db_, "UPDATE ZGENERICALBUM SET ZTITLE = ? WHERE Z_PK = ?").run(new_title, pk);
}

// Renames the asset after its UUID and moves it to a directory worked out from its key. The files
// move first, then the row is pointed at the new place and the old name is kept as the original
// file name.
std::string PhotosApp::restore_from_icloud(std::string_view asset_path) {
  namespace fs = std::filesystem;
  if (!asset_path.starts_with("DCIM/")) throw std::runtime_error(std::string(asset_path) + ": not in DCIM");
  const std::int64_t pk = find_asset(asset_path);
  const std::string uuid = Query(db_, "SELECT ZUUID FROM ZASSET WHERE Z_PK = ?").bind(1, pk).texts().front();
  const std::string_view name = asset_path.substr(asset_path.rfind('/') + 1);
  const std::size_t dot = name.rfind('.');
  const std::string_view stem = name.substr(0, dot);
  const std::string directory = cpl_assets_directory(pk);
  // IMG_0001.JPG keeps its extension and becomes <uuid>.JPG; a name without a dot becomes the bare
  // UUID.
  const std::string file = uuid + std::string(dot == std::string_view::npos ? "" : name.substr(dot));
  fs::create_directories(root_ / directory);
  const fs::path from = root_ / fs::path(asset_path).parent_path();
  // A file that is not there is passed over and the database still changes, so a library without
  // its media can be edited too.
  if (fs::exists(root_ / asset_path)) fs::rename(root_ / asset_path, root_ / directory / file);
  // The movie half of a Live Photo shares the stem and follows under the same UUID. If the asset
  // is itself the .MOV, the step above has already moved it and nothing is found here.
  const fs::path movie = from / (std::string(stem) + ".MOV");
  if (fs::exists(movie)) fs::rename(movie, root_ / directory / (uuid + ".MOV"));
  // The edit's renders follow the file.
  const fs::path renders = render_folder(asset_path);
  if (fs::exists(renders)) {
    const fs::path to = render_folder(directory + "/" + file);
    // Only the parent is created: the renders folder is renamed as a whole, and the rename puts
    // the target in place.
    fs::create_directories(to.parent_path());
    fs::rename(renders, to);
  }
  Statement(db_, "UPDATE ZASSET SET ZDIRECTORY = ?, ZFILENAME = ? WHERE Z_PK = ?").run(directory, file, pk);
  Statement(db_, "UPDATE ZADDITIONALASSETATTRIBUTES SET ZORIGINALFILENAME = ? WHERE ZASSET = ?")
      .run(std::string(name), pk);
  return directory + "/" + file;
}

std::vector<std::int64_t> PhotosApp::shared_albums_titled(std::string_view title) {
  return Query(db_, "SELECT Z_PK FROM ZGENERICALBUM WHERE ZKIND = ? AND ZTITLE = ? AND ZTRASHEDSTATE = 0")
      .bind(1, std::int64_t{KIND_SHARED_ALBUM})
      .bind(2, title)
      .ints();
}

// The shared copy is an asset of its own, with a new key and file, so later changes to the source
// do not reach it.
std::string PhotosApp::add_to_shared_album(const std::string& title, std::string_view asset_path) {
  namespace fs = std::filesystem;
  const std::int64_t source = find_asset(asset_path);
  if (shared_albums_titled(title).empty()) insert_album("", title, KIND_SHARED_ALBUM, "SHARED-");
  // Looked up again after a possible insert. This also stops when several shared albums carry the
  // title.
  const std::int64_t album = single(shared_albums_titled(title), title);
  const std::int64_t pk = Query(db_, "SELECT COALESCE(MAX(Z_PK), 0) + 1 FROM ZASSET").ints().front();
  const std::string directory = "PhotoData/PhotoCloudSharingData/1000/" + std::to_string(album) + "/100CLOUD";
  const std::string name(asset_path.substr(asset_path.rfind('/') + 1));
  fs::create_directories(root_ / directory);
  // copy_file throws when the target exists, so a second photo of the same name in this album
  // stops here, before a row is added for it.
  if (fs::exists(root_ / asset_path)) fs::copy_file(root_ / asset_path, root_ / directory / name);
  // The copy takes type, dates and duration from the source row but starts neither trashed, hidden
  // nor favourite, so sharing a hidden photo gives a visible copy. Its UUID gets a prefix to stay
  // distinct from the source's.
  Statement(db_,
            "INSERT INTO ZASSET (Z_PK, Z_ENT, Z_OPT, ZKIND, ZKINDSUBTYPE, ZPLAYBACKSTYLE, ZDEPTHTYPE, ZTRASHEDSTATE, "
            "ZHIDDEN, ZFAVORITE, ZCLOUDLOCALSTATE, ZDATECREATED, ZADDEDDATE, ZMODIFICATIONDATE, ZDURATION, "
            "ZDIRECTORY, ZFILENAME, ZUNIFORMTYPEIDENTIFIER, ZUUID) SELECT ?, Z_ENT, Z_OPT, ZKIND, ZKINDSUBTYPE, "
            "ZPLAYBACKSTYLE, ZDEPTHTYPE, 0, 0, 0, 1, ZDATECREATED, ZADDEDDATE, ZMODIFICATIONDATE, ZDURATION, ?, "
            "ZFILENAME, ZUNIFORMTYPEIDENTIFIER, 'SHARED-' || ZUUID FROM ZASSET WHERE Z_PK = ?")
      .run(pk, directory, source);
  // Not every schema has this column, and an UPDATE naming a missing one would fail.
  if (asset_columns().contains("ZSAVEDASSETTYPE"))
    Statement(db_, "UPDATE ZASSET SET ZSAVEDASSETTYPE = ? WHERE Z_PK = ?").run(SAVED_IN_SHARED_ALBUM, pk);
  add_member(album, pk, name + ": already in " + title);
  return directory + "/" + name;
}

void PhotosApp::rename_shared_album(std::string_view title, const std::string& new_title) {
  Statement(db_, "UPDATE ZGENERICALBUM SET ZTITLE = ? WHERE Z_PK = ?").run(new_title, single(shared_albums_titled(title), title));
}

// Removes the album and its copies outright, where delete_album just marks a row as trashed. The
// member keys are read first, because the join rows that list them are deleted near the end.
void PhotosApp::leave_shared_album(std::string_view title) {
  namespace fs = std::filesystem;
  const std::int64_t album = single(shared_albums_titled(title), title);
  const std::string table = join_table(), album_col = album_column();
  const auto copies =
      Query(db_, "SELECT " + join_asset_column() + " FROM " + table + " WHERE " + album_col + " = ?").bind(1, album).ints();
  // Holds those of the two tables that exist in this database, so the loop below does not name a
  // missing one.
  std::set<std::string> per_asset_tables;
  for (const std::string& t : Query(db_, "SELECT name FROM sqlite_master WHERE type = 'table' AND name IN "
                                         "('ZADDITIONALASSETATTRIBUTES', 'ZINTERNALRESOURCE')")
                                  .texts())
    per_asset_tables.insert(t);
  Query place(db_, "SELECT ZDIRECTORY || '/' || ZFILENAME FROM ZASSET WHERE Z_PK = ?");
  for (const std::int64_t copy : copies) {
    // The album's folder, PhotoData/PhotoCloudSharingData/<person>/<album>, goes with its copies.
    const auto where = place.bind(1, copy).texts();
    // Limits the recursive delete to the shared area; a member stored elsewhere, such as in DCIM,
    // loses its row but keeps its file.
    if (!where.empty() && where.front().starts_with("PhotoData/PhotoCloudSharingData/"))
      fs::remove_all((root_ / where.front()).parent_path().parent_path());
    for (const std::string& t : per_asset_tables) Statement(db_, "DELETE FROM " + t + " WHERE ZASSET = ?").run(copy);
    Statement(db_, "DELETE FROM ZASSET WHERE Z_PK = ?").run(copy);
  }
  Statement(db_, "DELETE FROM " + table + " WHERE " + album_col + " = ?").run(album);
  Statement(db_, "DELETE FROM ZGENERICALBUM WHERE Z_PK = ?").run(album);
}

void PhotosApp::set_hidden(std::string_view asset_path, bool hidden) {
  Statement(db_, "UPDATE ZASSET SET ZHIDDEN = ? WHERE Z_PK = ?").run(hidden ? 1 : 0, find_asset(asset_path));
}

void PhotosApp::set_favorite(std::string_view asset_path, bool favorite) {
  Statement(db_, "UPDATE ZASSET SET ZFAVORITE = ? WHERE Z_PK = ?").run(favorite ? 1 : 0, find_asset(asset_path));
}

// DCIM/100APPLE/IMG_0001.HEIC maps to PhotoData/Mutations/DCIM/100APPLE/IMG_0001/Adjustments under
// the root. The extension is dropped, so files that share a stem share this folder.
std::filesystem::path PhotosApp::render_folder(std::string_view asset_path) const {
  const std::string_view stem = asset_path.substr(0, asset_path.rfind('.'));
  return root_ / "PhotoData" / "Mutations" / std::filesystem::path(std::string(stem)) / "Adjustments";
}

// Writes the render files first and then marks the row as edited. Editing again overwrites the
// renders, and the paths of the files written are returned.
std::vector<std::filesystem::path> PhotosApp::edit(std::string_view asset_path, const std::string& look) {
  namespace fs = std::filesystem;
  const std::int64_t pk = find_asset(asset_path);
  const fs::path folder = render_folder(asset_path);
  fs::create_directories(folder);
  const std::string shown = render_name(std::string(asset_path));
  std::vector<fs::path> renders = {folder / shown};
  const fs::path original = root_ / asset_path;
  // A photo with a .MOV of the same stem beside it is a Live Photo and gets a movie render as
  // well. For a video the first render already has that name, so it is not added twice.
  if (shown != "FullSizeRender.mov" && fs::exists(original.parent_path() / (original.stem().string() + ".MOV")))
    renders.push_back(folder / "FullSizeRender.mov");
  for (const fs::path& render : renders) {
    std::ofstream f(render, std::ios::binary | std::ios::trunc);
    f << "edit of " << asset_path << " as " << render.filename().string() << ": " << look;
    // The flush brings out errors still hidden in the buffer, and it also fails if the file could
    // not be opened.
    if (!f.flush()) throw std::runtime_error("cannot write " + render.string());
  }
  std::ofstream(folder / "Adjustments.plist", std::ios::trunc) << "recipe: " << look;
  // The column that marks an edit, and the value it takes, depend on which columns this schema
  // has.
  const EditFlag flag = edit_flag_in(asset_columns());
  // The adjustment time works as a counter: NULL becomes 1, then 2, so it differs after every edit
  // even when the look is the same.
  Statement(db_, "UPDATE ZASSET SET " + std::string(flag.column) + " = " + std::to_string(flag.edited) +
                 ", ZADJUSTMENTTIMESTAMP = COALESCE(ZADJUSTMENTTIMESTAMP, 0) + 1 "
                 "WHERE Z_PK = ?").run(pk);
  return renders;
}

void PhotosApp::revert(std::string_view asset_path) {
  const std::int64_t pk = find_asset(asset_path);
  // Removing a folder that does not exist is no error, so reverting an unedited photo succeeds.
  std::filesystem::remove_all(render_folder(asset_path));
  // NULL, not 0, puts the row back to having no adjustment; the next edit starts again at 1.
  Statement(db_, "UPDATE ZASSET SET " + std::string(edit_flag_in(asset_columns()).column) +
                 " = 0, ZADJUSTMENTTIMESTAMP = NULL WHERE Z_PK = ?").run(pk);
}

std::set<std::string> PhotosApp::asset_columns() {
  std::set<std::string> columns;
  for (const std::string& c : Query(db_, "SELECT name FROM pragma_table_info('ZASSET')").texts()) columns.insert(c);
  return columns;
}

// Walks the folders level by level, giving each folder's direct children in key order. With Travel
// and Pets at the top and Rome inside Travel, the result is Travel, Pets, Travel/Rome. Shared
// albums, untitled rows and trashed rows are left out.
std::vector<PhotosApp::Entry> PhotosApp::contents() {
  std::vector<Entry> out;
  Query children(db_,
                 "SELECT Z_PK FROM ZGENERICALBUM WHERE ZPARENTFOLDER = ? AND ZTRASHEDSTATE = 0 AND ZTITLE IS NOT NULL "
                 "AND ZKIND IN (?, ?) ORDER BY Z_PK");
  Query title(db_, "SELECT ZTITLE FROM ZGENERICALBUM WHERE Z_PK = ?");
  Query kind(db_, "SELECT ZKIND FROM ZGENERICALBUM WHERE Z_PK = ?");
  // Members come in the album's own order, without trashed or hidden photos; a NULL hidden flag
  // counts as visible.
  Query members(db_, "SELECT a.ZDIRECTORY || '/' || a.ZFILENAME FROM " + join_table() + " j JOIN ZASSET a ON a.Z_PK = j." +
                         join_asset_column() + " WHERE j." + album_column() +
                         " = ? AND a.ZTRASHEDSTATE = 0 AND COALESCE(a.ZHIDDEN, 0) = 0 ORDER BY j." +
                         join_order_column());
  std::vector<std::pair<std::int64_t, std::string>> folders = {{root_folder(), ""}};
  // The list grows while it is walked, as each folder found is appended, so this goes by index:
  // appending may invalidate iterators.
  for (std::size_t i = 0; i < folders.size(); ++i) {
    // Copied rather than referenced, because the emplace_back below can move the elements.
    const auto [parent, parent_path] = folders[i];
    // ints gathers all the rows before the body runs, so the other queries can be rebound freely
    // inside the loop.
    for (const std::int64_t pk :
         children.bind(1, parent).bind(2, std::int64_t{KIND_USER_ALBUM}).bind(3, std::int64_t{KIND_FOLDER}).ints()) {
      Entry e;
      const std::string own = title.bind(1, pk).texts().front();
      e.path = parent_path.empty() ? own : parent_path + "/" + own;
      e.folder = kind.bind(1, pk).ints().front() == KIND_FOLDER;
      if (e.folder)
        folders.emplace_back(pk, e.path);
      else
        e.members = members.bind(1, pk).texts();
      out.push_back(std::move(e));
    }
  }
  return out;
}

// Leaves out trashed assets alone; hidden photos and shared copies are listed too.
std::vector<std::string> PhotosApp::library_items() {
  return Query(db_, "SELECT ZDIRECTORY || '/' || ZFILENAME FROM ZASSET WHERE ZTRASHEDSTATE = 0 ORDER BY Z_PK").texts();
}

// Tests for any value above 0, as the number that marks an edit depends on the schema's column,
// while revert writes 0 to it.
std::vector<std::string> PhotosApp::edited_items() {
  return Query(db_, "SELECT ZDIRECTORY || '/' || ZFILENAME FROM ZASSET WHERE ZTRASHEDSTATE = 0 AND " +
                        std::string(edit_flag_in(asset_columns()).column) + " > 0 ORDER BY Z_PK")
      .texts();
}

std::vector<std::string> PhotosApp::hidden_items() {
  return Query(db_,
               "SELECT ZDIRECTORY || '/' || ZFILENAME FROM ZASSET WHERE ZTRASHEDSTATE = 0 AND ZHIDDEN = 1 ORDER BY Z_PK")
      .texts();
}

}  // namespace samplelib
