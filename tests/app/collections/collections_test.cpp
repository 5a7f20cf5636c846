/*
 * Tests the collection lists, the detail view of one subject and the opened marks against a
 * scripted local server and generated pictures. A list is activated, requests its records, fills
 * one prefab element for each, and the pictures arrive later, so tests wait with Run first for the
 * records and then for the sprites. Opening an element puts its choice into static fields of
 * CollectionController, from which the subjects' list and the detail view take what to show. Those
 * fields therefore have to be set before the object that reads them is activated.
 */
#include <gtest/gtest.h>

#include "TesmarGroup.Cache/cache_data.h"
#include "app/collections/collection_controller.h"
#include "app/collections/collection_item.h"
#include "app/collections/downloader_list_of_collection.h"
#include "app/collections/downloader_list_of_collection_open_elements.h"
#include "app/collections/opened_mark.h"
#include "platform/engine/player_prefs.h"
#include "platform/engine/resources.h"
#include "tests/app/cache/cache_test_kit.h"
#include "tests/app/content/adapter_list_test_kit.h"

namespace {

using testkit::ScriptedResponse;

// Builds one record with "URL" standing where the server's address belongs, so the text must go
// through Url() before its pictures can be fetched. An empty icon leaves the CollectionIcon key
// out altogether instead of sending an empty text.
std::string SetJson(int id, const std::string& name, int have, int total, const std::string& icon,
                    const std::string& preview = "/p/preview.png") {
  std::string out = R"({"id":)" + std::to_string(id) + R"(,"catalogName":"Серия","name":")" + name +
                    R"(","backgroundImage":"URL/p/back.png","previewImage":"URL)" + preview + R"(","totalItems":)" +
                    std::to_string(total) + R"(,"haveItems":)" + std::to_string(have);
  if (!icon.empty()) out += R"(,"CollectionIcon":"URL)" + icon + "\"";
  return out + "}";
}

class CollectionsTest : public listtest::ListFixture {
 protected:
  CollectionsTest() {
    account.SignIn(AccountStatus::Authorize);
    // Stands in for the designed prefab: every field the element fills has to be created here.
    engine::Resources::Register("Tests/CollectionElement", [](engine::GameObject& root) {
      auto* element = root.AddComponent<CollectionElement>();
      // The first entry names std::pair so that the others can be plain braces. The pointers to
      // members let one loop create each child and store its component in the matching field.
      for (auto [name, field] : {std::pair{"Catalog", &CollectionElement::catalogName},
                                 {"Name", &CollectionElement::nameOfCollection},
                                 {"Collected", &CollectionElement::collectedInfo}})
        element->*field = engine::GameObject::Create(name, &root)->AddComponent<engine::Text>();
      for (auto [name, field] : {std::pair{"Preview", &CollectionElement::previewImage},
                                 {"Background", &CollectionElement::backgroundImage},
                                 {"Icon", &CollectionElement::collectionIcon}}) {
        auto* go = engine::GameObject::Create(name, &root);
        // The preview and the icon start hidden, so a test that later finds the preview active
        // knows that the element itself showed it, and an icon that stays hidden was never
        // switched on.
        go->SetActive(std::string(name) == "Background");
        element->*field = go->AddComponent<engine::Image>();
      }
      element->previewImageLoaderProcessing = engine::GameObject::Create("Loader", &root);
    });
    engine::Resources::Register("Tests/SubjectElement", [](engine::GameObject& root) {
      auto* element = root.AddComponent<CollectionOpenElement>();
      element->previewImage = engine::GameObject::Create("Preview", &root)->AddComponent<engine::Image>();
      element->favoriteImg = engine::GameObject::Create("Heart", &root)->AddComponent<engine::Image>();
      element->buyedImg = engine::GameObject::Create("Bought", &root)->AddComponent<engine::Image>();
      element->favoriteSprite = Heart;
      element->unfavoriteSprite = EmptyHeart;
      element->buyedSprite = Bought;
    });
    for (const char* picture : {"/p/preview.png", "/p/back.png", "/p/icon.png", "/p/s1.png", "/p/other.png"})
      Script(picture, {{.status = 200, .body = cachetest::Png(4, 3)}});
  }

  std::string Url(std::string text) const {
    // Replaces every "URL" in turn, so "URL/p/icon.png" becomes the server's address followed by
    // /p/icon.png. The loop ends because the inserted address does not contain "URL" itself.
    for (size_t at; (at = text.find("URL")) != std::string::npos;) text.replace(at, 3, server.Url(""));
    return text;
  }

  template <class List>
  List* MakeList(const std::string& element, const std::function<void(List&)>& configure) {
    auto* go = engine::GameObject::Create("List");
    // The object stays inactive while the prefab and the caller's settings are put in place.
    // Activating it is what starts the list, so an endpoint set after that would come too late for
    // the first request.
    go->SetActive(false);
    auto* list = go->AddComponent<List>();
    list->prefab = element;
    configure(*list);
    go->SetActive(true);
    return list;
  }

  // Shared by all tests and compared by pointer: a check against Heart asks for this very sprite,
  // not for one that looks alike.
  static inline const engine::SpritePtr Heart = engine::MakeSprite("heart", 8, 8);
  static inline const engine::SpritePtr EmptyHeart = engine::MakeSprite("heart-empty", 8, 8);
  static inline const engine::SpritePtr Bought = engine::MakeSprite("bought", 8, 8);
};

TEST_F(CollectionsTest, CollectionsShowTheirCountsAndPictures) {
  Script("/api/sets", {{.status = 200,
                        .body = Url("[" + SetJson(3, "Лес", 3, 12, "/p/icon.png") + "," +
                                    SetJson(4, "Море", 0, 0, "", "/p/other.png") + "]")}});
  auto* list =
      MakeList<DownloaderListOfCollection>("Tests/CollectionElement", [](auto& l) { l.endpoint = "/api/sets"; });
  // Has to be an ASSERT, because the elements used below do not exist until the records have
  // arrived.
  ASSERT_TRUE(Run([&] { return list->loaded(); }));
  ASSERT_EQ(list->listOfElements.size(), 2u);
  CollectionElement* first = list->listOfElements[0].Get();
  CollectionElement* second = list->listOfElements[1].Get();
  EXPECT_EQ(first->catalogName->text, "Серия");
  EXPECT_EQ(first->nameOfCollection->text, "Лес");
  EXPECT_EQ(first->collectedInfo->text, "3/12");
  EXPECT_EQ(second->collectedInfo->text, "0/0");

  // The elements are filled before their pictures are fetched, so the sprites need a wait of their
  // own. The second collection's icon is left out, as it would never come.
  ASSERT_TRUE(Run([&] {
    return first->collectionIcon->sprite && first->previewImage->sprite && second->backgroundImage->sprite &&
           second->previewImage->sprite;
  }));
  EXPECT_TRUE(first->previewImage->gameObject()->activeSelf());
  EXPECT_FALSE(first->previewImageLoaderProcessing->activeSelf());
  // Without an icon the icon stays hidden, and the background still comes.
  EXPECT_FALSE(second->collectionIcon->gameObject()->activeSelf());
  EXPECT_EQ(second->data()->IconResource(), nullptr);

  // One request per picture, and the bytes are cached under version 0.
  EXPECT_EQ(RequestsTo("/p/preview.png"), 1u);
  EXPECT_EQ(RequestsTo("/p/other.png"), 1u);
  EXPECT_TRUE(CacheData::Instance().Check(server.Url("/p/preview.png"), 0));
}

TEST_F(CollectionsTest, ARecordMissingARequiredKeyFailsTheWholeAnswer) {
  const std::string good = SetJson(1, "Лес", 1, 2, "");
  // Takes one key away at a time, so each required key is proved on its own, and the error has to
  // name it. A good record stands in front of the broken one to show that it is not kept either.
  for (const char* key : {"id", "catalogName", "name", "backgroundImage", "previewImage", "totalItems", "haveItems"}) {
    nlohmann::json broken = nlohmann::json::parse(good);
    broken.erase(key);
    auto records = DownloaderListOfCollection::ParseRecords("[" + good + "," + broken.dump() + "]");
    EXPECT_FALSE(records) << key;
    EXPECT_NE(records.Error().find(key), std::string::npos) << records.Error();
  }
  // The counter-check: the same good record parses when alone, so the failures above come from the
  // missing key.
  EXPECT_TRUE(DownloaderListOfCollection::ParseRecords("[" + good + "]"));
}

TEST_F(CollectionsTest, TwoElementsShowingOneRecordMakeOneRequest) {
  auto records = DownloaderListOfCollection::ParseRecords(Url("[" + SetJson(1, "Лес", 1, 2, "") + "]"));
  ASSERT_TRUE(records);
  auto* list = MakeList<DownloaderListOfCollection>("Tests/CollectionElement", [](auto&) {});
  // Both elements get the same record object, not two equal ones, so they can share a single load
  // and, as checked below, the same sprite.
  list->SetupElements(DownloaderListOfCollection::Records{(*records)[0], (*records)[0]});
  ASSERT_EQ(list->listOfElements.size(), 2u);
  ASSERT_TRUE(Run(
      [&] { return list->listOfElements[0]->previewImage->sprite && list->listOfElements[1]->previewImage->sprite; }));
  EXPECT_EQ(list->listOfElements[0]->previewImage->sprite, list->listOfElements[1]->previewImage->sprite);
  EXPECT_EQ(RequestsTo("/p/preview.png"), 1u);

  // A new record of the same picture reads the cached file: no request.
  auto again = DownloaderListOfCollection::ParseRecords(Url("[" + SetJson(1, "Лес", 1, 2, "") + "]"));
  // The new record has loaded no sprite of its own, and the picture still arrives while the
  // request count stays at 1, so the bytes must come from the cache.
  bool delivered = false;
  (*again)[0]->LoadPreviewSprite([&](engine::SpritePtr sprite) { delivered = sprite != nullptr; });
  ASSERT_TRUE(Run([&] { return delivered; }));
  EXPECT_EQ(RequestsTo("/p/preview.png"), 1u);
}

TEST_F(CollectionsTest, AnElementFilledAnewIgnoresTheOldRecordsPicture) {
  // The delay of 200 ms makes the first record's picture arrive after the second's, which is the
  // order in which an old answer could overwrite the new picture.
  Script("/p/slow.png", {{.status = 200, .body = cachetest::Png(4, 3), .delay = std::chrono::milliseconds(200)}});
  auto slow = DownloaderListOfCollection::ParseRecords(Url("[" + SetJson(1, "A", 0, 1, "", "/p/slow.png") + "]"));
  auto fast = DownloaderListOfCollection::ParseRecords(Url("[" + SetJson(2, "B", 0, 1, "", "/p/other.png") + "]"));
  auto* list = MakeList<DownloaderListOfCollection>("Tests/CollectionElement", [](auto&) {});
  list->SetupElements(*slow);
  list->SetupElements(*fast);
  CollectionElement* element = list->listOfElements[0].Get();
  // Waits for both pictures. With the fast one alone, the check would run before the late picture
  // had its chance to replace it.
  ASSERT_TRUE(Run([&] { return (*slow)[0]->preview() && (*fast)[0]->preview(); }));
  EXPECT_EQ(element->previewImage->sprite, (*fast)[0]->preview());
}

TEST_F(CollectionsTest, OpeningACollectionChoosesTheSubjectsPath) {
  auto records = DownloaderListOfCollection::ParseRecords(Url("[" + SetJson(17, "Море", 0, 4, "") + "]"));
  auto* list = MakeList<DownloaderListOfCollection>("Tests/CollectionElement", [](auto&) {});
  list->SetupElements(*records);
  // Leaves the chosen id as text and the name in CollectionController; the title and the subjects'
  // list below read them from there.
  list->listOfElements[0]->OpenCollection();
  EXPECT_EQ(*CollectionController::IDCollection, "17");
  EXPECT_EQ(*CollectionController::NameOfCollection, "Море");
  EXPECT_TRUE(LogContains("Open collection 17"));

  auto* title = engine::GameObject::Create("Title")->AddComponent<engine::Text>();
  auto* controllerObject = engine::GameObject::Create("Controller");
  // Inactive until its text field is set, because the title is written when the controller is
  // activated.
  controllerObject->SetActive(false);
  controllerObject->AddComponent<CollectionController>()->nameOfCollectionTxt = title;
  controllerObject->SetActive(true);
  EXPECT_EQ(title->text, "Море");

  Script("/api/subjects", {{.status = 200, .body = "[]"}});
  auto* subjects = MakeList<DownloaderListOfCollectionOpenElements>("Tests/SubjectElement", [](auto&) {});
  ASSERT_TRUE(Run([&] { return subjects->loaded(); }));
  // The chosen id was added to the list's default endpoint as a query. The favourites below, with
  // isFavorite set, keep their endpoint as given although a collection is still chosen.
  EXPECT_EQ(subjects->endpoint, "/api/subjects?sets_id=17");
  // The collection's pictures may still be loading: find the subjects' request among them.
  std::vector<std::string> subjectQueries;
  for (const auto& r : server.Requests())
    if (r.path == "/api/subjects") subjectQueries.push_back(r.query);
  EXPECT_EQ(subjectQueries, std::vector<std::string>{"sets_id=17"});

  Script("/api/subjects/favorites", {{.status = 200, .body = "[]"}});
  auto* favorites = MakeList<DownloaderListOfCollectionOpenElements>("Tests/SubjectElement", [](auto& l) {
    l.isFavorite = true;
    l.endpoint = "/api/subjects/favorites";
  });
  ASSERT_TRUE(Run([&] { return favorites->loaded(); }));
  EXPECT_EQ(favorites->endpoint, "/api/subjects/favorites");
}

// The two records write the same keys in different letter cases. The first has an empty price and
// rating, which the detail view's placeholders depend on, and its two flags are the opposite of
// the second's.
constexpr const char* kSubjects =
    R"([{"ID": 5, "sets_id": 2, "code": "S05", "Description": "Рыжая лиса", "Price": "", "Rating": "",
        "Buyed": true, "Favorite": false, "photo": "URL/p/s1.png"},
       {"id": 6, "Sets_ID": 2, "Code": "S06", "description": "Ёжик", "price": "99", "rating": "4.5",
        "buyed": false, "favorite": true, "Photo": "URL/p/s1.png"}])";

TEST_F(CollectionsTest, SubjectsReadInAnyLetterCaseAndShowTheirMarks) {
  Script("/api/subjects", {{.status = 200, .body = Url(kSubjects)}});
  // Static state that another test may have left behind, so it is set before the list is
  // activated.
  CollectionController::IDCollection = "2";
  auto* list = MakeList<DownloaderListOfCollectionOpenElements>("Tests/SubjectElement", [](auto&) {});
  ASSERT_TRUE(Run([&] { return list->loaded(); }));
  ASSERT_EQ(list->listOfElements.size(), 2u);
  const auto& fox = *list->listOfElements[0]->data();
  EXPECT_EQ(fox.id(), 5);
  EXPECT_EQ(fox.Sets_ID(), 2);
  EXPECT_EQ(fox.Code(), "S05");
  EXPECT_EQ(fox.description(), "Рыжая лиса");
  EXPECT_EQ(fox.Photo(), server.Url("/p/s1.png"));
  EXPECT_EQ(list->listOfElements[0]->buyedImg->sprite, Bought);
  EXPECT_EQ(list->listOfElements[0]->favoriteImg->sprite, EmptyHeart);
  EXPECT_EQ(list->listOfElements[1]->buyedImg->sprite, nullptr);  // no design-time "not bought" picture
  EXPECT_EQ(list->listOfElements[1]->favoriteImg->sprite, Heart);
  ASSERT_TRUE(Run([&] { return list->listOfElements[1]->previewImage->sprite != nullptr; }));

  list->listOfElements[1]->OpenCollectionItem();
  // Compares the record itself, not its contents: the detail view receives the same object that
  // the list's element holds.
  EXPECT_EQ(*CollectionController::CollectionOpenElementData, list->listOfElements[1]->data());
}

class CollectionItemTest : public CollectionsTest {
 protected:
  CollectionItemTest() {
    auto records = DownloaderListOfCollectionOpenElements::ParseRecords(Url(kSubjects));
    EXPECT_TRUE(records);
    fox = (*records)[0];
    // The choice is made before the item is activated, because the item fills its fields from it
    // at that moment.
    CollectionController::NameOfCollection = "Лес";
    CollectionController::CollectionOpenElementData = fox;
    auto* go = engine::GameObject::Create("Item");
    go->SetActive(false);
    item = go->AddComponent<CollectionItem>();
    for (auto [name, field] : {std::pair{"Title", &CollectionItem::nameOfCollection},
                               {"Price", &CollectionItem::price},
                               {"Rating", &CollectionItem::raiting},
                               {"Description", &CollectionItem::description}})
      item->*field = engine::GameObject::Create(name, go)->AddComponent<engine::Text>();
    item->preview = engine::GameObject::Create("Preview", go)->AddComponent<engine::Image>();
    item->favoriteImg = engine::GameObject::Create("Heart", go)->AddComponent<engine::Image>();
    item->favoriteSprite = Heart;
    item->unfavoriteSprite = EmptyHeart;
    go->SetActive(true);
  }
  // Only the PUT requests, in the order of their arrival and with the body in brackets, so that
  // picture requests do not disturb the comparison.
  std::vector<std::string> Actions() const {
    std::vector<std::string> paths;
    for (auto& r : server.Requests())
      if (r.method == "PUT") paths.push_back(r.path + " [" + r.body + "]");
    return paths;
  }
  std::shared_ptr<CollectionOpenElementData> fox;
  CollectionItem* item = nullptr;
};

TEST_F(CollectionItemTest, TheDetailShowsPlaceholdersForAnEmptyPriceAndRating) {
  EXPECT_EQ(item->nameOfCollection->text, "Лес");
  EXPECT_EQ(item->description->text, "Рыжая лиса");
  // Both texts are empty in the record, and each has its own placeholder: "0.0" for the rating and
  // "-" for the price.
  EXPECT_EQ(item->raiting->text, "0.0");
  EXPECT_EQ(item->price->text, "-");
  EXPECT_EQ(item->favoriteImg->sprite, EmptyHeart);
  ASSERT_TRUE(Run([&] { return item->preview->sprite != nullptr; }));

  // Nothing chosen: the texts stay as they were.
  CollectionController::CollectionOpenElementData = nullptr;
  // A text no record contains, so any refill would show. Switching the object off and on runs the
  // filling again, this time with nothing chosen.
  item->description->text = "kept";
  item->gameObject()->SetActive(false);
  item->gameObject()->SetActive(true);
  EXPECT_EQ(item->description->text, "kept");
}

TEST_F(CollectionItemTest, TheHeartFollowsOnlyConfirmedChanges) {
  Script("/api/subjects/5/actions/favorite", {{.status = 200, .body = "{}"}});
  Script("/api/subjects/5/actions/unfavorite", {{.status = 200, .body = "{}"}});
  // The heart is read after sending() has ended, since it changes with the answer and not with the
  // press. That the second press was dropped shows in Actions() below, which lists one favorite
  // request and one unfavorite.
  item->AddToWishlist();
  item->AddToWishlist();  // while the first is sent: ignored
  ASSERT_TRUE(Run([&] { return !item->sending(); }));
  EXPECT_EQ(item->favoriteImg->sprite, Heart);
  EXPECT_TRUE(fox->favorite());
  EXPECT_TRUE(LogContains("favorite"));

  item->AddToWishlist();
  ASSERT_TRUE(Run([&] { return !item->sending(); }));
  EXPECT_EQ(item->favoriteImg->sprite, EmptyHeart);
  EXPECT_FALSE(fox->favorite());
  EXPECT_TRUE(LogContains("Unfavorite"));
  // The body is a single space, not empty, and the comparison is exact, so a change of either the
  // path or the body fails here.
  EXPECT_EQ(Actions(), (std::vector<std::string>{"/api/subjects/5/actions/favorite [ ]",
                                                 "/api/subjects/5/actions/unfavorite [ ]"}));

  // The subject is not a favourite at this point, and a failed request leaves it so. Each round
  // therefore sends the favorite action again, and scripting that one path is enough for all three
  // statuses.
  for (int status : {401, 404, 500}) {
    Script("/api/subjects/5/actions/favorite", {{.status = status, .body = "{}"}});
    item->AddToWishlist();
    ASSERT_TRUE(Run([&] { return !item->sending(); })) << status;
    EXPECT_EQ(item->favoriteImg->sprite, EmptyHeart) << status;
    EXPECT_FALSE(fox->favorite()) << status;
    EXPECT_TRUE(LogContains("failed with status " + std::to_string(status))) << status;
  }
}

TEST(OpenedMarkTest, AMarkIsWrittenOnceUnderTheThingsName) {
  testkit::TestWorld world;
  EXPECT_FALSE(OpenedMark::IsOpened("Chapter1"));
  // The result tells whether this call opened the thing: true for the first, false for the repeat,
  // which is what lets a caller react once.
  EXPECT_TRUE(OpenedMark::MarkOpened("Chapter1"));
  EXPECT_FALSE(OpenedMark::MarkOpened("Chapter1"));
  EXPECT_EQ(engine::PlayerPrefs::GetInt("Chapter1"), 1);
  // A stored 0 does not count as opened, so the value decides and not the mere presence of the
  // key.
  engine::PlayerPrefs::SetInt("Колобок", 0);
  EXPECT_FALSE(OpenedMark::IsOpened("Колобок"));
}

}  // namespace
