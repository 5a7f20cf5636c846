#pragma once
// Clears the downloaded bundles and forgets the content catalogue.
class AddressableUtil {
 public:
  static void ClearAllCache();
};
