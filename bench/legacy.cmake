# The legacy library's detection and gating, its FCS file (open, parse, FCS 2.0 export and its conversion),
# playback, a session's data set of a million events and the DNA-content, annexin and DNA-fragmentation rows
# over a million, in a program of its own: it links the legacy objects alone.
add_executable(zarvo_bench_legacy LegacyBench.cpp LegacyFcsBench.cpp LegacyPlaybackBench.cpp
    LegacySessionBench.cpp LegacyOrbanelBench.cpp)
target_link_libraries(zarvo_bench_legacy PRIVATE zarvo_build_Zarvo30_static benchmark::benchmark Qt6::Widgets)

# The plate run driver's data path against the simulated plate in its legacy form.
target_sources(zarvo_bench_legacy PRIVATE LegacyPlateBench.cpp)
target_link_libraries(zarvo_bench_legacy PRIVATE zarvo_sim_plate_stream zarvo_sim_plate)

# The early plate's tray controller tick, in a program of its own: it counts allocations by its own
# operator new.
add_executable(zarvo_bench_legacy_tray LegacyTrayBench.cpp)
target_link_libraries(zarvo_bench_legacy_tray PRIVATE zarvo_build_Zarvo30_static benchmark::benchmark Qt6::Widgets)
# A full adjustment and sampling run in the legacy trace tool, in a program of its own (it links the tool's
# library and the legacy test engine).
add_executable(zarvo_bench_legacy_trace LegacyTraceBench.cpp)
target_link_libraries(zarvo_bench_legacy_trace PRIVATE zarvo_protocol_trace_legacy_lib benchmark::benchmark Qt6::Widgets)

# The Zarvo25 forms' detection, event lists, gating and data-set reading; the 2003 plate expression line.
add_executable(zarvo_bench_legacy25 Legacy25Bench.cpp Legacy25EngineBench.cpp
    Legacy25FamiliesBench.cpp)
target_link_libraries(zarvo_bench_legacy25 PRIVATE zarvo_legacy25_static zarvo_build_Zarvo30_static
    benchmark::benchmark Qt6::Widgets)
target_compile_definitions(zarvo_bench_legacy25 PRIVATE
    ZARVO_WORKLIST_TOOL="${PROJECT_SOURCE_DIR}/tests/tools/worklist_reader.py")
# The 2004 build's worklist sequencer over a whole plate; its loader and instrument are the tests' recording ones.
target_sources(zarvo_bench_legacy25 PRIVATE Legacy25SequencerBench.cpp)
target_include_directories(zarvo_bench_legacy25 PRIVATE ${PROJECT_SOURCE_DIR}/tests/core/legacy)

# The instrument check's history log: loading 10,000 runs, one run's statistics.
target_sources(zarvo_bench_legacy PRIVATE LegacyCheckLogBench.cpp)

# The single tube's settings memory written on the simulated card, found by name in its folder.
target_sources(zarvo_bench_legacy PRIVATE LegacyTivanBench.cpp)
target_compile_definitions(zarvo_bench_legacy PRIVATE ZARVO_SIM_CARD_DIR="$<TARGET_FILE_DIR:zarvo_sim_card>")
add_dependencies(zarvo_bench_legacy zarvo_sim_card)
# The apoptosis-enzyme engine's result row and one sample from a generated recording.
target_sources(zarvo_bench_legacy PRIVATE LegacyMultiDrevaneBench.cpp)
target_link_libraries(zarvo_bench_legacy PRIVATE zarvo_rawgen_lib)

# The CD3/CD4 worklist sequencer over a whole plate of replicates; its loader and instrument are the tests'
# recording ones, its worklist the independent writer's.
target_sources(zarvo_bench_legacy PRIVATE LegacyHalbrin4Bench.cpp)
target_include_directories(zarvo_bench_legacy PRIVATE ${PROJECT_SOURCE_DIR}/tests/core/legacy)
target_compile_definitions(zarvo_bench_legacy PRIVATE
    ZARVO_WORKLIST_TOOL="${PROJECT_SOURCE_DIR}/tests/tools/worklist_reader.py")

# The CFSE cytotoxicity row over a million events with all gates on.
target_sources(zarvo_bench_legacy PRIVATE LegacyCFSEBench.cpp)
