#include "engine/run/cli.h"

#include <cstdio>
#include <exception>
#include <iostream>

#include "engine/frame/console.h"

namespace ae {
namespace {

// CLI11 prints "--out TEXT"; the option text names are kept as the user typed them.
void add_value(CLI::App& app, const std::string& name, std::optional<std::string>& field, const std::string& help) {
  app.add_option_function<std::string>(name, [&field](const std::string& v) { field = v; }, help)->type_name("TEXT");
}

// One line naming every option, e.g. "usage: album_export [-h] [--out TEXT] [--list] ...".
std::string usage_line(const CLI::App& app) {
  std::string line = "usage: " + app.get_name();
  for (const CLI::Option* opt : app.get_options()) {
    const auto& longs = opt->get_lnames();
    const std::string name = longs.empty() ? "-" + opt->get_snames().front() : "--" + longs.front();
    line += opt == app.get_help_ptr() ? " [-h]" : " [" + name + (opt->get_type_name().empty() ? "" : " " + opt->get_type_name()) + "]";
  }
  return line;
}

int usage_error(const CLI::App& app, const std::string& message) {
  std::cerr << usage_line(app) << "\n" << app.get_name() << ": error: " << message << std::endl;
  return 2;
}

}  // namespace

std::unique_ptr<CLI::App> build_parser(RunOptions& o) {
  auto app = std::make_unique<CLI::App>("iPhone のアルバムをフォルダとしてバックアップします", "album_export");
  app->set_help_flag("-h,--help", "このヘルプを表示して終了");
  // A repeated option is no mistake: the last value counts, as with the usual option parsers.
  app->option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  add_value(*app, "--out", o.out, "出力先フォルダ（例: D:\\iPhoneAlbums）");
  add_value(*app, "--cache", o.cache, "写真の実体置き場（省略時 出力先\\_cache_DCIM）※出力先と同じドライブに");
  app->add_flag("--list", o.list, "アルバム一覧だけ表示してダウンロードしない");
  app->add_flag("--skip-pull", o.skip_pull, "ダウンロードを飛ばして振り分けだけ");
  app->add_flag("--refresh-db", o.refresh_db, "写真データベースを取り直す（新しい写真を反映したい時）");
  add_value(*app, "--db", o.db, "既に手元にある Photos.sqlite を使う（iPhone未接続でも解析可）");
  app->add_flag("--no-date-prefix", o.no_date_prefix, "ファイル名の先頭に撮影日時を付けない");
  app->add_option_function<std::string>(
         "--media-types", [&o](const std::string& v) { o.media_types = v; },
         "メディアタイプ別フォルダを作る種類（カンマ区切り）。all=全部 / none=作らない")
      ->type_name("TEXT")
      ->default_str("all");
  app->add_flag("--fast-rescan", o.fast_rescan,
                "取得済みファイルのサイズ確認を省いて再スキャンを高速化する（端末側で同名のまま中身が変わった場合は検出できません）");
  app->add_option("--lang", o.lang, "表示言語 / language: ja or en")->type_name("TEXT")->default_str("ja");
  app->add_flag("--prune", o.prune,
                "iPhone側で消した/アルバムから外した写真を _削除済み に退避する（既定: 何もしない）");
  app->add_flag("--verify", o.verify,
                "バックアップを読み直し、記録と照合する（--out と一緒に。iPhone不要。何も変更しない）");
  return app;
}

int cli_main(int argc, char** argv) {
  use_utf8_console();
  RunOptions options;
  auto app = build_parser(options);
  try {
    app->parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::cout << app->help();
    return 0;
  } catch (const CLI::ParseError& e) {
    return usage_error(*app, e.what());
  }
  if (options.verify && (options.list || !options.out))
    return usage_error(*app, "--verify は --out と一緒に指定してください（--list とは一緒に使えません）");
  if (!options.list && !options.out) return usage_error(*app, "--out を指定してください（例: --out D:\\iPhoneAlbums）");

  clear_cancel();
  try {
    if (options.verify) return verify_backup(options) ? 0 : 1;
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
