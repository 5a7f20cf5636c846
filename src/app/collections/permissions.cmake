# Runtime permissions of the AR screens: the gate, the prompts, the settings page.
companion_library(app_collections_permissions
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/android_request_permission.cpp
    ${CMAKE_CURRENT_LIST_DIR}/check_permission.cpp
    ${CMAKE_CURRENT_LIST_DIR}/open_app_settings.cpp
    ${CMAKE_CURRENT_LIST_DIR}/permissions_ar.cpp
    ${CMAKE_CURRENT_LIST_DIR}/require_perm_test.cpp
  PUBLIC_DEPS app_shared runtime
  COMPONENTS)
