# Registration, sign-in, e-mail confirmation and password recovery screens, and their input aids.
companion_library(app_account_screens
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/screens/authorization.cpp
    ${CMAKE_CURRENT_LIST_DIR}/screens/check_account_status.cpp
    ${CMAKE_CURRENT_LIST_DIR}/screens/confirm_restore_password.cpp
    ${CMAKE_CURRENT_LIST_DIR}/screens/license_checkbox.cpp
    ${CMAKE_CURRENT_LIST_DIR}/screens/login.cpp
    ${CMAKE_CURRENT_LIST_DIR}/screens/mail_confirmer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/screens/profile_greeting.cpp
    ${CMAKE_CURRENT_LIST_DIR}/screens/registrate.cpp
    ${CMAKE_CURRENT_LIST_DIR}/screens/registrate_base.cpp
    ${CMAKE_CURRENT_LIST_DIR}/screens/registrate_full.cpp
    ${CMAKE_CURRENT_LIST_DIR}/screens/require_restore_password.cpp
    ${CMAKE_CURRENT_LIST_DIR}/screens/restore_password.cpp
    ${CMAKE_CURRENT_LIST_DIR}/screens/screen_kit.cpp
    ${CMAKE_CURRENT_LIST_DIR}/screens/send_mail_confirm.cpp
    ${CMAKE_CURRENT_LIST_DIR}/screens/show_pass.cpp
    ${CMAKE_CURRENT_LIST_DIR}/screens/text_checker.cpp
    ${CMAKE_CURRENT_LIST_DIR}/screens/validate_email.cpp
  PUBLIC_DEPS app_account app_shared app_network runtime
  COMPONENTS)
