# The plate map: its table model over the current group, the cell painter and the view.
list(APPEND QUORLA_SOURCES
    stats/TTableProxyModel.cpp
    stats/TTableProxyDelegate.cpp
    stats/TTableProxyView.cpp
)
