# The check benchmark: festra --check on the largest FESTRA.DAT and a screen
# archive of 1,000 members, each a whole process. The archive is written with
# libarchive's own writer (deflated members, as PKZIP writes them).
find_package(LibArchive REQUIRED)
add_executable(festra_check_bench ${CMAKE_CURRENT_LIST_DIR}/check_bench.cpp)
target_link_libraries(festra_check_bench PRIVATE festra_config festra_holidays LibArchive::LibArchive festra_bench_support)
add_dependencies(festra_check_bench festra)
