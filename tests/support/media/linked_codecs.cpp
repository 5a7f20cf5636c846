// Test programs that link this use the codecs linked into them rather than the media module,
// which lives beside the executables and not beside the tests.
#include "runtime/media/linked_media_codecs.h"
#include "runtime/media/media_module.h"

namespace {

runtime::media::LinkedMediaCodecs codecs;
[[maybe_unused]] const bool installed = (runtime::media::InstallCodecs(&codecs), true);

}  // namespace
