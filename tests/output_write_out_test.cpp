// map.txt's write-out thread, on a real file: every byte lands in order
// whether the thread starts or not, whatever the step, and a failed write is
// the writer's to report.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "converter/output_write_out.h"
#include "platform/threads.h"

namespace {

namespace fs = std::filesystem;

// Sends about 300 KB through the sink of an output_write_out and compares the file with what was
// sent, once for each way of starting the thread; this starter refuses, as a system that can't
// give a thread would. The fixture gives each test a directory of its own for map.txt. A test
// opens the file itself, passes the descriptor's address to the write-out, writes through the
// sink, closes the write-out, then the descriptor, and reads the file back last.
bool refuse_thread(objmap::system_thread*, void (*)(void*), void*) {
    return false;
}

class OutputWriteOut : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "objmap-write-out-XXXXXX").string();
        // mkdtemp replaces the six X's in place, so it needs a mutable buffer, and pattern holds
        // the real name after the call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        directory = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        // The error_code overload keeps a failed removal from throwing out of TearDown.
        fs::remove_all(directory, ignored);
    }

    std::string read_back() const {
        std::ifstream in(directory + "/map.txt", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::string directory;
};

TEST_F(OutputWriteOut, WritesEveryByteInOrderWithOrWithoutItsThread) {
    std::string bytes;
    for (int i = 0; bytes.size() < 300000; ++i) bytes += "  V " + std::to_string(i) + ".00 1.00 2.00\n";
    struct start_case {
        const char* name;
        objmap::thread_start start;
        std::uint64_t step;
    };
    const start_case cases[] = {
        {"a step of a few writes", objmap::start_system_thread, 4096},
        {"a step of one byte", objmap::start_system_thread, 1},
        {"a step larger than the file", objmap::start_system_thread, objmap::write_out_step},
        {"no thread", refuse_thread, 4096},
    };
    for (const start_case& entry : cases) {
        SCOPED_TRACE(entry.name);
        // O_TRUNC empties the file the case before left, so its equal bytes can't pass for this
        // case's.
        int handle = ::open((directory + "/map.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        ASSERT_GE(handle, 0);
        objmap::output_write_out write_out;
        objmap::open_output_write_out(&write_out, &handle, entry.start, entry.step);
        const objmap::byte_sink sink = objmap::output_write_out_sink(&write_out);
        // Writes of every size, as records, console lines and whole buffers go out.
        std::size_t at = 0;
        // The sizes run 1, 4, 13, 40 and on up to 29524, then wrap to 18572; the + 1 keeps them
        // from 1 to 70001.
        for (std::size_t size = 1; at < bytes.size(); size = size * 3 % 70001 + 1) {
            if (size > bytes.size() - at) size = bytes.size() - at;
            int error = 0;
            ASSERT_TRUE(sink.write(sink.context, bytes.data() + at, size, &error)) << error;
            at += size;
        }
        // The write-out was given the address of handle, so it ends before the descriptor is
        // closed.
        objmap::close_output_write_out(&write_out);
        objmap::close_output_write_out(&write_out);  // a second close finds nothing to end
        ASSERT_EQ(::close(handle), 0);
        EXPECT_TRUE(read_back() == bytes);  // not printed: 300 KB
    }
}

TEST_F(OutputWriteOut, AFailedWriteIsTheWritersToReport) {
    // Writing to a descriptor opened for reading fails with EBADF, even for root.
    int handle = ::open((directory + "/map.txt").c_str(), O_RDONLY | O_CREAT, 0666);
    ASSERT_GE(handle, 0);
    objmap::output_write_out write_out;
    objmap::open_output_write_out(&write_out, &handle, objmap::start_system_thread, 1);
    const objmap::byte_sink sink = objmap::output_write_out_sink(&write_out);
    int error = 0;
    EXPECT_FALSE(sink.write(sink.context, "  V 1.00\n", 9, &error));
    EXPECT_EQ(error, EBADF);
    objmap::close_output_write_out(&write_out);
    EXPECT_EQ(::close(handle), 0);
    EXPECT_EQ(read_back(), "");
}

}  // namespace
