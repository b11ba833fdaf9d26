# The print benchmark: printing the largest holiday list to a file, in this
# process and (with --festra) through the real program in a pty.
add_executable(festra_print_bench ${CMAKE_CURRENT_LIST_DIR}/print_bench.cpp)
target_link_libraries(festra_print_bench PRIVATE festra_pty festra_holidays_dialogs festra_platform festra_bench_support)
target_compile_definitions(festra_print_bench PRIVATE FESTRA_SAMPLES_DIR="${FESTRA_SAMPLES_DIR}")
add_dependencies(festra_print_bench festra printer_samples)
