// Files written under a temporary name and put in place at the end, in a
// real directory of their own.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "platform/files.h"

namespace {

namespace fs = std::filesystem;
using objmap::staged_file;

// Gives each test a new directory that starts empty, so names() can be compared with an exact set
// and a temporary file left behind shows up as an extra entry.
class StagedFile : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the six X's, so it needs a writable buffer, and
        // pattern holds the real path afterwards.
        std::string pattern = (fs::temp_directory_path() / "objmap-staged-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        directory = pattern;
        // mkdtemp makes the directory with mode 0700. Left so, user 65534 would get EACCES from
        // the directory itself, whatever the mode of the file inside.
        ASSERT_EQ(chmod(directory.c_str(), 0777), 0);  // for the checks run as another user
    }
    void TearDown() override {
        std::error_code ignored;
        // A test may leave the directory at 0555, where a user other than root can't remove
        // entries, so the permissions come back before remove_all.
        fs::permissions(directory, fs::perms::all, ignored);
        fs::remove_all(directory, ignored);
    }

    std::string path(const std::string& name) const { return directory + "/" + name; }

    void write(const std::string& name, const std::string& bytes) const {
        // The stream is a temporary that closes at the end of the statement, so the bytes are in
        // the file on return. Binary mode keeps "\r\n" as given.
        std::ofstream(path(name), std::ios::binary) << bytes;
    }
    // A file that can't be opened reads as an empty string, the same as an empty file; names()
    // tells the two apart.
    std::string read(const std::string& name) const {
        std::ifstream in(path(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::set<std::string> names() const {
        std::set<std::string> found;
        for (const fs::directory_entry& entry : fs::directory_iterator(directory)) {
            found.insert(entry.path().filename().string());
        }
        return found;
    }

    // Writes bytes to a staged file of destination and puts it in place.
    int stage_and_place(const std::string& destination, const std::string& bytes) const {
        staged_file file;
        const int error = objmap::create_staged_file(path(destination).c_str(), -1, &file);
        if (error != 0) return error;
        int write_error = 0;
        // The sink takes the address of file.handle, so file has to outlive it. A failed write is
        // recorded as a test failure, but placing still goes ahead.
        objmap::byte_sink sink = objmap::file_byte_sink(&file.handle);
        EXPECT_TRUE(sink.write(sink.context, bytes.data(), bytes.size(), &write_error));
        return objmap::place_staged_file(&file);
    }

    std::string directory;
};

TEST_F(StagedFile, IsWrittenBesideItsDestinationAndPutInPlaceWhole) {
    staged_file file;
    ASSERT_EQ(objmap::create_staged_file(path("out.obj").c_str(), -1, &file), 0);
    EXPECT_EQ(fs::path(file.temporary_name).parent_path(), fs::path(directory));
    // The temporary file is the sole entry, so creating it has not touched the destination name.
    EXPECT_EQ(names(), std::set<std::string>{fs::path(file.temporary_name).filename().string()});
    int error = 0;
    objmap::byte_sink sink = objmap::file_byte_sink(&file.handle);
    ASSERT_TRUE(sink.write(sink.context, "v 1 2 3\n", 8, &error));
    EXPECT_FALSE(fs::exists(path("out.obj")));  // nothing at the destination until it is whole
    ASSERT_EQ(objmap::place_staged_file(&file), 0);
    EXPECT_EQ(read("out.obj"), "v 1 2 3\n");
    EXPECT_EQ(names(), std::set<std::string>{"out.obj"});
    EXPECT_TRUE(file.temporary_name.empty());
}

TEST_F(StagedFile, ReplacesAnOldDestination) {
    // The old text is 32 bytes and the new one 4, so writing over it without truncating would
    // leave a tail that read() would show.
    write("out.obj", "old and longer than the new one\n");
    ASSERT_EQ(stage_and_place("out.obj", "new\n"), 0);
    EXPECT_EQ(read("out.obj"), "new\n");
    EXPECT_EQ(names(), std::set<std::string>{"out.obj"});
}

TEST_F(StagedFile, DiscardedLeavesTheOldDestinationAndNothingElse) {
    write("out.obj", "old\n");
    staged_file file;
    ASSERT_EQ(objmap::create_staged_file(path("out.obj").c_str(), -1, &file), 0);
    int error = 0;
    objmap::byte_sink sink = objmap::file_byte_sink(&file.handle);
    ASSERT_TRUE(sink.write(sink.context, "half", 4, &error));
    objmap::discard_staged_file(&file);
    EXPECT_EQ(read("out.obj"), "old\n");
    EXPECT_EQ(names(), std::set<std::string>{"out.obj"});
    objmap::discard_staged_file(&file);  // a second time does nothing
}

// Both files are staged at the same time, so a temporary name derived from the destination alone
// would collide here.
TEST_F(StagedFile, TwoAtOnceForOneDestinationGetNamesOfTheirOwn) {
    staged_file first;
    staged_file second;
    ASSERT_EQ(objmap::create_staged_file(path("out.obj").c_str(), -1, &first), 0);
    ASSERT_EQ(objmap::create_staged_file(path("out.obj").c_str(), -1, &second), 0);
    EXPECT_NE(first.temporary_name, second.temporary_name);
    objmap::discard_staged_file(&first);
    objmap::discard_staged_file(&second);
    EXPECT_TRUE(names().empty());
}

TEST_F(StagedFile, ADirectoryAtTheDestinationIsRefused) {
    ASSERT_TRUE(fs::create_directory(path("out.obj")));
    staged_file file;
    EXPECT_EQ(objmap::create_staged_file(path("out.obj").c_str(), -1, &file), EISDIR);
    EXPECT_EQ(names(), std::set<std::string>{"out.obj"});
    EXPECT_TRUE(fs::is_directory(path("out.obj")));
}

// hard.obj is a separate name for the same file, so comparing paths would miss it; the open input
// descriptor gives creation something to compare with.
TEST_F(StagedFile, ADestinationLeadingToTheInputIsRefused) {
    write("map.txt", "3\r\n");
    int input = -1;
    ASSERT_EQ(objmap::open_input_file(path("map.txt").c_str(), &input), 0);
    fs::create_symlink("map.txt", path("soft.obj"));
    fs::create_hard_link(path("map.txt"), path("hard.obj"));
    for (const char* name : {"map.txt", "soft.obj", "hard.obj"}) {
        staged_file file;
        EXPECT_EQ(objmap::create_staged_file(path(name).c_str(), input, &file), objmap::error_destination_is_input)
            << name;
    }
    // The extra parentheses keep the macro from splitting its arguments at the commas inside the
    // braces.
    EXPECT_EQ(names(), (std::set<std::string>{"map.txt", "soft.obj", "hard.obj"}));
    EXPECT_EQ(read("map.txt"), "3\r\n");
    EXPECT_TRUE(fs::is_symlink(path("soft.obj")));
    EXPECT_EQ(objmap::close_file(input), 0);
}

TEST_F(StagedFile, ALinkToAnotherFileIsReplacedNotWrittenThrough) {
    write("other.obj", "other\n");
    fs::create_symlink("other.obj", path("out.obj"));
    ASSERT_EQ(stage_and_place("out.obj", "new\n"), 0);
    EXPECT_FALSE(fs::is_symlink(path("out.obj")));
    EXPECT_EQ(read("out.obj"), "new\n");
    EXPECT_EQ(read("other.obj"), "other\n");
}

// Runs create_staged_file as user and group 65534 when the tests run as root,
// who may write any file; returns its error.
int create_as_other_user(const std::string& destination) {
    const pid_t child = fork();
    if (child == 0) {
        // The group goes first, because after setuid the process may no longer change it. Exit
        // status 255 marks a failed switch and stays distinct from EACCES.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(255);
        staged_file file;
        const int error = objmap::create_staged_file(destination.c_str(), -1, &file);
        // If creation succeeds, its temporary file has to go here, since _exit runs no
        // destructors.
        objmap::discard_staged_file(&file);
        // _exit also skips the exit handlers and buffered output copied from the parent. The
        // status carries only the low 8 bits, enough for EACCES.
        _exit(error);
    }
    int status = 0;
    EXPECT_EQ(waitpid(child, &status, 0), child);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(StagedFile, AReadOnlyDestinationIsRefusedAndKept) {
    write("out.obj", "old\n");
    // The directory stays at 0777, so a rename over this file would be permitted; the refusal has
    // to come from the file's own mode.
    ASSERT_EQ(chmod(path("out.obj").c_str(), 0444), 0);
    EXPECT_EQ(create_as_other_user(path("out.obj")), EACCES);
    EXPECT_EQ(read("out.obj"), "old\n");
    EXPECT_EQ(names(), std::set<std::string>{"out.obj"});
}

TEST_F(StagedFile, AFolderThatCantBeWrittenIsReported) {
    // Mode 0555 still allows listing, which names() needs, but no new entries.
    ASSERT_EQ(chmod(directory.c_str(), 0555), 0);
    EXPECT_EQ(create_as_other_user(path("out.obj")), EACCES);
    EXPECT_TRUE(names().empty());
}

TEST_F(StagedFile, APlacingThatFailsRemovesTheTemporaryFile) {
    staged_file file;
    // Staging comes before the directory is made, since creation would otherwise stop with EISDIR
    // and placing would never be reached.
    ASSERT_EQ(objmap::create_staged_file(path("out.obj").c_str(), -1, &file), 0);
    // A directory made at the destination meanwhile can't be renamed over.
    ASSERT_TRUE(fs::create_directory(path("out.obj")));
    EXPECT_NE(objmap::place_staged_file(&file), 0);
    // No discard is called, so the temporary file's absence is the work of place_staged_file
    // alone.
    EXPECT_EQ(names(), std::set<std::string>{"out.obj"});
    EXPECT_TRUE(fs::is_directory(path("out.obj")));
}

}  // namespace
