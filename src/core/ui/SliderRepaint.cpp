/*
 * Compares how a scroll bar looks at construction and at destruction and requests a repaint for
 * the difference, so changes to range and value belong within the object's lifetime.
 */
#include "core/ui/SliderRepaint.h"

#include <QRegion>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>

namespace qvrx {

SliderRepaint::SliderRepaint(QScrollBar* bar)
    : bar_(bar), quiet_(bar->updatesEnabled()), before_(Look(bar)) {
  // Sets the attribute directly because setUpdatesEnabled(true) would later repaint the whole bar
  // by itself.
  if (quiet_) bar_->setAttribute(Qt::WA_UpdatesDisabled, true);
}

SliderRepaint::~SliderRepaint() {
  // Updates were already off at construction, for instance through an enclosing SliderRepaint, so
  // they stay off here.
  if (!quiet_) return;
  // Must come before update(), which does nothing while updates are disabled.
  bar_->setAttribute(Qt::WA_UpdatesDisabled, false);
  const State after = Look(bar_);
  if (after.ends != before_.ends)
    bar_->update();
  else if (after.slider != before_.slider)
    bar_->update(QRegion(before_.slider) + after.slider);
}

// Fills the style option by hand because QScrollBar::initStyleOption is protected.
SliderRepaint::State SliderRepaint::Look(const QScrollBar* bar) {
  QStyleOptionSlider opt;
  opt.initFrom(bar);
  opt.subControls = QStyle::SC_None;
  opt.activeSubControls = QStyle::SC_None;
  opt.orientation = bar->orientation();
  opt.minimum = bar->minimum();
  opt.maximum = bar->maximum();
  opt.sliderPosition = bar->sliderPosition();
  opt.sliderValue = bar->value();
  opt.singleStep = bar->singleStep();
  opt.pageStep = bar->pageStep();
  opt.upsideDown = bar->invertedAppearance();
  if (bar->orientation() == Qt::Horizontal) opt.state |= QStyle::State_Horizontal;
  QRect slider =
      bar->style()->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarSlider, bar);
  // The style may draw the slider's outline just outside its place: a few pixels more along
  // the bar, and all of its breadth.
  slider = bar->orientation() == Qt::Vertical
               ? QRect(0, slider.top() - 3, bar->width(), slider.height() + 6)
               : QRect(slider.left() - 3, 0, slider.width() + 6, bar->height());
  // Value 100 in 0..100 gives 2; an empty range 0..0 gives 1 + 2 + 4 = 7.
  const int ends = (bar->value() <= bar->minimum() ? 1 : 0) |
                   (bar->value() >= bar->maximum() ? 2 : 0) |
                   (bar->minimum() >= bar->maximum() ? 4 : 0);
  return State{slider, ends};
}

}  // namespace qvrx
