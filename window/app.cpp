/*
 * Builds the main window out of cards and keeps its widgets in step with st_, the state that the
 * handlers read and change. The constructor builds once; a change of language deletes the whole
 * widget tree and builds it again, so whatever must outlast the widgets has to be in st_. The step
 * buttons check their input and pass a step number to _start, and a pair of methods switches the
 * window between its idle and running looks. Dialogs and the notice share one rule: the notice is
 * hidden while a modal dialog is open.
 */
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "engine/frame/language.h"
#include "engine/frame/names.h"
#include "window/card_texts.h"
#include "window/cards.h"
#include "window/device_stats.h"
#include "window/folder_path.h"
#include "window/gui.h"
#include "window/log_view.h"
#include "window/symbols.h"
#include "window/theme.h"
#include "window/win_shell.h"

namespace ae::gui {

// Passes the view's own length along, so the text need not end in a null character.
QString qtext(std::string_view utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

std::string utf8_of(const QString& text) { return text.toUtf8().toStdString(); }

namespace {

// Indexed by the integer value of StepLook in _refresh_steps, so the order here has to match the
// order of that enum.
constexpr const char* LOOK_NAMES[] = {"current", "done", "plain"};

// The side of the device card's phone.
constexpr int DEVICE_SYMBOL_SIDE = 32;

// Room the window system's frame takes around the window, kept free when the window is sized to
// a small screen.
constexpr int FRAME_ALLOWANCE_W = 16;
constexpr int FRAME_ALLOWANCE_H = 48;

}  // namespace

// Members are initialised in the order of their declaration, so file_ has to be declared ahead of
// st_, which loads from it. In the body, the language is set before _build creates the texts, and
// _log comes after _build because it writes into the log widget made there.
App::App(SettingsFile settings_file) : file_(std::move(settings_file)), st_(state_from_settings(file_.load())) {
  set_language(st_.lang);
  _build();
  _fit_to_screen();
  _log(S("intro"));
  _install_jobs();
  _focus_next_step();
}

// Looks the text up in the language of the moment. A widget keeps the string it was given, which
// is why a new language needs a rebuild and not just a new st_.lang.
QString App::S(TextKey key) const { return qtext(text_in(key, st_.lang)); }

void App::_fit_to_screen() {
  // The sizes are for a roomy screen; on a laptop at 150 % they would not fit.
  const QRect area = screen()->availableGeometry();
  // At least 1, so that a tiny or empty screen area never gives a zero or negative size.
  const int w = std::max(1, area.width() - FRAME_ALLOWANCE_W);
  const int h = std::max(1, area.height() - FRAME_ALLOWANCE_H);
  // With 680 pixels of available height, h is 680 - 48 = 632, and both the minimum height of 700
  // and the preferred 820 come down to 632. On a tall screen they stay 700 and 820.
  setMinimumSize(std::min(820, w), std::min(700, h));
  resize(std::min(880, w), std::min(820, h));
}

// ---- Building -------------------------------------------------------------------------------

void App::_build() {
  setWindowTitle(S("title"));
  auto* central = new QWidget(this);
  central->setObjectName("content");
  auto* outer = new QVBoxLayout(central);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);

  scroll = new QScrollArea(central);
  scroll->setObjectName("scroll");
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Tab moves between the controls; the area itself scrolls to whichever has the focus.
  scroll->setFocusPolicy(Qt::NoFocus);
  auto* content = new QWidget(scroll);
  content->setObjectName("content");
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(PAD, 10, PAD, 8);
  column->setSpacing(0);
  // Each number is the space above its widget, and a null widget adds space alone. The widgets are
  // made without a parent; adding them to the column makes them children of content, which then
  // deletes them.
  const std::pair<QWidget*, int> rows[] = {
      {_build_header(), 0},           {nullptr, 2},
      {_build_tagline(), 0},
      {_build_device_card(), 16},     {_build_destination_card(), 12},
      {_build_step_row(), 14},        {_build_progress_card(), 12},
      {_build_settings_card(), 12},   {_build_log_card(), 12},
  };
  for (const auto& [widget, above] : rows) {
    column->addSpacing(above);
    if (widget) column->addWidget(widget);
  }
  // Takes up the spare height, so that the cards stay together at the top when the window is
  // taller than they are.
  column->addStretch(1);
  scroll->setWidget(content);
  outer->addWidget(scroll, 1);
  outer->addWidget(_build_footer());
  setCentralWidget(central);

  // These fill in what the cards left blank, and they reach into the step buttons, the device
  // labels and the progress card, so they have to wait until all of those exist.
  _refresh_steps();
  _render_device();
  _show_idle_panel();
}

QLabel* App::_build_tagline() {
  auto* tagline = make_label(S("tagline"), "body", "muted", nullptr);
  tagline->setWordWrap(true);
  return tagline;
}

QWidget* App::_build_header() {
  auto* header = new QWidget;
  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  row->addWidget(make_label(S("title"), "h1", "ink", header), 0, Qt::AlignVCenter);
  auto* version = make_label(QStringLiteral("v") + qtext(VERSION), "small", "muted", header);
  version->setContentsMargins(10, 8, 0, 0);
  row->addWidget(version, 0, Qt::AlignVCenter);
  row->addStretch(1);

  auto* seg = new QWidget(header);
  seg->setAccessibleName(S("lang_switch"));
  auto* seg_row = new QHBoxLayout(seg);
  seg_row->setContentsMargins(0, 0, 0, 0);
  seg_row->setSpacing(0);
  // A child of seg, so it goes away with the header on a rebuild, and _build_header sets the
  // pointer anew.
  lang_seg = new QButtonGroup(seg);
  lang_seg->setExclusive(true);
  const std::pair<const char*, const char*> segments[] = {{"日本語", "left"}, {"English", "right"}};
  for (const auto& [label, side] : segments) {
    auto* b = make_button(QString::fromUtf8(label), "segment", "small", seg);
    b->setObjectName(QStringLiteral("lang_") + QString::fromUtf8(side));
    b->setProperty("segment", side);
    b->setCheckable(true);
    b->setFixedHeight(30);
    lang_seg->addButton(b);
    seg_row->addWidget(b);
    // The rebuild must not delete the button whose click is being handled: it waits for the
    // click to return.
    connect(b, &QPushButton::clicked, this, [this, b] { _set_lang(b->text()); });
  }
  // Checks the segment of the current language; the buttons start out with neither checked.
  _rebuild_lang_switch();
  row->addWidget(seg, 0, Qt::AlignVCenter);
  return header;
}

QFrame* App::_build_device_card() {
  auto* card = make_card(nullptr);
  auto* row = new QHBoxLayout(card);
  row->setContentsMargins(18, 14, 18, 14);
  row->setSpacing(0);
  auto* symbol = new SymbolView(Symbol::phone, DEVICE_SYMBOL_SIDE, card);
  symbol->setObjectName("dev_symbol");
  symbol->setAccessibleName(S("device"));
  row->addWidget(symbol, 0, Qt::AlignVCenter);
  row->addSpacing(12);
  auto* text_column = new QVBoxLayout;
  text_column->setSpacing(2);
  // The name is the phone's own, as long as its owner made it.
  dev_name = make_eliding_label(Qt::ElideRight, "h2", "ink", card);
  dev_name->setObjectName("dev_name");
  dev_sub = make_label({}, "small", "muted", card);
  dev_sub->setObjectName("dev_sub");
  dev_sub->setWordWrap(true);
  text_column->addWidget(dev_name);
  text_column->addWidget(dev_sub);
  row->addLayout(text_column, 1);
  // Left empty here: _render_stats fills it, and empties it again before each new set of figures.
  dev_stats = new QHBoxLayout;
  dev_stats->setSpacing(22);
  row->addLayout(dev_stats);
  return card;
}

QFrame* App::_build_destination_card() {
  auto* card = make_card(nullptr);
  auto* row = new QHBoxLayout(card);
  row->setContentsMargins(18, 14, 18, 14);
  row->setSpacing(0);
  auto* label = make_label(S("dest"), "body", "ink", card);
  label->setMinimumWidth(64);
  row->addWidget(label);
  row->addSpacing(4);
  out_entry = new QLineEdit(qtext(st_.out_var), card);
  out_entry->setObjectName("out_entry");
  out_entry->setProperty("fontRole", "body");
  out_entry->setPlaceholderText(S("dest_ph"));
  out_entry->setAccessibleName(S("dest"));
  out_entry->setFixedHeight(38);
  label->setBuddy(out_entry);
  // textEdited reports what the user types and not setText, so the field being filled by
  // _use_folder does not come back through here. Typing changes the state alone; _use_folder and
  // _do_run put the path into the settings.
  connect(out_entry, &QLineEdit::textEdited, this, [this](const QString& t) { st_.out_var = utf8_of(t); });
  row->addWidget(out_entry, 1);
  row->addSpacing(10);
  auto* browse = make_button(S("browse"), "outline", "body", card);
  browse->setObjectName("browse");
  browse->setFixedHeight(38);
  browse->setMinimumWidth(140);
  connect(browse, &QPushButton::clicked, this, &App::_browse);
  row->addWidget(browse);
  return card;
}

QPushButton* App::_step(QWidget* parent, int num, void (App::*cmd)()) {
  auto* b = make_button(qtext(step_button_text(num, st_.lang)), "step", "body", parent);
  b->setFixedHeight(52);
  b->setMinimumWidth(0);
  // The width a button would like is ignored, so with equal stretch in the row the three steps
  // come out equally wide, however long their texts are in either language.
  b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  connect(b, &QPushButton::clicked, this, [this, b, cmd] {
    // Button 3 turns into the Stop button while a job runs.
    if (b->property("look").toString() == "stop") {
      _do_cancel();
    } else {
      (this->*cmd)();
    }
  });
  return b;
}

QWidget* App::_build_step_row() {
  auto* row_widget = new QWidget;
  auto* row = new QHBoxLayout(row_widget);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(10);
  b_probe = _step(row_widget, 1, &App::_do_probe);
  b_list = _step(row_widget, 2, &App::_do_list);
  b_run = _step(row_widget, 3, &App::_do_run);
  // The order is that of the step numbers: _refresh_steps and _focus_next_step find step n at
  // index n - 1.
  buttons = {b_probe, b_list, b_run};
  const char* names[] = {"b_probe", "b_list", "b_run"};
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    buttons[i]->setObjectName(names[i]);
    row->addWidget(buttons[i], 1);
  }
  return row_widget;
}

QFrame* App::_build_progress_card() {
  auto* card = make_card(nullptr);
  card->setObjectName("pcard");
  pbox = new QVBoxLayout(card);
  pbox->setContentsMargins(18, 14, 18, 14);
  pbox->setSpacing(0);
  p_phase = make_label({}, "h2", "ink", card);
  p_phase->setObjectName("p_phase");
  p_phase->setWordWrap(true);
  progress = new QProgressBar;
  progress->setObjectName("progress");
  progress->setFixedHeight(10);
  progress->setTextVisible(false);
  // A thousand units make one unit a tenth of a percent: a value of 375 fills 37.5 % of the bar.
  progress->setRange(0, 1000);
  progress->setValue(0);
  nums = new QWidget;
  auto* nums_row = new QHBoxLayout(nums);
  nums_row->setContentsMargins(0, 0, 0, 0);
  p_count = make_label({}, "body", "ink", nums);
  p_count->setObjectName("p_count");
  p_time = make_label({}, "body", "muted", nums);
  p_time->setObjectName("p_time");
  p_time->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  nums_row->addWidget(p_count, 1);
  nums_row->addWidget(p_time);
  p_file = make_eliding_label(Qt::ElideMiddle, "small", "muted", nullptr);
  p_file->setObjectName("p_file");
  p_note = make_label(S("reassure"), "small", "muted", nullptr);
  p_note->setObjectName("p_note");
  p_note->setWordWrap(true);
  // What only the running look shows, with its spacing, so that the idle card shrinks to its line.
  running_part = new QWidget(card);
  auto* running = new QVBoxLayout(running_part);
  running->setContentsMargins(0, 10, 0, 0);
  running->setSpacing(0);
  // The bar, the numbers, the file name and the note were made without this card as parent; being
  // added here makes them children of running_part, so hiding or showing that one widget covers
  // them all.
  running->addWidget(progress);
  running->addSpacing(8);
  running->addWidget(nums);
  running->addSpacing(4);
  running->addWidget(p_file);
  running->addSpacing(8);
  running->addWidget(p_note);
  pbox->addWidget(p_phase);
  pbox->addWidget(running_part);
  return card;
}

QFrame* App::_build_settings_card() {
  const auto [card, layout, head] = make_panel("set_card", "set_head", 44, S("settings"));
  set_head = head;
  connect(set_head, &QPushButton::clicked, this, &App::_toggle_settings);

  set_body = new QWidget(card);
  set_body->setObjectName("set_body");
  auto* body = new QVBoxLayout(set_body);
  body->setContentsMargins(10, 0, 10, 14);
  body->setSpacing(0);
  // A reference into st_, not a copy: the addresses taken from it below are what the check boxes
  // write to.
  Options& o = st_.options;
  bool* flags[] = {&o.date_prefix, &o.skip_pull, &o.refresh_db, &o.prune, &o.fast_rescan, &o.hidden_folder, &o.favorites,
                   &o.edits};
  // Compares the two lengths only. The order is not checked: flags and OPTION_BOX_KEYS must list
  // the options in the same order, or a box would change another option than its label says.
  static_assert(std::size(flags) == OPTION_BOX_KEYS.size());
  for (std::size_t i = 0; i < OPTION_BOX_KEYS.size(); ++i) {
    auto* box = make_check(S(OPTION_BOX_KEYS[i]), *flags[i], 20, "body", set_body);
    box->setObjectName(qtext(OPTION_BOX_KEYS[i].name()));
    bool* flag = flags[i];
    // The handler keeps the option's address for as long as the box lives, so st_.options may be
    // assigned to but must stay where it is. It is connected after the box got its first value, so
    // building does not trigger it.
    connect(box, &QCheckBox::toggled, this, [this, flag](bool on) {
      *flag = on;
      _save_options();
    });
    box->setContentsMargins(0, 3, 0, 3);
    body->addSpacing(3);
    body->addWidget(box);
    body->addSpacing(3);
  }

  body->addSpacing(10);
  auto* media_row = new QHBoxLayout;
  media_row->setSpacing(6);
  auto* media_switch = make_check(S("media_on"), o.media_on, 20, "body", set_body);
  media_switch->setObjectName("media_on");
  connect(media_switch, &QCheckBox::toggled, this, [this](bool on) {
    st_.options.media_on = on;
    _toggle_media();
  });
  media_row->addWidget(media_switch, 1);
  const std::pair<TextKey, bool> set_buttons[] = {{TextKey("none"), false}, {TextKey("all"), true}};
  for (const auto& [key, value] : set_buttons) {
    auto* b = make_button(S(key), "quiet", "small", set_body);
    b->setObjectName(value ? "media_all" : "media_none");
    b->setFixedHeight(26);
    b->setMinimumWidth(56);
    // Each button keeps its own value: one clears all kinds, the other ticks them.
    connect(b, &QPushButton::clicked, this, [this, value = value] { _set_media(value); });
    media_row->addWidget(b, 0, Qt::AlignVCenter);
  }
  body->addLayout(media_row);
  body->addSpacing(2);

  auto* grid = new QGridLayout;
  grid->setContentsMargins(0, 2, 0, 0);
  grid->setHorizontalSpacing(12);
  grid->setVerticalSpacing(6);
  // On a rebuild these pointers still name boxes deleted with the old window, so they have to go
  // before _toggle_media walks the list.
  media_boxes.clear();
  int index = 0;
  for (const auto key : MEDIA_ORDER) {
    const auto var = std::find_if(o.media_vars.begin(), o.media_vars.end(),
                                  [key](const auto& entry) { return entry.first == key; });
    // A kind without an entry in the options gets no box. The index moves on only for boxes that
    // are made, so the grid has no holes.
    if (var == o.media_vars.end()) continue;
    auto* box = make_check(qtext(media_name(key)), var->second, 18, "small", set_body);
    box->setObjectName(QStringLiteral("media_") + QString::number(index));
    const std::string media_key(key);
    connect(box, &QCheckBox::toggled, this, [this, media_key](bool on) {
      // Finds the entry by its key on each change instead of holding its address, so the handler
      // does not depend on where the entries are stored.
      for (auto& entry : st_.options.media_vars) {
        if (entry.first == media_key) entry.second = on;
      }
      _save_options();
    });
    // Five boxes to a row: index 7 goes to row 1, column 2, both counted from 0.
    grid->addWidget(box, index / 5, index % 5, Qt::AlignLeft);
    media_boxes.push_back(box);
    ++index;
  }
  for (int c = 0; c < 5; ++c) grid->setColumnStretch(c, 1);
  body->addLayout(grid);
  layout->addWidget(set_body);

  // Runs once the boxes exist, to grey them out if media_on is off. It ends in _save_options, so
  // building this card also goes through _save_settings.
  _toggle_media();
  _render_settings_head();
  set_body->setVisible(st_.settings_open);
  return card;
}

QFrame* App::_build_log_card() {
  const auto [card, layout, head] = make_panel("log_card", "log_head", 40, S("show_log"));
  log_head = head;
  connect(log_head, &QPushButton::clicked, this, [this] { _toggle_log(); });
  text = new LogView(card);
  text->setObjectName("text");
  text->setProperty("fontRole", "log");
  text->setReadOnly(true);
  text->setTabChangesFocus(true);
  text->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  text->setFixedHeight(180);
  text->setAccessibleName(S("show_log"));
  auto* holder = new QWidget(card);
  auto* holder_layout = new QVBoxLayout(holder);
  holder_layout->setContentsMargins(4, 0, 4, 8);
  // Adding the log view here moves it from the card to holder. _toggle_log relies on that: it
  // shows and hides the parent of the text, which must be holder and not the whole card with its
  // head.
  holder_layout->addWidget(text);
  layout->addWidget(holder);
  // _set_lang stores the log's text before it deletes the old window; this puts it back and moves
  // the cursor to its end.
  if (!st_.log_text.empty()) {
    text->setPlainText(qtext(st_.log_text));
    text->moveCursor(QTextCursor::End);
  }
  _render_log_head();
  holder->setVisible(st_.log_open);
  return card;
}

QWidget* App::_build_footer() {
  auto* footer = new QWidget;
  footer->setObjectName("footer");
  auto* row = new QHBoxLayout(footer);
  row->setContentsMargins(PAD + 6, 8, PAD + 6, 14);
  row->setSpacing(0);
  // The status is kept as a Phrase and turned into text here, so after a change of language the
  // same message appears in the new one.
  status_label = make_label(qtext(phrase_text(st_.status, st_.lang)), "small", "muted", footer);
  status_label->setObjectName("status_label");
  status_label->setWordWrap(true);
  row->addWidget(status_label, 1);
  row->addSpacing(14);
  row->addWidget(make_label(S("credit"), "small", "muted", footer));
  row->addSpacing(14);
  const std::pair<TextKey, void (App::*)()> actions[] = {{TextKey("copy_log"), &App::_copy_log},
                                                         {TextKey("about"), &App::_show_about}};
  for (const auto& [key, action] : actions) {
    auto* b = make_button(S(key), "quiet", "small", footer);
    b->setObjectName(qtext(key.name()));
    b->setFixedHeight(28);
    b->setMinimumWidth(104);
    connect(b, &QPushButton::clicked, this, action);
    row->addWidget(b);
    if (key.name() == "copy_log") row->addSpacing(6);
  }
  return footer;
}

// ---- Looks ----------------------------------------------------------------------------------

void App::_refresh_steps() {
  for (int i = 1; i <= 3; ++i) {
    QPushButton* b = buttons[static_cast<std::size_t>(i - 1)];
    // The look is worked out from step_done on each call, so this also takes the stop look off
    // button 3 after a job.
    const StepLook look = step_look(i, st_.step_done);
    set_look(b, "fontRole", look == StepLook::current ? "btn" : "body");
    set_look(b, "look", LOOK_NAMES[static_cast<int>(look)]);
  }
}

void App::_render_device() {
  dev_name->setText(qtext(device_name_text(st_.device, st_.lang)));
  dev_sub->setText(qtext(device_sub_text(st_.device, st_.lang)));
  _render_stats();
}

void App::_render_stats() {
  // takeAt hands over an item but does not delete its widget, so each label is deleted ahead of
  // the item that held it. The figures are nested layouts, hence the inner loop; for those
  // item->widget() is null, which delete accepts. Without this, old labels would stay on the card.
  while (QLayoutItem* item = dev_stats->takeAt(0)) {
    if (item->layout()) {
      while (QLayoutItem* inner = item->layout()->takeAt(0)) {
        delete inner->widget();
        delete inner;
      }
    }
    delete item->widget();
    delete item;
  }
  // The card that holds the name also becomes the parent of the new labels.
  QWidget* card = dev_name->parentWidget();
  int index = 0;
  for (const auto& [label, value] : device_stats(st_.device.counts, st_.lang)) {
    auto* stat = new QVBoxLayout;
    stat->setSpacing(0);
    auto* value_label = make_label(qtext(value), "num", "ink", card);
    value_label->setObjectName(QStringLiteral("stat_value_%1").arg(index));
    auto* name_label = make_label(qtext(label), "small", "muted", card);
    name_label->setObjectName(QStringLiteral("stat_label_%1").arg(index));
    stat->addWidget(value_label, 0, Qt::AlignHCenter);
    stat->addWidget(name_label, 0, Qt::AlignHCenter);
    dev_stats->addLayout(stat);
    ++index;
  }
}

void App::_show_idle_panel() {
  // Hiding the running part leaves the phase line as the card's one visible text, and that line
  // then tells of the last backup in a small, muted look.
  running_part->hide();
  set_look(p_phase, "fontRole", "small");
  set_look(p_phase, "tone", "muted");
  p_phase->setText(qtext(last_backup_text(st_.settings, st_.lang)));
}

void App::_enter_running_ui() {
  set_look(p_phase, "fontRole", "h2");
  set_look(p_phase, "tone", "ink");
  running_part->show();
  b_run->setText(QStringLiteral("■   ") + S("stop"));
  // More than appearance: the click handler made in _step reads this property, and from here on a
  // click on button 3 cancels the job instead of starting one.
  set_look(b_run, "look", "stop");
  // Button 3 stays enabled, since it is now the way to stop the job.
  b_probe->setEnabled(false);
  b_list->setEnabled(false);
}

void App::_leave_running_ui() {
  // Enabled first, because a disabled button could not take the focus that _focus_next_step gives
  // at the end.
  for (auto* b : buttons) b->setEnabled(true);
  b_run->setText(qtext(step_button_text(3, st_.lang)));
  // Replaces the stop look of button 3; until then a click on it would still go to _do_cancel.
  _refresh_steps();
  _show_idle_panel();
  _focus_next_step();
}

// Disabling the focused step buttons when a job starts hands the focus along the tab chain to the
// Stop button (or past it, once Stop is disabled); when the job ends it goes to the step to take
// next. A destination being typed keeps it: a space meant for the field would press the button.
void App::_focus_next_step() {
  if (focusWidget() == out_entry) return;
  // current_step has to give 1, 2 or 3; step 2, for example, is buttons[1].
  buttons[static_cast<std::size_t>(current_step(st_.step_done) - 1)]->setFocus();
}

// A head's arrow is its icon, which follows its checked state: open is checked.
void App::_render_settings_head() {
  set_head->setText(S("settings"));
  set_head->setChecked(st_.settings_open);
}

void App::_render_log_head() {
  log_head->setText(S("show_log"));
  log_head->setChecked(st_.log_open);
}

void App::_toggle_settings() {
  st_.settings_open = !st_.settings_open;
  _render_settings_head();
  set_body->setVisible(st_.settings_open);
}

void App::_toggle_log(std::optional<bool> force) {
  // Without an argument the log flips between open and closed; with one it takes that state, so
  // _toggle_log(true) on an open log leaves it open.
  st_.log_open = force.value_or(!st_.log_open);
  _render_log_head();
  text->parentWidget()->setVisible(st_.log_open);
  if (st_.log_open) {
    text->moveCursor(QTextCursor::End);
    text->ensureCursorVisible();
    // The page gets its new height only when the event loop has laid it out again. Scrolling at
    // once would use the old maximum and stop short of the log.
    QTimer::singleShot(50, this, [this] { _scroll_to_bottom(); });
  }
}

void App::_scroll_to_bottom() {
  if (scroll) scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
}

void App::_set_status(Phrase status, const char* tone) {
  // Kept in st_ as well as shown, because the label is replaced on a rebuild. A null tone leaves
  // the label's tone as it is.
  st_.status = std::move(status);
  status_label->setText(qtext(phrase_text(st_.status, st_.lang)));
  if (tone) set_look(status_label, "tone", tone);
}

void App::_log(const QString& s) {
  // Only a bare carriage return replaces the line: Windows error texts end in CR LF.
  QString piece = s;
  // Has to come before the search for a carriage return, so that one found afterwards is not part
  // of a line ending.
  piece.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  QTextCursor cursor(text->document());
  cursor.movePosition(QTextCursor::End);
  const auto cr = piece.lastIndexOf('\r');
  // Only what follows the last carriage return is written, in place of the log's last line. If
  // that line reads "10 %" and "\r20 %\r30 %" comes in, the line is cleared and then reads "30 %".
  if (cr >= 0) {
    piece = piece.mid(cr + 1);
    // Selects from the end of the log back to the start of its last line, so the lines above are
    // kept.
    cursor.movePosition(QTextCursor::StartOfBlock, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
  }
  cursor.insertText(piece);
  text->moveCursor(QTextCursor::End);
  text->ensureCursorVisible();
  const bool problem = piece.contains(QStringLiteral("❌")) || piece.contains(QStringLiteral("⚠")) ||
                       piece.contains(QStringLiteral("🔌"));
  // A message with one of these signs opens a closed log, so that the user sees it; an open log is
  // left alone.
  if (problem && !st_.log_open) _toggle_log(true);
}

// ---- Dialogs and notices --------------------------------------------------------------------

DialogValue App::_dialog(const QString& title, const QString& msg, const std::vector<DialogButton>& choices,
                         Symbol icon) {
  const QString symbol_name = icon == Symbol::question ? S("symbol_question")
                              : icon == Symbol::info   ? S("symbol_info")
                                                       : S("symbol_message");
  // Hidden before the dialog opens, and put back by _place_notice after run_dialog has returned
  // with the answer.
  if (notice_) notice_->hide();
  const DialogValue value = run_dialog(this, {title, msg, icon, symbol_name}, choices);
  _place_notice();
  return value;
}

bool App::_ask_yes_no(const QString& msg) {
  // A dialog that ends without a choice gives no value, and that counts as No.
  return _dialog(S("title"), msg, {{S("yes"), true}, {S("no"), false}}, Symbol::question).value_or(false);
}

void App::_tell(const QString& msg, const QString& title, Symbol icon) {
  _dialog(title.isEmpty() ? S("title") : title, msg, {{S("close"), std::nullopt}}, icon);
}

void App::_show_notice(const QString& title, const QString& msg) {
  // Closing the previous one first means there is at most one notice at a time.
  _close_notice();
  notice_ = make_notice(this, {title, msg, Symbol::plug, title}, S("close"), [this] { _close_notice(); });
  _place_notice();
}

// The notice stays on top of the window's own windows, so while a modal dialog waits for its answer
// the notice steps aside: it never covers the dialog's buttons nor takes its input, and it comes
// back once the dialog is closed.
void App::_place_notice() {
  if (!notice_) return;
  const bool dialog_open = QApplication::activeModalWidget() != nullptr;
  // Nothing to do if the notice is already as it should be: hidden with a dialog open, or visible
  // without one. A notice just made and not yet shown counts as hidden, so with no dialog open it
  // goes on and is shown.
  if (dialog_open == notice_->isHidden()) return;
  notice_->setVisible(!dialog_open);
  if (!dialog_open) notice_->raise();
}

void App::_close_notice() {
  // The guarded pointer is empty once the user closed the notice: it is never touched again.
  if (notice_) notice_->close();
  notice_ = nullptr;
}

// ---- Actions --------------------------------------------------------------------------------

void App::_set_lang(const QString& value) {
  // The value is the label of the clicked segment; a label that does not start with these two
  // characters means English.
  const std::string lang = value.startsWith(QStringLiteral("日本")) ? "ja" : "en";
  if (lang == st_.lang) return;
  if (worker_.running()) {
    _tell(S("busy"));
    // The click has already checked the other segment, so the switch is set back to the language
    // still in use.
    _rebuild_lang_switch();
    return;
  }
  st_.lang = lang;
  set_language(lang);
  st_.settings["lang"] = lang;
  _save_settings();
  // Taken before the rebuild deletes the log view; _build_log_card reads it back.
  st_.log_text = utf8_of(text->toPlainText());
  // Rebuilt once the click that asked for it has returned: its button is deleted with the rest.
  QTimer::singleShot(0, this, [this] {
    // Its texts are in the old language, and it is a window of its own that would outlive the
    // central widget.
    _close_notice();
    // Deletes every card along with its connections. The member pointers to those widgets are
    // stale until _build has set them again, so nothing may use them in between.
    delete takeCentralWidget();
    _build();
    // The button that had the focus is gone, so its successor gets it and keyboard users stay at
    // the switch.
    if (auto* selected = lang_seg->checkedButton()) selected->setFocus();
  });
}

void App::_rebuild_lang_switch() {
  if (!lang_seg) return;
  // setChecked does not emit clicked, so correcting the switch does not call _set_lang again.
  for (auto* b : lang_seg->buttons()) b->setChecked(b->text().startsWith(QStringLiteral("日本")) == (st_.lang == "ja"));
}

void App::_save_options() {
  st_.settings["options"] = options_json(st_.options);
  _save_settings();
}

void App::_browse() {
  const QString folder = QFileDialog::getExistingDirectory(this, S("dest_title"), qtext(st_.out_var));
  // An empty name means that the user cancelled, and the old folder stays.
  if (!folder.isEmpty()) _use_folder(folder);
}

void App::_use_folder(const QString& folder) {
  // State, field and settings all get the normalised path, so the three agree afterwards.
  st_.out_var = normalize_folder(utf8_of(folder));
  out_entry->setText(qtext(st_.out_var));
  st_.settings["out"] = st_.out_var;
  _save_settings();
}

void App::_copy_log() {
  QApplication::clipboard()->setText(text->toPlainText() + QStringLiteral("\n"));
  _set_status({"copied"});
}

void App::_toggle_media() {
  // Disabling a box leaves its tick alone, so the chosen kinds are back as they were when the
  // switch is turned on again.
  for (auto* box : media_boxes) box->setEnabled(st_.options.media_on);
  _save_options();
}

void App::_set_media(bool value) {
  for (auto& entry : st_.options.media_vars) entry.second = value;
  for (auto* box : media_boxes) {
    // With its signals blocked, a box does not run its own handler, which would save the options
    // once per box. The entries are already set above, and one save follows at the end.
    const QSignalBlocker quiet(box);
    box->setChecked(value);
  }
  _save_options();
}

void App::_open_out() {
  const QString folder = qtext(st_.out_var).trimmed();
  // A backup folder that does not exist yet is passed over without a message.
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) return;
#ifdef _WIN32
  open_folder(folder.toStdWString());
#else
  QProcess::startDetached(QStringLiteral("xdg-open"), {folder});
#endif
}

void App::_show_about() {
  const std::string version = fill(text_in("about_version", st_.lang), {{"{version}", VERSION}});
  _tell(S("about_body") + QStringLiteral("\n\n") + qtext(version), S("about"), Symbol::info);
}

void App::_do_probe() {
  checking_.reset();
  _start(1);
}

void App::_do_list() { _start(2); }

void App::_do_run() {
  const QString out = qtext(st_.out_var).trimmed();
  if (out.isEmpty()) {
    _tell(S("need_dest"));
    return;
  }
  // A relative path is refused with a message that names it, and no job starts.
  if (!is_full_path(utf8_of(out))) {
    _tell(qtext(fill(text_in("dest_not_full", st_.lang), {{"{path}", utf8_of(out)}})));
    return;
  }
  // The question is skipped when skip_pull is on. Otherwise No, or closing the dialog, ends here
  // before anything is saved or started.
  if (!st_.options.skip_pull && !_ask_yes_no(S("confirm_run"))) return;
  st_.settings["out"] = utf8_of(out);
  _save_settings();
  _start(3);
}

}  // namespace ae::gui
