// Bringing a frame window forward, popping it up behind the others and hiding it.
#pragma once

class QWidget;

namespace qvrx {

// ShowWindowTop: brings the frame to the top, shows and activates it, and gives `focus` (a
// widget in it) the keyboard focus.
void ShowWindowTop(QWidget* frame, QWidget* focus);
// PopUpWindow: shows the frame at the bottom of the window stack without taking the focus
// from the window that has it.
void PopUpWindow(QWidget* frame);
// HideWindow: hides the frame and puts it at the bottom of the stack.
void HideWindow(QWidget* frame);

}  // namespace qvrx
