// A scroll bar repaints all of itself for every change of its range or value, though the slider
// mostly moves by a pixel or not at all. While a SliderRepaint lives the bar takes changes
// without repainting; at its end only the old and the new place of the slider are repainted, or
// nothing when the slider stays where it was. The whole bar is repainted when its value reaches
// or leaves an end of the range or the range becomes or stops being empty, since the arrows may
// show that.
#pragma once

#include <QRect>

class QScrollBar;

namespace qvrx {

class SliderRepaint {
 public:
  explicit SliderRepaint(QScrollBar* bar);
  ~SliderRepaint();
  SliderRepaint(const SliderRepaint&) = delete;
  SliderRepaint& operator=(const SliderRepaint&) = delete;

 private:
  struct State {
    QRect slider;
    int ends;  // bit 0: at the minimum, bit 1: at the maximum, bit 2: empty range
  };
  static State Look(const QScrollBar* bar);

  QScrollBar* bar_;
  bool quiet_;
  State before_;
};

}  // namespace qvrx
