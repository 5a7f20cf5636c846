# Small helpers that every module uses to declare its library, executable and tests.

add_library(companion_options INTERFACE)
target_compile_features(companion_options INTERFACE cxx_std_20)
target_compile_options(companion_options INTERFACE -Wall -Wextra)
target_include_directories(companion_options INTERFACE "${PROJECT_SOURCE_DIR}/src")
target_compile_definitions(companion_options INTERFACE
  COMPANION_VERSION="${PROJECT_VERSION}"
  COMPANION_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
if(COMPANION_WERROR)
  target_compile_options(companion_options INTERFACE -Werror)
endif()

# Hardening of every build: stack protector, full RELRO (everything bound at load, then made
# read-only), position-independent executables. FORTIFY needs optimisation, and the sanitizers
# replace the checked functions it calls, so it is left out of Debug and sanitized builds.
include(CheckPIESupported)
check_pie_supported()
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
target_compile_options(companion_options INTERFACE -fstack-protector-strong)
target_link_options(companion_options INTERFACE LINKER:-z,relro LINKER:-z,now)
# A shared library that a program names but never calls is not loaded at its start.
target_link_options(companion_options INTERFACE LINKER:--as-needed)
if(NOT COMPANION_SANITIZE)
  target_compile_options(companion_options INTERFACE
    "$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
endif()

if(COMPANION_SANITIZE)
  target_compile_options(companion_options INTERFACE
    -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(companion_options INTERFACE -fsanitize=address,undefined)
  # Bounds and precondition checks in the standard library catch what ASan cannot see
  # (a write past a vector's size but inside its capacity).
  target_compile_definitions(companion_options INTERFACE _GLIBCXX_ASSERTIONS)
endif()

# The fuzz preset instruments every library for coverage; only the fuzz targets link libFuzzer's
# main (companion_fuzz_target in fuzz/).
if(COMPANION_BUILD_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "COMPANION_BUILD_FUZZ needs clang (libFuzzer): use the fuzz preset")
  endif()
  # clang 14 cannot place the function-type check's prologue data in a coroutine split under
  # coverage ("Cannot represent a difference across sections"): that one UBSan check is dropped,
  # every other one stays, in every file.
  target_compile_options(companion_options INTERFACE -fsanitize=fuzzer-no-link -fno-sanitize=function)
endif()

# companion_library(NAME SOURCES ... [PUBLIC_DEPS ...] [DEPS ...] [COMPONENTS])
# COMPONENTS: the library registers component types that content names and no code references,
# so every program that links it takes all of its objects (NAME is then an interface over the
# archive NAME_archive; a linker would otherwise drop the unreferenced registrations).
function(companion_library name)
  cmake_parse_arguments(A "COMPONENTS" "" "SOURCES;PUBLIC_DEPS;DEPS" ${ARGN})
  if(A_COMPONENTS)
    add_library(${name}_archive STATIC ${A_SOURCES})
    target_link_libraries(${name}_archive PUBLIC companion_options ${A_PUBLIC_DEPS} PRIVATE ${A_DEPS})
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${name}_archive>")
    return()
  endif()
  add_library(${name} STATIC ${A_SOURCES})
  target_link_libraries(${name} PUBLIC companion_options ${A_PUBLIC_DEPS} PRIVATE ${A_DEPS})
endfunction()

# companion_executable(NAME SOURCES ... [DEPS ...])
function(companion_executable name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE companion_options ${A_DEPS})
endfunction()

# companion_test(NAME SOURCES ... [DEPS ...] [TIMEOUT seconds])
# Every test case gets a time-out so that none can hang the run.
function(companion_test name)
  cmake_parse_arguments(A "" "TIMEOUT" "SOURCES;DEPS" ${ARGN})
  if(NOT COMPANION_BUILD_TESTS)
    return()
  endif()
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 60)
  endif()
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE companion_options ${A_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT ${A_TIMEOUT})
endfunction()

# Every folder with a CMakeLists.txt must be named by its parent: a listed folder that is missing
# fails in add_subdirectory, and this catches the other way round, a folder nobody lists, which
# would otherwise be left out of the build without a word. Called once, at the end of the top level.
function(companion_check_every_folder_is_listed)
  set(listed "")
  set(queue "${PROJECT_SOURCE_DIR}")
  while(queue)
    list(POP_FRONT queue dir)
    get_property(children DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
    list(APPEND listed ${children})
    list(APPEND queue ${children})
  endwhile()
  set(unlisted "")
  foreach(root src tests hosts devserver bench fuzz)
    file(GLOB_RECURSE found "${PROJECT_SOURCE_DIR}/${root}/*CMakeLists.txt")
    foreach(file ${found})
      get_filename_component(dir "${file}" DIRECTORY)
      if(dir IN_LIST listed OR (root STREQUAL "fuzz" AND NOT COMPANION_BUILD_FUZZ))
        continue()
      endif()
      if(root STREQUAL "tests" AND NOT COMPANION_BUILD_TESTS AND NOT dir MATCHES "/tests/support(/|$)")
        continue()
      endif()
      file(RELATIVE_PATH shown "${PROJECT_SOURCE_DIR}" "${dir}")
      list(APPEND unlisted "${shown}")
    endforeach()
  endforeach()
  if(unlisted)
    list(JOIN unlisted ", " names)
    message(FATAL_ERROR "folders with a CMakeLists.txt that no parent adds: ${names} (name each in its parent's list)")
  endif()
endfunction()
