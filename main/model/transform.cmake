# The compensation transform and the multi-dimensional FFT.
list(APPEND QUORLA_SOURCES
    model/CZarvoEventTransform.cpp
    model/CZarvoEventTransform2.cpp
    model/FourierTransform.cpp
)
