# The table of the report item kinds' factories, written from QUORLA_TEMPLATE_KINDS ("Slot=function"
# entries that each kind's own .cmake list appends) once every folder has listed its sources.
set(kind_declarations "")
set(kind_entries "")
foreach(entry IN LISTS QUORLA_TEMPLATE_KINDS)
    string(REPLACE "=" ";" parts "${entry}")
    list(GET parts 0 kind_slot)
    list(GET parts 1 kind_function)
    string(APPEND kind_declarations "TTemplateWidgetCreator* ${kind_function}(const TTemplateKindContext& context);\n")
    string(APPEND kind_entries "    factories.insert(QStringLiteral(\"${kind_slot}\"), &${kind_function});\n")
endforeach()
file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/report/TTemplateKindTable.cpp CONTENT
"// Written by the build from the kinds' .cmake lists.
#include \"report/TTemplateKinds.h\"

@kind_declarations@
QHash<QString, TTemplateKindFactory> templateKindFactories()
{
    QHash<QString, TTemplateKindFactory> factories;
@kind_entries@    return factories;
}
" @ONLY)
target_sources(quorla_lib PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/report/TTemplateKindTable.cpp)
