#pragma once
// Small Photos libraries written by tests with plain SQL.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace ae::test {

// Runs an SQL script on a database file, creating it when missing.
void exec_sql(const std::filesystem::path& db, const std::string& sql);

// The three tables a library needs, in the layout of a recent phone, with the trash and folder
// columns and a Z_FOK column in the join table.
inline const std::string BASE_SCHEMA = R"(
CREATE TABLE ZASSET (Z_PK INTEGER PRIMARY KEY, ZDIRECTORY VARCHAR, ZFILENAME VARCHAR, ZTRASHEDSTATE INTEGER DEFAULT 0,
  ZDATECREATED TIMESTAMP, ZKIND INTEGER, ZKINDSUBTYPE INTEGER, ZPLAYBACKSTYLE INTEGER, ZDEPTHTYPE INTEGER);
CREATE TABLE ZGENERICALBUM (Z_PK INTEGER PRIMARY KEY, ZTITLE VARCHAR, ZKIND INTEGER, ZTRASHEDSTATE INTEGER DEFAULT 0,
  ZPARENTFOLDER INTEGER, ZUUID VARCHAR);
CREATE TABLE Z_28ASSETS (Z_28ALBUMS INTEGER, Z_3ASSETS INTEGER, Z_FOK_3ASSETS INTEGER);
)";

// INSERT statements for the base schema.
std::string asset_sql(std::int64_t pk, const std::string& file, const std::string& dir = "DCIM/100APPLE");
std::string album_sql(std::int64_t pk, const std::optional<std::string>& title, int kind = 2,
                      std::optional<std::int64_t> parent = std::nullopt, const std::string& uuid = "");
std::string member_sql(std::int64_t album, std::int64_t asset, const std::string& table = "Z_28ASSETS");

// SQL literal of a text.
std::string quoted(const std::string& text);

}  // namespace ae::test
