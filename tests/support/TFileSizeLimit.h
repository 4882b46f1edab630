// A disk that takes only so many bytes of any file, for root too: while the object lives, the process's files
// may grow to the limit only, and a write beyond it fails (EFBIG) instead of raising SIGXFSZ. It stands for a
// disk that fills part-way through a save, where a write reaches the disk in part and no error is told.
#pragma once

#include <sys/resource.h>

#include <csignal>

class TFileSizeLimit
{
public:
    explicit TFileSizeLimit(rlim_t bytes) : mSignal(std::signal(SIGXFSZ, SIG_IGN))
    {
        mSet = ::getrlimit(RLIMIT_FSIZE, &mPrevious) == 0;
        rlimit limit = mPrevious;
        limit.rlim_cur = bytes;
        mSet = mSet && ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~TFileSizeLimit()
    {
        if (mSet)
            ::setrlimit(RLIMIT_FSIZE, &mPrevious);
        std::signal(SIGXFSZ, mSignal);
    }
    TFileSizeLimit(const TFileSizeLimit&) = delete;
    TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;

    // False when the limit could not be set: the test has nothing to show then.
    bool isSet() const { return mSet; }

private:
    void (*mSignal)(int);
    rlimit mPrevious{};
    bool mSet = false;
};
