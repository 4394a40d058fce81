/*
 * Turns the command line into RunOptions and CliActions, refuses combinations that do not fit
 * together, then lists devices, verifies or starts a run. The parser's callbacks write straight
 * into the two structs, so both must outlive the parser that build_parser returns. The language
 * has to be set before the parser is built, because t picks the help texts while the options are
 * being added. The exit code is 0 for success, 1 for a stopped run or a failed verification, and 2
 * for a usage error.
 */
#include "engine/run/cli.h"

#include <cstdio>
#include <exception>
#include <iostream>

#include "engine/frame/console.h"
#include "engine/platform/crash_hook.h"
#include "engine/platform/keep_awake.h"
#include "engine/run/cli_language.h"
#include "engine/run/phone_list.h"
#include "engine/run/version.rc.h"

namespace ae {
namespace {

// CLI11 prints "--out TEXT"; the option text names are kept as the user typed them.
void add_value(CLI::App& app, const std::string& name, std::optional<std::string>& field, const std::string& help) {
  // The callback keeps a reference to the field and runs only when the option was given, so an
  // absent option leaves the field empty and cli_main can test for that.
  app.add_option_function<std::string>(name, [&field](const std::string& v) { field = v; }, help)->type_name("TEXT");
}

// An option that takes one of a few words, e.g. "--hidden folder|skip"; any other word is a usage
// error that names the ones it takes.
template <class T>
void add_choice(CLI::App& app, const std::string& name, T& field, std::vector<std::pair<std::string, T>> words,
                const std::string& help) {
  std::string listed;
  for (const auto& [word, value] : words) listed += (listed.empty() ? "" : "|") + word;
  // The callback runs during parsing, after this function has returned, so it owns copies of the
  // words, the name and the list. Only the field is held by reference.
  app.add_option_function<std::string>(
         name,
         [&field, words, name, listed](const std::string& v) {
           // The match is exact, including letter case: for --hidden, "skip" is taken and "Skip"
           // is refused.
           for (const auto& [word, value] : words)
             if (word == v) return void(field = value);
           // ValidationError is a CLI::ParseError, so it reaches the handler in cli_main and ends
           // as a usage error with exit code 2.
           throw CLI::ValidationError(name, t("指定できるのは " + listed + " です（\"" + v + "\" は使えません）",
                                              "takes " + listed + ", not \"" + v + "\""));
         },
         help)
      ->type_name(listed);
}

// One line naming every option, e.g. "usage: album_export [-h] [--out TEXT] [--list] ...".
std::string usage_line(const CLI::App& app) {
  std::string line = "usage: " + app.get_name();
  for (const CLI::Option* opt : app.get_options()) {
    const auto& longs = opt->get_lnames();
    // The first long name is preferred, then the first short one. An option added with neither,
    // such as a pure positional, would make front() read an empty list.
    const std::string name = longs.empty() ? "-" + opt->get_snames().front() : "--" + longs.front();
    line += opt == app.get_help_ptr() ? " [-h]" : " [" + name + (opt->get_type_name().empty() ? "" : " " + opt->get_type_name()) + "]";
  }
  return line;
}

// Writes to standard error, which keeps standard output free for results, and returns the exit
// code so that cli_main can return the call directly.
int usage_error(const CLI::App& app, const std::string& message) {
  std::cerr << usage_line(app) << "\n" << app.get_name() << ": error: " << message << std::endl;
  return 2;
}

}  // namespace

std::unique_ptr<CLI::App> build_parser(RunOptions& o, CliActions& actions) {
  auto app = std::make_unique<CLI::App>(
      t("iPhone のアルバムをフォルダとしてバックアップします", "Backs up the iPhone's albums as folders"), "album_export");
  app->set_help_flag("-h,--help", t("このヘルプを表示して終了", "Show this help and exit"));
  // A repeated option is no mistake: the last value counts, as with the usual option parsers.
  app->option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  // CLI11 copies the option defaults into an option at the moment it is added, so the policy above
  // must be set before the first of these calls. With it, "--out A --out B" gives B.
  add_value(*app, "--out", o.out, t("出力先フォルダ（例: D:\\iPhoneAlbums）", "Destination folder (e.g. D:\\iPhoneAlbums)"));
  add_value(*app, "--cache", o.cache,
            t("写真の実体置き場（省略時 出力先\\_cache_DCIM）※出力先と同じドライブに",
              "Where the photo files are kept (default: destination\\_cache_DCIM); on the destination's drive"));
  app->add_flag("--list", o.list,
                t("アルバム一覧だけ表示してダウンロードしない", "Only list the albums, download nothing"));
  app->add_flag("--skip-pull", o.skip_pull,
                t("ダウンロードを飛ばして振り分けだけ", "Skip the download and only organize"));
  app->add_flag("--refresh-db", o.refresh_db,
                t("写真データベースを取り直す（新しい写真を反映したい時）",
                  "Fetch the Photos database again (to include new photos)"));
  add_value(*app, "--db", o.db,
            t("既に手元にある Photos.sqlite を使う（iPhone未接続でも解析可）",
              "Use a Photos.sqlite you already have (works without an iPhone)"));
  app->add_flag("--no-date-prefix", o.no_date_prefix,
                t("ファイル名の先頭に撮影日時を付けない", "Do not put the capture date and time in front of file names"));
  // The list is stored as typed, neither split nor checked here. default_str only changes what the
  // help shows; without the option the field keeps the initial value from RunOptions, so the two
  // must be kept in step.
  app->add_option_function<std::string>(
         "--media-types", [&o](const std::string& v) { o.media_types = v; },
         t("メディアタイプ別フォルダを作る種類（カンマ区切り）。all=全部 / none=作らない",
           "Media types to make folders for (comma-separated); all = every type / none = no folders"))
      ->type_name("TEXT")
      ->default_str("all");
  app->add_flag("--fast-rescan", o.fast_rescan,
                t("取得済みファイルのサイズ確認を省いて再スキャンを高速化する（端末側で同名のまま中身が変わった場合は検出できません）",
                  "Rescan faster by not checking the sizes of fetched files (a file changed on the phone under "
                  "the same name goes unnoticed)"));
  app->add_option("--lang", o.lang, "表示言語 / language: ja or en")->type_name("TEXT")->default_str("ja");
  app->add_flag("--prune", o.prune,
                t("iPhone側で消した/アルバムから外した写真を _削除済み に退避する（既定: 何もしない）",
                  "Move photos deleted on the iPhone or taken out of albums into _Removed (default: do nothing)"));
  // The default named in the help is only text here as well: without the option, the field keeps
  // its initial value.
  add_choice<HiddenItems>(*app, "--hidden", o.hidden, {{"folder", HiddenItems::folder}, {"skip", HiddenItems::skip}},
                          t("非表示の写真・動画: folder=アルバムには入れず _非表示 にだけ置く（既定） / skip=取り込まない"
                            "（既存の _非表示 は _削除済み へ移す）",
                            "Hidden photos and videos: folder = only in _Hidden, in no album (default) / skip = leave "
                            "them out (an existing _Hidden moves into _Removed)"));
  // Taking a word instead of being a bare flag lets the command line state either value outright.
  add_choice<bool>(*app, "--favorites", o.favorites, {{"on", true}, {"off", false}},
                   t("お気に入りを _お気に入り にも置く: on（既定） / off", "Also place the favorites into _Favorites: on (default) / off"));
  add_choice<EditedItems>(*app, "--edits", o.edits, {{"both", EditedItems::both}, {"original", EditedItems::original}},
                          t("編集した写真・動画: both=元の写真と並べて編集後も「…_edited」の名前で置く（既定） / "
                            "original=元の写真だけ",
                            "Edited photos and videos: both = the edit too, beside the original as \"…_edited\" "
                            "(default) / original = only the original"));
  add_value(*app, "--udid", o.udid,
            t("バックアップするiPhoneのUDID（複数つないでいる時。--list-devices で確認）",
              "UDID of the iPhone to back up (when several are attached; see --list-devices)"));
  // This flag and --version go into CliActions rather than RunOptions because cli_main acts on
  // them itself and returns without calling run.
  app->add_flag("--list-devices", actions.list_devices,
                t("接続中のiPhoneの名前・iOSバージョン・UDIDを表示して終了",
                  "List the attached iPhones (name, iOS version, UDID) and exit"));
  app->add_flag("--version", actions.version, t("バージョンを表示して終了", "Show the version and exit"));
  app->add_flag("--verify", o.verify,
                t("バックアップを読み直し、記録と照合する（--out と一緒に。iPhone不要。何も変更しない）",
                  "Re-read the backup and compare it with its records (with --out; no iPhone needed; changes nothing)"));
  app->add_flag("--dry-run", o.dry_run,
                t("試しに実行する: 改名・移動するフォルダ、ダウンロードする件数と容量、新しく置く名前の数（--prune では "
                  "_削除済み に退避するフォルダとファイル）を表示し、出力先とキャッシュは何も変更しない（--out と一緒に。"
                  "アプリのデータフォルダにある写真データベースの控えは取り直されることがあります）",
                  "Show what a backup would do: the folders it would rename or move, how many files it would "
                  "download and their size, how many names it would place (with --prune, the folders and files it "
                  "would move into _Removed); nothing in the destination or the cache changes (with --out; the copy "
                  "of the Photos database in the application data folder may be refreshed)"));
  return app;
}

int cli_main(int argc, char** argv) {
  use_utf8_console();
  platform::arm_crash_hook_from_environment();
  // The raw arguments are searched for the language ahead of the real parse; --lang is still
  // declared as an option so that CLI11 accepts it and fills o.lang.
  set_language(lang_in_arguments(argc, argv));
  RunOptions options;
  CliActions actions;
  auto app = build_parser(options, actions);
  try {
    // CLI11 reports a request for help by throwing. CallForHelp is itself a kind of ParseError, so
    // its handler must stand first, or --help would end as a usage error with code 2.
    app->parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::cout << app->help();
    return 0;
  } catch (const CLI::ParseError& e) {
    return usage_error(*app, e.what());
  }
  // Tested before the checks on --out, so --version works alone. A command line that does not
  // parse has already been refused by then.
  if (actions.version) {
    std::cout << app->get_name() << " " << AE_PRODUCT_VERSION_TEXT << std::endl;
    return 0;
  }
  // The two specific checks come before the general one on --out, so that --verify or --dry-run
  // without a destination gets the message that names it.
  if (options.verify && (options.list || !options.out))
    return usage_error(*app, t("--verify は --out と一緒に指定してください（--list とは一緒に使えません）",
                               "--verify needs --out (it cannot be used with --list)"));
  // "--verify --dry-run --out X" passes the check above and is refused here.
  if (options.dry_run && (options.list || options.verify || !options.out))
    return usage_error(*app, t("--dry-run は --out と一緒に指定してください（--list・--verify とは一緒に使えません）",
                               "--dry-run needs --out (it cannot be used with --list or --verify)"));
  // Past this point the destination is set unless albums or devices are being listed.
  // backup_folders relies on that, as it reads options.out with value(), which throws when empty.
  if (!options.list && !options.out && !actions.list_devices)
    return usage_error(*app, t("--out を指定してください（例: --out D:\\iPhoneAlbums）",
                               "--out is needed (e.g. --out D:\\iPhoneAlbums)"));

  clear_cancel();
  try {
    // Listing devices wins over the other work: "--list-devices --out X" prints the devices and
    // ends with 0, and nothing is backed up.
    if (actions.list_devices) {
      list_devices(options);
      return 0;
    }
    if (options.verify) return verify_backup(options) ? 0 : 1;
    // A sleeping PC would cut the phone off in the middle of a backup.
    std::optional<platform::KeepAwake> awake;
    // The optional stays empty when only listing. It lives inside the try block, so it is
    // destroyed when run returns and also when run throws, before a handler prints the message.
    if (!options.list) awake.emplace();
    run(options);
  } catch (const RunStop& stop) {
    std::cerr << stop.message() << std::endl;
    return 1;
  } catch (const std::exception& e) {
    std::cerr << e.what() << std::endl;
    return 1;
  }
  return 0;
}

}  // namespace ae
