#include <gtest/gtest.h>

#include "app/account/account.h"
#include "app/content/local_adapter_list.h"
#include "app/content/pool_elemets.h"
#include "platform/engine/player_prefs.h"
#include "runtime/content/content_loader.h"
#include "tests/app/content/adapter_list_test_kit.h"

namespace {

using listtest::Item;
using listtest::ItemElement;
using listtest::ItemList;
using listtest::ItemsJson;
using TesmarGroup::Network::Account;
using testkit::ScriptedResponse;

class AdapterListTest : public listtest::ListFixture {};

// Records as a list gets them from an answer.
ItemList::Records Records(const std::vector<std::string>& names) {
  auto parsed = ItemList::ParseRecords(ItemsJson(names));
  EXPECT_TRUE(parsed) << parsed.Error();
  return parsed ? *parsed : ItemList::Records{};
}

TEST_F(AdapterListTest, FillingReusesElementsAndLeavesTheRestAsTheyWere) {
  ItemList* list = MakeList([](ItemList&) {});
  list->SetupElements(Records({"a", "b", "c"}));
  ASSERT_EQ(list->listOfElements.size(), 3u);
  ItemElement* third = list->listOfElements[2].Get();

  list->SetupElements(Records({"A", "B", "C", "D", "E"}));
  ASSERT_EQ(list->listOfElements.size(), 5u);
  EXPECT_EQ(list->listOfElements[2].Get(), third);  // reused, not made again
  EXPECT_EQ(third->initialized, 2);
  EXPECT_EQ(list->gameObject()->childCount(), 5);
  EXPECT_EQ(list->listOfElements[0]->gameObject()->name(), "ItemElement");
  EXPECT_EQ(list->listOfElements[4]->gameObject()->name(), "ItemElement_5");

  // Two records: the first two are filled again, the others keep their old content and stay shown.
  list->SetupElements(Records({"x", "y"}));
  EXPECT_EQ(list->Names(), (std::vector<std::string>{"x", "y", "C", "D", "E"}));
  EXPECT_TRUE(list->listOfElements[4]->gameObject()->activeSelf());
  list->HideElements();
  for (auto& e : list->listOfElements) EXPECT_FALSE(e->gameObject()->activeSelf());

  // An element destroyed elsewhere drops out at the next filling.
  engine::Object::Destroy(list->listOfElements[1]->gameObject());
  tw.Step();
  list->SetupElements(Records({"p"}));
  EXPECT_EQ(list->listOfElements.size(), 4u);

  EXPECT_EQ(list->Count("suc"), 4u);
  EXPECT_EQ(list->Count("sucGetData"), 4u);
  list->SetupElements(ItemList::Records{});
  EXPECT_EQ(list->Count("empty"), 1u);
  EXPECT_EQ(list->Count("suc"), 4u);
}

TEST_F(AdapterListTest, ElementsGoUnderTheContentParentAndAMissingTemplateIsLogged) {
  auto* parent = engine::GameObject::Create("Content");
  ItemList* list = MakeList([&](ItemList& l) { l.contentParent = parent; });
  list->SetupElements(Records({"a", "b"}));
  EXPECT_EQ(parent->childCount(), 2);
  EXPECT_EQ(list->gameObject()->childCount(), 0);

  ItemList* broken = MakeList([](ItemList& l) { l.prefab = "Tests/Nothing"; });
  broken->SetupElements(Records({"a"}));
  EXPECT_TRUE(broken->listOfElements.empty());
  EXPECT_TRUE(LogContains("No element template Tests/Nothing"));
}

TEST_F(AdapterListTest, AFetchSendsTheRightAuthorisationAndFillsOnce) {
  account.SignIn(AccountStatus::Authorize);
  Script("/api/items", {{.status = 200, .body = ItemsJson({"one", "two"})}});
  ItemList* bearer = MakeList([](ItemList& l) { l.endpoint = "/api/items"; });
  ASSERT_TRUE(Run([&] { return bearer->loaded(); }));
  EXPECT_EQ(bearer->Names(), (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(server.Requests().back().Header("Authorization"), "Bearer old-access-token-1");
  EXPECT_TRUE(LogContains("Get data success:\n[{\"id\":1"));

  account.status = AccountStatus::NonAuthorize;
  ItemList* basic = MakeList([](ItemList& l) {
    l.endpoint = "/api/items";
    l.isBasicAuth = true;
  });
  ASSERT_TRUE(Run([&] { return basic->loaded(); }));
  EXPECT_EQ(server.Requests().back().Header("Authorization")->rfind("Basic ", 0), 0u);
  EXPECT_EQ(RequestsTo("/api/items"), 2u);
}

TEST_F(AdapterListTest, A401IsRetriedOnceAfterTheTokenRefresh) {
  account.SignIn(AccountStatus::Authorize);
  Script("/api/items", {{.status = 401, .body = "{}"}, {.status = 200, .body = ItemsJson({"one"})}});
  ItemList* list = MakeList([](ItemList& l) { l.endpoint = "/api/items"; });
  ASSERT_TRUE(Run([&] { return list->loaded(); }));
  EXPECT_EQ(account.refreshes, 1);
  EXPECT_EQ(RequestsTo("/api/items"), 2u);
  EXPECT_EQ(server.Requests().back().Header("Authorization"), "Bearer fresh-access-token-2");
  EXPECT_EQ(list->Count("suc"), 1u);

  // A second 401 is a failure.
  Script("/api/other", {{.status = 401, .body = "{}"}});
  ItemList* refused = MakeList([](ItemList& l) { l.endpoint = "/api/other"; });
  ASSERT_TRUE(Run([&] { return refused->Count("failed") == 1; }));
  EXPECT_EQ(RequestsTo("/api/other"), 2u);
  EXPECT_FALSE(refused->loaded());
}

TEST_F(AdapterListTest, ServerFailuresFireTheFailureAndKeepWhatIsShown) {
  account.SignIn(AccountStatus::Authorize);
  struct Case {
    const char* what;
    ScriptedResponse answer;
    const char* logged;
  } cases[] = {
      {"error status", {.status = 500, .body = "oops"}, "Get list data failed"},
      {"empty body", {.status = 200, .body = ""}, "Get list data failed"},
      {"not JSON", {.status = 200, .body = "[{\"id\": 1, "}, "does not parse"},
      {"record without its required id", {.status = 200, .body = R"([{"name": "x"}])"}, "required member 'id'"},
      {"null for a record", {.status = 200, .body = R"([{"id": 1}, null])"}, "holds null instead of a record"},
      {"not an array", {.status = 200, .body = R"({"id": 1})"}, "does not parse"},
  };
  for (const Case& c : cases) {
    log.clear();
    Script("/api/items", {{.status = 200, .body = ItemsJson({"kept"})}});
    ItemList* list = MakeList([](ItemList& l) {
      l.endpoint = "/api/items";
      l.isCaching = true;
    });
    ASSERT_TRUE(Run([&] { return list->loaded(); })) << c.what;
    Script("/api/items", {c.answer});
    list->GetSetsData().Forget();
    ASSERT_TRUE(Run([&] { return list->Count("failed") == 1; })) << c.what;
    EXPECT_EQ(list->Count("failedGetData"), 1u) << c.what;
    EXPECT_TRUE(LogContains(c.logged)) << c.what;
    EXPECT_TRUE(LogContains("Get list data failed")) << c.what;
    EXPECT_EQ(list->Names(), std::vector<std::string>{"kept"}) << c.what;
    // The good copy stays stored.
    EXPECT_EQ(engine::PlayerPrefs::GetString("/api/items"), ItemsJson({"kept"})) << c.what;
    engine::Object::Destroy(list->gameObject());
  }
}

TEST_F(AdapterListTest, OfflineTheStoredCopyIsShownWithoutARequest) {
  account.SignIn(AccountStatus::Authorize);
  Script("/api/items", {{.status = 200, .body = ItemsJson({"one", "two"})}});
  ItemList* online = MakeList([](ItemList& l) {
    l.endpoint = "/api/items";
    l.isCaching = true;
  });
  ASSERT_TRUE(Run([&] { return online->loaded(); }));
  EXPECT_EQ(engine::PlayerPrefs::GetString("/api/items"), ItemsJson({"one", "two"}));

  tw.SetOnline(false);
  const size_t requests = server.RequestCount();
  ItemList* offline = MakeList([](ItemList& l) {
    l.endpoint = "/api/items";
    l.isCaching = true;
  });
  tw.Step(3);
  EXPECT_EQ(offline->Names(), (std::vector<std::string>{"one", "two"}));
  EXPECT_TRUE(LogContains("Load from json"));
  EXPECT_EQ(server.RequestCount(), requests);

  // Nothing stored under this path: the failure is reported and the list stays empty.
  ItemList* nothing = MakeList([](ItemList& l) {
    l.endpoint = "/api/never";
    l.isCaching = true;
  });
  tw.Step(3);
  EXPECT_TRUE(nothing->listOfElements.empty());
  EXPECT_EQ(nothing->Count("failed"), 1u);
  EXPECT_EQ(nothing->Count("failedGetData"), 1u);
  EXPECT_EQ(server.RequestCount(), requests);
}

TEST_F(AdapterListTest, TheNewestRequestFillsTheList) {
  account.SignIn(AccountStatus::Authorize);
  Script("/api/a", {{.status = 200, .body = ItemsJson({"from A"}), .delay = std::chrono::milliseconds(400)}});
  Script("/api/b", {{.status = 200, .body = ItemsJson({"from B"})}});
  ItemList* list = MakeList([](ItemList& l) { l.endpoint = "/api/a"; });
  ASSERT_TRUE(Run([&] { return server.RequestCount() == 1; }));
  list->nextEndpoint = "/api/b";
  list->GetSetsData().Forget();
  ASSERT_TRUE(Run([&] { return list->loaded(); }));
  ASSERT_TRUE(Run([&] { return LogContains("The answer of /api/a is dropped"); }));
  tw.Step(3);
  EXPECT_EQ(list->Names(), std::vector<std::string>{"from B"});
  EXPECT_EQ(list->Count("suc"), 1u);
}

TEST_F(AdapterListTest, AccountStatusChangesFetchOnlyWhenSignedInAndNotYetLoaded) {
  Script("/api/items", {{.status = 200, .body = ItemsJson({"one"})}});
  ItemList* list = MakeList([](ItemList& l) { l.endpoint = "/api/items"; });
  tw.Step(3);  // not signed in: the start hook does not fetch
  EXPECT_EQ(server.RequestCount(), 0u);

  Account::OnUpdateAccountStatus.Invoke();
  EXPECT_EQ(list->fired, std::vector<std::string>{"failedGetData"});

  // NonConfirmedAuthorize lets the hooks fetch, but not a status change.
  account.SignIn(AccountStatus::NonConfirmedAuthorize);
  Account::OnUpdateAccountStatus.Invoke();
  EXPECT_EQ(list->Count("failedGetData"), 2u);

  account.status = AccountStatus::Authorize;
  tw.SetOnline(false);
  Account::OnUpdateAccountStatus.Invoke();
  EXPECT_EQ(list->Count("failedGetData"), 3u);
  EXPECT_FALSE(popups.empty());  // the no-connection popup

  tw.SetOnline(true);
  Account::OnUpdateAccountStatus.Invoke();
  EXPECT_EQ(list->Count("start"), 1u);
  ASSERT_TRUE(Run([&] { return list->loaded(); }));
  Account::OnUpdateAccountStatus.Invoke();  // loaded once: kept
  tw.Step(3);
  EXPECT_EQ(RequestsTo("/api/items"), 1u);

  // A destroyed list no longer listens.
  engine::Object::Destroy(list->gameObject());
  tw.Step();
  EXPECT_EQ(Account::OnUpdateAccountStatus->subscriberCount(), 0);
}

TEST_F(AdapterListTest, UpdateOnEnableHidesAndFetchesAtEveryEnable) {
  account.SignIn(AccountStatus::NonConfirmedAuthorize);
  Script("/api/items", {{.status = 200, .body = ItemsJson({"one", "two"})}, {.status = 200, .body = ItemsJson({"x"})}});
  ItemList* list = MakeList([](ItemList& l) {
    l.endpoint = "/api/items";
    l.updateDataOnEnable = true;
  });
  ASSERT_TRUE(Run([&] { return list->listOfElements.size() == 2; }));
  list->gameObject()->SetActive(false);
  list->gameObject()->SetActive(true);
  // Hidden at once, then the new answer shows its one record.
  EXPECT_FALSE(list->listOfElements[1]->gameObject()->activeSelf());
  ASSERT_TRUE(Run([&] { return RequestsTo("/api/items") == 2 && list->Count("suc") == 2; }));
  EXPECT_EQ(list->Names(), (std::vector<std::string>{"x", "two"}));
  EXPECT_FALSE(list->listOfElements[1]->gameObject()->activeSelf());
  EXPECT_EQ(Account::OnUpdateAccountStatus->subscriberCount(), 0);  // Start with updateDataOnEnable: no listening
}

TEST_F(AdapterListTest, AnEmptyEndpointStopsTheFetch) {
  account.SignIn(AccountStatus::Authorize);
  ItemList* list = MakeList([](ItemList&) {});
  tw.Step(3);
  EXPECT_TRUE(LogContains("Endpoint can't be empty!"));
  EXPECT_TRUE(list->fired.empty());
  EXPECT_EQ(server.RequestCount(), 0u);
}

TEST_F(AdapterListTest, AListDestroyedDuringItsFetchIsLeftAlone) {
  account.SignIn(AccountStatus::Authorize);
  Script("/api/items", {{.status = 200, .body = ItemsJson({"one"}), .delay = std::chrono::milliseconds(200)}});
  ItemList* list = MakeList([](ItemList& l) { l.endpoint = "/api/items"; });
  ASSERT_TRUE(Run([&] { return server.RequestCount() == 1; }));
  engine::Object::Destroy(list->gameObject());
  tw.Step();
  ASSERT_TRUE(Run([&] { return LogContains("request /api/items done"); }));
  tw.Step(3);
  EXPECT_FALSE(LogContains("Get data success"));
}

// A local list over a data asset.
struct ItemsAsset {
  std::vector<Item> items;
};

}  // namespace

template <>
struct json::Record<ItemsAsset> {
  static constexpr auto members = std::tuple{json::Member("items", &ItemsAsset::items)};
};

namespace {

class LocalItems : public LocalAdapterList<ItemElement, Item> {
 public:
  std::string asset = "TestItems";
  Records GetListOfData() override {
    auto read = LoadDataAsset<ItemsAsset>(asset);
    return read ? ShareRecords(std::move(read->items)) : Records{};
  }
};

const engine::ComponentType& kLocalItems =
    RegisterLocalAdapterList<LocalItems>("Tests.LocalItems").Field("asset", &LocalItems::asset);
const engine::ComponentType& kOnlineItems = RegisterOnlineAdapterList<ItemList>("Tests.OnlineItems");

TEST_F(AdapterListTest, ALocalListFillsFromItsDataAssetWhenCreated) {
  engine::Resources::RegisterText("TestItems",
                                  R"({"items": [{"id": 1, "name": "Колобок"}, {"id": 2, "name": "Репка"}]})");
  auto* go = engine::GameObject::Create("Local");
  go->SetActive(false);
  auto* list = go->AddComponent<LocalItems>();
  list->prefab = listtest::kElementTemplate;
  go->SetActive(true);
  ASSERT_EQ(list->listOfElements.size(), 2u);
  EXPECT_EQ(list->listOfElements[1]->data->name, "Репка");

  list->asset = "Missing";
  list->SetupElements();
  EXPECT_TRUE(LogContains("No data asset Missing"));
  EXPECT_EQ(list->listOfElements.size(), 2u);
}

TEST_F(AdapterListTest, ListsAreNamedInContentWithTheirFields) {
  const char* file = R"({"format": "companion-content/1", "template": "Tests/Lists", "root": {
    "children": [
      {"name": "Content"},
      {"name": "Online", "components": [{"type": "Tests.OnlineItems", "prefab": "Tests/ItemElement",
        "contentParent": {"ref": "Content"}, "start": "Awake", "isCaching": true, "endpoint": "/api/items",
        "OnDownloadEndFailed": [{"target": "Local", "component": "Tests.LocalItems", "operation": "HideElements"}]}]},
      {"name": "Local", "components": [{"type": "Tests.LocalItems", "prefab": "Tests/ItemElement", "asset": "TestItems"}]}
    ]}})";
  auto loaded = runtime::LoadContentFile("lists.template.json", file, nullptr);
  ASSERT_TRUE(loaded) << loaded.Error();
  engine::Resources::RegisterText("TestItems", R"({"items": [{"id": 1, "name": "a"}]})");
  tw.SetOnline(false);
  engine::GameObject* root = engine::Resources::Instantiate("Tests/Lists");
  auto* online = root->Find("Online")->GetComponent<ItemList>();
  auto* local = root->Find("Local")->GetComponent<LocalItems>();
  ASSERT_TRUE(online && local);
  EXPECT_EQ(online->start, TimeToStart::Awake);
  EXPECT_EQ(online->endpoint, "/api/items");
  EXPECT_EQ(online->contentParent.Get(), root->Find("Content"));
  ASSERT_EQ(local->listOfElements.size(), 1u);
  EXPECT_TRUE(local->listOfElements[0]->gameObject()->activeSelf());
  // Offline with nothing stored: the failure event reaches its listener.
  online->GetSetsData().Forget();
  EXPECT_FALSE(local->listOfElements[0]->gameObject()->activeSelf());
}

class PoolItem : public engine::Component {};

TEST_F(AdapterListTest, ThePoolHandsOutAndTakesBackInstances) {
  engine::Resources::Register("Tests/PoolItem", [](engine::GameObject& root) { root.AddComponent<PoolItem>(); });
  auto* parent = engine::GameObject::Create("Parent");
  PoolElemets<PoolItem> pool;
  pool.Item = engine::Resources::Load("Tests/PoolItem");
  pool.Parent = parent;
  PoolItem* a = pool.Create();
  PoolItem* b = pool.Create();
  ASSERT_TRUE(a && b && a != b);
  EXPECT_EQ(parent->childCount(), 2);
  EXPECT_TRUE(a->gameObject()->activeSelf());

  pool.Clear();
  EXPECT_TRUE(pool.list.empty());
  EXPECT_EQ(pool.stack.size(), 2u);
  EXPECT_FALSE(a->gameObject()->activeSelf());

  // Reused, last among its siblings; a destroyed pooled instance is skipped.
  engine::Object::Destroy(b->gameObject());
  tw.Step();
  PoolItem* again = pool.Create();
  EXPECT_EQ(again, a);
  EXPECT_EQ(a->gameObject()->GetSiblingIndex(), parent->childCount() - 1);
  PoolItem* fresh = pool.Create();
  EXPECT_NE(fresh, a);
  EXPECT_EQ(parent->childCount(), 2);
  EXPECT_EQ(pool.list.size(), 2u);
}

}  // namespace
