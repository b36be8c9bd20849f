// What the fetch benchmarks share: the text a station sends and the wait for the repaint.
#pragma once

#include <QApplication>
#include <string>

namespace bench {

// Station text as it comes: lines of up to 79 characters ending in CR.
inline std::string StationText(int length, int seed) {
  std::string text;
  text.reserve(static_cast<std::size_t>(length));
  for (int i = 0; i < length; ++i) {
    const int col = (i + seed) % 80;
    text += col == 79 ? '\r' : static_cast<char>(col % 7 == 6 ? ' ' : 'a' + (i + seed) % 26);
  }
  return text;
}

// Runs what is due: a view's scrolling and the repaints it asked for (a repaint request
// posted while events are processed may wait for the next round).
inline void Settle() {
  for (int i = 0; i < 3; ++i) {
    QCoreApplication::sendPostedEvents();
    QApplication::processEvents();
  }
}

}  // namespace bench
