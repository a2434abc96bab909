// The Windows platform layer's descriptors: what counts as a terminal, and the errors of reads
// and writes as the messages name them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <io.h>

#include <array>
#include <cerrno>
#include <string>

#include "platform/platform.hpp"

namespace {

namespace platform = varnosk::platform;

// An anonymous pipe, both ends open until closed here.
struct Pipe {
    // Index 0 is the read end and 1 the write end; -1 marks an end that is not open.
    std::array<int, 2> ends{-1, -1};
    // EXPECT because the ASSERT macros return from the function, which a constructor does not
    // allow. Binary mode keeps the C library from translating the bytes.
    Pipe() { EXPECT_EQ(::_pipe(ends.data(), 4096, _O_BINARY), 0); }
    ~Pipe() { close_both(); }
    // A copy would close the same descriptors a second time.
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
    void close(int which) {
        if (ends[static_cast<std::size_t>(which)] >= 0) {
            ::_close(ends[static_cast<std::size_t>(which)]);
            // Lets a test close one end early and the destructor run later without closing it
            // twice.
            ends[static_cast<std::size_t>(which)] = -1;
        }
    }
    void close_both() {
        close(0);
        close(1);
    }
};

TEST(WindowsStreams, NulAndPipesAreNoTerminalAndNulTakesEverything) {
    const int nul = ::_open("NUL", _O_WRONLY | _O_BINARY);
    ASSERT_GE(nul, 0);
    EXPECT_FALSE(platform::is_terminal(nul)) << "the C library's _isatty says yes to NUL";
    EXPECT_EQ(platform::write_all(nul, std::string(100000, 'x')), 0);
    ::_close(nul);
    Pipe pipe;
    EXPECT_FALSE(platform::is_terminal(pipe.ends[0]));
    EXPECT_FALSE(platform::is_terminal(pipe.ends[1]));
}

TEST(WindowsStreams, APipeGivesItsBytesAsWrittenThenTheEndWithoutAnError) {
    Pipe pipe;
    const std::string sent = "1\r\n2\n\x1a\r";  // no translation of line ends or Ctrl-Z
    // The seven bytes fit in the pipe's buffer of 4096, so the write can finish before anything
    // reads.
    ASSERT_EQ(platform::write_all(pipe.ends[1], sent), 0);
    // Without this the last read would wait for more bytes instead of reporting the end.
    pipe.close(1);
    std::string got;
    std::array<char, 64> buffer{};
    int error_number = 0;
    // `part` starts at 1 only to enter the loop.
    for (std::size_t part = 1; part > 0;) {
        part = platform::read_some(pipe.ends[0], buffer.data(), buffer.size(), error_number);
        got.append(buffer.data(), part);
    }
    EXPECT_EQ(got, sent);
    // A failed read also returns 0, so only the error number tells the end from a failure.
    EXPECT_EQ(error_number, 0);
}

TEST(WindowsStreams, FailedWritesAndReadsNameTheErrorsOfTheOtherSystems) {
    Pipe pipe;
    // With its only reader gone, the pipe must refuse the write.
    pipe.close(0);
    EXPECT_EQ(platform::write_all(pipe.ends[1], "no reader"), EPIPE);
    std::array<char, 8> buffer{};
    int error_number = 0;
    EXPECT_EQ(platform::read_some(-1, buffer.data(), buffer.size(), error_number), 0U);
    EXPECT_EQ(error_number, EBADF);
    EXPECT_EQ(platform::write_all(-1, "x"), EBADF);
}

}  // namespace
