# libFuzzer targets (clang only), in a build folder of their own: `make fuzz` configures it with
# VISTREL_FUZZ=ON and runs the targets. The libraries are the ones every other build uses,
# compiled here with the fuzzer's coverage hooks and ASan/UBSan; only the targets link libFuzzer
# itself. UBSan stops at its first report, so that undefined behaviour counts as a finding like
# a crash. The third-party libraries come from build/deps as for the native build, without
# hooks: the findings we look for are in our code and in how it drives them.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "VISTREL_FUZZ needs clang (CMAKE_CXX_COMPILER=clang++)")
endif()

set(VISTREL_FUZZ_SANITIZERS -fsanitize=address,undefined -fno-sanitize-recover=all)
set(VISTREL_FUZZ_COMPILE_OPTIONS -g -O1 -fno-omit-frame-pointer ${VISTREL_FUZZ_SANITIZERS})

# Every library of ours defined so far, whatever its name: a library added later between the
# image pipeline and the core is hooked like the others without a change here.
get_property(vistrel_fuzz_targets DIRECTORY ${CMAKE_SOURCE_DIR} PROPERTY BUILDSYSTEM_TARGETS)
foreach(library IN LISTS vistrel_fuzz_targets)
  get_target_property(type ${library} TYPE)
  if(type STREQUAL "STATIC_LIBRARY")
    target_compile_options(${library} PRIVATE ${VISTREL_FUZZ_COMPILE_OPTIONS} -fsanitize=fuzzer-no-link)
  endif()
endforeach()

# One target: fuzz/<source> linked with the libraries it needs, as <name>_fuzz.
function(vistrel_fuzz_target name source)
  add_executable(${name}_fuzz fuzz/${source} ${ARGN})
  target_compile_options(${name}_fuzz PRIVATE ${VISTREL_FUZZ_COMPILE_OPTIONS} -fsanitize=fuzzer)
  target_link_options(${name}_fuzz PRIVATE ${VISTREL_FUZZ_SANITIZERS} -fsanitize=fuzzer)
  set_target_properties(${name}_fuzz PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
  vistrel_defaults(${name}_fuzz)
endfunction()

vistrel_fuzz_target(ini IniFuzz.cpp)
target_link_libraries(ini_fuzz PRIVATE vistrel_text)
vistrel_fuzz_target(rotation RotationFuzz.cpp tests/native/FakeFileStorage.cpp)
target_link_libraries(rotation_fuzz PRIVATE vistrel_core)
vistrel_fuzz_target(environment EnvironmentFuzz.cpp)
target_link_libraries(environment_fuzz PRIVATE vistrel_core)
vistrel_fuzz_target(paths PathFuzz.cpp)
target_link_libraries(paths_fuzz PRIVATE vistrel_text)
vistrel_fuzz_target(theme ThemeFileFuzz.cpp)
target_link_libraries(theme_fuzz PRIVATE vistrel_text)
vistrel_fuzz_target(image ImageFuzz.cpp)
target_link_libraries(image_fuzz PRIVATE vistrel_image)
vistrel_fuzz_target(pack PackFuzz.cpp)
target_link_libraries(pack_fuzz PRIVATE vistrel_image)
