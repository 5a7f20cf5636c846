# The profile view's pieces: data fetchers, the status badge, the card field, the greeting,
# the avatar choice, the status ladder and the header's scroll switch.
companion_library(app_account_profile
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/profile/user_information_fetcher.cpp
    ${CMAKE_CURRENT_LIST_DIR}/profile/account_status_fetch.cpp
    ${CMAKE_CURRENT_LIST_DIR}/profile/fetch_card.cpp
    ${CMAKE_CURRENT_LIST_DIR}/profile/card_number_form.cpp
    ${CMAKE_CURRENT_LIST_DIR}/profile/fetch_player_name.cpp
    ${CMAKE_CURRENT_LIST_DIR}/profile/avatar_collection.cpp
    ${CMAKE_CURRENT_LIST_DIR}/profile/avatar_controller.cpp
    ${CMAKE_CURRENT_LIST_DIR}/profile/fetch_avatar.cpp
    ${CMAKE_CURRENT_LIST_DIR}/profile/level_icons.cpp
    ${CMAKE_CURRENT_LIST_DIR}/profile/level_description.cpp
    ${CMAKE_CURRENT_LIST_DIR}/profile/level_element.cpp
    ${CMAKE_CURRENT_LIST_DIR}/profile/profile_status_ladder.cpp
    ${CMAKE_CURRENT_LIST_DIR}/profile/profile_scrolling.cpp
  PUBLIC_DEPS app_account app_missions app_progress_bars app_utility runtime
  COMPONENTS)
