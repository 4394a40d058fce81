#pragma once
// Every text the window shows, in Japanese and English, keyed by short names. A key is checked
// while compiling: S("titel") does not build. Keys put together at run time (step numbers, phase
// names) go through TextKey::find, which says when there is no such text.
#include <array>
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/run/version.rc.h"

namespace ae::gui {

inline constexpr std::string_view VERSION = AE_PRODUCT_VERSION_TEXT;

struct TextEntry {
  std::string_view key;
  std::string_view ja;
  std::string_view en;
};

// clang-format off
inline constexpr TextEntry STR[] = {
    // Header, cards, panels and footer.
    {"title", "Orvanel アルバムバックアップ", "Orvanel Album Backup"},
    {"tagline", "iPhoneのアルバム構成をそのまま、パソコンのフォルダに保存します。1 → 2 → 3 の順に進めてください。",
     "Backs up your iPhone albums as folders on this PC, keeping the same structure. Follow steps 1 → 2 → 3."},
    {"device", "iPhone", "iPhone"},
    {"dev_none", "未接続 — 「1 接続を確認」を押してください", "Not connected — press \"1 Check connection\""},
    {"dev_ok", "接続済み", "Connected"},
    {"dev_wait_trust", "『信頼』待ち — iPhoneのロックを解除し『信頼』をタップしてください",
     "Waiting for \"Trust\" — unlock the iPhone and tap \"Trust\""},
    {"dev_wait_unlock", "ロック解除待ち — iPhoneのロックを解除してください", "Waiting for unlock — unlock the iPhone"},
    {"dev_items", "写真・動画", "Photos & videos"},
    {"dev_albums", "アルバム", "Albums"},
    {"dest", "保存先", "Save to"},
    {"dest_ph", "例: E:\\iPhoneAlbums", "e.g. E:\\iPhoneAlbums"},
    {"browse", "フォルダを選ぶ", "Choose folder…"},
    {"dest_title", "保存先フォルダを選ぶ", "Choose destination folder"},
    {"settings", "バックアップ設定", "Backup settings"},
    {"show_log", "詳細ログ", "Details"},
    {"all", "すべて", "All"},
    {"none", "なし", "None"},
    {"copy_log", "ログをコピー", "Copy log"},
    {"copied", "ログをコピーしました", "Log copied"},
    {"about", "このツールについて", "About"},
    {"idle", "待機中", "Ready"},
    {"last_backup", "最後のバックアップ", "Last backup"},
    {"items", "項目", "items"},
    {"entries", "件", "entries"},
    {"never", "まだ実行していません", "not yet"},
    {"credit", "Orvanel 制作", "Made by Orvanel"},
    // Steps, jobs and the status line.
    {"step1", "接続を確認", "Check connection"},
    {"step2", "アルバムを確認", "Review albums"},
    {"step3", "バックアップを始める", "Start backup"},
    {"stop", "中止", "Stop"},
    {"stopping", "中止しています…", "Stopping…"},
    {"label_probe", "接続の確認", "Connection check"},
    {"label_list", "アルバムの確認", "Album review"},
    {"label_run", "バックアップ", "Backup"},
    {"running", "{label}を実行中…", "{label}…"},
    {"finished", "{label}が終わりました", "{label} finished"},
    {"stopped", "中止しました（続きから再開できます）", "Stopped (you can resume)"},
    {"lost", "iPhoneとの接続が切れました（つなぎ直して3を押すと続きから）", "Lost connection (reconnect and press 3 to resume)"},
    {"local_io", "保存先に書き込めません（空き容量や権限を確認してください）",
     "Cannot write to the destination (check free space and permissions)"},
    {"aborted", "中断しました。上のメッセージを確認してください", "Aborted. See the message above"},
    {"error", "エラーで止まりました。「ログをコピー」で内容を共有してください", "Stopped with an error. Use \"Copy log\" to share it"},
    {"no_phone_chosen", "iPhoneが選ばれなかったので、接続の確認をやめました", "No iPhone was chosen, so the connection check stopped"},
    {"stop_status", "中止しています…（今のファイルの区切りで止まります）", "Stopping… (finishes the current file)"},
    {"disc_status", "iPhoneとの接続が切れました。つなぎ直してください（自動で再開します）",
     "Lost connection to the iPhone. Reconnect the cable (resumes automatically)"},
    {"reconn_status", "再接続しました。続きから再開しています…", "Reconnected. Resuming…"},
    {"trust_status", "iPhoneで「信頼」がタップされるのを待っています（タップすると自動で続きます）",
     "Waiting for \"Trust\" to be tapped on the iPhone (it goes on by itself)"},
    {"unlock_status", "iPhoneのロックが解除されるのを待っています（解除すると自動で続きます）",
     "Waiting for the iPhone to be unlocked (it goes on by itself)"},
    {"trusted_status", "iPhoneにつながりました", "Connected to the iPhone"},
    {"free_status", "iPhoneとの通信は終了。ケーブルを外しても大丈夫です（PC内の処理を続けています）",
     "Done with the iPhone. You can unplug it (still organizing files on the PC)"},
    {"dest_lost_status", "保存先が見えなくなりました。ドライブの接続を確認してください（自動で再開します）",
     "The destination is unavailable. Reconnect the drive (resumes automatically)"},
    {"dest_back_status", "保存先が戻りました。続きから再開しています…", "The destination is back. Resuming…"},
    // Option boxes of the settings panel.
    {"opt_date", "ファイル名の先頭に撮影日時を付ける（名前順＝撮影順になる）",
     "Prefix file names with the capture date (name order = shooting order)"},
    {"opt_skip", "写真のダウンロードは飛ばし、フォルダ分けだけやり直す", "Skip downloading; only redo the folder organization"},
    {"opt_refresh", "アルバム情報を取り直す（iPhoneで写真やアルバムを変えた後に）",
     "Refresh album info (after changing photos/albums on the iPhone)"},
    {"opt_prune", "iPhoneで消した・アルバムから外した写真を「_削除済み」へ移す（削除はしない）",
     "Move photos deleted/removed on the iPhone into \"_Removed\" (never deletes)"},
    {"opt_fast", "2回目以降を高速化する（取得済みファイルの確認を省く。端末側で写真が差し替わった場合は気づけません）",
     "Speed up re-runs (skip verifying downloaded files; replaced photos are missed)"},
    {"opt_hidden", "非表示の写真も「_非表示」に保存する（オフ: 取り込まず、前の「_非表示」は「_削除済み」へ移す）",
     "Also keep hidden photos, in \"_Hidden\" (off: leave them out; an earlier \"_Hidden\" moves into \"_Removed\")"},
    {"opt_favorites", "お気に入りを「_お気に入り」にもまとめる", "Also gather the favorites in \"_Favorites\""},
    {"opt_edits", "編集した写真は編集後も「…_edited」として元の写真の隣に保存する（オフ: 元の写真だけ）",
     "Also keep the edits of edited photos, as \"…_edited\" beside the originals (off: only the originals)"},
    {"media_on", "種類別フォルダも作る（アルバム未所属の動画などを探しやすく。容量は増えません）",
     "Also create folders by media type (find videos etc. not in any album; no extra space)"},
    // Dialogs and notices.
    {"busy", "処理中です。終わるまでお待ちください。", "Still working. Please wait until it finishes."},
    {"need_dest", "保存先フォルダを選んでください。", "Please choose a destination folder."},
    {"dest_not_full",
     "保存先は、ドライブから始まる完全な場所（例: D:\\iPhoneバックアップ）で入力するか、「フォルダを選ぶ」で選んでください。\n\n入力された保存先: {path}",
     "Please type the destination as a full location starting with its drive (e.g. D:\\iPhone Backup), or use \"Choose folder…\".\n\nYou typed: {path}"},
    {"confirm_run",
     "写真の実体をすべてダウンロードします。\n数十〜数百GB・数時間かかることがあります。\n\n・PCがスリープしない設定にする\n・iPhoneはロックせず、つないだままにする\n\n開始しますか？",
     "This downloads all photo files.\nIt can take hours and tens to hundreds of GB.\n\n• Prevent the PC from sleeping\n• Keep the iPhone unlocked and connected\n\nStart now?"},
    {"confirm_stop", "処理を中止しますか？\n\n取得済みのファイルは残り、次回は続きから再開できます。",
     "Stop now?\n\nDownloaded files are kept; the next run resumes from here."},
    {"yes", "はい", "Yes"},
    {"no", "いいえ", "No"},
    {"close", "閉じる", "Close"},
    {"disc_title", "接続が切れました", "Connection lost"},
    {"trust_title", "iPhoneで「信頼」をタップしてください", "Tap \"Trust\" on the iPhone"},
    {"unlock_title", "iPhoneのロックを解除してください", "Unlock the iPhone"},
    {"dest_lost_title", "保存先が見えなくなりました", "Destination unavailable"},
    {"about_body",
     "iPhoneの写真とビデオを、「写真」アプリと同じアルバムとフォルダの構成のまま、このPCのフォルダに保存します。\n\n・iPhoneの中の写真を変えたり消したりすることはありません。\n・いくつものアルバムに入っている写真も、ディスクの容量は1枚分だけです。\n・途中で止めても、次回は続きから再開できます。",
     "Saves the photos and videos of your iPhone into folders on this PC, with the same albums and album folders as the Photos app.\n\n• Nothing on the iPhone is changed or deleted.\n• A photo that is in several albums takes its disk space only once.\n• A backup that was stopped resumes where it left off."},
    {"about_version", "バージョン {version}", "Version {version}"},
    {"choose_phone_title", "使うiPhoneを選んでください", "Choose the iPhone to use"},
    {"choose_phone_body", "iPhoneが{n}台つながっています。バックアップするiPhoneを選んでください。\n選んだiPhoneは次回も使います。",
     "{n} iPhones are connected. Choose the one to back up.\nThe same iPhone is used next time."},
    {"use_phone", "このiPhoneを使う", "Use this iPhone"},
    {"cancel", "キャンセル", "Cancel"},
    {"other_phone_title", "別のiPhoneのフォルダです", "Another iPhone's folder"},
    // Lines written to the log.
    {"intro", "iPhoneをUSBでつなぎ、ロックを解除して「信頼」をタップしたら、「1 接続を確認」を押してください。\n",
     "Connect the iPhone by USB, unlock it, tap \"Trust\", then press \"1 Check connection\".\n"},
    {"stopped_log", "\n■ 中止しました。取得済みのファイルはそのまま残っています。\n  続きから再開するには、もう一度「{button}」を押してください。\n",
     "\n■ Stopped. Downloaded files are kept.\n  Press \"{button}\" again to resume.\n"},
    // A job that threw what no error family knows: its message and the report that follows it.
    {"unknown_error_log", "\n❌ 原因のわからないエラーが起きました\n   （標準の例外ではありません）\n",
     "\n❌ An unknown error occurred\n   (not a standard exception)\n"},
    {"probe_choose", "📱 iPhoneが{n}台つながっています。使うiPhoneを選んでください。", "📱 {n} iPhones are connected. Choose the one to use."},
    {"phone_forgotten", "📱 前回選んだiPhone（UDID {udid}）はつながっていないので、つながっている1台を使います。",
     "📱 The iPhone chosen last time (UDID {udid}) is not connected, so the connected one is used."},
    {"probe_ok", "✅ 接続できました  {name} / iOS {version}", "✅ Connected  {name} / iOS {version}"},
    {"probe_db", "✅ アルバム情報を読めます（{mb} MB）", "✅ Album info is readable ({mb} MB)"},
    {"probe_next", "次は「2 アルバムを確認」を押してください。初回はアルバム情報の取得に10〜20分かかります。",
     "Next, press \"2 Review albums\". The first time takes 10–20 minutes to fetch album info."},
    {"probe_ng", "⚠ アルバム情報にUSB経由で届きません。このiOSバージョンは未対応の可能性があります。",
     "⚠ Album info is not reachable over USB. This iOS version may be unsupported."},
    // Progress card.
    {"phase_db", "アルバム情報を取得中", "Fetching album info"},
    {"phase_read", "アルバムを読み込み中", "Reading albums"},
    {"phase_scan", "iPhone内の写真を調べています", "Listing photos on the iPhone"},
    {"phase_download", "写真をダウンロード中", "Downloading photos"},
    {"phase_cache", "キャッシュを確認中", "Checking the cache"},
    {"phase_reconcile", "アルバムの名前と場所の変更を反映中", "Following renamed and moved albums"},
    {"phase_organize", "フォルダに整理中", "Organizing into folders"},
    {"elapsed", "経過", "Elapsed"},
    {"remain", "残り", "Left"},
    {"reassure", "取得済みのファイルは保存されています。中止しても次回は続きから再開できます。",
     "Files already downloaded are saved. You can stop and resume later."},
    {"waiting_reconnect", "再接続を待っています", "Waiting for the device"},
    {"waiting_trust", "「信頼」のタップを待っています", "Waiting for \"Trust\""},
    {"waiting_unlock", "ロックの解除を待っています", "Waiting for the iPhone to be unlocked"},
    {"dest_waiting", "保存先の復帰を待っています", "Waiting for the destination"},
    // Names read out by screen readers for controls that show no words of their own.
    {"lang_switch", "表示言語", "Display language"},
    {"symbol_question", "確認", "Question"},
    {"symbol_message", "お知らせ", "Message"},
    {"symbol_info", "情報", "Information"},
};
// clang-format on

inline constexpr std::size_t TEXT_COUNT = std::size(STR);

consteval bool keys_are_unique() {
  for (std::size_t i = 0; i < TEXT_COUNT; ++i) {
    for (std::size_t j = i + 1; j < TEXT_COUNT; ++j) {
      if (STR[i].key == STR[j].key) return false;
    }
  }
  return true;
}
static_assert(keys_are_unique(), "two texts share a key");

// A key of STR. Built from a literal, it is checked while compiling.
class TextKey {
 public:
  consteval TextKey(const char* name) : index_(index_of(name)) {}  // NOLINT: literals convert
  // The key of that name, or nothing when STR has no such text.
  static std::optional<TextKey> find(std::string_view name);
  std::size_t index() const { return index_; }
  std::string_view name() const { return STR[index_].key; }
  friend bool operator==(TextKey, TextKey) = default;

 private:
  explicit constexpr TextKey(std::size_t index) : index_(index) {}
  static consteval std::size_t index_of(std::string_view name) {
    for (std::size_t i = 0; i < TEXT_COUNT; ++i) {
      if (STR[i].key == name) return i;
    }
    throw "unknown text key";  // not a constant expression: the build stops here
  }
  std::size_t index_;
};

// The text of the key in the language: Japanese for "ja", English otherwise.
std::string_view text_in(TextKey key, std::string_view lang);

// The text with every placeholder replaced by its value, scanning the text once, so that a value
// that itself looks like a placeholder ("{name}", "%1") stays as it is.
std::string fill(std::string_view text,
                 std::initializer_list<std::pair<std::string_view, std::string_view>> values);
std::string fill(std::string_view text, std::span<const std::pair<std::string_view, std::string_view>> values);

// A text of the table kept as what it means rather than as written, so that the window can show
// it again after a language switch: its key and, for each placeholder, the key of the text that
// fills it.
struct Phrase {
  TextKey key;
  std::vector<std::pair<std::string_view, TextKey>> values = {};
  friend bool operator==(const Phrase&, const Phrase&) = default;
};

// The phrase in the language, its placeholders filled in that language too.
std::string phrase_text(const Phrase& phrase, std::string_view lang);

// The key of a step button's label: "step1" to "step3"; nothing for another number.
std::optional<TextKey> step_key(int step);
// The key of a progress phase's label, "phase_" and the phase name; nothing for an unknown phase.
std::optional<TextKey> phase_key(std::string_view phase);

// The option boxes of the settings panel, top to bottom.
inline constexpr std::array<TextKey, 8> OPTION_BOX_KEYS = {"opt_date", "opt_skip",   "opt_refresh",   "opt_prune",
                                                           "opt_fast", "opt_hidden", "opt_favorites", "opt_edits"};

// The order of the media-type boxes in the settings panel (left to right, rows of five).
inline constexpr std::array<std::string_view, 10> MEDIA_ORDER = {
    "ビデオ", "セルフィー", "Live Photos", "ポートレート", "パノラマ",
    "タイムラプス", "スローモーション", "スクリーンショット", "画面録画", "アニメーション",
};

}  // namespace ae::gui
