# Start-up benchmark: process start to window mapped, against a bare GTK window.
pkg_check_modules(STARTUP_BENCH_GTK REQUIRED IMPORTED_TARGET gtk+-3.0 x11)
add_executable(startup_bench ${CMAKE_CURRENT_LIST_DIR}/startup_bench.cpp)
target_link_libraries(startup_bench PRIVATE PkgConfig::STARTUP_BENCH_GTK)
target_compile_definitions(startup_bench PRIVATE VANTREL_BINARY="$<TARGET_FILE:vantrel>")
add_dependencies(startup_bench vantrel)
