// Window managers cut a caption that is wider than its window ("Quorv… enden"): every dialog
// of the program is kept at least as wide as its title needs in a title bar.
#pragma once

#include <QFont>
#include <QString>

class QWidget;

namespace qvrx {

// The font title bars are measured in: the window's font in bold, a little larger, since
// window managers draw their captions in a bold face about that size or smaller.
QFont TitleFont(const QWidget* window);
// The width a title bar needs to show `title` whole: the text in the title font and the room
// of the frame's icon and buttons on either side.
int TitleBarWidth(const QString& title, const QFont& titleFont);
// Makes `window` at least as wide as its title needs, now and whenever the title changes or the
// window is shown; never wider than the screen.
void KeepTitleVisible(QWidget* window);

}  // namespace qvrx
