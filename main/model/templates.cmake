# The report templates' XML, as an analysis method file holds it.
list(APPEND QUORLA_SOURCES
    model/TTemplateXml.cpp
)
