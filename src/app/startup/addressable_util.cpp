/*
 * Empties the bundle cache first, then drops the catalogue's resource locators.
 */
#include "app/startup/addressable_util.h"

#include "platform/content.h"

void AddressableUtil::ClearAllCache() {
  content::Caching::ClearCache();
  content::Addressables::ClearResourceLocators();
}
