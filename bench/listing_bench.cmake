# The listing benchmark: festra --list and --csv on the largest FESTRA.DAT,
# each a whole process.
add_executable(festra_listing_bench ${CMAKE_CURRENT_LIST_DIR}/listing_bench.cpp)
target_link_libraries(festra_listing_bench PRIVATE festra_holidays festra_bench_support)
add_dependencies(festra_listing_bench festra)
