// Reads an ADI text (ADIF's tagged form) as a logging program does, for the tests of the ADIF
// logbook: the header up to <EOH>, then records of <NAME:n>value fields, each value exactly n
// bytes whatever it holds, each record closed by <EOR>. Text between fields is skipped; a tag
// without '>' or without a length fails the test.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <string>
#include <vector>

namespace qvrx::test {

using Fields = std::map<std::string, std::string>;

struct Adi {
  Fields header;
  std::vector<Fields> records;
};

inline Adi ParseAdi(const std::string& text) {
  Adi adi;
  Fields current;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t open = text.find('<', i);
    if (open == std::string::npos) break;
    const std::size_t close = text.find('>', open);
    if (close == std::string::npos) {
      ADD_FAILURE() << "tag without '>' at " << open;
      break;
    }
    std::string tag = text.substr(open + 1, close - open - 1);
    for (char& c : tag) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    i = close + 1;
    if (tag == "EOH") {
      adi.header = current;
      current.clear();
      continue;
    }
    if (tag == "EOR") {
      adi.records.push_back(current);
      current.clear();
      continue;
    }
    const std::size_t colon = tag.find(':');
    if (colon == std::string::npos) {
      ADD_FAILURE() << "tag without length: " << tag;
      break;
    }
    const std::size_t length = std::stoul(tag.substr(colon + 1));
    current[tag.substr(0, colon)] = text.substr(i, length);
    i += length;
  }
  return adi;
}

}  // namespace qvrx::test
