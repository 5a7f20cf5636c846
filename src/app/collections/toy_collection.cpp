/*
 * Carries a toy from the list through its popup to the AR view. SetupInformation puts an element's
 * toy in ToyAdditionalInfo::data, GetToy passes it on to ToySpawner::toy, and the spawner's
 * OnEnable reads it, so each step must run before the next view is enabled. These statics share
 * ownership of the record, so the chosen toy can outlive the list that loaded it. In this flow the
 * spawner sets the opened mark, not the list or the popup.
 */
#include "app/collections/toy_collection.h"

#include <stdexcept>

#include "app/collections/collection_progress.h"
#include "app/collections/opened_mark.h"
#include "app/shared/popup_manager.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/debug.h"
#include "platform/engine/resources.h"

// The preview is the same for found and unfound toys. Only the checkmark depends on the mark, so
// CheckAvailable is all that a later refresh needs.
void ToyCollectionElement::Initialize(std::shared_ptr<ToyData> data) {
  _data = std::move(data);
  if (!_data) return;
  if (auto* picture = previewImg.Get()) picture->sprite = ContentSprite(_data->toyPreviewSprite);
  if (auto* mark = checkmark.Get()) mark->SetActive(false);
  CheckAvailable();
}

// Also run by OnEnable, so a toy opened in AR gets its checkmark when its element is enabled
// again. Without a record nothing changes.
void ToyCollectionElement::CheckAvailable() {
  if (!_data) return;
  if (auto* mark = checkmark.Get()) mark->SetActive(_data->IsOpened());
}

void ToyCollectionElement::SetupInformation() { ToyAdditionalInfo::data = _data; }

void ToyCollectionElement::DeleteElement() { throw std::logic_error("The method or operation is not implemented."); }

void ToyCollectionList::Awake() {
  _data = ToyCollectionData::Load(listOfData);
  ToyController::collctionListData = _data;
  // The load comes first so that GetListOfData can already answer if the base class asks for
  // records here.
  LocalAdapterList::Awake();
}

ToyCollectionList::Records ToyCollectionList::GetListOfData() { return _data ? _data->collectionData : Records{}; }

void ToyAdditionalInfo::SetupData() {
  const std::shared_ptr<ToyData> chosen = data.get();
  // With no toy chosen, the widgets keep what they already show.
  if (!chosen) return;
  if (auto* image = imgToy.Get()) image->sprite = ContentSprite(chosen->toySprite);
  if (auto* image = imgBackground.Get()) image->color = chosen->Background();
  if (auto* image = imgAdditionalToy.Get()) image->sprite = ContentSprite(chosen->additionalToySprite);
  if (auto* text = toyName.Get()) text->text = chosen->nameOfToy;
  if (auto* text = toyARName.Get())
    text->text = "Открой игрушку «" + chosen->nameOfARToy + "»\n в дополненной реальности!";
}

void ToyAdditionalInfo::GetToy() { ToySpawner::toy = data.get(); }

void ToySpawner::OnEnable() {
  // The earlier model goes before any of the returns below, so neither a missing choice nor a
  // missing model leaves the old toy on view.
  if (engine::GameObject* previous = currnetToy.Get()) engine::Object::Destroy(previous);
  currnetToy = nullptr;
  const std::shared_ptr<ToyData> chosen = toy.get();
  if (!chosen) {
    engine::Debug::LogWarning("The toy view opened with no toy chosen");
    return;
  }
  // MarkOpened is true only on the change from unopened to opened, so the popup and the progress
  // report do not repeat while the mark is kept. The name is tested first so that nothing is
  // stored under an empty key.
  if (!chosen->nameOfToy.empty() && OpenedMark::MarkOpened(chosen->nameOfToy)) {
    TesmarGroup::Popup::PopupEventArgs popup;
    popup.PopupName = "OpenToy";
    popup.Message = "Ты открыл игрушку «" + chosen->nameOfARToy + "»!";
    popup.Icon = ContentSprite(chosen->additionalToySprite);
    popup.HideOnBackButton = true;
    TesmarGroup::Popup::PopupManager::ShowPopup(popup);
    // Every new toy reports, so the count passes each value the mission waits for.
    ToyController::UpdateCollectionProgress();
  }
  // An unset or destroyed spawn point falls back to this object.
  engine::GameObject* parent = spawnPoint ? spawnPoint.Get() : gameObject();
  engine::TemplatePtr model = engine::Resources::Load(chosen->toyModel);
  if (!model) {
    engine::Debug::LogError("The toy " + chosen->nameOfToy + " has no model " + chosen->toyModel);
    return;
  }
  engine::GameObject* instance = model->Instantiate(parent);
  // Adds a half turn about z to the rotation the instance already has, rather than replacing it.
  instance->SetRotation(instance->rotation() * engine::Quaternion::AngleAxis(180, {0, 0, 1}));
  currnetToy = instance;
}

namespace {

const engine::ComponentType& kToyCollectionElement =
    engine::RegisterComponent<ToyCollectionElement>("ToyCollectionElement")
        .Field("previewImg", &ToyCollectionElement::previewImg)
        .Field("checkmark", &ToyCollectionElement::checkmark)
        .Operation("CheckAvailable", &ToyCollectionElement::CheckAvailable)
        .Operation("SetupInformation", &ToyCollectionElement::SetupInformation);

const engine::ComponentType& kToyCollectionList = RegisterLocalAdapterList<ToyCollectionList>("ToyCollectionList")
                                                      .Field("listOfData", &ToyCollectionList::listOfData);

const engine::ComponentType& kToyAdditionalInfo = engine::RegisterComponent<ToyAdditionalInfo>("ToyAdditionalInfo")
                                                      .Field("imgToy", &ToyAdditionalInfo::imgToy)
                                                      .Field("imgAdditionalToy", &ToyAdditionalInfo::imgAdditionalToy)
                                                      .Field("imgBackground", &ToyAdditionalInfo::imgBackground)
                                                      .Field("toyName", &ToyAdditionalInfo::toyName)
                                                      .Field("toyARName", &ToyAdditionalInfo::toyARName)
                                                      .Operation("SetupData", &ToyAdditionalInfo::SetupData)
                                                      .Operation("GetToy", &ToyAdditionalInfo::GetToy);

// Only spawnPoint is registered as a field; currnetToy is run-time state that OnEnable sets.
const engine::ComponentType& kToySpawner =
    engine::RegisterComponent<ToySpawner>("ToySpawner").Field("spawnPoint", &ToySpawner::spawnPoint);

}  // namespace
