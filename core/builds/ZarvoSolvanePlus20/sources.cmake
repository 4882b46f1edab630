# The five-parameter build's engine sources, relative to this folder (the generation's tests compile them too).
set(ZARVO_SOLVANEPLUS20_SOURCES
    CZarvo5ParamSolvanePlusAssayEngine.cpp
    CZarvoSolvanePlusProtocols.cpp
    ZarvoSolvanePlusCsv.cpp
    ZarvoSolvanePlusConversion.cpp
)
