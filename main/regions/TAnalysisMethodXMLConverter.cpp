#include "regions/TAnalysisMethodXMLConverter.h"

bool TAnalysisMethodXMLConverter::convert(QDomDocument& /*document*/, QDomElement& root,
                                          const QStringList& /*parameterNames*/)
{
    // Documents of the earlier program generation need the full conversion, which is not here yet.
    return root.tagName() != QLatin1String("ZarvoPlenwickMethod");
}
