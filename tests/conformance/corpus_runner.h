#pragma once
// Plays the movies of the ActionScript conformance corpus headless and compares their trace
// output line by line with the expected output. Shared by the gtest and the report program.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/player/engine.h"

namespace vantrel::conformance {

struct CorpusEntry {
  std::string name;
  std::string group;
  std::string tier;
  std::string reference;  // MATCH, PREFIX or DIFF
};

struct CorpusResult {
  bool passed = false;
  std::string detail;  // the first difference
};

inline std::filesystem::path CorpusDir(const std::string& sourceDir) {
  if (const char* env = std::getenv("VANTREL_AVM1_CORPUS")) return env;
  return std::filesystem::path(sourceDir) / ".." / "shared" / "avm1-corpus";
}

inline std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

inline std::vector<CorpusEntry> ReadIndex(const std::filesystem::path& dir) {
  std::vector<CorpusEntry> entries;
  std::istringstream in(ReadText(dir / "INDEX.tsv"));
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    std::vector<std::string> fields;
    std::stringstream row(line);
    std::string field;
    while (std::getline(row, field, '\t')) fields.push_back(field);
    if (fields.size() < 13) continue;
    entries.push_back({fields[0], fields[1], fields[8], fields[12]});
  }
  return entries;
}

// Corpus entries that do not pass yet: "name<TAB or spaces># cause" lines, # comments.
inline std::map<std::string, std::string> ReadKnownFailures(const std::filesystem::path& file) {
  std::map<std::string, std::string> known;
  std::istringstream in(ReadText(file));
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    size_t end = line.find_first_of(" \t");
    std::string name = line.substr(0, end);
    size_t hash = line.find('#');
    known[name] = hash == std::string::npos ? "" : line.substr(hash + 1);
  }
  return known;
}

class RecordingHost : public player::EngineHost {
 public:
  void OnFSCommand(const std::string& command, const std::string& args) override {
    if (command == "quit") quit = true;
  }
  // Carriage returns end lines in the expected output, as line feeds do.
  void OnTrace(const std::string& text) override {
    for (char c : text) output += c == '\r' ? '\n' : c;
    output += "\n";
  }
  // Pages to open are logged in the recording player's form; loads are not.
  void OnUrlRequest(const player::UrlRequest& request) override {
    if (!logFetch || request.kind != player::UrlRequestKind::Navigate) return;
    output += "Navigator::navigate_to_url:\n  URL: " + request.url +
              "\n  Target: " + request.target + "\n";
    if (request.method == player::UrlMethod::None) return;
    output += std::string("  Method: ") +
              (request.method == player::UrlMethod::Get ? "GET" : "POST") + "\n";
    for (const auto& [name, value] : request.variables)
      output += "  Param: " + name + "=" + value + "\n";
  }
  // The expected output was recorded by a player that gives this as its "$version".
  std::string PlayerVersion() const override { return "LNX 32,0,0,0"; }
  std::string output;
  bool quit = false;
  bool logFetch = false;
};

inline int FramesToRun(const std::string& toml) {
  for (const char* key : {"num_frames", "num_ticks"}) {
    size_t at = toml.find(key);
    if (at == std::string::npos) continue;
    size_t equals = toml.find('=', at);
    if (equals != std::string::npos) return std::max(1, std::atoi(toml.c_str() + equals + 1));
  }
  return 1;
}

inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  std::istringstream in(text);
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// Movies before version 6 carry single-byte text; the expected output is UTF-8.
inline std::string Latin1ToUtf8(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// Plays one movie for its frame count (or until fscommand "quit") and gives its output.
inline std::string PlayMovie(const std::filesystem::path& movieDir) {
  std::string toml = ReadText(movieDir / "test.toml");
  std::string bytes = ReadText(movieDir / "test.swf");
  RecordingHost host;
  host.logFetch = toml.find("log_fetch = true") != std::string::npos;
  player::Engine engine(host);
  try {
    engine.Load({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
  } catch (const player::SwfError&) {
    return host.output;
  }
  int frames = FramesToRun(toml);
  for (int i = 0; i < frames && !host.quit; ++i) engine.Tick();
  return engine.Header().version >= 6 ? host.output : Latin1ToUtf8(host.output);
}

inline CorpusResult RunCorpusMovie(const std::filesystem::path& movieDir) {
  std::vector<std::string> actual = Lines(PlayMovie(movieDir));
  std::vector<std::string> expected = Lines(ReadText(movieDir / "output.txt"));
  CorpusResult result;
  size_t count = std::max(actual.size(), expected.size());
  for (size_t i = 0; i < count; ++i) {
    std::string want = i < expected.size() ? expected[i] : "<end of output>";
    std::string got = i < actual.size() ? actual[i] : "<end of output>";
    if (want != got) {
      result.detail =
          "line " + std::to_string(i + 1) + ": expected \"" + want + "\", got \"" + got + "\"";
      return result;
    }
  }
  result.passed = true;
  return result;
}

}  // namespace vantrel::conformance
