# Build helpers shared by every component folder.
#
#   orv_library(NAME <target> SRCS <files...> [DEPS <targets...>] [PUBLIC_DEPS <targets...>])
#   orv_header_library(NAME <target> [DEPS <targets...>])
#   orv_executable(NAME <target> SRCS <files...> [DEPS <targets...>])
#   orv_test(NAME <target> SRCS <files...> [DEPS <targets...>] [LABELS <labels...>])
#   orv_bench(NAME <target> SRCS <files...> [DEPS <targets...>])
#
# Include paths are rooted at src/, so a header is included as "platform/xbase/table.h".

set(ORV_WARNINGS
    -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast -Wcast-qual
    -Wformat=2 -Wimplicit-fallthrough -Wmissing-declarations)
if(ORV_WERROR)
  list(APPEND ORV_WARNINGS -Werror)
endif()

if(ORV_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
if(ORV_SANITIZE_THREAD)
  add_compile_options(-fsanitize=thread)
  add_link_options(-fsanitize=thread)
endif()

set(ORV_SRC_ROOT ${CMAKE_SOURCE_DIR}/src)
set(ORV_TESTS_ROOT ${CMAKE_SOURCE_DIR}/tests)

function(orv_add_component_dirs root)
  file(GLOB_RECURSE lists CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}
       ${CMAKE_SOURCE_DIR}/${root}/CMakeLists.txt ${CMAKE_SOURCE_DIR}/${root}/*/CMakeLists.txt)
  list(SORT lists)
  foreach(list_file IN LISTS lists)
    get_filename_component(dir ${list_file} DIRECTORY)
    add_subdirectory(${dir})
  endforeach()
endfunction()

function(orv_library)
  cmake_parse_arguments(A "" "NAME" "SRCS;DEPS;PUBLIC_DEPS" ${ARGN})
  add_library(${A_NAME} STATIC ${A_SRCS})
  target_include_directories(${A_NAME} PUBLIC ${ORV_SRC_ROOT})
  target_compile_options(${A_NAME} PRIVATE ${ORV_WARNINGS})
  target_link_libraries(${A_NAME} PUBLIC ${A_PUBLIC_DEPS} ${A_DEPS})
  set_target_properties(${A_NAME} PROPERTIES POSITION_INDEPENDENT_CODE ON)
endfunction()

function(orv_header_library)
  cmake_parse_arguments(A "" "NAME" "DEPS" ${ARGN})
  add_library(${A_NAME} INTERFACE)
  target_include_directories(${A_NAME} INTERFACE ${ORV_SRC_ROOT})
  target_link_libraries(${A_NAME} INTERFACE ${A_DEPS})
endfunction()

function(orv_executable)
  cmake_parse_arguments(A "" "NAME" "SRCS;DEPS" ${ARGN})
  add_executable(${A_NAME} ${A_SRCS})
  target_include_directories(${A_NAME} PRIVATE ${ORV_SRC_ROOT})
  target_compile_options(${A_NAME} PRIVATE ${ORV_WARNINGS})
  target_link_libraries(${A_NAME} PRIVATE ${A_DEPS})
  set_target_properties(${A_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
endfunction()

function(orv_test)
  cmake_parse_arguments(A "" "NAME" "SRCS;DEPS;LABELS" ${ARGN})
  add_executable(${A_NAME} ${A_SRCS})
  target_include_directories(${A_NAME} PRIVATE ${ORV_SRC_ROOT} ${ORV_TESTS_ROOT})
  target_compile_options(${A_NAME} PRIVATE ${ORV_WARNINGS})
  target_link_libraries(${A_NAME} PRIVATE ${A_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${A_NAME} PRIVATE
      ORV_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
      ORV_FIXTURES_DIR="${CMAKE_SOURCE_DIR}/tests/fixtures"
      ORV_REALDATA_DIR="${CMAKE_SOURCE_DIR}/../shared/realdata"
      ORV_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
  set_target_properties(${A_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  include(GoogleTest)
  if(A_LABELS)
    gtest_discover_tests(${A_NAME} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS "${A_LABELS}")
  else()
    gtest_discover_tests(${A_NAME} DISCOVERY_TIMEOUT 60)
  endif()
endfunction()

function(orv_bench)
  cmake_parse_arguments(A "" "NAME" "SRCS;DEPS" ${ARGN})
  add_executable(${A_NAME} ${A_SRCS})
  target_include_directories(${A_NAME} PRIVATE ${ORV_SRC_ROOT} ${CMAKE_SOURCE_DIR}/bench)
  target_compile_options(${A_NAME} PRIVATE ${ORV_WARNINGS})
  target_link_libraries(${A_NAME} PRIVATE ${A_DEPS} benchmark::benchmark)
  set_target_properties(${A_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()
