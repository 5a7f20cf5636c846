#pragma once
// What ffprobe reads in a media file: its streams with their codec, size and counted frames.
#include <filesystem>
#include <string>
#include <vector>

namespace testkit {

struct ProbedStream {
  std::string type;  // "video", "audio"
  std::string codec;
  int width = 0, height = 0;
  int channels = 0, sampleRate = 0;
  int frames = 0;  // counted by decoding
  double seconds = 0;
};

// Empty when ffprobe cannot read the file.
std::vector<ProbedStream> Probe(const std::filesystem::path& file);

}  // namespace testkit
