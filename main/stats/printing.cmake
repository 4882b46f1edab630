# Page header and footer of printouts and tables printed page by page: the statistics panels print with
# them, and so do the reports and the main window above.
list(APPEND QUORLA_SOURCES
    stats/TPrintPageLayoutHelper.cpp
    stats/TPrintHelper.cpp
)
