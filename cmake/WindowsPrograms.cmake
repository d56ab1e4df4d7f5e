# Cross build (MinGW-w64): the two programs, the Windows-side tests and the test doubles.
set(VISTREL_BIN_DIR ${CMAKE_BINARY_DIR}/bin)

# Everything static: no MinGW runtime DLL may have to lie beside the executables.
# ASLR with high-entropy addresses and DEP are asked for explicitly.
if(MINGW)
  # No time stamp in the PE header and no symbols in release builds: two builds of one source
  # give the same bytes.
  set(VISTREL_WIN_LINK_OPTIONS -static -Wl,--dynamicbase -Wl,--high-entropy-va -Wl,--nxcompat
      -Wl,--no-insert-timestamp $<$<CONFIG:Release>:-s>)
else()
  set(VISTREL_WIN_LINK_OPTIONS /DYNAMICBASE /HIGHENTROPYVA /NXCOMPAT)
endif()
# Only KnownDLLs, which Windows never takes from beside the program. Anything else (winmm,
# uxtheme, and comctl32 with comdlg32, which load uxtheme) is loaded at run time once the DLL
# search is restricted; the test "pe.hardening" holds the line.
set(VISTREL_WIN_LIBS shell32 ole32 oleaut32 uuid imagehlp gdi32 user32 advapi32)

function(vistrel_win_library name dir)
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*_win.cpp)
  list(FILTER sources EXCLUDE REGEX "Entry_win\\.cpp$")
  if(sources)
    add_library(${name} STATIC ${sources})
  else()
    add_library(${name} INTERFACE)
  endif()
  get_target_property(type ${name} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_link_libraries(${name} INTERFACE vistrel_core ${VISTREL_WIN_LIBS})
  else()
    target_link_libraries(${name} PUBLIC vistrel_core ${VISTREL_WIN_LIBS})
    vistrel_defaults(${name})
  endif()
endfunction()

vistrel_win_library(vistrel_common_win common)
vistrel_win_library(vistrel_launcher_win launcher)
vistrel_win_library(vistrel_settings_win settings)
target_link_libraries(vistrel_settings_win PUBLIC vistrel_image)

function(vistrel_program name entry library description)
  set(VISTREL_FILE_DESCRIPTION "${description}")
  set(VISTREL_PROGRAM_NAME "${name}")
  configure_file(${CMAKE_SOURCE_DIR}/resources/Program.rc.in ${CMAKE_BINARY_DIR}/generated/${name}.rc @ONLY)
  configure_file(${CMAKE_SOURCE_DIR}/resources/app.manifest.in ${CMAKE_BINARY_DIR}/generated/${name}.manifest @ONLY)
  add_executable(${name} WIN32 ${entry} ${CMAKE_BINARY_DIR}/generated/${name}.rc)
  target_link_libraries(${name} PRIVATE ${library} vistrel_common_win)
  target_link_options(${name} PRIVATE ${VISTREL_WIN_LINK_OPTIONS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${VISTREL_BIN_DIR})
  vistrel_defaults(${name})
endfunction()

set(VISTREL_RESOURCE_DIR ${CMAKE_SOURCE_DIR}/resources)
vistrel_program(Vistrel settings/SettingsEntry_win.cpp vistrel_settings_win "Vistrel - Einstellungen")
vistrel_program(Vistrel_Launch launcher/LauncherEntry_win.cpp vistrel_launcher_win "Vistrel - Launcher")

# The release files (portable zip and per-user installer), rebuilt when a program changes.
find_program(VISTREL_MAKENSIS makensis)
if(VISTREL_MAKENSIS AND CMAKE_HOST_UNIX)
  set(VISTREL_DIST_DIR ${CMAKE_BINARY_DIR}/dist)
  file(GLOB VISTREL_LICENSE_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/packaging/licenses/*)
  set(VISTREL_DIST_FILES ${VISTREL_DIST_DIR}/Vistrel-${VISTREL_VERSION_TEXT}-portable.zip
                         ${VISTREL_DIST_DIR}/Vistrel-${VISTREL_VERSION_TEXT}-Setup.exe
                         ${VISTREL_DIST_DIR}/Vistrel-${VISTREL_VERSION_TEXT}-source.tar.xz)
  add_custom_command(OUTPUT ${VISTREL_DIST_FILES}
    COMMAND ${CMAKE_SOURCE_DIR}/scripts/make-dist.sh ${VISTREL_BIN_DIR} ${VISTREL_DIST_DIR}
    DEPENDS Vistrel Vistrel_Launch ${CMAKE_SOURCE_DIR}/scripts/make-dist.sh
            ${CMAKE_SOURCE_DIR}/packaging/Vistrel.nsi ${CMAKE_SOURCE_DIR}/packaging/LIESMICH.txt
            ${CMAKE_SOURCE_DIR}/LICENSE ${CMAKE_SOURCE_DIR}/third_party/libraries.txt
            ${CMAKE_SOURCE_DIR}/scripts/libraries.sh
            ${VISTREL_LICENSE_FILES}
    COMMENT "Packing the zip, the installer and the source")
  add_custom_target(vistrel_dist ALL DEPENDS ${VISTREL_DIST_FILES})
  # The zip carries the programs' licence and every library's licence text (the installer's
  # copy: tests/e2e/InstallerTest).
  add_test(NAME dist.notices COMMAND ${CMAKE_SOURCE_DIR}/scripts/check-dist-notices.sh
    ${VISTREL_DIST_DIR}/Vistrel-${VISTREL_VERSION_TEXT}-portable.zip ${CMAKE_SOURCE_DIR}/packaging/licenses
    ${CMAKE_SOURCE_DIR}/LICENSE)
  # The source archive holds the project and every linked library's Debian source package.
  add_test(NAME dist.source COMMAND ${CMAKE_SOURCE_DIR}/scripts/check-dist-source.sh
    ${VISTREL_DIST_DIR}/Vistrel-${VISTREL_VERSION_TEXT}-source.tar.xz ${CMAKE_SOURCE_DIR})
  # Every library whose traces are in the shipped programs is named in those notices.
  add_test(NAME dist.libraries COMMAND ${CMAKE_SOURCE_DIR}/scripts/check-dist-libraries.sh
    ${VISTREL_DIST_DIR}/Vistrel-${VISTREL_VERSION_TEXT}-portable.zip)
  # Nothing of the tests ships: no switch of theirs is read by the programs users get.
  add_test(NAME dist.test-texts COMMAND ${CMAKE_SOURCE_DIR}/scripts/check-dist-test-texts.sh
    ${VISTREL_DIST_DIR}/Vistrel-${VISTREL_VERSION_TEXT}-portable.zip)
endif()

if(CMAKE_CROSSCOMPILING)
  include(cmake/WineTests.cmake)
endif()
