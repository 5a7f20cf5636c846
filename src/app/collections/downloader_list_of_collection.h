#pragma once
// The collections list: one CollectionElement per collection of the server's answer.
#include "app/collections/collection_data.h"
#include "app/collections/collection_element.h"
#include "app/content/online_adapter_list.h"

class DownloaderListOfCollection : public OnlineAdapterList<CollectionElement, CollectionData> {};
