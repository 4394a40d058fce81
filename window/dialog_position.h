#pragma once
// Where a dialog and a notice open: over the main window, inside the screen that holds it.
#include <QPoint>
#include <QRect>
#include <QSize>

namespace ae::gui {

// Division rounded toward minus infinity: a dialog 81 wider than the window starts 41 to its left.
int floor_div(int a, int b);

// Centred horizontally over the main window's inner area and a third of the way down, then moved
// inside the available area of its screen (a dialog larger than the screen keeps its top-left
// corner on the screen).
QPoint dialog_position(const QRect& main_inner, const QSize& dialog, const QRect& screen);

// Centred over the main window as a whole, frame included, then moved inside the screen.
QPoint notice_position(const QRect& main_frame, const QSize& notice, const QRect& screen);

}  // namespace ae::gui
