/*
 * Turns a complete MPEG audio stream in memory into a 16-bit PCM clip. libmpg123 pulls its input
 * through two callbacks over a cursor in the byte span, so it can scan the whole stream for its
 * length and then go back to decode. The order is fixed: allowed formats, reader, open, format,
 * scan, decode. A failure comes back as a null clip with a message.
 */
#include "runtime/audio/mp3_decoder.h"

#include <mpg123.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <vector>

namespace runtime {

namespace {

// Bytes in memory behind libmpg123's reader, so that the scan can seek.
struct MemoryReader {
  std::span<const uint8_t> bytes;
  size_t at = 0;
};

mpg123_ssize_t ReadMemory(void* handle, void* buffer, size_t count) {
  auto* r = static_cast<MemoryReader*>(handle);
  // Capped at what is left, so at the end it returns 0, which libmpg123 takes as the end of input.
  // The subtraction cannot wrap because `at` never passes the size.
  const size_t n = std::min(count, r->bytes.size() - r->at);
  std::memcpy(buffer, r->bytes.data() + r->at, n);
  r->at += n;
  return static_cast<mpg123_ssize_t>(n);
}

off_t SeekMemory(void* handle, off_t offset, int whence) {
  auto* r = static_cast<MemoryReader*>(handle);
  off_t base = whence == SEEK_SET   ? 0
               : whence == SEEK_CUR ? static_cast<off_t>(r->at)
                                    : static_cast<off_t>(r->bytes.size());
  const off_t target = base + offset;
  // The position just past the last byte is allowed. In a 1000-byte stream, -128 from the end
  // gives 872, while 1001 from the start is refused and leaves the cursor alone.
  if (target < 0 || target > static_cast<off_t>(r->bytes.size())) return -1;
  r->at = static_cast<size_t>(target);
  return target;
}

struct HandleDeleter {
  void operator()(mpg123_handle* h) const {
    mpg123_close(h);
    mpg123_delete(h);
  }
};
using Handle = std::unique_ptr<mpg123_handle, HandleDeleter>;

Mp3Decoding Fail(std::string error) { return {nullptr, std::move(error), 0}; }

std::string ErrorOf(mpg123_handle* h, const char* what) { return std::string(what) + ": " + mpg123_strerror(h); }

}  // namespace

Mp3Decoding DecodeMp3(std::span<const uint8_t> bytes, std::string name) {
  if (bytes.empty()) return Fail("empty body");
  int err = MPG123_OK;
  Handle h(mpg123_new(nullptr, &err));
  if (!h) return Fail(std::string("mpg123_new: ") + mpg123_plain_strerror(err));
  mpg123_param(h.get(), MPG123_ADD_FLAGS, MPG123_QUIET, 0);
  // Any of the standard rates, mono or stereo, always as 16-bit integers: the file's own layout.
  mpg123_format_none(h.get());
  const long* rates = nullptr;
  size_t rateCount = 0;
  mpg123_rates(&rates, &rateCount);
  for (size_t i = 0; i < rateCount; ++i)
    mpg123_format(h.get(), rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);

  // The handle keeps a raw pointer to this local, so it has to stay in scope until the last read.
  MemoryReader reader{bytes, 0};
  if (mpg123_replace_reader_handle(h.get(), ReadMemory, SeekMemory, nullptr) != MPG123_OK ||
      mpg123_open_handle(h.get(), &reader) != MPG123_OK)
    return Fail(ErrorOf(h.get(), "open"));
  long rate = 0;
  int channels = 0, encoding = 0;
  if (mpg123_getformat(h.get(), &rate, &channels, &encoding) != MPG123_OK)
    return Fail(ErrorOf(h.get(), "not MPEG audio"));
  if (encoding != MPG123_ENC_SIGNED_16 || channels < 1 || channels > 2) return Fail("unsupported sample format");
  // The scan reads every frame header, so the length is exact even without a header frame.
  if (mpg123_scan(h.get()) != MPG123_OK) return Fail(ErrorOf(h.get(), "scan"));
  // Counted per channel: 44100 scanned in stereo makes room for 88200 values. A negative result
  // counts as 0 below.
  const off_t scanned = mpg123_length(h.get());

  // Decoded straight into the clip's buffer, sized by the scan; it grows only if the scan was short.
  std::vector<int16_t> pcm(static_cast<size_t>(std::max<off_t>(scanned, 0)) * static_cast<size_t>(channels));
  size_t filled = 0;
  for (;;) {
    // Keeps at least 4096 values free for each read. A buffer of 100000 with 97000 filled doubles
    // to 200000, and an empty one starts at 65536.
    if (pcm.size() - filled < 4096) pcm.resize(std::max<size_t>(2 * pcm.size(), 64 * 1024));
    size_t done = 0;
    const int rc = mpg123_read(h.get(), reinterpret_cast<unsigned char*>(pcm.data() + filled),
                               (pcm.size() - filled) * sizeof(int16_t), &done);
    filled += done / sizeof(int16_t);
    if (rc == MPG123_DONE) break;
    // A format notice is no error by itself. Decoding goes on if the layout is the one already
    // read, since a clip has one rate and one channel count.
    if (rc == MPG123_NEW_FORMAT) {
      long r = 0;
      int c = 0, e = 0;
      mpg123_getformat(h.get(), &r, &c, &e);
      if (r != rate || c != channels || e != encoding) return Fail("the format changes inside the file");
      continue;
    }
    if (rc != MPG123_OK) return Fail(ErrorOf(h.get(), "decode"));
  }
  pcm.resize(filled);
  // Drops a trailing partial frame: 7 values in stereo become 6.
  pcm.resize(pcm.size() - pcm.size() % static_cast<size_t>(channels));
  if (pcm.empty()) return Fail("no audio frames");
  auto clip = engine::AudioClip::Create(std::move(name), channels, static_cast<int>(rate), std::move(pcm));
  if (!clip) return Fail("unusable format");
  return {std::move(clip), {}, static_cast<int64_t>(scanned)};
}

Mp3Decoding DecodeMp3File(const std::filesystem::path& path, std::string name) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Fail("cannot open " + path.string());
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return Fail("cannot read " + path.string());
  return DecodeMp3(bytes, std::move(name));
}

}  // namespace runtime
