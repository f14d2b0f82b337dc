// The test support's standard output capture: the stream fully buffered while
// the call runs, as in a pipe, and buffered as before once it returns, so the
// tests after it see the stream they started with.
#include "support/support.h"

#include <gtest/gtest.h>
#include <stdio_ext.h>

#include <cstdio>

TEST(StdoutFlushedBy, BuffersFullyAndPutsTheStreamsBufferingBack)
{
    setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
    EXPECT_EQ(stdout_flushed_by([] { printf("held in the buffer\n"); }), "");
    EXPECT_NE(__flbf(stdout), 0) << "no longer line-buffered";
    setvbuf(stdout, nullptr, _IOFBF, BUFSIZ);
    stdout_flushed_by([] {});
    EXPECT_EQ(__flbf(stdout), 0) << "line-buffered now";
}
