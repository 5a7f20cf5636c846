/*
 * Runs ffprobe on a media file and turns its JSON answer into one record per stream. The output is
 * read to its end before parsing, and a failed run or an answer without streams gives an empty
 * list.
 */
#include "tests/runtime/capture/probe.h"

#include <cstdio>
#include <nlohmann/json.hpp>

namespace testkit {

std::vector<ProbedStream> Probe(const std::filesystem::path& file) {
  const std::string command =
      "ffprobe -v error -count_frames -show_entries "
      "stream=codec_type,codec_name,width,height,channels,sample_rate,nb_read_frames,duration "
      "-of json '" +
      file.string() + "' 2>/dev/null";
  std::string text;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
    // A non-zero exit status discards the text, even if some was already read.
    if (::pclose(pipe) != 0) return {};
  }
  // With exceptions off, broken or empty text becomes a discarded value. That is no object, so the
  // check below covers it, as it does when the pipe could not be opened.
  const auto json = nlohmann::json::parse(text, nullptr, false);
  std::vector<ProbedStream> streams;
  if (!json.is_object() || !json.contains("streams")) return streams;
  // ffprobe writes some numbers as strings, such as "48000" for the sample rate, and others, such
  // as the width, as plain numbers. A missing key counts as 0, so a sound stream has width 0.
  auto number = [](const nlohmann::json& s, const char* key) -> double {
    if (!s.contains(key)) return 0;
    return s[key].is_string() ? std::stod(s[key].get<std::string>()) : s[key].get<double>();
  };
  for (const auto& s : json["streams"]) {
    ProbedStream p;
    p.type = s.value("codec_type", "");
    p.codec = s.value("codec_name", "");
    p.width = static_cast<int>(number(s, "width"));
    p.height = static_cast<int>(number(s, "height"));
    p.channels = static_cast<int>(number(s, "channels"));
    p.sampleRate = static_cast<int>(number(s, "sample_rate"));
    p.frames = static_cast<int>(number(s, "nb_read_frames"));
    p.seconds = number(s, "duration");
    streams.push_back(p);
  }
  return streams;
}

}  // namespace testkit
