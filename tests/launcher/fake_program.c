/* Stands in for an installed program: appends its arguments, one line per start, to $ZARVO_FAKE_LOG. */
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char** argv)
{
    const char* path = getenv("ZARVO_FAKE_LOG");
    if (path == NULL)
        return 0;
    FILE* log = fopen(path, "a");
    if (log == NULL)
        return 1;
    for (int i = 0; i < argc; ++i)
        fprintf(log, "%s%s", i ? "\t" : "", argv[i]);
    fputc('\n', log);
    fclose(log);
    return 0;
}
