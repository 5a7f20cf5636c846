#pragma once
// A list that downloads its records as one JSON array from a server path, with the bearer token
// or with basic authentication, can keep the last good answer in the stored settings (under the
// path) for offline use, and reloads when the account's status changes.
//
// Of two fetches that overlap, the newer one fills the list: an older answer that arrives later
// is dropped. An answer is stored as the offline copy only once it parsed, and an answer that
// does not parse fails like a server error.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "app/content/base_adapter_list.h"
#include "app/content/online_list_requests.h"
#include "platform/engine/task.h"
#include "platform/json.h"

enum class TimeToStart { Start = 0, Awake = 1 };

template <class TElement, class TData>
class OnlineAdapterList : public BaseAdapterList<TElement, TData> {
  using Base = BaseAdapterList<TElement, TData>;

 public:
  using Base::SetupElements;
  using typename Base::Records;

  TimeToStart start = TimeToStart::Start;
  bool updateDataOnEnable = false;
  bool isBasicAuth = false;
  bool isCaching = false;
  std::string endpoint;

  std::string JsonCacheKey() const { return endpoint; }
  bool loaded() const { return _loaded; }

  // Called at the start of every fetch; a list that builds its path sets `endpoint` here.
  virtual void UpdateURL() {}

  // The account's status changed.
  void GetData() {
    if (!OnlineLists::SignedInForFetch(isBasicAuth) || !OnlineLists::NetworkAvailableWithPopup()) {
      this->OnFailedGetData();
      return;
    }
    if (_loaded && !updateDataOnEnable) return;
    this->OnDownloadStart.Invoke();
    Fetch();
  }

  // The fetch; it ends early when the list is destroyed meanwhile.
  engine::Task<void> GetSetsData() {
    const uint64_t request = ++_requestNumber;
    engine::Handle<engine::Component> self(this);
    UpdateURL();
    if (endpoint.empty()) {
      OnlineLists::LogEmptyEndpoint();
      co_return;
    }
    if (isCaching && !OnlineLists::NetworkAvailable()) {
      LoadFromCache();
      co_return;
    }
    const std::string path = endpoint;
    OnlineLists::ResponsePair response = co_await OnlineLists::Get(path, isBasicAuth);
    if (!self) co_return;
    if (response.second == 401 && !isBasicAuth) {
      co_await OnlineLists::RefreshToken();
      if (!self) co_return;
      response = co_await OnlineLists::Get(path, false);
      if (!self) co_return;
    }
    if (request != _requestNumber) {
      OnlineLists::LogOvertaken(path);
      co_return;
    }
    if ((response.second != 200 && response.second != 201) || response.first.empty()) {
      DownloadFailed();
      co_return;
    }
    auto records = ParseRecords(response.first);
    if (!records) {
      OnlineLists::LogUnparsable(path, records.Error());
      DownloadFailed();
      co_return;
    }
    if (isCaching) SaveDataToCache(response.first);
    OnlineLists::LogSuccess(response.first);
    SetupElements(*records);
    _loaded = true;
  }

  void SaveDataToCache(const std::string& data) { OnlineLists::StoreCopy(JsonCacheKey(), data); }

  // Fills the list from the stored copy; without one, or with one that does not parse, the
  // list stays as it is and the failure is reported.
  void LoadFromCache() {
    OnlineLists::LogLoadFromCache();
    std::optional<std::string> stored = OnlineLists::StoredCopy(JsonCacheKey());
    if (!stored) {
      OnlineLists::LogNoStoredCopy(JsonCacheKey());
      DownloadFailed();
      return;
    }
    if (!SetupElements(*stored)) DownloadFailed();
  }

  // Parses one JSON array of records and fills the list; false (logged) when it does not parse.
  bool SetupElements(const std::string& json) {
    auto records = ParseRecords(json);
    if (!records) {
      OnlineLists::LogUnparsable(JsonCacheKey(), records.Error());
      return false;
    }
    SetupElements(*records);
    return true;
  }

  // The records of an answer, each shared so that elements can hold them.
  static json::Result<Records> ParseRecords(std::string_view text) {
    json::Result<Records> records = json::DeserializeArray<std::shared_ptr<TData>>(text);
    // A null in the array is no record to show.
    if (records && std::find(records->begin(), records->end(), nullptr) != records->end())
      return json::Status::Failure("the list holds null instead of a record");
    return records;
  }

  void Awake() override {
    if (start == TimeToStart::Awake) StartAndListen();
  }
  void Start() override {
    if (start == TimeToStart::Start && !updateDataOnEnable) StartAndListen();
  }
  void OnEnable() override {
    if (!updateDataOnEnable) return;
    this->HideElements();
    if (OnlineLists::SignedInForStart(isBasicAuth)) Fetch();
  }
  void OnDestroy() override { OnlineLists::StopListening(this); }

 protected:
  void Fetch() { GetSetsData().Forget("list " + endpoint); }

 private:
  void StartAndListen() {
    if (OnlineLists::SignedInForStart(isBasicAuth)) Fetch();
    OnlineLists::ListenToAccountStatus(this, [this] { GetData(); });
  }
  void DownloadFailed() {
    this->OnDownloadEndFailed.Invoke();
    this->OnFailedGetData();
    OnlineLists::LogFailed();
  }

  bool _loaded = false;
  uint64_t _requestNumber = 0;
};

template <class T>
engine::RegisterComponent<T> RegisterOnlineAdapterList(std::string name) {
  auto type = RegisterBaseAdapterList<T>(std::move(name));
  type.Field("start", &T::start, {{"Start", TimeToStart::Start}, {"Awake", TimeToStart::Awake}})
      .Field("updateDataOnEnable", &T::updateDataOnEnable)
      .Field("isBasicAuth", &T::isBasicAuth)
      .Field("isCaching", &T::isCaching)
      .Field("endpoint", &T::endpoint)
      .Operation("GetData", &T::GetData);
  return type;
}
