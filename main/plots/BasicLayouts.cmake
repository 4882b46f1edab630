# Writes the twelve built-in workspace layouts "<rows>x<columns>.WLXML" into OUTPUT_DIR.
# Run as: cmake -DOUTPUT_DIR=<dir> -P BasicLayouts.cmake
#
# The one table of the built-in layouts. Each row: name, cell width, cell height, the columns' x positions,
# the rows' y positions, and whether the plate-table item is listed last instead of at its cell's place.
# The positions are kept as the layouts were first drawn, not recomputed from margin and gap: 3x3's second
# column starts at 235 and 2x4's third and fourth at 348 and 516.
set(BASIC_LAYOUTS
    "2x2|326|308|10,346|10,328|0"
    "2x3|214|308|10,234,458|10,328|0"
    "2x4|158|308|10,178,348,516|10,328|0"
    "3x2|326|202|10,346|10,222,434|0"
    "3x3|214|202|10,235,458|10,222,434|0"
    "3x4|158|202|10,178,346,514|10,222,434|0"
    "4x2|326|149|10,346|10,169,328,487|0"
    "4x3|214|149|10,234,458|10,169,328,487|0"
    "4x4|158|149|10,178,346,514|10,169,328,487|1"
    "4x5|124|149|10,144,278,412,546|10,169,328,487|1"
    "5x4|158|117|10,178,346,514|10,137,264,391,518|1"
    "5x5|124|117|10,144,278,412,546|10,137,264,391,518|1"
)

if(NOT OUTPUT_DIR)
    message(FATAL_ERROR "BasicLayouts.cmake needs -DOUTPUT_DIR=<dir>")
endif()

# One "Item" line at depth 4 (Root, Template, Workspace, Items), indented one blank per level.
function(layout_item out type plotName x y width height)
    set(name "")
    if(plotName)
        set(name " PlotName=\"${plotName}\"")
    endif()
    set(${out} "    <Item ItemType=\"${type}\"${name} OriginalX=\"${x}\" OriginalY=\"${y}\" OriginalWidth=\"${width}\" OriginalHeight=\"${height}\" ResizableHorizontally=\"true\" ResizableVertically=\"true\" FixedAspectRatioAlignment=\"33\" AnchorTop=\"false\" AnchorBottom=\"false\" AnchorLeft=\"false\" AnchorRight=\"false\" ItemLocked=\"false\"/>\n" PARENT_SCOPE)
endfunction()

file(MAKE_DIRECTORY "${OUTPUT_DIR}")
foreach(row IN LISTS BASIC_LAYOUTS)
    string(REPLACE "|" ";" fields "${row}")
    list(GET fields 0 name)
    list(GET fields 1 width)
    list(GET fields 2 height)
    list(GET fields 3 xs)
    list(GET fields 4 ys)
    list(GET fields 5 plateLast)
    string(REPLACE "," ";" xs "${xs}")
    string(REPLACE "," ";" ys "${ys}")
    list(LENGTH ys rowCount)
    math(EXPR lastRow "${rowCount} - 1")

    # Plots are numbered row by row, left to right; the first cell of the last row is the plate table.
    set(items "")
    set(plateItem "")
    set(plot 0)
    set(rowIndex 0)
    foreach(y IN LISTS ys)
        set(columnIndex 0)
        foreach(x IN LISTS xs)
            if(rowIndex EQUAL lastRow AND columnIndex EQUAL 0)
                layout_item(plateItem "PlateTable" "" ${x} ${y} ${width} ${height})
                if(NOT plateLast)
                    string(APPEND items "${plateItem}")
                endif()
            else()
                math(EXPR plot "${plot} + 1")
                if(plot LESS 10)
                    set(plotName "P0${plot}")
                else()
                    set(plotName "P${plot}")
                endif()
                layout_item(item "Plot" ${plotName} ${x} ${y} ${width} ${height})
                string(APPEND items "${item}")
            endif()
            math(EXPR columnIndex "${columnIndex} + 1")
        endforeach()
        math(EXPR rowIndex "${rowIndex} + 1")
    endforeach()
    if(plateLast)
        string(APPEND items "${plateItem}")
    endif()

    set(text "<Root>\n <Template>\n  <Workspace OriginalFormWidth=\"684\" OriginalFormHeight=\"647\">\n   <Items>\n")
    string(APPEND text "${items}")
    string(APPEND text "   </Items>\n  </Workspace>\n  <Formulas/>\n </Template>\n</Root>\n")
    file(WRITE "${OUTPUT_DIR}/${name}.WLXML" "${text}")
endforeach()
