# Registration, sign-in, e-mail confirmation and password recovery screens, and their input aids.
companion_library(app_account_screens
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/screens/show_pass.cpp
    ${CMAKE_CURRENT_LIST_DIR}/screens/text_checker.cpp
    ${CMAKE_CURRENT_LIST_DIR}/screens/validate_email.cpp
  PUBLIC_DEPS app_account app_network app_startup runtime)
