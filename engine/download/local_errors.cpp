/*
 * Classifies failures by the error number behind an exception and builds the error shown to the
 * user. Both predicates pass their own table to number_in, which works on the number that
 * platform::error_number derives from the exception's code. local_io_error combines the text from
 * _local_io_message with that same number, so a catcher can still tell the cases apart.
 */
#include "engine/download/local_errors.h"

#include <algorithm>

#include "engine/frame/language.h"
#include "engine/platform/error_numbers.h"
#include "engine/platform/paths.h"

namespace ae {
namespace {

template <std::size_t N>
bool number_in(const std::exception& e, const std::array<int, N>& numbers) {
  // Anything but a system_error carries no code, so both predicates answer false for it.
  // std::filesystem::filesystem_error derives from system_error and is therefore covered.
  const auto* os = dynamic_cast<const std::system_error*>(&e);
  if (!os) return false;
  const auto number = platform::error_number(os->code());
  // The number is optional: a code that yields none matches neither table and counts as neither
  // fatal nor transient.
  return number && std::find(numbers.begin(), numbers.end(), *number) != numbers.end();
}

}  // namespace

bool _fatal_local(const std::exception& e) { return number_in(e, FATAL_ERRNOS); }

bool _transient_local(const std::exception& e) { return number_in(e, TRANSIENT_ERRNOS); }

std::string _local_io_message(const std::system_error& e, const std::filesystem::path& path) {
  const std::string shown = platform::utf8(path);
  // An optional without a value never equals ENOSPC, so an error without a number gets the general
  // text below. A full disk has its own text because advice about scanners and open folders would
  // not help there.
  if (platform::error_number(e.code()) == ENOSPC)
    return t("保存先の空き容量が足りません: " + shown + "\n   空きを増やしてから、もう一度実行してください（続きから再開します）。",
             "Not enough free space on the destination: " + shown + "\n   Free up space and run again (it resumes).");
  // This text comes from the code's error category, not from t, so both language forms carry the
  // same wording.
  const std::string error = e.code().message();
  return t("保存先に書き込めません: " + shown + "\n   " + error +
               "\n   よくある原因と対処:"
               "\n   1) ウイルス対策ソフトがファイルを掴んでいる（最も多い）"
               "\n      → 保存先フォルダを Windows セキュリティの『除外』に追加してください"
               "\n        （設定 → プライバシーとセキュリティ → Windowsセキュリティ →"
               "\n         ウイルスと脅威の防止 → 設定の管理 → 除外の追加または削除）"
               "\n   2) 保存先ドライブの『内容にインデックスを付ける』が有効"
               "\n      → ドライブのプロパティでオフにすると安定します"
               "\n   3) エクスプローラーで保存先を開いたままにしている → 閉じてください"
               "\n   ※ 取得済みのファイルは残っています。対処後にもう一度実行すれば続きから再開します。",
           "Cannot write to the destination: " + shown + "\n   " + error +
               "\n   Common causes:"
               "\n   1) Antivirus is holding the file (most common)"
               "\n      -> Add the destination folder to Windows Security exclusions"
               "\n   2) Drive indexing is enabled -> turn it off in the drive properties"
               "\n   3) The destination folder is open in Explorer -> close it"
               "\n   Files already downloaded are kept; run again to resume.");
}

LocalIOError local_io_error(const std::system_error& e, const std::filesystem::path& path) {
  return LocalIOError(_local_io_message(e, path), platform::error_number(e.code()));
}

}  // namespace ae
