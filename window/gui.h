#pragma once
// The three-step main window. It shows the window's state and forwards clicks; what it decides
// lives in window_state, card_texts and texts, what it draws in theme and cards.
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/album_export.h"
#include "window/dialogs.h"
#include "window/job.h"
#include "window/settings.h"
#include "window/symbols.h"
#include "window/texts.h"
#include "window/window_state.h"

class QButtonGroup;
class QCheckBox;
class QFrame;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QCloseEvent;
class QScrollArea;
class QVBoxLayout;

namespace ae::gui {

class App : public QMainWindow {
 public:
  explicit App(SettingsFile settings_file);
  ~App() override;
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // The text of the key in the window's language.
  QString S(TextKey key) const;
  const WindowState& state() const { return st_; }
  WindowState& state() { return st_; }

  // Dialogs and notices.
  DialogValue _dialog(const QString& title, const QString& msg, const std::vector<DialogButton>& buttons,
                      Symbol icon = Symbol::question);
  bool _ask_yes_no(const QString& msg);
  void _tell(const QString& msg, const QString& title = {}, Symbol icon = Symbol::message);
  void _show_notice(const QString& title, const QString& msg);
  void _close_notice();
  // Shows the notice, or hides it while a modal dialog is open.
  void _place_notice();
  QWidget* notice() const { return notice_; }

  // The log: text is appended as plain text; a text beginning with a carriage return replaces the
  // log's last line; a line that reports a problem opens the log panel.
  void _log(const QString& s);

  // Looks.
  void _refresh_steps();
  void _render_stats();
  void _show_idle_panel();
  void _enter_running_ui();
  // The part of a job's end that belongs to the buttons: all three enabled, step 3 back.
  void _leave_running_ui();
  void _toggle_settings();
  void _toggle_log(std::optional<bool> force = std::nullopt);
  // Shows the status phrase in the window's language; without a tone its colour stays as it is.
  void _set_status(Phrase status, const char* tone = nullptr);

  // Actions of the controls.
  void _set_lang(const QString& value);
  void _browse();
  void _use_folder(const QString& folder);
  void _copy_log();
  void _toggle_media();
  void _set_media(bool value);
  void _save_options();
  void _open_out();
  void _show_about();
  void _do_probe();
  void _do_list();
  void _do_run();
  void _do_cancel();

  // Jobs. The job function runs on the worker thread with the step and the options built when
  // the step was started; tests replace the one that checks the phone or calls the engine.
  using JobFunction = std::function<void(int step, const RunOptions& options, MessageQueue& queue)>;
  void set_job_function(JobFunction job) { job_ = std::move(job); }
  bool job_running() const { return worker_.running(); }
  RunOptions _args(bool list_only) const;
  void _start(int step);
  void _drain();
  void _finish(const Phrase& msg, bool ok);
  void _on_progress(const ProgressItem& item);
  void _on_event(const EventItem& item);
  // The phone chosen among several in an earlier check, as the settings remember it.
  std::optional<std::string> _chosen_phone() const;

 private:
  void _build();
  QWidget* _build_header();
  QLabel* _build_tagline();
  QFrame* _build_device_card();
  QFrame* _build_destination_card();
  QWidget* _build_step_row();
  QFrame* _build_progress_card();
  QFrame* _build_settings_card();
  QFrame* _build_log_card();
  QWidget* _build_footer();
  QPushButton* _step(QWidget* parent, int num, void (App::*cmd)());
  void _render_device();
  void _focus_next_step();
  void _render_settings_head();
  void _render_log_head();
  void _rebuild_lang_switch();
  void _scroll_to_bottom();
  void _save_settings() { file_.save(st_.settings); }
  void _fit_to_screen();
  void _install_jobs();
  void _handle(const UiMessage& message);
  void _on_phones(const std::vector<PhoneInfo>& phones);
  // After a check that found several phones: asks which one to use, remembers it and checks it.
  void _choose_and_check();
  void _show_times();
  void closeEvent(QCloseEvent* event) override;

  SettingsFile file_;
  WindowState st_;
  QPointer<QWidget> notice_;

  // The running job, on the window thread.
  MessageQueue q_;
  Worker worker_;
  JobFunction job_;
  double run_started_ = 0;    // clock seconds at the job's start
  double phase_started_ = 0;  // and at the start of its current phase
  std::optional<ProgressItem> last_progress_;
  std::optional<int> running_step_;
  std::string resume_button_;
  std::optional<long long> last_total_;
  std::vector<PhoneInfo> phones_to_choose_;  // posted by a check that found several phones
  std::optional<std::string> checking_;      // the phone the next check is for, just chosen

  // Widgets of the current build; replaced by a language switch.
  QScrollArea* scroll = nullptr;
  QButtonGroup* lang_seg = nullptr;
  QLabel* dev_name = nullptr;
  QLabel* dev_sub = nullptr;
  QHBoxLayout* dev_stats = nullptr;
  QLineEdit* out_entry = nullptr;
  QPushButton* b_probe = nullptr;
  QPushButton* b_list = nullptr;
  QPushButton* b_run = nullptr;
  std::vector<QPushButton*> buttons;
  QVBoxLayout* pbox = nullptr;
  QLabel* p_phase = nullptr;
  QWidget* running_part = nullptr;
  QProgressBar* progress = nullptr;
  QWidget* nums = nullptr;
  QLabel* p_count = nullptr;
  QLabel* p_time = nullptr;
  QLabel* p_file = nullptr;
  QLabel* p_note = nullptr;
  QPushButton* set_head = nullptr;
  QWidget* set_body = nullptr;
  std::vector<QCheckBox*> media_boxes;
  QPushButton* log_head = nullptr;
  QPlainTextEdit* text = nullptr;
  QLabel* status_label = nullptr;
};

// Qt's text for a UTF-8 text and back.
QString qtext(std::string_view utf8);
std::string utf8_of(const QString& text);

}  // namespace ae::gui
