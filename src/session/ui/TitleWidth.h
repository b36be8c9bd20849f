// Window managers cut a caption that is wider than its window: a dialog is made at least as
// wide as its title in a bold title-bar font plus room for the frame's buttons.
#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QWidget>

namespace qvrx {

inline void FitWidthToTitle(QWidget* window) {
  QFont font = window->font();
  font.setBold(true);
  font.setPointSizeF(font.pointSizeF() * 1.15);
  constexpr int kFrameButtons = 140;  // icon, close, maximise, minimise and the margins
  const int needed = QFontMetrics(font).horizontalAdvance(window->windowTitle()) + kFrameButtons;
  if (window->minimumWidth() < needed) window->setMinimumWidth(needed);
}

}  // namespace qvrx
