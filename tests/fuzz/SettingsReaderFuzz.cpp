// The settings reader on an arbitrary file: the input is QVRX.INI. A file that reads completely
// must come back the same after the writer's round trip, each number line out of range written
// back as it stood; the stored window positions, brought onto a screen, must then lie on it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "control/Layout.h"
#include "control/SettingsFile.h"
#include "core/Settings.h"
#include "fuzz/FuzzSupport.h"

namespace {

void CheckOnScreen(qvrx::FrameRect frame) {
  static const int kScreens[][2] = {{1280, 1024}, {640, 480}, {48, 24}};
  for (const auto& [w, h] : kScreens) {
    qvrx::FrameRect f = frame;
    qvrx::BringOnScreen(f, w, h);
    // Once moved, the frame stays where it is.
    qvrx::FrameRect again = f;
    FUZZ_CHECK(!qvrx::BringOnScreen(again, w, h));
    FUZZ_CHECK(again == f);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace qvrx;
  const std::string path = (fuzz::WorkDir() / "QVRX.INI").string();
  const std::string copy = (fuzz::WorkDir() / "COPY.INI").string();
  fuzz::WriteFile(path, {reinterpret_cast<const char*>(data), size});
  const int descriptors = fuzz::OpenDescriptors();

  Settings read;
  bool opened = false;
  const int count = ReadSettingsFile(path, read, &opened);
  FUZZ_CHECK(opened);
  FUZZ_CHECK(count >= 0 && count <= kSettingsValueCount);
  if (count < kSettingsValueCount) FUZZ_CHECK(read == Settings{});
  if (count == kSettingsValueCount) {
    std::string error;
    FUZZ_CHECK(WriteSettingsFile(copy, read, &error));
    Settings back;
    FUZZ_CHECK(ReadSettingsFile(copy, back) == kSettingsValueCount);
    FUZZ_CHECK(back == read);
    const std::string text = FormatSettingsFile(read);
    FUZZ_CHECK(FormatSettingsFile(back) == text);
    int line = 1;
    std::size_t pos = 0;
    for (const KeptIniLine& k : read.IniKeptLines) {
      FUZZ_CHECK(k.line >= line && k.line <= kSettingsValueCount);
      for (; line < k.line; ++line) pos = text.find("\r\n", pos) + 2;
      FUZZ_CHECK(text.compare(pos, k.text.size() + 2, k.text + "\r\n") == 0);
    }
  }

  StoredPositions positions;
  if (ReadStoredPositions(path, positions)) {
    CheckOnScreen(positions.control);
    for (const FrameRect& f : positions.channel) CheckOnScreen(f);
    CheckOnScreen(positions.editor);
  }
  FUZZ_CHECK(fuzz::OpenDescriptors() == descriptors);
  return 0;
}
