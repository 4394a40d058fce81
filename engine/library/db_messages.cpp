/*
 * Composes the message for a failed database read. The result code selects a bilingual reason from
 * a table, the database's own message follows in brackets, and advice to fetch the file again is
 * added only for reasons marked as damage.
 */
#include "engine/library/db_messages.h"

#include <sqlite3.h>

#include <array>

#include "engine/frame/language.h"

namespace ae {
namespace {

struct Reason {
  int code;  // primary result code
  TextPair text;
  bool damaged = false;  // a fresh copy from the phone may cure it
};

constexpr std::array<Reason, 9> REASONS = {{
    {SQLITE_CORRUPT, {"ファイルが壊れています", "the file is damaged"}, true},
    {SQLITE_NOTADB, {"データベースのファイルではないか、壊れています", "the file is not a database, or it is damaged"}, true},
    {SQLITE_INTERRUPT,
     {"読み取りの手間が写真ライブラリとしてはあり得ないほど大きいため中止しました（壊れたファイルか、細工されたファイルです）",
      "reading it took far more work than any photo library needs, so it was stopped (the file is damaged or "
      "crafted)"},
     true},
    {SQLITE_CANTOPEN, {"ファイルを開けません", "the file cannot be opened"}},
    {SQLITE_IOERR, {"ディスクから読めません", "the disk could not be read"}},
    {SQLITE_NOMEM, {"メモリが足りません", "there is not enough memory"}},
    {SQLITE_TOOBIG, {"値が大きすぎます", "it holds a value that is too large"}},
    {SQLITE_BUSY, {"ほかのプログラムが使用中です", "another program is using it"}},
    {SQLITE_ERROR, {"写真ライブラリの形になっていません", "its tables are not shaped like a photo library's"}},
}};

constexpr TextPair OTHER = {"データベースのエラーです", "a database error occurred"};
constexpr TextPair FETCH_AGAIN = {"『アルバム情報を取り直す』（--refresh-db）で iPhone から取り直してください。",
                                  "Fetch it from the iPhone again: tick 'Refresh album info' (--refresh-db)."};

}  // namespace

std::string db_failure_text(int code, std::string_view detail, std::string_view file) {
  // The low byte of an extended code is its primary code: 266 (SQLITE_IOERR_READ) becomes 10,
  // SQLITE_IOERR, and so finds its table entry.
  const int primary = code & 0xff;
  // A code without a table entry keeps this general text, and with damaged left false it brings no
  // advice to fetch again.
  Reason reason{primary, OTHER};
  for (const Reason& r : REASONS)
    if (r.code == primary) reason = r;
  std::string what = reason.text.pick() + " (" + std::string(detail) + ")";
  if (reason.damaged) what += "\n   " + FETCH_AGAIN.pick();
  // The reason has already been picked in one language, so the same string goes into both
  // arguments of t().
  if (file.empty()) return t("写真データベースを読めません: " + what, "Cannot read the Photos database: " + what);
  return t("写真データベースを読めません: " + std::string(file) + "\n   " + what,
           "Cannot read the Photos database: " + std::string(file) + "\n   " + what);
}

}  // namespace ae
