# AR scanning: image targets' smoothing and opened marks, the AR content and the camera's
# picture on the AR view, the share hint.
companion_library(app_collections_ar
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/addressable_content.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ar_camera_background.cpp
    ${CMAKE_CURRENT_LIST_DIR}/enable_events.cpp
    ${CMAKE_CURRENT_LIST_DIR}/image_controller_extension.cpp
    ${CMAKE_CURRENT_LIST_DIR}/image_data.cpp
    ${CMAKE_CURRENT_LIST_DIR}/target_scanning.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tutorial_for_share_ar.cpp
  PUBLIC_DEPS app_collections runtime
  COMPONENTS)
