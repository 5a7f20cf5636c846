// The reference server's profile GET (bearer token, database, leaderboard place, request log)
// against a minimal server on the same HTTP library answering the same bytes, both over kept-alive
// HTTPS connections from several client threads at once.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <httplib.h>

#include <ctime>
#include <filesystem>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>

#include "bench/support/ratio_table.h"
#include "devserver/server.h"

namespace {

namespace fs = std::filesystem;
constexpr int kClients = 4;

// Holds both servers and what the clients need. The constructor starts the reference server, signs
// a user up, reads the profile once and hands those bytes to the minimal server. The handler and
// the thread capture `this`, so a Rig must stay at one address.
struct Rig {
  fs::path folder;
  std::unique_ptr<devserver::Server> server;
  std::unique_ptr<httplib::SSLServer> minimal;
  std::thread minimalThread;
  int minimalPort = 0;
  std::string token;
  std::string body;
  std::string contentType;

  // The constructor returns only once the minimal server is running, so stop() ends its listening
  // and the join returns. The folder goes last, after both servers have stopped, and a failed
  // removal is ignored because a destructor must not throw.
  ~Rig() {
    minimal->stop();
    if (minimalThread.joinable()) minimalThread.join();
    server->Stop();
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }

  Rig() {
    std::random_device random;
    folder = fs::temp_directory_path() / ("companion-server-bench-" + std::to_string(random()));
    devserver::ServerOptions options;
    options.dataDir = folder;
    options.passwordIterations = 1000;
    server = std::make_unique<devserver::Server>(options);
    server->Start();
    const auto& info = server->Info();

    httplib::SSLClient client("127.0.0.1", info.port);
    client.set_ca_cert_path(info.caFile.c_str());
    client.enable_server_certificate_verification(true);
    const std::string credentials = "&client_id=" + info.clientId + "&client_secret=" + info.clientSecret;
    auto created = client.Post("/api/users", "username=bench01&email=bench01@example.ru&password=secret1" + credentials,
                               "application/x-www-form-urlencoded");
    auto granted = client.Post("/oauth/token", "grant_type=password&username=bench01&password=secret1" + credentials,
                               "application/x-www-form-urlencoded");
    // An empty result means that no answer came, so it is tested before the status is read.
    if (!created || created->status != 200 || !granted || granted->status != 200)
      throw std::runtime_error("cannot sign the benchmark user up");
    token = nlohmann::json::parse(granted->body).at("access_token").get<std::string>();
    auto me = client.Get("/api/users/current", {{"Authorization", "Bearer " + token}});
    if (!me || me->status != 200) throw std::runtime_error("cannot read the benchmark user");
    // The minimal server sends this answer and GetMany compares each reply with it, so the profile
    // must come back as the same bytes on each request.
    body = me->body;
    contentType = me->get_header_value("Content-Type");

    // The same connection settings as the reference server: only the handling differs.
    minimal = std::make_unique<httplib::SSLServer>((folder / "server.pem").c_str(), (folder / "server.key").c_str());
    // httplib takes ownership of the queue. A kept-alive connection occupies a worker while it
    // lasts, so the pool must not be smaller than kClients.
    minimal->new_task_queue = [] { return new httplib::ThreadPool(256); };
    minimal->set_keep_alive_max_count(1000);
    minimal->set_keep_alive_timeout(30);
    minimal->set_tcp_nodelay(true);
    minimal->Get("/api/users/current",
                 [this](const httplib::Request&, httplib::Response& res) { res.set_content(body, contentType); });
    // Binding here makes the port known before the thread starts to listen.
    minimalPort = minimal->bind_to_any_port("127.0.0.1");
    minimalThread = std::thread([this] { minimal->listen_after_bind(); });
    while (!minimal->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
};

// A global rather than a static inside TheRig, so that main can destroy it before it shuts libcurl
// down.
std::unique_ptr<Rig> gRig;

Rig& TheRig() {
  // Made by the first benchmark thread; the others wait for it in the benchmark's start barrier.
  static std::once_flag once;
  std::call_once(once, [] { gRig = std::make_unique<Rig>(); });
  return *gRig;
}

// libcurl may deliver one body in several pieces, hence the append; returning a smaller count than
// was given would abort the transfer.
size_t Keep(char* data, size_t size, size_t n, void* out) {
  static_cast<std::string*>(out)->append(data, size * n);
  return size * n;
}

// Each benchmark thread reuses its own easy handle through the loop, which lets its connection
// stay open. One CA file serves both ports, because the minimal server loads its certificate from
// the reference server's folder.
void GetMany(benchmark::State& state, int port) {
  Rig& rig = TheRig();
  CURL* easy = curl_easy_init();
  const std::string url = "https://127.0.0.1:" + std::to_string(port) + "/api/users/current";
  const std::string ca = rig.server->Info().caFile.string();
  curl_slist* headers = curl_slist_append(nullptr, ("Authorization: Bearer " + rig.token).c_str());
  std::string received;
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_CAINFO, ca.c_str());
  curl_easy_setopt(easy, CURLOPT_CAPATH, nullptr);
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  // libcurl keeps only the pointer, so the list is freed after the last request.
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Keep);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &received);
  timespec cpuStart{};
  if (state.thread_index() == 0) clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpuStart);
  for (auto _ : state) {
    received.clear();
    long status = 0;
    // The comma runs curl_easy_getinfo first and then tests the status it stored; a failed
    // transfer skips both.
    if (curl_easy_perform(easy) != CURLE_OK ||
        (curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status), status != 200) || received != rig.body) {
      // SkipWithError does not leave the loop by itself, hence the break.
      state.SkipWithError("request failed");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations());
  if (state.thread_index() == 0) {
    // CPU of the whole process (clients and server) per request: steadier than wall time on a busy
    // machine, and the clients' share is the same on both sides.
    timespec cpuEnd{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpuEnd);
    // The nanosecond difference may be negative: from 1.9 s to 3.1 s it is 2 - 0.8 = 1.2.
    const double seconds = double(cpuEnd.tv_sec - cpuStart.tv_sec) + double(cpuEnd.tv_nsec - cpuStart.tv_nsec) * 1e-9;
    // iterations() counts one thread's requests, so 2 s of CPU at 2500 iterations on 4 threads is
    // 200 us each. Only thread 0 sets the counter, because the library adds counters up across
    // threads.
    state.counters["cpu_us"] = seconds * 1e6 / double(state.iterations() * state.threads());
  }
  curl_slist_free_all(headers);
  curl_easy_cleanup(easy);
}

void BM_ReferenceServerCurrentUser(benchmark::State& state) { GetMany(state, TheRig().server->Info().port); }
BENCHMARK(BM_ReferenceServerCurrentUser)->Threads(kClients)->UseRealTime();

void BM_MinimalServerSameBytes(benchmark::State& state) { GetMany(state, TheRig().minimalPort); }
BENCHMARK(BM_MinimalServerSameBytes)->Threads(kClients)->UseRealTime();

}  // namespace

// Time per request at the same concurrency: a ratio of 1.25 is 0.8 of the minimal server's rate.
RATIO_GOAL("profile GET, bearer, 4 kept-alive clients (rate >= 0.8)", "BM_ReferenceServerCurrentUser",
           "BM_MinimalServerSameBytes", 1.25);

int main(int argc, char** argv) {
  curl_global_init(CURL_GLOBAL_DEFAULT);
  const int code = benchtable::Main(argc, argv);
  gRig.reset();
  curl_global_cleanup();
  return code;
}
