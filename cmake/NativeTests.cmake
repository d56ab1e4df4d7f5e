# Native (Linux) build: the portable core, its GoogleTest suite, benchmarks and tools.
find_package(GTest REQUIRED)
include(GoogleTest)

# The full-size decodes the preview is compared with: for the tests, the benchmark and the
# preview tool, never linked into the programs.
file(GLOB VISTREL_IMAGE_FULL_SIZE_SOURCES CONFIGURE_DEPENDS image/fullsize/*.cpp)
add_library(vistrel_image_full_size STATIC ${VISTREL_IMAGE_FULL_SIZE_SOURCES})
target_link_libraries(vistrel_image_full_size PUBLIC vistrel_image)
vistrel_defaults(vistrel_image_full_size)

file(GLOB VISTREL_NATIVE_TEST_SOURCES CONFIGURE_DEPENDS tests/native/*.cpp)
add_executable(vistrel_core_tests ${VISTREL_NATIVE_TEST_SOURCES})
target_link_libraries(vistrel_core_tests PRIVATE vistrel_core vistrel_image vistrel_image_full_size GTest::gtest
  GTest::gtest_main)
target_compile_definitions(vistrel_core_tests PRIVATE
  VISTREL_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/data")
vistrel_defaults(vistrel_core_tests)
# The listing runs at test time; a sanitized executable on a busy machine takes longer than
# the default 5 s to start and list.
gtest_discover_tests(vistrel_core_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120)

if(EXISTS ${CMAKE_SOURCE_DIR}/bench/CMakeLists.txt)
  add_subdirectory(bench)
endif()
if(EXISTS ${CMAKE_SOURCE_DIR}/tools/CMakeLists.txt)
  add_subdirectory(tools)
endif()
