/*
 * Fetches an audio file through a web request and turns the finished body into a clip named after
 * the URL's file. GetContent can be polled: it yields null until the request is done, then decodes
 * once and keeps the result. Both it and data() rely on succeeded() to judge the response.
 */
#include "platform/audio.h"
#include "platform/engine/debug.h"
#include "runtime/audio/mp3_decoder.h"

namespace engine {

namespace {

// "https://host/audio/tales/kolobok.mp3?v=2" -> "kolobok".
std::string ClipNameOf(const std::string& url) {
  // The query goes first, so that a slash or dot inside it cannot be taken for part of the path.
  std::string path = url.substr(0, url.find_first_of("?#"));
  const size_t slash = path.find_last_of('/');
  std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = file.find_last_of('.');
  // A leading dot is no extension: ".mp3" stays whole.
  return dot == std::string::npos || dot == 0 ? file : file.substr(0, dot);
}

}  // namespace

AudioClipRequest AudioClipRequest::GetAudioClip(std::string url, AudioType type) {
  return AudioClipRequest(WebRequest::Get(std::move(url)), type);
}

bool AudioClipRequest::succeeded() const {
  if (!_request.isDone() || _request.result() != WebRequestResult::Success) return false;
  const int64_t code = _request.responseCode();
  // A file read has no status.
  return code == 0 ? _request.url().starts_with("file:") : code >= 200 && code <= 299;
}

std::span<const uint8_t> AudioClipRequest::data() const {
  if (!succeeded() || !_request.downloadHandler()) return {};
  return _request.downloadHandler()->data();
}

std::shared_ptr<AudioClip> AudioClipRequest::GetContent() {
  if (_decoded) return _clip;
  if (!_request.isDone()) return nullptr;
  // Set before the outcome is known, so a failure is final too: later calls return the null clip
  // without decoding or logging again.
  _decoded = true;
  if (!succeeded()) return nullptr;
  switch (_type) {
    case AudioType::MPEG: {
      auto decoding = runtime::DecodeMp3(data(), ClipNameOf(_request.url()));
      if (!decoding.clip) Debug::LogError("Cannot decode the audio of " + _request.url() + ": " + decoding.error);
      _clip = std::move(decoding.clip);
      break;
    }
  }
  return _clip;
}

}  // namespace engine
