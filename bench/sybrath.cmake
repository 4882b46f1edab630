# The mitochondrial-potential result row of each build, over its generation.
zarvo_compiled_per_build(SybrathBench.cpp
    REASON "compiled against each build's own header, ZARVO_BENCH_SYBRATH_PLATE for the plate one")
foreach(form Blue Plate)
    string(TOLOWER ${form} lower)
    if(form STREQUAL "Blue")
        set(build ZarvoSybrathBlue)
    else()
        set(build ZarvoSybrath)
    endif()
    add_executable(zarvo_bench_sybrath_${lower} SybrathBench.cpp)
    target_link_libraries(zarvo_bench_sybrath_${lower} PRIVATE zarvo_fixtures zarvo_build_${build}_static
        benchmark::benchmark Qt6::Widgets)
    if(form STREQUAL "Plate")
        target_compile_definitions(zarvo_bench_sybrath_${lower} PRIVATE ZARVO_BENCH_SYBRATH_PLATE)
    endif()
endforeach()
