#pragma once
// The window's look: its colours, one style sheet over Qt's Fusion style with a light palette, and
// the check boxes drawn in the accent colour. Widgets pick their look through dynamic properties:
// "fontRole" (h1, h2, body, small, num, log), "tone" (ink, muted, ok, warn) for labels, "kind" for
// frames and buttons, "look" for the step buttons.
#include <QString>
#include <QStringList>

class QApplication;
class QWidget;

namespace ae::gui {

inline constexpr const char* BG = "#F5F7F8";
inline constexpr const char* SURFACE = "#FFFFFF";
inline constexpr const char* INK = "#182025";
inline constexpr const char* MUTED = "#69747C";
inline constexpr const char* LINE = "#DDE3E6";
inline constexpr const char* ACCENT = "#287C82";
inline constexpr const char* ACCENT_HOVER = "#20666B";
inline constexpr const char* FAINT = "#E8F0F0";
inline constexpr const char* OK = "#348267";
inline constexpr const char* WARN = "#B77935";
inline constexpr const char* STOP = "#B54B4B";
inline constexpr const char* STOP_HOVER = "#9A3F3F";
inline constexpr const char* WHITE = "#FFFFFF";

// Space left and right of everything in the scroll area.
inline constexpr int PAD = 22;

// The families of the window's font, in the order Qt tries them for each character: a family
// missing on this system is passed over.
QStringList ui_font_families();

// Fusion, the light palette, the fonts and the style sheet, for the whole program.
void apply_theme(QApplication& app);

// Sets a property that the style sheet reads and has the widget take the new look at once.
void set_look(QWidget* widget, const char* property, const QString& value);

}  // namespace ae::gui
