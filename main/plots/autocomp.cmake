# Automatic compensation mode of the analysis workspace; its built-in methods are generated and embedded
# once the library exists.
list(APPEND QUORLA_SOURCES
    plots/TAssayManagerAutoComp.cpp
)
list(APPEND QUORLA_LIBRARY_HOOKS ${CMAKE_CURRENT_LIST_DIR}/../resources/AutoCompMethods/AutoCompMethods.cmake)
