#pragma once
// What the engine request and the HTTP client share over libcurl.
#include <curl/curl.h>

#include <string>
#include <string_view>

#include "platform/web.h"

namespace runtime::web {

// curl_global_init, once per process.
void EnsureCurlInitialized();

// TLS verification (always on), the CA file, protocols, redirects, signals.
// Redirects are followed to https only, and never for a request that sends a body: a
// 307/308 would send it again, credentials included, wherever the answer points. Such a
// request gets the redirect itself as its answer. libcurl drops the Authorization header
// on a redirect to another host, port or scheme (CURLOPT_UNRESTRICTED_AUTH stays off).
void ApplyCommonOptions(CURL* easy, const std::string& caFile, bool sendsBody);

// The engine's text for a transfer that got no complete answer.
std::string TransferErrorText(CURLcode code);

// "HTTP/1.1 404 Not Found", as the engine words an error status, whatever the server's
// own reason phrase.
std::string StatusErrorText(int64_t status);

// Percent-encodes what may not stand in a URL as typed (spaces, non-ASCII letters of a
// file path), leaving every other character, and existing escapes, as they are.
std::string EscapeUrl(std::string_view url);

// One raw header line of an answer. A status line starts a new answer (redirects, 100);
// `reason` gets its reason phrase.
void ParseHeaderLine(std::string_view line, engine::HeaderList& headers, std::string& reason);

std::optional<std::string> FindHeader(const engine::HeaderList& headers, const std::string& name);

bool EqualsIgnoreCase(std::string_view a, std::string_view b);

std::string PercentEncode(std::string_view text);

}  // namespace runtime::web
