// companion-server: the reference REST server and content storage for local runs.

#include <pthread.h>

#include <CLI/CLI.hpp>
#include <csignal>
#include <filesystem>
#include <iostream>

#include "devserver/files.h"
#include "devserver/server.h"

// Turns the command line into ServerOptions, runs one Server with them and parks the main thread
// until SIGINT or SIGTERM arrives. Options are bound straight to the fields of options, so
// whatever is not given keeps the default from the struct. The order of steps matters: parse,
// block the signals, start, write the configuration, print the ready line, wait, stop. The exit
// status is 0 after a signal or --help, and 2 for bad options or a failed start.
int main(int argc, char** argv) {
  devserver::ServerOptions options;
  std::string writeConfig;
  CLI::App app{"Reference REST server and content storage over HTTPS on loopback"};
  // Both are required, checked after parsing so that a mistyped option is named first.
  app.add_option("--port", options.port, "Port to listen on (required); 0 picks a free one")
      ->check(CLI::Range(0, 65535));
  app.add_option("--data-dir", options.dataDir,
                 "Folder for certificates, credentials, database, outbox and log (required)");
  app.add_option("--content", options.contentDir, "Folder served as the content storage (default: DATA_DIR/content)");
  app.add_option("--host", options.host, "Address to listen on")->capture_default_str();
  app.add_option("--write-config", writeConfig, "Also write the application's configuration file here");
  app.add_option("--log", options.logFile, "Request log, JSON lines (default: DATA_DIR/requests.jsonl)");
  app.add_option("--token-ttl", options.accessTokenSeconds, "Access token lifetime in seconds")->capture_default_str();
  app.add_option("--refresh-ttl", options.refreshTokenSeconds, "Refresh token lifetime in seconds")
      ->capture_default_str();
  app.add_option("--refresh-reuse", options.refreshReuseSeconds, "Seconds a used refresh token still works (0: once)")
      ->capture_default_str();
  app.add_option("--password-iterations", options.passwordIterations, "PBKDF2 iterations for new password hashes")
      ->capture_default_str()
      ->check(CLI::Range(1000, 10000000));
  app.add_option("--android-version", options.androidVersion, "AndroidVersion published in the settings")
      ->capture_default_str();
  app.add_option("--mail-interval", options.mailIntervalSeconds, "Least seconds between two confirmation mails")
      ->capture_default_str();
  // A reference, so the fault options below land in options.faults before options is handed to the
  // Server.
  auto& f = options.faults;
  app.add_option("--latency-ms", f.latencyMs, "Fault: added latency of every answer");
  app.add_option("--error-rate", f.errorRate, "Fault: share of answers replaced by 500")->check(CLI::Range(0.0, 1.0));
  app.add_option("--timeout-rate", f.timeoutRate, "Fault: share of requests held back")->check(CLI::Range(0.0, 1.0));
  app.add_option("--timeout-ms", f.timeoutMs, "Fault: how long a held request waits")->capture_default_str();
  app.add_option("--drop-rate", f.dropRate, "Fault: share of connections closed without an answer")
      ->check(CLI::Range(0.0, 1.0));
  app.add_option("--unparsable-rate", f.unparsableRate, "Fault: share of answers with a broken body")
      ->check(CLI::Range(0.0, 1.0));
  app.add_option("--unauthorized-next", f.unauthorizedNext, "Fault: the next N bearer requests answer 401");
  app.add_option("--fault-path-prefix", f.pathPrefix, "Faults apply only to paths starting with this");
  app.add_option("--fault-bandwidth-bps", f.bandwidthBytesPerSecond,
                 "Answers are sent at most this many bytes per second");
  app.add_option("--fault-bandwidth-path-prefix", f.bandwidthPathPrefix,
                 "The bandwidth limit applies only to these paths");
  app.add_option("--fault-seed", options.faultSeed, "Seed of the fault dice (0: random)");
  // Every bad start is one line and exit status 2.
  app.failure_message([](const CLI::App*, const CLI::Error& e) {
    return std::string("companion-server: ") + e.what() + " (--help lists the options)\n";
  });
  // CLI11 reports --help as a ParseError too, with exit code 0; that one stays 0 and every other
  // code is folded into 2.
  try {
    app.parse(argc, argv);
    // The value cannot show whether --port was given, since 0 is both its default and a valid
    // choice; the count can. The throw is inside the try, so it ends in the same handler as a
    // parse error.
    for (const char* name : {"--port", "--data-dir"})
      if (app.count(name) == 0) throw CLI::RequiredError(name);
  } catch (const CLI::ParseError& e) { return app.exit(e) == 0 ? 0 : 2; }

  // Signals are taken by sigwait below, not by whichever thread happens to run.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  // This has to come before Start, because threads inherit the mask of the thread that creates
  // them. A thread with these signals unblocked could take one with its default action and end the
  // process without Stop.
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  devserver::Server server(options);
  try {
    server.Start();
    // AppConfig is read only after Start, when a port chosen by the system is known. The file is
    // complete before the ready line appears, so a script waiting for that line can open it at
    // once.
    if (!writeConfig.empty()) { devserver::WriteFileAtomically(writeConfig, server.AppConfig().dump(2) + "\n", 0600); }
  } catch (const std::exception& e) {
    // A second server on the same folder among them: the message names the folder.
    std::cerr << "companion-server: " << e.what() << "\n";
    return 2;
  }
  const auto content = options.contentDir.empty() ? options.dataDir / "content" : options.contentDir;
  // A missing folder only earns a warning, and the start goes on.
  if (!std::filesystem::is_directory(content)) {
    std::cerr << "companion-server: no content folder at " << content.string()
              << "; make one with devserver/seed/make-content " << content.string() << "\n";
  }
  // The flush of std::endl is needed: into a pipe the line would otherwise sit in the buffer while
  // main blocks in sigwait.
  std::cout << server.Info().ReadyJson().dump() << std::endl;

  int received = 0;
  // A signal that came during the start is still pending because it was blocked, so it is taken
  // here at once rather than lost.
  sigwait(&signals, &received);
  server.Stop();
  return 0;
}
