# Page header and footer of printouts, and tables printed page by page.
list(APPEND QUORLA_SOURCES
    report/TPrintPageLayoutHelper.cpp
    report/TPrintHelper.cpp
)
