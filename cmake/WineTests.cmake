# Tests that run under Wine: GoogleTest executables for the _win code, end-to-end runs of the
# real programs, and the stand-ins for what Wine lacks. All share one throwaway prefix that the
# fixture test "wine.prefix" creates and "wine.stop" ends; they run one at a time.
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)

set(VISTREL_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine-test/prefix)
set(VISTREL_WINE_HOME ${CMAKE_BINARY_DIR}/wine-test/home)
string(REPLACE "/" "\\" VISTREL_BIN_DIR_WIN "Z:${VISTREL_BIN_DIR}")
string(REPLACE "/" "\\" VISTREL_TEST_BIN_DIR_WIN "Z:${CMAKE_BINARY_DIR}/tests")
string(REPLACE "/" "\\" VISTREL_SOURCE_DIR_WIN "Z:${CMAKE_SOURCE_DIR}")
string(REPLACE "/" "\\" VISTREL_DIST_DIR_WIN "Z:${CMAKE_BINARY_DIR}/dist")
set(VISTREL_WINE_ENV
  WINEPREFIX=${VISTREL_WINE_PREFIX}
  HOME=${VISTREL_WINE_HOME}
  WINEDEBUG=-all
  LC_ALL=C.UTF-8
  "WINEDLLOVERRIDES=mscoree,mshtml=\;winemenubuilder.exe=d"
  VISTREL_BIN_DIR=${VISTREL_BIN_DIR_WIN}
  VISTREL_TEST_BIN_DIR=${VISTREL_TEST_BIN_DIR_WIN}
  VISTREL_SOURCE_DIR=${VISTREL_SOURCE_DIR_WIN}
  VISTREL_DIST_DIR=${VISTREL_DIST_DIR_WIN}
  # The multimedia commands need an audio device; this one plays into nothing.
  ALSA_CONFIG_PATH=${CMAKE_SOURCE_DIR}/tests/data/alsa-null.conf)

# What the executables' headers promise before any of their code runs: ASLR, DEP, and imports
# that are never taken from beside the program. Reads the files only; no Wine.
add_test(NAME pe.hardening COMMAND ${CMAKE_SOURCE_DIR}/scripts/check-pe-hardening.sh ${CMAKE_OBJDUMP}
  $<TARGET_FILE:Vistrel> $<TARGET_FILE:Vistrel_Launch>)

# No text reaches Windows through the 8-bit ("A") functions, which read it in the system's code
# page. Reads the files only.
find_library(VISTREL_USER32_IMPORTS user32 REQUIRED)
get_filename_component(VISTREL_MINGW_LIB_DIR ${VISTREL_USER32_IMPORTS} DIRECTORY)
add_test(NAME pe.text-imports COMMAND ${CMAKE_SOURCE_DIR}/scripts/check-pe-text-imports.sh ${CMAKE_OBJDUMP}
  ${CMAKE_NM} ${VISTREL_MINGW_LIB_DIR} $<TARGET_FILE:Vistrel> $<TARGET_FILE:Vistrel_Launch>)

add_test(NAME wine.prefix COMMAND ${CMAKE_SOURCE_DIR}/scripts/wine-prefix.sh start ${VISTREL_WINE_PREFIX} ${VISTREL_WINE_HOME})
add_test(NAME wine.stop COMMAND ${CMAKE_SOURCE_DIR}/scripts/wine-prefix.sh stop ${VISTREL_WINE_PREFIX} ${VISTREL_WINE_HOME})
set_tests_properties(wine.prefix PROPERTIES FIXTURES_SETUP wine RESOURCE_LOCK wine TIMEOUT 180)
set_tests_properties(wine.stop PROPERTIES FIXTURES_CLEANUP wine RESOURCE_LOCK wine)

# Every test executable starts through this script: see there why.
set(VISTREL_WINE_RUN ${CMAKE_SOURCE_DIR}/scripts/wine-test-run.sh)

# A GoogleTest executable run under Wine as one ctest test per test suite source.
function(vistrel_wine_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES;DEPENDS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} gtest gtest_main)
  target_link_options(${name} PRIVATE -static)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  vistrel_defaults(${name})
  if(ARG_DEPENDS)
    add_dependencies(${name} ${ARG_DEPENDS})
  endif()
  add_test(NAME ${name} COMMAND ${VISTREL_WINE_RUN} $<TARGET_FILE:${name}> --gtest_color=no)
  # The end-to-end ring takes about 15 minutes on a quiet machine and more than 30 on a busy one
  # (its runs are mostly fixed pauses and Wine process starts); the bound only catches a hang.
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "${VISTREL_WINE_ENV}"
    FIXTURES_REQUIRED wine RESOURCE_LOCK wine TIMEOUT 3600)
endfunction()

file(GLOB VISTREL_DOUBLE_DIRS LIST_DIRECTORIES true CONFIGURE_DEPENDS tests/doubles/*)
foreach(dir ${VISTREL_DOUBLE_DIRS})
  if(EXISTS ${dir}/CMakeLists.txt)
    add_subdirectory(${dir})
  endif()
endforeach()

# Each stand-in's CMakeLists adds its target to this list, so the end-to-end tests wait for it.
get_property(VISTREL_DOUBLE_TARGETS GLOBAL PROPERTY VISTREL_DOUBLE_TARGETS)

file(GLOB VISTREL_WIN_TEST_SOURCES CONFIGURE_DEPENDS tests/win/*.cpp)
if(VISTREL_WIN_TEST_SOURCES)
  vistrel_wine_test(vistrel_win_tests
    SOURCES ${VISTREL_WIN_TEST_SOURCES}
    LIBRARIES vistrel_settings_win vistrel_launcher_win vistrel_common_win comctl32 uxtheme)
endif()

file(GLOB VISTREL_E2E_SOURCES CONFIGURE_DEPENDS tests/e2e/*.cpp tests/e2e/support/*.cpp)
vistrel_wine_test(vistrel_e2e_tests
  SOURCES ${VISTREL_E2E_SOURCES}
  LIBRARIES vistrel_common_win oleacc oleaut32
  DEPENDS Vistrel Vistrel_Launch vistrel_dist ${VISTREL_DOUBLE_TARGETS})

# The same tests on a share that fails and hangs on purpose (a FUSE file system shown to Wine as
# C:\share and as the network drive N:); skipped where it cannot be mounted.
add_test(NAME vistrel_e2e_tests.share
  COMMAND ${CMAKE_SOURCE_DIR}/tests/e2e/share/run-share-tests.sh ${VISTREL_WINE_RUN}
    $<TARGET_FILE:vistrel_e2e_tests> ${CMAKE_BINARY_DIR}/wine-test/share)
set_tests_properties(vistrel_e2e_tests.share PROPERTIES
  ENVIRONMENT "${VISTREL_WINE_ENV}"
  FIXTURES_REQUIRED wine RESOURCE_LOCK wine TIMEOUT 1200 SKIP_RETURN_CODE 77)

# The kills inside a write of the settings file, kept on a disk that writes in small pieces with
# pauses between them (a FUSE file system shown to Wine as C:\slowdisk); skipped where it cannot
# be mounted.
add_test(NAME vistrel_e2e_tests.slow-disk
  COMMAND ${CMAKE_SOURCE_DIR}/tests/e2e/share/run-slow-disk-tests.sh ${VISTREL_WINE_RUN}
    $<TARGET_FILE:vistrel_e2e_tests> ${CMAKE_BINARY_DIR}/wine-test/slow-disk)
set_tests_properties(vistrel_e2e_tests.slow-disk PROPERTIES
  ENVIRONMENT "${VISTREL_WINE_ENV}"
  FIXTURES_REQUIRED wine RESOURCE_LOCK wine TIMEOUT 2400 SKIP_RETURN_CODE 77)

# The same programs on the system code page of a Russian (1251) and a Japanese (932) Windows:
# Wine takes it from the locale of each process, which must be installed, so both are made into
# the build folder. The end-to-end tests that show texts or open files run again there, the
# test executable under the locale too (Wine hands a started program the locale of its starter).
set(VISTREL_LOCALE_DIR ${CMAKE_BINARY_DIR}/locales)
add_custom_command(OUTPUT ${VISTREL_LOCALE_DIR}/ru_RU.UTF-8/LC_CTYPE ${VISTREL_LOCALE_DIR}/ja_JP.UTF-8/LC_CTYPE
  COMMAND ${CMAKE_COMMAND} -E make_directory ${VISTREL_LOCALE_DIR}
  COMMAND localedef -i ru_RU -f UTF-8 ${VISTREL_LOCALE_DIR}/ru_RU.UTF-8
  COMMAND localedef -i ja_JP -f UTF-8 ${VISTREL_LOCALE_DIR}/ja_JP.UTF-8
  COMMENT "Making the Russian and Japanese locales")
add_custom_target(vistrel_locales ALL DEPENDS ${VISTREL_LOCALE_DIR}/ru_RU.UTF-8/LC_CTYPE
  ${VISTREL_LOCALE_DIR}/ja_JP.UTF-8/LC_CTYPE)

set(VISTREL_CODE_PAGE_TESTS "CodePage.*:MainWindow.LayoutMatchesTheTable:RealThemeFiles.*:\
SettingsRoundTrip.ApplyStoresAppliesAndLinksTheLauncherWhichThenRotates:WallpaperDialog.NamesTheCodePageCannotExpressAreLeftOut:\
ThemeApplication.TheLogonSoundIsPlayedAboveWindows7")
foreach(locale ru_RU:1251 ja_JP:932)
  string(REPLACE ":" ";" locale ${locale})
  list(GET locale 0 name)
  list(GET locale 1 codePage)
  add_test(NAME vistrel_e2e_tests.cp${codePage}
    COMMAND ${VISTREL_WINE_RUN} $<TARGET_FILE:vistrel_e2e_tests> --gtest_color=no --gtest_filter=${VISTREL_CODE_PAGE_TESTS})
  # The conversions themselves and the folders they name, under that code page too.
  add_test(NAME vistrel_win_tests.cp${codePage}
    COMMAND ${VISTREL_WINE_RUN} $<TARGET_FILE:vistrel_win_tests> --gtest_color=no --gtest_filter=Cp1252Wide.*:PrepareSettingsDirectory.*:MakeSureFolderPathExists.*)
  set_tests_properties(vistrel_e2e_tests.cp${codePage} vistrel_win_tests.cp${codePage} PROPERTIES
    ENVIRONMENT "${VISTREL_WINE_ENV};LC_ALL=${name}.UTF-8;LOCPATH=${VISTREL_LOCALE_DIR};VISTREL_TEST_CODE_PAGE=${codePage}"
    FIXTURES_REQUIRED wine RESOURCE_LOCK wine TIMEOUT 2400)
endforeach()
