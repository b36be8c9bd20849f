#include "core/ui/UiText.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QVariant>
#include <algorithm>
#include <cmath>

#include "core/Fonts.h"
#include "platform/Cp850.h"

namespace qvrx {

namespace {

constexpr std::uint16_t kSelItalic = 0x0001;
constexpr std::uint16_t kSelUnderscore = 0x0002;
constexpr std::uint16_t kSelStrikeout = 0x0010;
constexpr std::uint16_t kSelBold = 0x0020;
constexpr std::uint16_t kUseOutline = 0x0004;
constexpr std::size_t kMaxFaceBytes = 31;

bool HaveFamily(const QString& face) {
  if (face.isEmpty()) return false;
  const QStringList families = QFontDatabase::families();
  for (const QString& f : families)
    if (f.compare(face, Qt::CaseInsensitive) == 0) return true;
  return false;
}

// The pixel size of an outline font whose record holds `cell`: the record's cell was taken
// from a whole point size with the fraction of a pixel dropped (12 pt at 96 dpi gives 15), so
// the point size that gives this cell on this screen is sought and the font shown at it (16 px);
// a cell no whole point size gives is taken as the size itself.
int OutlinePixelSize(int cell) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  const int dpiX = screen ? qRound(screen->logicalDotsPerInchX()) : 96;
  const int dpiY = screen ? qRound(screen->logicalDotsPerInchY()) : 96;
  for (int points = 1; points <= 200; ++points) {
    FontAttrs at;
    CellFromPointSize(points << 16, dpiX, dpiY, at);
    if (at.lMaxBaselineExt == cell) return qRound(points * dpiY / 72.0);
    if (at.lMaxBaselineExt > cell) break;
  }
  return cell;
}

// Narrow and wide letters advance alike.
bool EvenAdvances(const QString& family) {
  QFont font(family);
  font.setPixelSize(16);
  const QFontInfo info(font);
  if (info.family().compare(family, Qt::CaseInsensitive) != 0) return false;
  const QFontMetrics m(font);
  return m.horizontalAdvance(u'i') == m.horizontalAdvance(u'W') &&
         m.horizontalAdvance(u'.') == m.horizontalAdvance(u'M');
}

// The face for a record whose face this system lacks: a fixed-pitch one, as the program's
// columns need. The system's own choice comes first, then faces common on Linux, then any.
QString FixedPitchFamily() {
  static const QString chosen = [] {
    QStringList wanted{QFontInfo(QFontDatabase::systemFont(QFontDatabase::FixedFont)).family(),
                       QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Liberation Mono"),
                       QStringLiteral("Noto Sans Mono"), QStringLiteral("Nimbus Mono PS")};
    for (const QString& f : wanted)
      if (EvenAdvances(f)) return f;
    for (const QString& f : QFontDatabase::families())
      if (QFontDatabase::isFixedPitch(f) && EvenAdvances(f)) return f;
    return QStringLiteral("monospace");
  }();
  return chosen;
}

// Cuts a UTF-8 text to at most `max` bytes without splitting a character.
std::string CutUtf8(const QByteArray& utf8, std::size_t max) {
  std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(utf8.size()), max);
  if (n < static_cast<std::size_t>(utf8.size()))
    while (n > 0 && (static_cast<unsigned char>(utf8[static_cast<qsizetype>(n)]) & 0xC0) == 0x80)
      --n;
  return std::string(utf8.constData(), n);
}

}  // namespace

void SetControlId(QWidget* control, int id) {
  control->setProperty("qvrxId", id);
  control->setObjectName(QStringLiteral("id%1").arg(id));
}

int ControlId(const QWidget* control) {
  const QVariant v = control->property("qvrxId");
  return v.isValid() ? v.toInt() : 0;
}

QString MenuText(const char* utf8) {
  const QString in = QString::fromUtf8(utf8 ? utf8 : "");
  QString out;
  out.reserve(in.size() + 2);
  for (QChar c : in) {
    if (c == u'~')
      out += u'&';
    else if (c == u'&')
      out += QStringLiteral("&&");
    else if (c.unicode() == 0x10)
      out += QChar(0x25BA);
    else
      out += c;
  }
  return out;
}

QColor ColorForIndex(std::int32_t index, bool background, QColor widgetDefault) {
  (void)background;  // both kinds share the table; index 7 is the caller's default either way
  switch (index) {
    case -2:
      return QColor(0xFF, 0xFF, 0xFF);
    case -1:
      return QColor(0x00, 0x00, 0x00);
    case 0:
      return QColor(0xFF, 0xFF, 0xFF);
    case 1:
      return QColor(0x00, 0x00, 0xFF);
    case 2:
      return QColor(0xFF, 0x00, 0x00);
    case 3:
      return QColor(0xFF, 0x00, 0xFF);
    case 4:
      return QColor(0x00, 0xFF, 0x00);
    case 5:
      return QColor(0x00, 0xFF, 0xFF);
    case 6:
      return QColor(0xFF, 0xFF, 0x00);
    case 8:
      return QColor(0x80, 0x80, 0x80);
    case 9:
      return QColor(0x00, 0x00, 0x80);
    case 10:
      return QColor(0x80, 0x00, 0x00);
    case 11:
      return QColor(0x80, 0x00, 0x80);
    case 12:
      return QColor(0x00, 0x80, 0x00);
    case 13:
      return QColor(0x00, 0x80, 0x80);
    case 14:
      return QColor(0x80, 0x80, 0x00);
    case 15:
      return QColor(0xCC, 0xCC, 0xCC);
    default:
      return widgetDefault;  // -3 default, 7 neutral, anything unknown
  }
}

QFont FontFromAttrs(const FontAttrs& attrs) {
  const QString face = QString::fromUtf8(attrs.szFacename);
  QFont font;
  if (HaveFamily(face)) {
    font = QFont(face);
  } else {
    font = QFont(FixedPitchFamily());
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
  }
  font.setItalic(attrs.fsSelection & kSelItalic);
  font.setUnderline(attrs.fsSelection & kSelUnderscore);
  font.setStrikeOut(attrs.fsSelection & kSelStrikeout);
  font.setBold(attrs.fsSelection & kSelBold);

  // An outline font's record holds its size on the screen (the em height its point size
  // gives): the font comes back at the size chosen. Any other record holds the cell of a
  // bitmap font, whose height is about its size on the screen: the default cell of 13 by 8
  // is a 10 point face at 96 dpi. The font is shown at the cell's height in pixels, made
  // smaller only where its characters would be wider than the cell.
  const int cell = std::clamp<std::int32_t>(attrs.lMaxBaselineExt, 4, 200);
  if (attrs.fsFontUse & kUseOutline) {
    font.setPixelSize(OutlinePixelSize(cell));
    return font;
  }
  int px = cell;
  font.setPixelSize(px);
  const int width = attrs.lAveCharWidth;
  while (width > 0 && px > 4 && QFontMetrics(font).averageCharWidth() > width) {
    --px;
    font.setPixelSize(px);
  }
  return font;
}

FontAttrs AttrsFromFont(const QFont& font, const FontAttrs& previous) {
  FontAttrs a = previous;
  a.szFacename = CutUtf8(font.family().toUtf8(), kMaxFaceBytes);
  std::uint16_t sel = 0;
  if (font.italic()) sel |= kSelItalic;
  if (font.underline()) sel |= kSelUnderscore;
  if (font.strikeOut()) sel |= kSelStrikeout;
  if (font.bold()) sel |= kSelBold;
  a.fsSelection = sel;
  const QFontMetrics metrics(font);
  const QFontInfo info(font);
  const bool scalable = QFontDatabase::isScalable(info.family(), info.styleName());
  // A bitmap font is kept by its line height, a scalable one by the cell its point size gives
  // on this screen (or by its pixel size, when it was given in pixels).
  a.lMaxBaselineExt = metrics.height();
  a.lAveCharWidth = metrics.averageCharWidth();
  if (scalable && font.pointSizeF() > 0) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    CellFromPointSize(static_cast<std::int32_t>(std::lround(font.pointSizeF() * 65536.0)),
                      screen ? qRound(screen->logicalDotsPerInchX()) : 96,
                      screen ? qRound(screen->logicalDotsPerInchY()) : 96, a);
  } else if (scalable) {
    a.lMaxBaselineExt = info.pixelSize();
  }
  a.fsFontUse = static_cast<std::uint16_t>(scalable ? (previous.fsFontUse | kUseOutline)
                                                    : (previous.fsFontUse & ~kUseOutline));
  return a;
}

QString FromCp850(std::string_view cp850) {
  QString out(static_cast<qsizetype>(cp850.size()), Qt::Uninitialized);
  QChar* dst = out.data();
  for (char c : cp850) *dst++ = QChar(Cp850ToUnicode(static_cast<unsigned char>(c)));
  return out;
}

std::string ToCp850(const QString& text) {
  std::string out;
  out.reserve(static_cast<std::size_t>(text.size()));
  for (QChar c : text) {
    const char16_t u = c.unicode();
    if (u == QChar::ParagraphSeparator || u == QChar::LineSeparator) {
      out += '\n';
      continue;
    }
    // A surrogate half is one position on the Qt side, so it becomes one "?" here.
    const int b = c.isSurrogate() ? -1 : UnicodeToCp850(u);
    out += b < 0 ? '?' : static_cast<char>(b);
  }
  return out;
}

}  // namespace qvrx
