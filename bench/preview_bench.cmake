# The preview benchmark: F3's time to show a long screen, extracted and
# archived (deflated by libarchive's own writer; imploded in the PKZIP 1.x
# test archive), in this process.
find_package(LibArchive REQUIRED)
# The tests' ZIP helpers (the base64 test archives); their own copy when the
# tests are off.
if(NOT TARGET festra_test_zip)
  add_library(festra_test_zip STATIC ${CMAKE_SOURCE_DIR}/tests/support/zip_writer.cpp)
  festra_expose(festra_test_zip PUBLIC tests/support)
endif()
add_executable(festra_preview_bench ${CMAKE_CURRENT_LIST_DIR}/preview_bench.cpp)
target_link_libraries(festra_preview_bench PRIVATE festra_screens festra_tui LibArchive::LibArchive
  festra_test_zip festra_bench_support)
target_compile_definitions(festra_preview_bench PRIVATE
  FESTRA_ARCHIVE_TEST_DATA="${CMAKE_SOURCE_DIR}/platform/archive/tests/data")
