# Groups of the plotting layer list their sources in files of their own here.
foreach(group core settings setup workspace dots labels axis interaction contours histograms overlays
              legend autocomp export kinds doseresponse lists)
    include(${CMAKE_CURRENT_LIST_DIR}/${group}.cmake OPTIONAL)
endforeach()
