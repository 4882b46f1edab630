# Report templates and printing.
list(APPEND QUORLA_SOURCES
    report/TTemplateXml.cpp
)
