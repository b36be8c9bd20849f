// The text-file layer: CR LF and LF alone read the same, a last line without a line end is a
// line, long lines come in buffer-sized pieces, and the writer puts CR LF on disk.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/TextFile.h"
#include "support/TempDir.h"

namespace qvrx {
namespace {

std::vector<std::string> Pieces(const std::string& path, std::size_t buffer) {
  TextFileReader in(path);
  std::vector<std::string> out;
  std::string line;
  while (in.ReadLine(line, buffer)) out.push_back(line);
  return out;
}

TEST(TextFileReaderTest, CrLfLfAndAnOpenLastLineReadTheSame) {
  test::TempDir dir;
  const std::vector<std::string> expected{"=DL1ABC\n", "!J\x94rg\n", "\n", ">Notiz"};
  for (const char* bytes : {"=DL1ABC\r\n!J\x94rg\r\n\r\n>Notiz", "=DL1ABC\n!J\x94rg\n\n>Notiz"}) {
    SCOPED_TRACE(bytes);
    EXPECT_EQ(Pieces(dir.Write("a.txt", bytes), 132), expected);
  }
  // A line end after the last line adds no empty line.
  EXPECT_EQ(Pieces(dir.Write("b.txt", "x\r\n"), 132), std::vector<std::string>{"x\n"});
}

TEST(TextFileReaderTest, ALongLineComesInPiecesOfTheBufferLessOne) {
  test::TempDir dir;
  const std::string line(300, 'a');
  const auto pieces = Pieces(dir.Write("a.txt", line + "\r\nb"), 253);
  ASSERT_EQ(pieces.size(), 3u);
  EXPECT_EQ(pieces[0], std::string(252, 'a'));
  EXPECT_EQ(pieces[1], std::string(48, 'a') + "\n");
  EXPECT_EQ(pieces[2], "b");
  // The CR of a CR LF does not take a place in the buffer.
  const auto exact = Pieces(dir.Write("c.txt", std::string(251, 'c') + "\r\n"), 253);
  EXPECT_EQ(exact, std::vector<std::string>{std::string(251, 'c') + "\n"});
}

TEST(TextFileReaderTest, ALoneCrStaysAndAMissingFileIsNotOpen) {
  test::TempDir dir;
  EXPECT_EQ(Pieces(dir.Write("a.txt", "a\rb\r\n"), 132), std::vector<std::string>{"a\rb\n"});
  TextFileReader missing(dir.File("none.txt"));
  EXPECT_FALSE(missing.IsOpen());
  std::string line = "old";
  EXPECT_FALSE(missing.ReadLine(line, 132));
  EXPECT_EQ(line, "");
}

TEST(TextFileWriterTest, WritesCrLfAndAppends) {
  test::TempDir dir;
  const std::string path = dir.File("w.txt");
  {
    TextFileWriter out(path, false);
    out.Write("eins\n\x84\x94\x81\xe1\nzwei");
    EXPECT_TRUE(out.Close());
  }
  {
    TextFileWriter out(path, true);
    EXPECT_EQ(out.StartSize(), 16);
    out.Write("\ndrei");
    EXPECT_TRUE(out.Close());
  }
  EXPECT_EQ(test::ReadBytes(path), "eins\r\n\x84\x94\x81\xe1\r\nzwei\r\ndrei");
}

}  // namespace
}  // namespace qvrx
