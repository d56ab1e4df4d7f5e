# Tests that run under Wine: GoogleTest executables for the _win code, end-to-end runs of the
# real programs, and the stand-ins for what Wine lacks. The fixture test "wine.template" makes one
# headless prefix; every other test runs in a copy of it of its own (own wineserver, HOME and work
# folders under wine-test/<test name>), so ctest may run them side by side.
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)

set(VISTREL_WINE_TESTS_DIR ${CMAKE_BINARY_DIR}/wine-test)
set(VISTREL_WINE_TEMPLATE ${VISTREL_WINE_TESTS_DIR}/template)
string(REPLACE "/" "\\" VISTREL_BIN_DIR_WIN "Z:${VISTREL_BIN_DIR}")
string(REPLACE "/" "\\" VISTREL_TEST_BIN_DIR_WIN "Z:${CMAKE_BINARY_DIR}/tests")
string(REPLACE "/" "\\" VISTREL_SOURCE_DIR_WIN "Z:${CMAKE_SOURCE_DIR}")
string(REPLACE "/" "\\" VISTREL_DIST_DIR_WIN "Z:${CMAKE_BINARY_DIR}/dist")
set(VISTREL_WINE_ENV
  WINEDEBUG=-all
  LC_ALL=C.UTF-8
  "WINEDLLOVERRIDES=mscoree,mshtml=\;winemenubuilder.exe=d"
  VISTREL_BIN_DIR=${VISTREL_BIN_DIR_WIN}
  VISTREL_TEST_BIN_DIR=${VISTREL_TEST_BIN_DIR_WIN}
  # Each session makes its own folder of links to these (see wine-prefix.sh) and names that one.
  VISTREL_TEST_BINARIES=${CMAKE_BINARY_DIR}/tests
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

add_test(NAME wine.template COMMAND ${CMAKE_SOURCE_DIR}/scripts/wine-prefix.sh template ${VISTREL_WINE_TEMPLATE}
  ${VISTREL_WINE_TESTS_DIR}/template-home)
set_tests_properties(wine.template PROPERTIES FIXTURES_SETUP wine TIMEOUT 180)

# Every test executable starts through this script: see there why.
set(VISTREL_WINE_RUN ${CMAKE_SOURCE_DIR}/scripts/wine-test-run.sh)

# One ctest test in a prefix of its own: a copy of the template at wine-test/<name>/prefix, HOME
# beside it. COST is about its seconds on a quiet machine, so that ctest starts the longest first;
# TIMEOUT only catches a hang (a busy machine takes twice as long and more).
#   vistrel_wine_session(<name> COST <s> TIMEOUT <s> [ENVIRONMENT var=value...] [SKIP_RETURN_CODE <n>]
#                        COMMAND <command...>)
function(vistrel_wine_session name)
  cmake_parse_arguments(ARG "" "COST;TIMEOUT;SKIP_RETURN_CODE" "ENVIRONMENT;COMMAND" ${ARGN})
  set(dir ${VISTREL_WINE_TESTS_DIR}/${name})
  add_test(NAME ${name} COMMAND ${CMAKE_SOURCE_DIR}/scripts/wine-prefix.sh session ${VISTREL_WINE_TEMPLATE}
    ${dir}/prefix ${dir}/home ${ARG_COMMAND})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "${VISTREL_WINE_ENV};${ARG_ENVIRONMENT}"
    FIXTURES_REQUIRED wine COST ${ARG_COST} TIMEOUT ${ARG_TIMEOUT})
  if(DEFINED ARG_SKIP_RETURN_CODE)
    set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE ${ARG_SKIP_RETURN_CODE})
  endif()
endfunction()

# A GoogleTest executable to run under Wine.
function(vistrel_wine_test_executable name)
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
  vistrel_wine_test_executable(vistrel_win_tests
    SOURCES ${VISTREL_WIN_TEST_SOURCES}
    LIBRARIES vistrel_settings_win vistrel_launcher_win vistrel_common_win comctl32 uxtheme)
  vistrel_wine_session(vistrel_win_tests COST 40 TIMEOUT 1200
    COMMAND ${VISTREL_WINE_RUN} $<TARGET_FILE:vistrel_win_tests> --gtest_color=no)
endif()

file(GLOB VISTREL_E2E_SOURCES CONFIGURE_DEPENDS tests/e2e/*.cpp tests/e2e/support/*.cpp)
vistrel_wine_test_executable(vistrel_e2e_tests
  SOURCES ${VISTREL_E2E_SOURCES}
  LIBRARIES vistrel_common_win oleacc oleaut32
  DEPENDS Vistrel Vistrel_Launch vistrel_dist ${VISTREL_DOUBLE_TARGETS})

# The end-to-end tests mostly wait (windows that come late by design, the launcher's pauses), so
# they run in parts side by side, each in its own prefix. A part names its tests (GoogleTest
# patterns); the last part, "rest", takes every test that no part names, cut into shards by
# GoogleTest's own sharding, so that a new or renamed test is never left out and none runs twice.
# The parts are cut by the times of a run: the seconds (of a quiet machine) only order them.
#   <name>|<patterns>|<seconds>
set(VISTREL_E2E_PARTS
  "ListSpeed-1|ListSpeed.AddingThemes|60"
  "ListSpeed-2|ListSpeed.WallpaperDialogOpening:ListSpeed.WallpaperDialogFolderChange:\
ListSpeed.RemovingSelectedThemes:ListSpeed.TickingAndUntickingAll|50"
  "Fault-1|Fault.ASaveDuringTheLogonSoundIsWhatTheLauncherWorksFrom:\
Fault.TheLauncherEndsWithinItsBoundsWhenItsSurroundingsFail:Fault.ASettingsFileThatCannotBeReadIsSaidAndNeverReplacedUnread|60"
  "Fault-2|Fault.SavingWhileTheLauncherRunsLeavesOneProgramsWholeFile:Fault.BothProgramsWriteWhereverTheFileCanBeWritten:\
Fault.AUtf8SettingsFileKeepsItsBytesAndWindowsGetsNoQuestionMarks:Fault.StartUpTimeGrowsWithTheThemeList|60"
  "ThemeApplication-1|ThemeApplication.ThePersonalizationWindowIsClosedInEveryDisplayLanguage:\
ThemeApplication.AWindowThatNeverOpensEndsTheSearchAndTheWallpaperIsStillSet:\
ThemeApplication.BeforeWindows7TheControlPanelsVisibleWindowIsClosedWithEnter|57"
  "ThemeApplication-2|ThemeApplication.AProgramNamedLikeAThemeIsNeverRun:\
ThemeApplication.WindowsThatOpenDuringTheWaitAreLeftAlone:ThemeApplication.OtherProgramsWindowsAreNeverTouched|52")
# ListSpeed keeps a core busy throughout and prints figures: it counts as two of ctest's -j
# slots, so that fewer tests compete with it.
set(VISTREL_E2E_BUSY_PARTS ListSpeed-1 ListSpeed-2)
set(VISTREL_E2E_REST_SHARDS 3)
set(VISTREL_E2E_REST_SECONDS 150)

function(vistrel_e2e_part name filter cost)
  vistrel_wine_session(vistrel_e2e_tests.${name} COST ${cost} TIMEOUT 1800 ${ARGN}
    COMMAND ${VISTREL_WINE_RUN} $<TARGET_FILE:vistrel_e2e_tests> --gtest_color=no --gtest_filter=${filter})
endfunction()

set(named "")
foreach(part ${VISTREL_E2E_PARTS})
  string(REPLACE "|" ";" part ${part})
  list(GET part 0 partName)
  list(GET part 1 patterns)
  list(GET part 2 seconds)
  vistrel_e2e_part(${partName} ${patterns} ${seconds})
  string(APPEND named ":${patterns}")
endforeach()
string(SUBSTRING "${named}" 1 -1 named)
foreach(part ${VISTREL_E2E_BUSY_PARTS})
  set_tests_properties(vistrel_e2e_tests.${part} PROPERTIES PROCESSORS 2)
endforeach()
math(EXPR cost "${VISTREL_E2E_REST_SECONDS} / ${VISTREL_E2E_REST_SHARDS}")
math(EXPR last "${VISTREL_E2E_REST_SHARDS} - 1")
foreach(shard RANGE ${last})
  math(EXPR number "${shard} + 1")
  vistrel_e2e_part(rest-${number} -${named} ${cost}
    ENVIRONMENT GTEST_TOTAL_SHARDS=${VISTREL_E2E_REST_SHARDS} GTEST_SHARD_INDEX=${shard})
endforeach()

# The same tests on a share that fails and hangs on purpose (a FUSE file system shown to Wine as
# C:\share and as the network drive N:); skipped where it cannot be mounted.
vistrel_wine_session(vistrel_e2e_tests.share COST 6 TIMEOUT 1200 SKIP_RETURN_CODE 77
  COMMAND ${CMAKE_SOURCE_DIR}/tests/e2e/share/run-share-tests.sh ${VISTREL_WINE_RUN}
    $<TARGET_FILE:vistrel_e2e_tests> ${VISTREL_WINE_TESTS_DIR}/vistrel_e2e_tests.share/fuse)

# The kills inside a write of the settings file, kept on a disk that writes in small pieces with
# pauses between them (a FUSE file system shown to Wine as C:\slowdisk); skipped where it cannot
# be mounted. One session for each writer's kills, each with a disk of its own; the longest
# tests of the ring, so they start first.
foreach(writer Launchers SettingsPrograms)
  vistrel_wine_session(vistrel_e2e_tests.slow-disk-${writer} COST 190 TIMEOUT 2400 SKIP_RETURN_CODE 77
    COMMAND ${CMAKE_SOURCE_DIR}/tests/e2e/share/run-slow-disk-tests.sh ${VISTREL_WINE_RUN}
      $<TARGET_FILE:vistrel_e2e_tests> ${VISTREL_WINE_TESTS_DIR}/vistrel_e2e_tests.slow-disk-${writer}/fuse
      Fault.KillsInsideThe${writer}WriteInPlace*)
endforeach()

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
  set(environment LC_ALL=${name}.UTF-8 LOCPATH=${VISTREL_LOCALE_DIR} VISTREL_TEST_CODE_PAGE=${codePage})
  vistrel_wine_session(vistrel_e2e_tests.cp${codePage} COST 23 TIMEOUT 1200 ENVIRONMENT ${environment}
    COMMAND ${VISTREL_WINE_RUN} $<TARGET_FILE:vistrel_e2e_tests> --gtest_color=no --gtest_filter=${VISTREL_CODE_PAGE_TESTS})
  # The conversions themselves and the folders they name, under that code page too.
  vistrel_wine_session(vistrel_win_tests.cp${codePage} COST 2 TIMEOUT 600 ENVIRONMENT ${environment}
    COMMAND ${VISTREL_WINE_RUN} $<TARGET_FILE:vistrel_win_tests> --gtest_color=no
      --gtest_filter=Cp1252Wide.*:PrepareSettingsDirectory.*:MakeSureFolderPathExists.*)
endforeach()
