// The text-file layer: CR LF and LF alone read the same, a last line without a line end is a
// line, long lines come in buffer-sized pieces, and the writer puts CR LF on disk.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "files/SeekableTextReader.h"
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

// The seekable reader gives the pieces of TextFileReader, also where a CR LF or a piece is cut
// by the end of its 64 KiB read, and each piece read again from its start is the same piece.
TEST(SeekableTextReaderTest, GivesThePiecesOfTheLineReaderAndWhereEachStarts) {
  test::TempDir dir;
  const std::size_t kRead = 64 * 1024;
  struct Case {
    const char* name;
    std::string bytes;
    std::size_t buffer;
  };
  const std::vector<Case> cases{
      {"crlf, lf, lone cr, open end", "=DL1\r\n!a\rb\n\r\n\r>x\r", 132},
      {"cr lf across the read", std::string(kRead - 1, 'a') + "\r\nb\r\n", 132},
      {"lone cr at the end of the read", std::string(kRead - 1, 'a') + "\rb", 132},
      {"cr at the end of the file", std::string(kRead - 1, 'a') + "\r", 132},
      {"long lines in pieces", std::string(300, 'l') + "\r\n" + std::string(131, 'm') + "\r\n",
       132},
      {"cr lf right after a full piece", std::string(130, 'p') + "\r\nq\r\r\n", 132},
      {"many short lines over several reads",
       [] {
         std::string s;
         for (int i = 0; i < 30000; ++i) s += "=" + std::to_string(i) + (i % 3 ? "\r\n" : "\n");
         return s;
       }(),
       100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.Write("s.txt", c.bytes);
    const std::vector<std::string> expected = Pieces(path, c.buffer);
    const int fd = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    SeekableTextReader in(fd, 0);
    std::vector<std::string> got;
    std::vector<std::int64_t> starts;
    std::string line;
    while (in.ReadLine(line, c.buffer)) {
      got.push_back(line);
      starts.push_back(in.Start());
    }
    EXPECT_FALSE(in.Failed());
    EXPECT_EQ(got, expected);
    for (std::size_t i = 0; i < starts.size(); i += std::max<std::size_t>(1, starts.size() / 50)) {
      SeekableTextReader again(fd, starts[i]);
      ASSERT_TRUE(again.ReadLine(line, c.buffer));
      EXPECT_EQ(again.Start(), starts[i]);
      EXPECT_EQ(line, expected[i]) << i;
    }
    ::close(fd);
  }
}

TEST(SeekableTextReaderTest, AReadThatFailsIsNoEndOfFile) {
  test::TempDir dir;
  const int fd = ::open(dir.Path().c_str(), O_RDONLY | O_DIRECTORY);  // read() gives EISDIR
  ASSERT_GE(fd, 0);
  SeekableTextReader in(fd, 0);
  std::string line;
  EXPECT_FALSE(in.ReadLine(line, 132));
  EXPECT_TRUE(in.Failed());
  ::close(fd);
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
