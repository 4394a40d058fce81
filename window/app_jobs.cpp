// The window's jobs: starting one on the worker, the queue's drain, what progress and events
// change on the screen, stopping, and a job's end.
#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <cmath>
#include <utility>

#include "engine/device/device_services.h"
#include "engine/frame/cancel.h"
#include "engine/frame/channels.h"
#include "engine/frame/clock.h"
#include "engine/frame/names.h"
#include "engine/frame/number_text.h"
#include "engine/platform/keep_awake.h"
#include "window/card_texts.h"
#include "window/device_stats.h"
#include "window/gui.h"
#include "window/phone_choice.h"
#include "window/probe.h"
#include "window/progress_texts.h"
#include "window/theme.h"

namespace ae::gui {

namespace {

// Ten drains a second. With the 40 ms budget below, a full queue takes about two fifths of each
// interval and leaves the rest to painting and clicks.
constexpr int DRAIN_INTERVAL_MS = 100;
// A drain hands the window back after this long, whatever is still queued.
constexpr std::chrono::milliseconds DRAIN_BUDGET{40};
// The bar's range while progress is measurable. A maximum of 0 instead means the busy bar, and
// _on_progress tells the two modes apart by that value.
constexpr int BAR_STEPS = 1000;

// Runs on the worker, so it touches no widget and gets copies of what it needs in options. Steps 2
// and 3 both go to run(): they differ by options.list, which _start sets for step 2 only.
void run_step(int step, const RunOptions& options, MessageQueue& queue) {
  if (step == 1) {
    check_connection(*make_imobile_library(), options.lang, queue, options.udid);
  } else {
    run(options);
  }
}

// Any step other than 1 and 2 gets the run label, in line with _start and _handle, which also fall
// back to 3.
TextKey label_key(int step) {
  if (step == 1) return "label_probe";
  if (step == 2) return "label_list";
  return "label_run";
}

}  // namespace

void App::_install_jobs() {
  job_ = run_step;
  install_channels(q_);
  // The timer belongs to the window and fires on the window's thread, so everything reached from
  // _drain may change widgets while the worker only posts messages.
  auto* timer = new QTimer(this);
  connect(timer, &QTimer::timeout, this, &App::_drain);
  timer->start(DRAIN_INTERVAL_MS);
}

App::~App() {
  // The worker posts into this window's queue: it must be over before the queue goes.
  if (worker_.running()) request_cancel();
  // The order matters: the stop request goes out first so that a running job ends soon, and the
  // handlers are reset only after the worker is over, since until then it may still report through
  // them.
  worker_.finished();
  set_logger(default_log);
  set_event_handler(nullptr);
  set_progress_handler(nullptr);
}

void App::closeEvent(QCloseEvent* event) {
  if (!worker_.running()) {
    event->accept();
    return;
  }
  // Stop at the engine's next check and let the worker end its step, so nothing is half-written.
  if (!_ask_yes_no(S("confirm_stop"))) {
    event->ignore();
    return;
  }
  request_cancel();
  worker_.finished();
  event->accept();
}

// Turns the window's state into the options of one run. An output folder that is empty after
// trimming is not passed on, so the default in RunOptions stays.
RunOptions App::_args(bool list_only) const {
  RunOptions o;
  const std::string out = utf8_of(qtext(st_.out_var).trimmed());
  if (!out.empty()) o.out = out;
  o.list = list_only;
  o.skip_pull = st_.options.skip_pull;
  o.refresh_db = st_.options.refresh_db;
  o.no_date_prefix = !st_.options.date_prefix;
  o.prune = st_.options.prune;
  o.gui = true;
  o.lang = st_.lang;
  o.fast_rescan = st_.options.fast_rescan;
  o.hidden = st_.options.hidden_folder ? HiddenItems::folder : HiddenItems::skip;
  o.favorites = st_.options.favorites;
  o.edits = st_.options.edits ? EditedItems::both : EditedItems::original;
  // The outer loop walks MEDIA_TYPES, so the list has that order whatever the order of media_vars,
  // and a ticked name that MEDIA_TYPES lacks is dropped. With media_on off the list stays empty,
  // as it does with nothing ticked.
  std::vector<std::string> media;
  if (st_.options.media_on) {
    for (const auto key : MEDIA_TYPES) {
      for (const auto& [name, ticked] : st_.options.media_vars) {
        if (name == key && ticked) media.push_back(name);
      }
    }
  }
  o.media_types = media;
  o.udid = _chosen_phone();
  return o;
}

std::optional<std::string> App::_chosen_phone() const {
  const auto it = st_.settings.find(CHOSEN_PHONE);
  // A settings value of another type counts as no choice, because get<std::string>() would throw
  // on it.
  if (it == st_.settings.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

// Starts one step if none is running. The state of the previous run is reset and the screen
// switched before the worker starts, so the first message drained already meets the new run's
// state.
void App::_start(int step) {
  if (worker_.running()) {
    _tell(S("busy"));
    return;
  }
  // A stop request left over from the last run would otherwise end this one at its first check.
  clear_cancel();
  run_started_ = clock().now();
  phase_started_ = run_started_;
  last_progress_.reset();
  running_step_ = step;
  phones_to_choose_.clear();
  // Steps outside 1 to 3 count as 3, so step_key is asked only for a step that has a key; step 7
  // gives "3 " and the label of step 3.
  const int n = (step >= 1 && step <= 3) ? step : 3;
  resume_button_ = std::to_string(n) + " " + std::string(text_in(*step_key(n), st_.lang));
  _toggle_log(true);
  _enter_running_ui();
  _set_status({"running", {{"{label}", label_key(step)}}}, "ink");
  p_phase->setText(qtext(phrase_text(st_.status, st_.lang)));
  // Busy until the first measurable progress arrives.
  progress->setRange(0, 0);
  _log(qtext("\n──── " + std::string(text_in(label_key(step), st_.lang)) + " ────\n"));

  // The closing texts are put together here in the language of the start, so the worker need not
  // read the window's state.
  EndTexts texts;
  texts.stopped_log = fill(text_in("stopped_log", st_.lang), {{"{button}", resume_button_}});
  texts.unknown_error_log = text_in("unknown_error_log", st_.lang);
  texts.open_out_on_success = step == 3;
  RunOptions options = _args(step == 2);
  // A check asks the phones anew unless the user has just chosen one.
  if (step == 1) options.udid = checking_;
  // The job and its options are moved or copied into the closure, so later changes in the window
  // don't reach a running job. The queue is held by reference, which is why the destructor has to
  // end the worker first.
  worker_.start([job = job_, step, options = std::move(options), &queue = q_] { job(step, options, queue); },
                std::move(texts), q_);
  if (step == 3) platform::keep_awake(true);
}

void App::_drain() {
  try {
    q_.drain([this](const UiMessage& m) { _handle(m); }, DRAIN_BUDGET);
    _show_times();
    _place_notice();
  } catch (...) {
    // A display failure must never escape a timer; the next drain goes on.
  }
}

// Runs on the window's thread for each drained message and passes it on by its type. DoneItem
// closes the job and leads either to _finish or, after a check that found several phones, to the
// choice and a new check.
void App::_handle(const UiMessage& message) {
  if (const auto* t = std::get_if<TextItem>(&message)) {
    _log(qtext(t->text));
  } else if (const auto* p = std::get_if<ProgressItem>(&message)) {
    _on_progress(*p);
  } else if (const auto* e = std::get_if<EventItem>(&message)) {
    _on_event(*e);
  } else if (const auto* phones = std::get_if<PhonesItem>(&message)) {
    _on_phones(phones->phones);
  } else if (const auto* d = std::get_if<DoneItem>(&message)) {
    // Must come before the rest: _choose_and_check calls _start, which refuses while the worker
    // counts as running.
    worker_.finished();
    platform::keep_awake(false);
    if (running_step_ == 1 && d->ending == JobEnding::finished && !phones_to_choose_.empty()) {
      _choose_and_check();
      return;
    }
    _finish(ending_status(d->ending, label_key(running_step_.value_or(3))), d->ending == JobEnding::finished);
    if (d->open_out) _open_out();
    if (!d->alert.empty()) {
      QString alert = qtext(d->alert);
      // The cross and the space are one UTF-16 unit each, so removing 2 takes off both.
      if (alert.startsWith(QStringLiteral("❌ "))) alert.remove(0, 2);  // the dialog has its own glyph
      _tell(alert, S("other_phone_title"));
    }
  }
}

// Two or more phones are only stored here, as the check is still running; the question waits for
// its DoneItem. With none attached the remembered choice stays. With one, it is erased only if its
// udid differs.
void App::_on_phones(const std::vector<PhoneInfo>& phones) {
  if (phones.size() >= 2) {
    phones_to_choose_ = phones;
    return;
  }
  // One phone is used whichever it is; a remembered choice that is not attached is let go aloud.
  const auto remembered = _chosen_phone();
  if (!remembered || phones.empty() || phones.front().udid == *remembered) return;
  _log(qtext(fill(text_in("phone_forgotten", st_.lang), {{"{udid}", *remembered}}) + "\n"));
  st_.settings.erase(CHOSEN_PHONE);
  _save_settings();
}

void App::_choose_and_check() {
  // Emptying the member here keeps the list from being asked about again, also when the user
  // cancels.
  const auto phones = std::exchange(phones_to_choose_, {});
  const auto remembered = _chosen_phone();
  QStringList labels;
  std::size_t preselected = 0;
  for (std::size_t i = 0; i < phones.size(); ++i) {
    labels << qtext(phone_line(phones[i]));
    // Without a remembered phone, or with one that is not in the list, the first entry stays
    // preselected.
    if (phones[i].udid == remembered) preselected = i;
  }
  const QString body = qtext(fill(text_in("choose_phone_body", st_.lang), {{"{n}", std::to_string(phones.size())}}));
  const auto index = choose_phone(this, {S("choose_phone_title"), body, S("use_phone"), S("cancel")}, labels, preselected);
  if (!index) {
    _finish({"no_phone_chosen"}, false);
    return;
  }
  // Set before _start(1), which passes it to the check. The saved setting takes the same phone to
  // later steps through _args.
  checking_ = phones[*index].udid;
  st_.settings[CHOSEN_PHONE] = *checking_;
  _save_settings();
  _start(1);
}

void App::_on_progress(const ProgressItem& item) {
  const auto key = phase_key(item.phase);
  p_phase->setText(key ? S(*key) : QString());
  // Compared before last_progress_ is overwritten, since the old item tells whether a new phase
  // has begun. The phase clock restarts only then.
  if (!last_progress_ || last_progress_->phase != item.phase) phase_started_ = clock().now();
  last_progress_ = item;
  if (shows_busy_bar(item)) {
    if (progress->maximum() != 0) progress->setRange(0, 0);
    p_count->setText(qtext(busy_count_text(item, st_.lang)));
    p_time->clear();
    p_file->setText(item.done == 0 ? QString() : qtext(item.name));
    return;
  }
  if (progress->maximum() == 0) progress->setRange(0, BAR_STEPS);
  // A fraction of 0.4567 gives 456.7 and so step 457 of 1000.
  progress->setValue(static_cast<int>(std::lround(progress_fraction(item) * BAR_STEPS)));
  p_count->setText(qtext(count_text(item, st_.lang)));
  p_file->setText(qtext(item.name));
  _show_times();
}

// Ticks every drain, so the elapsed time moves even while one large video downloads.
void App::_show_times() {
  // While the bar is busy there is no fraction to work with, and the time that _on_progress
  // cleared stays empty.
  if (!worker_.running() || !last_progress_ || shows_busy_bar(*last_progress_)) return;
  const double now = clock().now();
  const QString times = qtext(time_text(now - run_started_, now - phase_started_,
                                        progress_fraction(*last_progress_), st_.lang));
  if (p_time->text() != times) p_time->setText(times);
}

// Applies an engine event to the device card, the status line and the notice. The waiting events
// beep and open a notice, and their counterparts close it; other kinds are ignored.
void App::_on_event(const EventItem& e) {
  const auto waiting = [this](TextKey status, TextKey phase, TextKey title, const std::string& msg) {
    QApplication::beep();
    _set_status({status}, "warn");
    p_phase->setText(S(phase));
    set_look(p_phase, "tone", "warn");
    _show_notice(S(title), qtext(msg));
  };
  // Undoes the warning but leaves the phase text, which the next progress message replaces.
  const auto back = [this](TextKey status) {
    _close_notice();
    _set_status({status}, "ink");
    set_look(p_phase, "tone", "ink");
  };
  if (e.kind == "device_info") {
    st_.device.name = e.message;
    st_.device.version = e.version;
    _render_device();
  } else if (e.kind == "counts") {
    merge_counts(st_.device.counts, e.message);
    // Keeps the last total that was not 0, so a later empty count doesn't wipe the number _finish
    // records.
    if (st_.device.counts.items.value_or(0) != 0) last_total_ = st_.device.counts.items;
    _render_stats();
  } else if (e.kind == "dest_lost") {
    waiting("dest_lost_status", "dest_waiting", "dest_lost_title", e.message);
  } else if (e.kind == "dest_back") {
    back("dest_back_status");
  } else if (e.kind == "disconnected") {
    waiting("disc_status", "waiting_reconnect", "disc_title", e.message);
  } else if (e.kind == "reconnected") {
    back("reconn_status");
  } else if (e.kind == "trust_wait") {
    st_.device.waiting = PhoneWait::trust;
    _render_device();
    waiting("trust_status", "waiting_trust", "trust_title", e.message);
  } else if (e.kind == "unlock_wait") {
    st_.device.waiting = PhoneWait::unlock;
    _render_device();
    waiting("unlock_status", "waiting_unlock", "unlock_title", e.message);
  } else if (e.kind == "trusted") {
    st_.device.waiting = PhoneWait::nothing;
    _render_device();
    back("trusted_status");
  } else if (e.kind == "device_free") {
    _set_status({"free_status"});
  }
}

void App::_do_cancel() {
  if (!_ask_yes_no(S("confirm_stop"))) return;
  // The job may have ended while the question was open.
  if (!worker_.running()) return;
  // The stop takes effect only at the engine's next check, so the button is disabled against a
  // second request and the window stays in its running state until DoneItem arrives.
  b_run->setEnabled(false);
  b_run->setText(QStringLiteral("■   ") + S("stopping"));
  _set_status({"stop_status"}, "ink");
  request_cancel();
}

void App::_finish(const Phrase& msg, bool ok) {
  _close_notice();
  // A job that ended while the phone was asked for Trust (refused, stopped) leaves no waiting card.
  if (st_.device.waiting != PhoneWait::nothing) {
    st_.device.waiting = PhoneWait::nothing;
    _render_device();
  }
  progress->setRange(0, BAR_STEPS);
  // Only success marks a step as done; a failed or stopped repeat leaves an earlier mark in place.
  if (ok && running_step_) {
    st_.step_done[*running_step_] = true;
    if (*running_step_ == 3) {
      Settings record = Settings::object();
      record["when"] = utf8_of(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")));
      // An unknown or zero total is stored as an empty string. last_backup_text reads both members
      // back as strings.
      record["items"] = last_total_.value_or(0) != 0 ? with_thousands(*last_total_) : std::string();
      st_.settings["last_backup"] = record;
      _save_settings();
    }
  }
  _leave_running_ui();
  _set_status(msg, ok ? "ok" : "warn");
  QApplication::beep();
  QApplication::alert(this);
}

}  // namespace ae::gui
