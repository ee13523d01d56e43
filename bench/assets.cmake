# 100 answers of the asset scheme for the largest embedded file, against reading it from disk.
add_executable(assets_bench ${CMAKE_CURRENT_LIST_DIR}/assets_bench.cpp)
target_link_libraries(assets_bench PRIVATE vantrel_assets)
target_compile_definitions(assets_bench PRIVATE VANTREL_INTERFACE_DIST="${VANTREL_INTERFACE_DIST}")
