companion_test(app_startup_sequence_tests
  SOURCES sequence_test.cpp
  DEPS app_startup_sequence testsupport_world testsupport_https testsupport_zip
  TIMEOUT 120)
