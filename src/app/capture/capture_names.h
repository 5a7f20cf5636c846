#pragma once
// Names of the capture files: prefix + "hh-mm-ss_dd-MM-yy" of the local time + extension, the
// hour on the 12-hour clock (01..12, no AM or PM mark). The stamp repeats within a second and
// twice a day, so a name already given in this run, or already in the gallery's album, gets
// "_2", "_3", ... before the extension instead of replacing the earlier capture.
#include <ctime>
#include <functional>
#include <string>

namespace capture_files {

std::string TimeStamp(const std::tm& local);
std::tm LocalNow();

// `taken(name)` says whether a name is in use outside this run (the gallery, the data folder).
std::string NextName(const std::string& prefix, const std::string& extension, const std::tm& local,
                     const std::function<bool(const std::string&)>& taken = {});
// The same for the current local time, checked against the application's album and data folder.
std::string NextName(const std::string& prefix, const std::string& extension);

// The gallery album of captures: the application's product name.
const std::string& AlbumName();
// Deletes a capture file; one that is already gone is not an error. Logs other failures.
void RemoveFile(const std::string& path);

}  // namespace capture_files
