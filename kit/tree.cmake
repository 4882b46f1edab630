# Object trees: items, the tree model and view, well locations, and the XML persistence interface.
list(APPEND ZARVO_KIT_SOURCES
    kit/TObjectItem.cpp
    kit/TObjectTreeModel.cpp
    kit/TObjectTreeView.cpp
    kit/TWellLocation.cpp
    kit/TXML.cpp
)
