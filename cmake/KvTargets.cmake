# kv_library(NAME <target> [DEPS <targets...>])
# Every source under the calling folder (recursively) forms one static library.
function(kv_library)
  cmake_parse_arguments(ARG "" "NAME" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  add_library(${ARG_NAME} STATIC ${sources})
  target_include_directories(${ARG_NAME} PUBLIC "${PROJECT_SOURCE_DIR}/src")
  target_link_libraries(${ARG_NAME} PUBLIC ${ARG_DEPS})
  kv_odr_checked(${ARG_NAME})
endfunction()

# kv_odr_checked(<library>)
# The library joins the one-definition check (cmake/KvOdrCheck.cmake): its sources are compiled once more, as
# GCC's intermediate code only (no optimisation, no debug information: the check needs the types and
# declarations, nothing else), with the library's own include folders, definitions and options.
function(kv_odr_checked target)
  get_target_property(sources ${target} SOURCES)
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  add_library(${target}_odr OBJECT EXCLUDE_FROM_ALL ${sources})
  target_link_libraries(${target}_odr PRIVATE $<TARGET_PROPERTY:${target},LINK_LIBRARIES>)
  target_include_directories(${target}_odr PRIVATE $<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>)
  target_compile_definitions(${target}_odr PRIVATE $<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>)
  target_compile_options(${target}_odr PRIVATE $<TARGET_PROPERTY:${target},COMPILE_OPTIONS>
                         -O0 -g0 -flto -fno-fat-lto-objects)
  set_target_properties(${target}_odr PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
  set_property(GLOBAL APPEND PROPERTY KV_ODR_CHECKED_LIBRARIES ${target})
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
  # Every test program draws SVG drawings with the build's svgrender (TestMain.cpp names it).
  add_dependencies(${ARG_NAME} svgrender)
  gtest_discover_tests(${ARG_NAME} DISCOVERY_MODE PRE_TEST
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300
      # Listing the tests starts the program: as slow as any start on a busy machine or in a sanitized build.
      DISCOVERY_TIMEOUT 300)
endfunction()
