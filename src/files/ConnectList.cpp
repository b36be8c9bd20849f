#include "files/ConnectList.h"

#include <algorithm>

#include "files/TextFile.h"

namespace qvrx {

std::vector<std::string> ReadConnectList(const std::string& name) {
  std::vector<std::string> entries;
  TextFileReader file(name);
  std::string line;
  while (file.ReadLine(line, kConnectLineBuffer)) {
    StripLineEnd(line);
    if (!line.empty() && line.front() != '#') entries.push_back(line);
  }
  return entries;
}

ConnectChoice BuildConnectCommand(std::string_view entry) {
  ConnectChoice choice;
  std::string& command = choice.command;
  command = "c ";
  // A carriage return inside a line (a file from an old Mac, say) ends the path: it must never
  // reach the TNC inside the connect command.
  entry = entry.substr(0, std::min(entry.find('\r'), kConnectEntryMax));
  command += entry;
  std::size_t colon = command.find(':');
  if (colon == std::string::npos) {
    command += ' ';
    colon = command.size() - 1;
  }
  std::size_t word = colon + 1;
  while (word < command.size() && command[word] == ' ') ++word;
  std::size_t end = command.find(' ', word);
  if (end == std::string::npos) end = command.size();
  choice.qrg = command.substr(word, std::min(end - word, kQrgChars));
  command.resize(colon);
  return choice;
}

}  // namespace qvrx
