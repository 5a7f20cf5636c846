/*
 * Shows the chapters as a list with a detail popup, both drawing on the same shared TaleData
 * records. The list's Awake loads the asset, hands the collection to TaleController and supplies
 * the records through GetListOfData. SetupPopupInfo puts an element's chapter in the static
 * TaleAdditionalInfo::data, which the popup reads when enabled, so the choice has to be made
 * before the popup opens. No opened state is cached here: each refresh asks the record again.
 */
#include "app/collections/tale_collection.h"

#include <stdexcept>

#include "app/collections/collection_progress.h"
#include "platform/engine/component_registry.h"

// Fills in the title and a locked look, then lets CheckAvailable settle picture and lock from the
// mark. A null record is stored too; it leaves the widgets as they were and makes later refreshes
// do nothing.
void TaleCollectionElement::Initialize(std::shared_ptr<TaleData> data) {
  _data = std::move(data);
  if (!_data) return;
  if (auto* title = nameOfTale.Get()) title->text = _data->nameOfTale;
  if (auto* picture = previewImg.Get()) picture->sprite = ContentSprite(_data->disableSpite);
  if (auto* lock = lockImg.Get()) lock->SetActive(true);
  CheckAvailable();
}

// OnEnable calls this as well, possibly before Initialize has supplied a record, hence the null
// check.
void TaleCollectionElement::CheckAvailable() {
  if (!_data) return;
  const bool opened = _data->IsOpened();
  if (auto* picture = previewImg.Get())
    picture->sprite = ContentSprite(opened ? _data->enableSpite : _data->disableSpite);
  if (auto* lock = lockImg.Get()) lock->SetActive(!opened);
}

void TaleCollectionElement::SetupPopupInfo() { TaleAdditionalInfo::data = _data; }

void TaleCollectionElement::DeleteElement() { throw std::logic_error("The method or operation is not implemented."); }

void TaleColectionList::Awake() {
  _data = TaleCollectionData::Load(listOfData);
  TaleController::collectionListData = _data;
  // Runs after the load so that GetListOfData already has the records if the base class asks for
  // them here.
  LocalAdapterList::Awake();
}

void TaleColectionList::OnEnable() {
  // The marks may have changed while the list was away (a chapter scanned in AR).
  TaleController::UpdateCollectionProgress();
}

// A failed load becomes an empty record list, for which SetupElements fires OnReciveEmptyData.
TaleColectionList::Records TaleColectionList::GetListOfData() { return _data ? _data->collectionData : Records{}; }

void TaleAdditionalInfo::SetupData() {
  // The local copy keeps this chapter alive and the same throughout the method, whatever happens
  // to the static.
  const std::shared_ptr<TaleData> chapter = data.get();
  if (!chapter) return;
  const bool opened = chapter->IsOpened();
  if (auto* title = taleName.Get()) {
    title->text = (opened ? "Ты открыл главу «" : "Открой главу «") + chapter->nameOfTale + "»";
    title->color = opened ? enableColor : disableColor;
  }
  if (auto* back = background.Get()) back->sprite = opened ? enableBackground : disableBackground;
  if (auto* picture = taleImg.Get())
    picture->sprite = ContentSprite(opened ? chapter->enableSpite : chapter->disableSpite);
  if (auto* button = close.Get()) button->color = opened ? enableColor : disableColor;
}

namespace {

const engine::ComponentType& kTaleCollectionElement =
    engine::RegisterComponent<TaleCollectionElement>("TaleCollectionElement")
        .Field("nameOfTale", &TaleCollectionElement::nameOfTale)
        .Field("previewImg", &TaleCollectionElement::previewImg)
        .Field("lockImg", &TaleCollectionElement::lockImg)
        .Operation("CheckAvailable", &TaleCollectionElement::CheckAvailable)
        .Operation("SetupPopupInfo", &TaleCollectionElement::SetupPopupInfo);

const engine::ComponentType& kTaleColectionList = RegisterLocalAdapterList<TaleColectionList>("TaleColectionList")
                                                      .Field("listOfData", &TaleColectionList::listOfData);

const engine::ComponentType& kTaleAdditionalInfo =
    engine::RegisterComponent<TaleAdditionalInfo>("TaleAdditionalInfo")
        .Field("taleImg", &TaleAdditionalInfo::taleImg)
        .Field("background", &TaleAdditionalInfo::background)
        .Field("close", &TaleAdditionalInfo::close)
        .Field("taleName", &TaleAdditionalInfo::taleName)
        .Field("enableBackground", &TaleAdditionalInfo::enableBackground)
        .Field("disableBackground", &TaleAdditionalInfo::disableBackground)
        .Field("enableColor", &TaleAdditionalInfo::enableColor)
        .Field("disableColor", &TaleAdditionalInfo::disableColor)
        .Operation("SetupData", &TaleAdditionalInfo::SetupData);

}  // namespace
