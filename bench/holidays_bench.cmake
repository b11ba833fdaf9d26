# The holiday benchmark: the largest holiday databases through the options
# menu, in this process and (with --festra) through festra in a pty.
add_executable(festra_holidays_bench ${CMAKE_CURRENT_LIST_DIR}/holidays_bench.cpp)
target_link_libraries(festra_holidays_bench PRIVATE festra_pty festra_holidays_dialogs festra_bench_support)
add_dependencies(festra_holidays_bench festra)
