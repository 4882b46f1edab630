/* The C hosts' check: a failed condition is printed and counted, and the host goes on. */
#ifndef ZARVO_C_CHECK_H
#define ZARVO_C_CHECK_H

#include <stdio.h>

/* Keeps a failure count that CHECK raises and a host's main turns into its exit status. Being
   static, it is separate in each source file that includes the header. */
static int g_failures = 0;

/* The condition is evaluated exactly once, so a call with side effects can stand in it. The
   do-while makes the macro one statement, usable in an if without braces. */
#define CHECK(condition, what)                                                                               \
    do                                                                                                       \
    {                                                                                                        \
        if (!(condition))                                                                                    \
        {                                                                                                    \
            fprintf(stderr, "FAILED: %s (line %d)\n", what, __LINE__);                                       \
            ++g_failures;                                                                                    \
        }                                                                                                    \
    } while (0)

#endif
