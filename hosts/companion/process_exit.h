#pragma once
// The end of a host's process once its run has shut down in order: every store flushed and
// closed, the trace and the log flushed, its threads joined.

namespace companion {

// Flushes the standard streams and leaves at once with `code`: the shared libraries' static
// destructors and exit handlers only tear down memory that the system takes back anyway, and
// cost milliseconds. Sanitized builds return `code` for main to return normally, so that the
// leak checker still runs at exit.
int LeaveProcess(int code);

}  // namespace companion
