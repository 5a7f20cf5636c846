# The tale's chapters and the toys: their records and lists, detail popups, the toy's AR view,
# the mission progress they report, and audio tales marked as listened.
companion_library(app_collections_tales
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/collection_progress.cpp
    ${CMAKE_CURRENT_LIST_DIR}/listen_tale_controller.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tale_collection.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tale_toy_data.cpp
    ${CMAKE_CURRENT_LIST_DIR}/toy_collection.cpp
  PUBLIC_DEPS app_collections app_content app_missions app_audio_player app_shared runtime
  COMPONENTS)
