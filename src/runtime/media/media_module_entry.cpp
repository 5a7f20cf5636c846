// The entry point of companion-media.so; everything else in it stays hidden.
#include "runtime/media/linked_media_codecs.h"

extern "C" __attribute__((visibility("default"))) runtime::media::IMediaCodecs* CompanionMediaCodecs(
    int interfaceVersion) {
  if (interfaceVersion != runtime::media::kMediaInterfaceVersion) return nullptr;
  static runtime::media::LinkedMediaCodecs codecs;
  return &codecs;
}
