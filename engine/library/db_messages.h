#pragma once
// What a user reads when the Photos database cannot be read: the file, what went wrong in plain
// words (in the current language), and the database's own message for whoever they send it to.
#include <string>
#include <string_view>

namespace ae {

// `code` is SQLite's result code (extended codes allowed), `detail` its message, `file` the
// database file the failure concerns (empty when none is known).
std::string db_failure_text(int code, std::string_view detail, std::string_view file);

}  // namespace ae
