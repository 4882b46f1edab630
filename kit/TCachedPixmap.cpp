#include "kit/TCachedPixmap.h"

// A cache's default bound (100) holds until the first style raises it. Pictures depend only on their
// keys, so the cache outlives every style and is never cleared.
QCache<QString, TCachedPixmap>& TCachedPixmap::cache()
{
    static QCache<QString, TCachedPixmap> pictures;
    return pictures;
}
