#pragma once
// A list of small records for the adapter-list tests: its element counts how often it was
// filled, and the list records which of its design-time events fired.
#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/content/online_adapter_list.h"
#include "platform/engine/resources.h"
#include "tests/app/network/net_test_kit.h"

namespace listtest {

struct Item {
  int id = 0;
  std::string name;
};

}  // namespace listtest

template <>
struct json::Record<listtest::Item> {
  static constexpr auto members =
      std::tuple{json::Member("id", &listtest::Item::id, json::Required), json::Member("name", &listtest::Item::name)};
};

namespace listtest {

class ItemElement : public UIElement<Item> {
 public:
  std::shared_ptr<Item> data;
  int initialized = 0;
  void Initialize(std::shared_ptr<Item> item) override {
    data = std::move(item);
    ++initialized;
  }
  void DeleteElement() override { engine::Object::Destroy(gameObject()); }
};

class ItemList : public OnlineAdapterList<ItemElement, Item> {
 public:
  std::vector<std::string> fired;  // "start", "suc", "failed", "empty", "failedGetData", "sucGetData"
  std::string nextEndpoint;        // set into `endpoint` at every fetch when not empty
  ItemList() {
    OnDownloadStart.AddListener([this] { fired.push_back("start"); });
    OnDownloadEndSuc.AddListener([this] { fired.push_back("suc"); });
    OnDownloadEndFailed.AddListener([this] { fired.push_back("failed"); });
    OnReciveEmptyData.AddListener([this] { fired.push_back("empty"); });
  }
  void OnFailedGetData() override { fired.push_back("failedGetData"); }
  void OnSucGetData() override { fired.push_back("sucGetData"); }
  void UpdateURL() override {
    if (!nextEndpoint.empty()) endpoint = nextEndpoint;
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (auto& e : listOfElements)
      if (e && e->data) names.push_back(e->data->name);
    return names;
  }
  size_t Count(const std::string& what) const { return std::count(fired.begin(), fired.end(), what); }
};

inline constexpr const char* kElementTemplate = "Tests/ItemElement";

inline std::string ItemsJson(const std::vector<std::string>& names) {
  std::string out = "[";
  for (size_t i = 0; i < names.size(); ++i)
    out += (i ? "," : "") + std::string(R"({"id":)") + std::to_string(i + 1) + R"(,"name":")" + names[i] + "\"}";
  return out + "]";
}

// The network fixture with the element template registered and a server whose answers per path
// are taken in order, the last one repeating.
class ListFixture : public nettest::NetFixture {
 protected:
  ListFixture() {
    engine::Resources::Register(kElementTemplate, [](engine::GameObject& root) { root.AddComponent<ItemElement>(); });
    server.SetHandler([this](const testkit::RecordedRequest& r) {
      std::lock_guard lock(_mutex);
      auto it = _script.find(r.path);
      if (it == _script.end() || it->second.empty()) return testkit::ScriptedResponse{.status = 404};
      testkit::ScriptedResponse answer = it->second.front();
      if (it->second.size() > 1) it->second.pop_front();
      return answer;
    });
  }
  ~ListFixture() override { server.SetHandler({}); }

  void Script(const std::string& path, std::vector<testkit::ScriptedResponse> answers) {
    std::lock_guard lock(_mutex);
    _script[path] = std::deque<testkit::ScriptedResponse>(answers.begin(), answers.end());
  }
  size_t RequestsTo(const std::string& path) const {
    size_t n = 0;
    for (auto& r : server.Requests()) n += r.path == path;
    return n;
  }

  // A list on a new inactive object, set up by `configure`, then activated (its hooks run).
  ItemList* MakeList(const std::function<void(ItemList&)>& configure) {
    auto* go = engine::GameObject::Create("List");
    go->SetActive(false);
    auto* list = go->AddComponent<ItemList>();
    list->prefab = kElementTemplate;
    configure(*list);
    go->SetActive(true);
    return list;
  }

 private:
  std::mutex _mutex;
  std::map<std::string, std::deque<testkit::ScriptedResponse>> _script;
};

}  // namespace listtest
