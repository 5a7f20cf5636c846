/*
 * Encodes pictures and optional 16-bit sound through FFmpeg into an MP4 that stays under a ".part"
 * name until it is complete. Open sets up the encoders and their streams before it creates the
 * file and writes the header, because the muxer needs the streams by then. Pictures go through the
 * scaler and sound through per-channel queues, and both reach the muxer through Send. Finish
 * drains what is left and renames the file, while Abandon deletes it. Close resets the shared
 * state after either, so the object can be opened again.
 */
#include "runtime/capture/mp4_writer.h"

#include <algorithm>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace runtime {

namespace {
std::string AvError(const char* what, int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return std::string(what) + ": " + text;
}
}  // namespace

std::string Mp4Writer::PreferredVideoEncoder() { return avcodec_find_encoder_by_name("libx264") ? "libx264" : "mpeg4"; }

// After a successful Finish the format context is already null, so Abandon deletes nothing; a
// recording still open loses its temporary file.
Mp4Writer::~Mp4Writer() { Abandon(); }

// Marks the writer as failed and hands the text back, so a caller can fail and return in one
// statement. Writes are refused until Close clears the mark.
std::string Mp4Writer::Fail(std::string error) {
  _failed = true;
  return error;
}

std::string Mp4Writer::Open(const std::filesystem::path& path, const Mp4Settings& settings) {
  // The encoders' statistics would go to standard error, which belongs to the host.
  av_log_set_level(AV_LOG_ERROR);
  if (_format || _failed) return "the writer is already in use";
  // Sides are rounded down to even numbers later, so a side of 1 would become 0.
  if (settings.width < 2 || settings.height < 2 || settings.frameRate <= 0)
    return "a video needs a size of at least 2 x 2 and a positive frame rate";
  // Both zero means no sound; a rate of 48000 with 0 channels is refused, as one without the other
  // describes no track.
  if ((settings.sampleRate > 0) != (settings.channelCount > 0) || settings.channelCount > 8)
    return "an audio track needs both a sample rate and 1 to 8 channels";
  _path = path;
  _temporary = path;
  // The suffix is added to the whole name, so clip.mp4 becomes clip.mp4.part. The muxer is
  // therefore asked for by name below, since this extension does not tell the format.
  _temporary += ".part";
  int rc = avformat_alloc_output_context2(&_format, nullptr, "mp4", _temporary.c_str());
  if (rc < 0 || !_format) return Fail(AvError("no MP4 muxer", rc));
  // The encoders open before the file is created, so refused settings cost no disk write.
  std::string error = OpenVideo(settings);
  if (error.empty() && settings.channelCount > 0) error = OpenAudio(settings);
  if (!error.empty()) {
    Abandon();
    return error;
  }
  if ((rc = avio_open(&_format->pb, _temporary.c_str(), AVIO_FLAG_WRITE)) < 0) {
    error = AvError(("cannot write " + _temporary.string()).c_str(), rc);
    Abandon();
    return error;
  }
  // The muxer may replace the streams' time bases here, which is why Send converts the times of
  // each packet.
  if ((rc = avformat_write_header(_format, nullptr)) < 0) {
    error = AvError("cannot start the MP4 file", rc);
    Abandon();
    return error;
  }
  _headerWritten = true;
  _packet = av_packet_alloc();
  return {};
}

std::string Mp4Writer::OpenVideo(const Mp4Settings& settings) {
  _videoEncoderName = PreferredVideoEncoder();
  const AVCodec* codec = avcodec_find_encoder_by_name(_videoEncoderName.c_str());
  if (!codec) return Fail("no video encoder");
  _video = avcodec_alloc_context3(codec);
  _video->width = settings.width & ~1;  // 4:2:0 sampling needs even sides
  _video->height = settings.height & ~1;
  // One tick is one picture, so the picture's number serves as its time: at 30 pictures a second,
  // number 45 is shown at 1.5 s.
  _video->time_base = {1, settings.frameRate};
  _video->framerate = {settings.frameRate, 1};
  _video->pix_fmt = AV_PIX_FMT_YUV420P;
  _video->bit_rate = settings.videoBitRate;
  _video->gop_size = std::max(1, settings.keyframeInterval);
  _video->max_b_frames = 0;  // frames leave as they come: a recording can stop at any one
  // Such a container keeps the codec's parameters in its header instead of in the packets. The
  // encoder has to know this before it is opened.
  if (_format->oformat->flags & AVFMT_GLOBALHEADER) _video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  AVDictionary* options = nullptr;
  // Fast enough to keep up with the frames as they are drawn.
  if (_videoEncoderName == "libx264") av_dict_set(&options, "preset", "veryfast", 0);
  const int rc = avcodec_open2(_video, codec, &options);
  // FFmpeg leaves the options it did not use in the dictionary, so it is freed whether or not the
  // encoder opened.
  av_dict_free(&options);
  if (rc < 0) return Fail(AvError("the video encoder refused its settings", rc));
  _videoStream = avformat_new_stream(_format, nullptr);
  if (!_videoStream) return Fail("no video stream");
  // Copied only after the encoder is open, because opening it is what fills in the header data the
  // muxer needs.
  avcodec_parameters_from_context(_videoStream->codecpar, _video);
  _videoStream->time_base = _video->time_base;
  _picture = av_frame_alloc();
  _picture->format = _video->pix_fmt;
  _picture->width = _video->width;
  _picture->height = _video->height;
  if (av_frame_get_buffer(_picture, 0) < 0) return Fail("no memory for a picture");
  return {};
}

std::string Mp4Writer::OpenAudio(const Mp4Settings& settings) {
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
  if (!codec) return Fail("no AAC encoder");
  _audio = avcodec_alloc_context3(codec);
  // Planar floats: each channel has its own plane, which is why the waiting samples are queued per
  // channel.
  _audio->sample_fmt = AV_SAMPLE_FMT_FLTP;
  _audio->sample_rate = settings.sampleRate;
  av_channel_layout_default(&_audio->ch_layout, settings.channelCount);
  _audio->bit_rate = settings.audioBitRate;
  _audio->time_base = {1, settings.sampleRate};
  if (_format->oformat->flags & AVFMT_GLOBALHEADER) _audio->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  const int rc = avcodec_open2(_audio, codec, nullptr);
  if (rc < 0) return Fail(AvError("the audio encoder refused its settings", rc));
  _audioStream = avformat_new_stream(_format, nullptr);
  if (!_audioStream) return Fail("no audio stream");
  avcodec_parameters_from_context(_audioStream->codecpar, _audio);
  _audioStream->time_base = _audio->time_base;
  _sound = av_frame_alloc();
  _sound->format = _audio->sample_fmt;
  _sound->sample_rate = _audio->sample_rate;
  // A frame size of 0 means the encoder sets no fixed size. The fallback of 1024 must match the
  // one in WriteAudio, or a frame could overrun this buffer.
  _sound->nb_samples = _audio->frame_size > 0 ? _audio->frame_size : 1024;
  av_channel_layout_copy(&_sound->ch_layout, &_audio->ch_layout);
  if (av_frame_get_buffer(_sound, 0) < 0) return Fail("no memory for sound");
  _pending.assign(settings.channelCount, {});
  return {};
}

// Passes one frame to the encoder, then writes out each packet that is ready; one frame may yield
// none or several. A null frame ends the stream and drains what the encoder still holds.
std::string Mp4Writer::Send(AVCodecContext* codec, AVStream* stream, AVFrame* frame) {
  int rc = avcodec_send_frame(codec, frame);
  if (rc < 0) return Fail(AvError("encoding failed", rc));
  for (;;) {
    rc = avcodec_receive_packet(codec, _packet);
    // EAGAIN means the encoder wants more input, EOF that it is drained. Neither is an error.
    if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return {};
    if (rc < 0) return Fail(AvError("encoding failed", rc));
    // Encoder ticks become stream ticks: with a stream base of 1/15360, picture 3 at 30 a second
    // gets the time 1536.
    av_packet_rescale_ts(_packet, codec->time_base, stream->time_base);
    _packet->stream_index = stream->index;
    // This call takes over the packet's data and leaves the packet blank, so the same one can be
    // reused in the next round.
    rc = av_interleaved_write_frame(_format, _packet);
    if (rc < 0) return Fail(AvError("writing the video failed", rc));
  }
}

std::string Mp4Writer::WriteVideoFrame(const FrameView& frame) {
  if (!_format || _failed) return "the writer is not open";
  // Returned without Fail, so an empty picture is refused but the recording can go on.
  if (!frame.pixels || frame.width <= 0 || frame.height <= 0) return "an empty picture";
  const AVPixelFormat source = frame.layout == PixelLayout::Rgba   ? AV_PIX_FMT_RGBA
                               : frame.layout == PixelLayout::Bgra ? AV_PIX_FMT_BGRA
                                                                   : AV_PIX_FMT_RGB24;
  // The scaler is reused while size and layout stay the same and is rebuilt when a picture of
  // another kind arrives.
  _scaler = sws_getCachedContext(_scaler, frame.width, frame.height, source, _video->width, _video->height,
                                 _video->pix_fmt, SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (!_scaler) return Fail("no scaler for the picture");
  const int rowBytes = frame.width * (frame.layout == PixelLayout::Rgb ? 3 : 4);
  // For rows stored from the bottom, reading starts at the last row and steps backwards. A 4 x 3
  // RGBA picture has 16-byte rows, so it starts at byte 32 with a stride of -16.
  const uint8_t* rows[1] = {frame.bottomUp ? frame.pixels + size_t(frame.height - 1) * rowBytes : frame.pixels};
  const int strides[1] = {frame.bottomUp ? -rowBytes : rowBytes};
  // The encoder may still hold the previous picture's buffer; this gives a fresh one in that case,
  // so that picture is not overwritten.
  if (av_frame_make_writable(_picture) < 0) return Fail("no memory for a picture");
  sws_scale(_scaler, rows, strides, 0, frame.height, _picture->data, _picture->linesize);
  _picture->pts = _videoPts++;
  return Send(_video, _videoStream, _picture);
}

// Moves samples from the front of each queue into one encoder frame. The count must exceed neither
// the queue length nor the frame's capacity.
std::string Mp4Writer::EncodeAudioFrame(int samples) {
  if (av_frame_make_writable(_sound) < 0) return Fail("no memory for sound");
  _sound->nb_samples = samples;
  for (size_t c = 0; c < _pending.size(); ++c) {
    auto* out = reinterpret_cast<float*>(_sound->data[c]);
    std::copy_n(_pending[c].begin(), samples, out);
    _pending[c].erase(_pending[c].begin(), _pending[c].begin() + samples);
  }
  // Sound time counts samples, so at 48000 Hz the second frame of 1024 starts at 1024, about 21 ms
  // in.
  _sound->pts = _audioPts;
  _audioPts += samples;
  return Send(_audio, _audioStream, _sound);
}

std::string Mp4Writer::WriteAudio(std::span<const int16_t> interleaved) {
  if (!_format || _failed) return "the writer is not open";
  if (!_audio) return "the video has no audio track";
  const size_t channels = _pending.size();
  // Only whole groups are taken: 5 values for 2 channels give 2 groups and the last value is
  // dropped. Dividing by 32768 maps -32768 to -1.0 and 16384 to 0.5.
  for (size_t i = 0; i + channels <= interleaved.size(); i += channels)
    for (size_t c = 0; c < channels; ++c) _pending[c].push_back(interleaved[i + c] / 32768.0f);
  const int frameSize = _audio->frame_size > 0 ? _audio->frame_size : 1024;
  // The queues have equal length, so the first speaks for all. With 2500 samples waiting and
  // frames of 1024, two frames leave and 452 samples stay for the next call or Finish.
  while (static_cast<int>(_pending[0].size()) >= frameSize)
    if (auto error = EncodeAudioFrame(frameSize); !error.empty()) return error;
  return {};
}

std::string Mp4Writer::Finish() {
  if (!_format) return "the writer is not open";
  std::string error = _failed ? "an earlier write failed" : "";
  // The rest is shorter than a full frame, which is accepted only as the last one, so it must go
  // before the encoders are drained.
  if (error.empty() && _audio && !_pending[0].empty()) error = EncodeAudioFrame(static_cast<int>(_pending[0].size()));
  if (error.empty()) error = Send(_video, _videoStream, nullptr);
  if (error.empty() && _audio) error = Send(_audio, _audioStream, nullptr);
  if (error.empty()) {
    // The trailer holds the index of the packets, so both encoders must be empty by now.
    const int rc = av_write_trailer(_format);
    if (rc < 0) error = AvError("cannot finish the MP4 file", rc);
  }
  if (error.empty()) {
    // Closing writes out buffered bytes, so a full disk can still show up here, before the file
    // gets its final name. It also nulls the pointer, so Close does not close it twice.
    const int rc = avio_closep(&_format->pb);
    if (rc < 0) error = AvError("cannot close the MP4 file", rc);
  }
  if (error.empty()) {
    std::error_code ec;
    std::filesystem::rename(_temporary, _path, ec);
    if (ec) error = "cannot name the video " + _path.string() + ": " + ec.message();
  }
  if (!error.empty()) {
    Abandon();
    return error;
  }
  Close();
  return {};
}

void Mp4Writer::Abandon() {
  // Read before Close, which nulls the context.
  const bool hadFile = _format != nullptr;
  Close();
  if (hadFile) {
    std::error_code ec;
    std::filesystem::remove(_temporary, ec);
  }
}

// Frees everything in any state of setup, as FFmpeg's free functions accept null. The streams
// belong to the format context and are only forgotten here. Both frame counters return to 0, so
// videoFrames() no longer tells the length afterwards.
void Mp4Writer::Close() {
  if (_format && _format->pb) avio_closep(&_format->pb);
  avformat_free_context(_format);
  _format = nullptr;
  avcodec_free_context(&_video);
  avcodec_free_context(&_audio);
  av_frame_free(&_picture);
  av_frame_free(&_sound);
  av_packet_free(&_packet);
  sws_freeContext(_scaler);
  _scaler = nullptr;
  _videoStream = _audioStream = nullptr;
  _pending.clear();
  _headerWritten = false;
  _failed = false;
  _videoPts = _audioPts = 0;
}

}  // namespace runtime
