/*
 * Computes where a secondary window's top-left corner goes: first centred over the main window,
 * then shifted so that it fits the screen area.
 */
#include "window/dialog_position.h"

#include <algorithm>

namespace ae::gui {
namespace {

int clamp_into(int start, int length, int area_start, int area_length) {
  // The lower bound is applied last and therefore wins. In an area from 0 to 1920, a length of 400
  // starting at 1700 moves to 1520, while a length of 2000 would get -80 and is put at 0.
  return std::max(area_start, std::min(start, area_start + area_length - length));
}

QPoint inside(const QPoint& at, const QSize& size, const QRect& screen) {
  return {clamp_into(at.x(), size.width(), screen.x(), screen.width()),
          clamp_into(at.y(), size.height(), screen.y(), screen.height())};
}

}  // namespace

int floor_div(int a, int b) {
  const int q = a / b;
  // C++ division truncates toward zero, so an inexact quotient of operands with different signs is
  // one too high: -5 / 3 gives -1, corrected to -2.
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

QPoint dialog_position(const QRect& main_inner, const QSize& dialog, const QRect& screen) {
  const QPoint at(main_inner.x() + floor_div(main_inner.width() - dialog.width(), 2),
                  main_inner.y() + floor_div(main_inner.height() - dialog.height(), 3));
  return inside(at, dialog, screen);
}

QPoint notice_position(const QRect& main_frame, const QSize& notice, const QRect& screen) {
  const QPoint at(main_frame.x() + floor_div(main_frame.width() - notice.width(), 2),
                  main_frame.y() + floor_div(main_frame.height() - notice.height(), 2));
  return inside(at, notice, screen);
}

}  // namespace ae::gui
