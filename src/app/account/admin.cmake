# The administrator test panel.
companion_library(app_account_admin
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/admin_panel.cpp
  PUBLIC_DEPS app_account app_network runtime
  COMPONENTS)
