# SPDX-License-Identifier: MIT
# The one-definition check. Two types of one name in one namespace (say `kv::Entry` in two libraries) build and
# link without a word, yet each library emits its own inline members, the linker keeps one, and the other
# library's objects are then destroyed or copied by the wrong code. GCC sees such a clash when it merges the
# intermediate code of every library (-Wodr, -Wlto-type-mismatch): this merges the intermediate code of every
# object of every library into one relocatable object, without generating code, and fails the build on a finding.
# The libraries themselves are built as before; the check compiles their sources once more for itself
# (kv_odr_checked in KvTargets.cmake).
function(kv_add_odr_check)
  get_property(libraries GLOBAL PROPERTY KV_ODR_CHECKED_LIBRARIES)
  set(objects)
  set(targets)
  foreach(library IN LISTS libraries)
    list(APPEND objects "$<TARGET_OBJECTS:${library}_odr>")
    list(APPEND targets ${library}_odr)
  endforeach()
  set(merged "${CMAKE_BINARY_DIR}/odr_check/all_libraries.o")
  add_custom_command(
      OUTPUT "${merged}"
      COMMAND "${CMAKE_COMMAND}" -E make_directory "${CMAKE_BINARY_DIR}/odr_check"
      COMMAND "${CMAKE_CXX_COMPILER}" -flto -flinker-output=rel -r -nostdlib -Wodr -Werror=odr
              -Wlto-type-mismatch -Werror=lto-type-mismatch -o "${merged}" ${objects}
      DEPENDS ${targets} ${objects}
      COMMAND_EXPAND_LISTS
      COMMENT "Checking that no two libraries define one name differently"
      VERBATIM)
  add_custom_target(kv_odr_check ALL DEPENDS "${merged}")
endfunction()
