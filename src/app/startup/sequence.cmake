# The start-up sequence: settings and version checks, first start, connectivity events and
# the loading scene's content download.
companion_library(app_startup_sequence
  SOURCES
    addressable_util.cpp
    app_version.cpp
    application_init.cpp
    check_app_version.cpp
    check_interner_available.cpp
    get_global_settings.cpp
    global_settings.cpp
    init_app.cpp
    start_hook.cpp
  PUBLIC_DEPS app_startup app_network app_progress_bars runtime
  COMPONENTS)
