# kv_library(NAME <target> [DEPS <targets...>])
# Every source under the calling folder (recursively) forms one static library.
function(kv_library)
  cmake_parse_arguments(ARG "" "NAME" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  add_library(${ARG_NAME} STATIC ${sources})
  target_include_directories(${ARG_NAME} PUBLIC "${PROJECT_SOURCE_DIR}/src")
  target_link_libraries(${ARG_NAME} PUBLIC ${ARG_DEPS})
endfunction()

# kv_test(NAME <target> [DEPS <targets...>] [WIDGETS])
# One GoogleTest executable per test folder; the shared main sets up the Qt application offscreen.
function(kv_test)
  cmake_parse_arguments(ARG "WIDGETS" "NAME" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  add_executable(${ARG_NAME} ${sources} "${PROJECT_SOURCE_DIR}/tests/support/TestMain.cpp")
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_DEPS} kv_test_support GTest::gtest GTest::gmock Qt6::Test)
  if(ARG_WIDGETS)
    target_compile_definitions(${ARG_NAME} PRIVATE KV_TEST_WIDGETS=1)
    target_link_libraries(${ARG_NAME} PRIVATE Qt6::Widgets)
  endif()
  target_compile_definitions(${ARG_NAME} PRIVATE
      KV_SOURCE_DIR="${PROJECT_SOURCE_DIR}" KV_BUILD_DIR="${CMAKE_BINARY_DIR}")
  gtest_discover_tests(${ARG_NAME} DISCOVERY_MODE PRE_TEST
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300
      # Listing the tests starts the program: as slow as any start on a busy machine or in a sanitized build.
      DISCOVERY_TIMEOUT 300)
endfunction()
