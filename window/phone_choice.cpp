/*
 * Builds a modal dialog with one radio button per phone, runs it until the user closes it, and
 * turns the ticked button into an index. Each button's id in the group is its position in the
 * list, so the id read back afterwards is the result. The dialog lives on the stack and owns its
 * widgets, so nothing of it outlasts the call.
 */
#include "window/phone_choice.h"

#include <QButtonGroup>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "window/cards.h"
#include "window/dialogs.h"

namespace ae::gui {

std::optional<std::size_t> choose_phone(QWidget* main, const PhoneChoiceTexts& texts, const QStringList& phones,
                                        std::size_t preselected) {
  QDialog dialog(main, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  dialog.setWindowTitle(texts.title);
  dialog.setModal(true);
  auto* layout = new QVBoxLayout(&dialog);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  layout->setContentsMargins(30, 20, 30, 20);
  layout->setSpacing(10);
  layout->addWidget(make_label(texts.title, "h2", "ink", &dialog), 0, Qt::AlignHCenter);
  layout->addWidget(make_label(texts.message, "body", "ink", &dialog));
  auto* group = new QButtonGroup(&dialog);
  for (qsizetype i = 0; i < phones.size(); ++i) {
    auto* option = new QRadioButton(phones[i], &dialog);
    option->setObjectName(QStringLiteral("phone_option_%1").arg(i));
    // A preselected index past the end of the list leaves every button unticked.
    option->setChecked(static_cast<std::size_t>(i) == preselected);
    // The id is passed explicitly because a group numbers its buttons from -2 downwards when left
    // to itself, which the test after exec would take for no choice.
    group->addButton(option, static_cast<int>(i));
    layout->addWidget(option);
  }
  auto* row = new QHBoxLayout;
  row->setSpacing(12);
  auto* use = make_button(texts.use, "primary", "body", &dialog);
  use->setObjectName("phone_choice_use");
  use->setDefault(true);
  auto* cancel = make_button(texts.cancel, "secondary", "body", &dialog);
  cancel->setObjectName("phone_choice_cancel");
  QObject::connect(use, &QPushButton::clicked, &dialog, &QDialog::accept);
  QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
  row->addWidget(use);
  row->addWidget(cancel);
  layout->addLayout(row);
  layout->setAlignment(row, Qt::AlignHCenter);
  use->setFocus();
  center_on(main, &dialog);
  // checkedId is -1 while nothing is ticked, so accepting without a choice counts as cancelling
  // and the cast below gets no negative id.
  if (dialog.exec() != QDialog::Accepted || group->checkedId() < 0) return std::nullopt;
  return static_cast<std::size_t>(group->checkedId());
}

}  // namespace ae::gui
